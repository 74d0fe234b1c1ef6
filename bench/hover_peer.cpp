// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The yardstick for the chart's hover: a Qt 5 Qwt plot of 4 curves x 20000 samples at 1000 x 600
// with a picker that follows the mouse (a vertical line and a text tracker on its overlay), as a
// plotting library offers it. Each hover is the mouse move and the paint it asks for, as in
// chart_bench's BM_Hover. Usage: hover_peer [HOVERS]; prints microseconds per hover.
#include <qwt_picker_machine.h>
#include <qwt_plot.h>
#include <qwt_plot_canvas.h>
#include <qwt_plot_curve.h>
#include <qwt_plot_picker.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMouseEvent>
#include <QVector>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kSamples = 20000;

// Counts the paints the canvas' overlay receives, to show that each hover was drawn.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
    long count = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int hovers = argc > 1 ? std::atoi(argv[1]) : 5000;
    QwtPlot plot;
    plot.resize(1000, 600);
    plot.setCanvasBackground(Qt::black);
    plot.enableAxis(QwtPlot::yRight);
    const Qt::GlobalColor colours[] = {Qt::red, Qt::cyan, Qt::green, Qt::yellow};
    for (int c = 0; c < 4; ++c) {
        QVector<double> x(kSamples), y(kSamples);
        for (int k = 0; k < kSamples; ++k) {
            x[k] = k;
            y[k] = (c == 3 ? 700 : 40) + (c == 3 ? 500 : 20) * std::sin(k / (30.0 + c)) +
                   std::fmod(k * 7.31, 5.0);
        }
        auto* curve = new QwtPlotCurve;
        curve->setPen(colours[c], 2);
        curve->setSamples(x, y);
        if (c == 3) curve->setYAxis(QwtPlot::yRight);
        curve->attach(&plot);
    }
    auto* picker = new QwtPlotPicker(QwtPlot::xBottom, QwtPlot::yLeft, QwtPicker::VLineRubberBand,
                                     QwtPicker::AlwaysOn, plot.canvas());
    picker->setStateMachine(new QwtPickerTrackerMachine);
    picker->setRubberBandPen(QPen(Qt::white));
    picker->setTrackerPen(QPen(Qt::white));
    plot.show();
    plot.replot();
    QApplication::processEvents();  // the first full paint is not part of a hover

    QWidget* canvas = plot.canvas();
    const int left = 10, right = canvas->width() - 10, y = 50;
    int x = left;
    auto moveTo = [&](int at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at, y), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
        QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);  // the paint it asked for
    };
    moveTo(x);  // the picker makes its overlays at the first move
    PaintCounter paints;
    for (QObject* child : canvas->children())
        if (child->isWidgetType()) child->installEventFilter(&paints);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < hovers; ++i) {
        x = x + 7 < right ? x + 7 : left;
        moveTo(x);
    }
    const double micros = static_cast<double>(clock.nsecsElapsed()) / 1000.0 / hovers;
    std::printf("%.2f us per hover, %.2f paints per hover\n", micros,
                static_cast<double>(paints.count) / hovers);
    return paints.count > 0 ? 0 : 1;
}
