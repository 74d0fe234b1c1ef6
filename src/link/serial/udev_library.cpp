/*
 * Binds libudev's functions at run time into one table of pointers shared by the whole process.
 * LoadLibUdev fills the table and reports the outcome; Udev only hands out a read-only reference
 * and loads nothing. Callers therefore need an ok result from LoadLibUdev before calling through
 * the table, whose pointers start out null.
 */
#include "udev_library.h"

#include "core/shared_library.h"

namespace kelvo {

namespace {

LibUdev gUdev;

}  // namespace

const LibUdev& Udev() {
    return gUdev;
}

Result LoadLibUdev() {
    // A function-local static is initialised once, and threads arriving meanwhile wait for it. A
    // failed result is kept as well, so later calls return it without another try.
    static const Result loaded = SharedLibrary::Load(
        "libudev.so.1", "The device manager library (libudev)", gUdev,
        [](SharedLibrary& library, LibUdev& lib) {
            // A field added to LibUdev needs its own line here or it stays null; the compiler
            // cannot check that the quoted symbol matches the field's type.
            library.Find(lib.newContext, "udev_new");
            library.Find(lib.unref, "udev_unref");
            library.Find(lib.newEnumerate, "udev_enumerate_new");
            library.Find(lib.matchSubsystem, "udev_enumerate_add_match_subsystem");
            library.Find(lib.scanDevices, "udev_enumerate_scan_devices");
            library.Find(lib.firstEntry, "udev_enumerate_get_list_entry");
            library.Find(lib.unrefEnumerate, "udev_enumerate_unref");
            library.Find(lib.nextEntry, "udev_list_entry_get_next");
            library.Find(lib.entryName, "udev_list_entry_get_name");
            library.Find(lib.deviceFromSyspath, "udev_device_new_from_syspath");
            library.Find(lib.devnode, "udev_device_get_devnode");
            library.Find(lib.parent, "udev_device_get_parent");
            library.Find(lib.driver, "udev_device_get_driver");
            library.Find(lib.property, "udev_device_get_property_value");
            library.Find(lib.action, "udev_device_get_action");
            library.Find(lib.unrefDevice, "udev_device_unref");
            library.Find(lib.newMonitor, "udev_monitor_new_from_netlink");
            library.Find(lib.filterSubsystem, "udev_monitor_filter_add_match_subsystem_devtype");
            library.Find(lib.enableReceiving, "udev_monitor_enable_receiving");
            library.Find(lib.monitorFd, "udev_monitor_get_fd");
            library.Find(lib.receiveDevice, "udev_monitor_receive_device");
            library.Find(lib.unrefMonitor, "udev_monitor_unref");
        });
    return loaded;
}

}  // namespace kelvo
