// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "link/protocol/download_engine.h"
#include "link/serial/port_presence.h"
#include "link/serial/usb_adapter.h"
#include "link/session/connection.h"
#include "link/session/link_messages.h"

// The terminal's words for what only it reports (the session's own are in link_messages.h).
namespace kelvo::cli {

// Why device events cannot be watched.
std::string PresenceFaultText(const PresenceFault& fault);
// Why `device` has no adapter a device rule can name.
std::string AdapterFaultText(const std::string& device, const AdapterLookup& lookup);

}  // namespace kelvo::cli
