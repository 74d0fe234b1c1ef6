// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "locale_conventions.h"

#include <QLocale>

namespace kelvo {

bool LocaleUsesDecimalComma() {
    return QLocale::system().decimalPoint() == QStringLiteral(",");
}

bool LocaleUsesLetterPaper() {
    // Letter is the paper of the countries that measure in US units.
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem;
}

}  // namespace kelvo
