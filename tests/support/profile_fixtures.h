// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "assess/profile.h"

namespace kelvo::test {

// A school's rule: Monday to Friday 09:00-15:30, the daily CO2 rule at its defaults.
inline Profile ClassroomProfile() {
    Profile p;
    p.id = "classroom";
    p.timetable.given = true;
    for (int d = 1; d <= 5; ++d) p.timetable.days[static_cast<std::size_t>(d)] = true;
    p.timetable.startMinute = 9 * 60;
    p.timetable.endMinute = 15 * 60 + 30;
    p.dailyCo2 = DailyCo2Rule{};
    return p;
}

}  // namespace kelvo::test
