// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QProxyStyle>

namespace kelvo {

// The form's group boxes as etched rectangles: a shadow line and a light line on each side, in
// the palette's colours, below the title as before. They are solid one-pixel rectangles, which
// the painter fills directly; the stretched, shaded frame of the desktop style is split across
// Qt's drawing threads on each paint of these tall, overlapping boxes, at every start.
class EtchedGroupStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override;
};

}  // namespace kelvo
