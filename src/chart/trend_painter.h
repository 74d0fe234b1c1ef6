// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include "trend_model.h"

namespace kelvo {

// The one conversion of a chart colour.
inline QColor ToQColor(RgbColour c) {
    return QColor(c.Red(), c.Green(), c.Blue());
}

// The chart's label font for a character cell, in the face TrendLabelFamily() chose.
QFont TrendLabelFont(int charWidth, int charHeight);
// The first installed face that itself draws the degree signs (U+2103, U+2109) and digits.
QString TrendLabelFamily();
// Whether the font leaves any ink for the character.
bool DrawsGlyph(const QFont& font, char32_t c);

// Paints the whole picture of the chart into `image`, for a model that PrepareForPaint laid out
// for the image's size. The model is only read.
void PaintTrend(const TrendModel& model, QImage& image, const QFont& font, bool hasFocus);
// Where the picture goes. On paper there is no cursor and no hover: the read-out row gives way to
// a legend of the curves shown, each with its pen and unit.
enum class TrendMedium { Screen, Paper };
// The same on any painter, in its current coordinates: a PDF page gets the chart as vectors.
void PaintTrend(const TrendModel& model, QPainter& painter, const QFont& font, bool hasFocus,
                TrendMedium medium = TrendMedium::Screen);

// The read-out row for one sample, painted over an existing picture. `drawn` holds the boxes
// the picture shows (empty when unknown) and becomes the new ones; a hover whose boxes stay in
// place repaints only the values. Returns the rectangles painted.
std::vector<Rect> PaintReadout(const TrendModel& model, QImage& image, const QFont& font,
                               int sample, std::vector<ReadoutBox>& drawn);
// The rows the read-out occupies (the strip it repaints).
Rect ReadoutStrip(const TrendModel& model);

// The focus frame: two outlines around the plot, blue when focused.
void PaintFocusFrame(const TrendModel& model, QImage& image, bool focused);

// The hover line, drawn by exclusive-or so drawing it again takes it away.
void ToggleHoverLine(const TrendModel& model, QImage& image, int x);

}  // namespace kelvo
