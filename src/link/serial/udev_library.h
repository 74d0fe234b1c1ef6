#pragma once

#include <libudev.h>

#include "core/result.h"

namespace kelvo {

// libudev, opened when ports are first listed or watched rather than at start: a window that
// only shows a record file never needs it.
struct LibUdev {
    decltype(&::udev_new) newContext = nullptr;
    decltype(&::udev_unref) unref = nullptr;
    decltype(&::udev_enumerate_new) newEnumerate = nullptr;
    decltype(&::udev_enumerate_add_match_subsystem) matchSubsystem = nullptr;
    decltype(&::udev_enumerate_scan_devices) scanDevices = nullptr;
    decltype(&::udev_enumerate_get_list_entry) firstEntry = nullptr;
    decltype(&::udev_enumerate_unref) unrefEnumerate = nullptr;
    decltype(&::udev_list_entry_get_next) nextEntry = nullptr;
    decltype(&::udev_list_entry_get_name) entryName = nullptr;
    decltype(&::udev_device_new_from_syspath) deviceFromSyspath = nullptr;
    decltype(&::udev_device_get_devnode) devnode = nullptr;
    decltype(&::udev_device_get_parent) parent = nullptr;
    decltype(&::udev_device_get_driver) driver = nullptr;
    decltype(&::udev_device_get_property_value) property = nullptr;
    decltype(&::udev_device_get_action) action = nullptr;
    decltype(&::udev_device_unref) unrefDevice = nullptr;
    decltype(&::udev_monitor_new_from_netlink) newMonitor = nullptr;
    decltype(&::udev_monitor_filter_add_match_subsystem_devtype) filterSubsystem = nullptr;
    decltype(&::udev_monitor_enable_receiving) enableReceiving = nullptr;
    decltype(&::udev_monitor_get_fd) monitorFd = nullptr;
    decltype(&::udev_monitor_receive_device) receiveDevice = nullptr;
    decltype(&::udev_monitor_unref) unrefMonitor = nullptr;
};

// Loads the library once per process; the table is complete when the result is ok.
Result LoadLibUdev();
const LibUdev& Udev();

}  // namespace kelvo
