// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace kelvo {

// Quantities derived from a record's temperature (°C) and relative humidity (%RH), beside the
// dew point.

// Saturation vapour pressure over water, kPa: 0.6108 · exp(17.27·T / (T + 237.3)).
double SaturationPressure(double celsius);
// The vapour-pressure deficit, kPa: e_s · (1 − RH/100).
double VapourPressureDeficit(double celsius, double relativeHumidity);
// Absolute humidity, g/m³: 216.7 · e / (T + 273.15), e = e_s · RH/100 in hPa.
double AbsoluteHumidity(double celsius, double relativeHumidity);

// Both at once, from one saturation pressure: the same values as the two functions.
struct DerivedValues {
    double absoluteHumidity;
    double vapourPressureDeficit;
};
DerivedValues DerivedOf(double celsius, double relativeHumidity);

inline constexpr double kKelvinOffset = 273.15;

}  // namespace kelvo
