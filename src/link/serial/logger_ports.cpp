// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "logger_ports.h"

#include <cstdlib>

namespace kelvo {

namespace {
constexpr const char* kPortsVariable = "KELVO_PORTS";  // colon-separated device paths
}  // namespace

LoggerPorts::LoggerPorts(PortNumberStore& store, const std::vector<std::string>& namedDevices)
    : devices_(ExtraPortPaths(std::getenv(kPortsVariable), namedDevices)),
      scanner_(devices_, numbers_, &store) {
    store.LoadComPorts(numbers_);
}

}  // namespace kelvo
