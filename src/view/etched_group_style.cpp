// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "etched_group_style.h"

#include <QGroupBox>
#include <QPainter>
#include <QStyleOption>

namespace kelvo {

void EtchedGroupStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                     QPainter* painter, const QWidget* widget) const {
    if (element != PE_FrameGroupBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    QRect r = option->rect;
    const auto* box = qobject_cast<const QGroupBox*>(widget);
    if (box && !box->title().isEmpty()) r.setTop(r.top() + option->fontMetrics.height());
    if (r.width() < 2 || r.height() < 2) return;
    // Shadow outline one pixel in from the right and bottom, the light one one pixel in from
    // the left and top: the light line shows inside and below the shadow, as an etched edge.
    const QRect shadow = r.adjusted(0, 0, -1, -1), light = r.adjusted(1, 1, 0, 0);
    auto outline = [painter](const QRect& o, const QColor& colour) {
        painter->fillRect(QRect(o.left(), o.top(), o.width(), 1), colour);
        painter->fillRect(QRect(o.left(), o.bottom(), o.width(), 1), colour);
        painter->fillRect(QRect(o.left(), o.top(), 1, o.height()), colour);
        painter->fillRect(QRect(o.right(), o.top(), 1, o.height()), colour);
    };
    outline(light, option->palette.color(QPalette::Light));
    outline(shadow, option->palette.color(QPalette::Mid));
}

}  // namespace kelvo
