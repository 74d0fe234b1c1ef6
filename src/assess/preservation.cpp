// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "preservation.h"

#include <cmath>

#include "tables/derived_channels.h"

namespace kelvo {

namespace {

// Turns a temperature and a relative humidity into two ageing figures by exponential formulas in
// absolute temperature; each call stands alone and keeps no state.
constexpr double kPreservationEnergy = 95220;  // J/mol
constexpr double kLifetimeEnergy = 100000;     // J/mol
constexpr double kLifetimeReference = 293.15;  // K

}  // namespace

double PreservationIndex(double celsius, double relativeHumidity) {
    const double kelvin = celsius + kKelvinOffset;
    const double exponent =
        (kPreservationEnergy - 134.9 * relativeHumidity) / (kGasConstant * kelvin) +
        0.0284 * relativeHumidity - 28.023;
    // At 20 °C and 50 %RH the exponent is about 9.70, which gives roughly 16,300 days, or 45
    // years.
    return std::exp(exponent) / 365;
}

double LifetimeMultiplier(double celsius, double relativeHumidity) {
    const double kelvin = celsius + kKelvinOffset;
    // Both factors are 1 at the reference climate; halving the humidity to 25 %RH alone multiplies
    // the result by 2^1.3, about 2.46.
    return std::pow(50 / relativeHumidity, 1.3) *
           std::exp(kLifetimeEnergy / kGasConstant * (1 / kelvin - 1 / kLifetimeReference));
}

}  // namespace kelvo
