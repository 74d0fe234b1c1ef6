// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>
#include <string_view>

namespace kelvo {

// Where an export streamed line by line goes: a file, standard output, a string.
using LineSink = std::function<void(std::string_view)>;

}  // namespace kelvo
