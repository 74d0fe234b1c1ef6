// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

namespace kelvo {

// What the desktop's locale (LC_ALL, LC_NUMERIC, LC_MEASUREMENT, LANG) says about numbers and
// paper, for the files made for the user's own spreadsheet and printer.
bool LocaleUsesDecimalComma();
bool LocaleUsesLetterPaper();

}  // namespace kelvo
