// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace kelvo {

// The unit temperatures are shown in; kept in the settings as 0 and 1.
enum TemperatureUnit : int { Celsius = 0, Fahrenheit = 1 };

}  // namespace kelvo
