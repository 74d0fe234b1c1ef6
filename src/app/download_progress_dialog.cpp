// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "download_progress_dialog.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "view/dialog_units.h"

namespace kelvo {

namespace {

// Draws a frameless progress box and turns attempts to dismiss it into a cancel request. The bar
// and button are child widgets, while the message and progress text are painted by hand from
// `message_` and the shared ProgressState. New progress text therefore appears only on a repaint,
// whereas the bar moves through SetRange and SetPosition. The button, the keys, a close, accept
// and reject all end in RequestCancel, and whoever created the box has to remove it.
constexpr int kFormFontPoints = 9;
constexpr int kTextFontPixels = 14;  // the 16 x 8 cell of the dialog's text font
constexpr int kBandHeight = 3;

// Light towards the middle, a unit every second band of three rows, each channel to its ceiling.
void FillGradient(QPainter& p, const QRect& r) {
    // `bottom` is one past the last row, unlike QRect::bottom(), so the last band can be cut to
    // fit.
    const int top = r.top(), bottom = r.top() + r.height();
    int step = 0;
    for (int y = top; y < bottom; y += kBandHeight) {
        // `step` climbs to the middle and falls again, and halving it changes the colour every
        // second band. For 12 rows the bands start at 0, 3, 6 and 9 with steps 0, 1, 2 and 1,
        // giving reds of 180, 180, 181 and 180.
        const int d = step / 2;
        p.fillRect(QRect(r.left(), y, r.width(), std::min(y + kBandHeight, bottom) - y),
                   QColor(std::min(180 + d, 200), std::min(210 + d, 220), std::min(230 + d, 240)));
        if (y < (top + bottom) / 2)
            ++step;
        else
            step = std::max(step - 1, 0);
    }
}

}  // namespace

DownloadProgressDialog::DownloadProgressDialog(const QString& message, ProgressState& state,
                                               QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), state_(state), message_(message) {
    // The font is set before the layout because DialogUnits measures in it. The painted text has
    // its own pixel size, apart from the form's point size.
    QFont form = font();
    form.setPointSize(kFormFontPoints);
    setFont(form);
    textFont_ = form;
    textFont_.setPixelSize(kTextFontPixels);
    const DialogUnits du(form);
    resize(du.Rect(0, 0, 192, 77).size());
    bar_ = new QProgressBar(this);
    bar_->setGeometry(du.Rect(0, 64, 192, 13));
    bar_->setTextVisible(false);
    QPalette barPalette = bar_->palette();
    barPalette.setColor(QPalette::Highlight, QColor(192, 192, 210));
    bar_->setPalette(barPalette);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setGeometry(du.Rect(66, 42, 60, 21));
    connect(cancel_, &QPushButton::clicked, this, [this] { state_.RequestCancel(); });
}

void DownloadProgressDialog::SetRange(int blocks) {
    // Blocks count from 1: over a range of 10, block 1 shows an empty bar and block 10 a full one.
    // A count below 1 is raised so that the maximum does not fall under the minimum.
    bar_->setRange(1, std::max(blocks, 1));
}
void DownloadProgressDialog::SetPosition(int block) {
    bar_->setValue(block);
}

void DownloadProgressDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect c = rect();
    const QRect bar = bar_->geometry();
    FillGradient(p, QRect(c.left(), c.top(), c.width(), bar.top() - c.top()));
    // The space above the button, less a gap of 4 pixels, is split in two: the fixed message on
    // top, the current progress text below.
    const int textBottom = cancel_->geometry().top() - 4;
    const int mid = (c.top() + textBottom) / 2;
    p.setFont(textFont_);
    p.setPen(QColor(0, 0, 255));
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    p.drawText(QRect(c.left(), c.top(), c.width(), mid - c.top()), flags, message_);
    p.drawText(QRect(c.left(), mid, c.width(), textBottom - mid), flags,
               QString::fromStdString(state_.Text()));
    p.setPen(Qt::gray);
    // A one-pixel outline is drawn one pixel beyond the rectangle's width and height, so both
    // shrink by 1 to keep the right and bottom edges visible.
    p.drawRect(c.adjusted(0, 0, -1, -1));
}

// These keys are kept from QDialog, whose own handling would reject the dialog or press its
// default button.
void DownloadProgressDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
        case Qt::Key_Enter:
        case Qt::Key_Return:
            state_.RequestCancel();
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

// Ignoring the event keeps the box on screen while the download winds down.
void DownloadProgressDialog::closeEvent(QCloseEvent* event) {
    state_.RequestCancel();
    event->ignore();
}

// The base version is not called, since it would hide the dialog; the same holds for accept().
void DownloadProgressDialog::reject() {
    state_.RequestCancel();
}
void DownloadProgressDialog::accept() {
    state_.RequestCancel();
}

}  // namespace kelvo
