// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace kelvo {

// How fast a collection's organic material ages at a climate (temperature °C, humidity %RH).

// The preservation index, in years: exp[(E − 134.9·RH)/(R·T) + 0.0284·RH − 28.023] / 365 with
// E = 95220 J/mol, R = 8.314 J/(mol·K), T in kelvin.
double PreservationIndex(double celsius, double relativeHumidity);
// The lifetime multiplier against 20 °C and 50 %RH: (50/RH)^1.3 · exp[(Ea/R)(1/T − 1/293.15)]
// with Ea = 100 kJ/mol. Infinite at 0 %RH.
double LifetimeMultiplier(double celsius, double relativeHumidity);

inline constexpr double kGasConstant = 8.314;  // J/(mol·K)

}  // namespace kelvo
