// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "derived_channels.h"

#include <cmath>

namespace kelvo {

// Derives humidity figures from temperature and relative humidity in percent, building on the
// saturation pressure in kPa, which is 0.6108 at 0 °C, where the exponent is zero.
double SaturationPressure(double celsius) {
    return 0.6108 * std::exp(17.27 * celsius / (celsius + 237.3));
}

double VapourPressureDeficit(double celsius, double relativeHumidity) {
    return SaturationPressure(celsius) * (1 - relativeHumidity / 100);
}

double AbsoluteHumidity(double celsius, double relativeHumidity) {
    // The factor 10 turns kPa into hPa.
    const double vapourHpa = 10 * SaturationPressure(celsius) * relativeHumidity / 100;
    return 216.7 * vapourHpa / (celsius + kKelvinOffset);
}

DerivedValues DerivedOf(double celsius, double relativeHumidity) {
    // The same operations in the same order as above, so the digits never differ.
    const double es = SaturationPressure(celsius);
    const double vapourHpa = 10 * es * relativeHumidity / 100;
    return {216.7 * vapourHpa / (celsius + kKelvinOffset), es * (1 - relativeHumidity / 100)};
}

}  // namespace kelvo
