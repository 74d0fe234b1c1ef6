// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <cmath>

namespace kelvo {

// Dialog units to pixels with a form's font, as dialog templates are laid out: x in quarters of
// the average character width, y in eighths of the character height.
class DialogUnits {
public:
    explicit DialogUnits(const QFont& font) {
        const QFontMetrics m(font);
        const QString sample = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        x_ = m.horizontalAdvance(sample) / static_cast<double>(sample.size()) / 4.0;
        y_ = m.height() / 8.0;
    }
    QRect Rect(int x, int y, int w, int h) const {
        return QRect(Round(x * x_), Round(y * y_), Round(w * x_), Round(h * y_));
    }

private:
    static int Round(double v) { return static_cast<int>(std::lround(v)); }
    double x_;
    double y_;
};

}  // namespace kelvo
