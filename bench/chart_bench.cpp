// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The trend chart's repaint and hover costs with a full logger (4 curves x 20000 samples).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cmath>

#include "chart/trend_chart.h"

namespace kelvo {
namespace {

constexpr int kSamples = 20000;

void Fill(TrendChart& w, int visible, int nodeRadius, int samples = kSamples) {
    w.resize(1000, 600);
    w.Update([&](TrendModel& m) {
        m.InitData(4, samples);
        m.SetXRange(0, static_cast<float>(samples - 1));
        m.SetVisibleCount(visible);
        m.SetXGridStep(static_cast<float>(visible) / 10);
        m.SetTimeFormat("%d/%m/%y %H:%M:%S");
        m.SetXLabelLines(2);
        m.SetDualAxes(true);
        m.SetAxisCurve(0, 0);
        m.SetAxisCurve(1, 3);
        for (int c = 0; c < 4; ++c) {
            m.SelectCurve(c);
            m.SetCurvePen(2, LineStyle::Solid);  // as the record view draws them
            m.SetCurveRange(c, 0, c == 3 ? 1500 : 100);
            for (int k = 0; k < samples; ++k)
                m.SetSampleValue(k,
                                 static_cast<float>((c == 3 ? 700 : 40) +
                                                    (c == 3 ? 500 : 20) * std::sin(k / (30.0 + c)) +
                                                    std::fmod(k * 7.31, 5.0)));
        }
        for (int k = 0; k < samples; ++k)
            m.SetSampleTime(k, 1767600000u + 60u * static_cast<unsigned>(k));
        m.SetNodeRadius(nodeRadius);
    });
}

// Counts the paints a widget receives, to show that each hover was really drawn.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
    long count = 0;
};

// A shown chart, its first picture painted: a hidden one defers its drawing, so a benchmark on
// it would measure nothing.
void ShowSettled(TrendChart& w) {
    w.show();
    QApplication::processEvents();
}

// The paints asked for so far, done now; and a benchmark whose iterations painted nothing says so
// instead of reporting a time.
void PaintNow() {
    QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void ReportPaints(benchmark::State& state, const PaintCounter& paints, const char* name) {
    if (paints.count == 0) state.SkipWithError("no paint happened: the chart was not drawn");
    state.counters[name] =
        benchmark::Counter(static_cast<double>(paints.count), benchmark::Counter::kAvgIterations);
}

// A setting change on a full logger: one full repaint of the shown chart.
void BM_RepaintAllVisible(benchmark::State& state) {
    TrendChart w;
    Fill(w, kSamples - 1, 0);
    ShowSettled(w);
    PaintCounter paints;
    w.installEventFilter(&paints);
    bool dual = true;
    for (auto _ : state) {
        dual = !dual;
        w.Update([&](TrendModel& m) { m.SetDualAxes(dual); });
        PaintNow();
    }
    ReportPaints(state, paints, "paints/iteration");
}

void BM_Repaint100WithNodes(benchmark::State& state) {
    TrendChart w;
    Fill(w, 100, 3);
    ShowSettled(w);
    PaintCounter paints;
    w.installEventFilter(&paints);
    bool dual = true;
    for (auto _ : state) {
        dual = !dual;
        w.Update([&](TrendModel& m) { m.SetDualAxes(dual); });
        PaintNow();
    }
    ReportPaints(state, paints, "paints/iteration");
}

// The whole picture of a full logger at 1000 x 600 units on a screen of 1 and of 2 pixels per
// unit: the second draws four times the pixels, the curves' points stay the same.
void BM_RenderAtRatio(benchmark::State& state) {
    TrendChart w;
    Fill(w, kSamples - 1, 0);
    const qreal ratio = static_cast<qreal>(state.range(0));
    for (auto _ : state) {
        const QImage picture = w.Render(QSize(1000, 600), ratio);
        benchmark::DoNotOptimize(picture.constBits());
    }
}

// What a user waits for when the mouse moves: the event, then the paint of the strips it changed
// (the hover line and the read-out row) on a shown window. A hidden widget would skip the paint.
void BM_Hover(benchmark::State& state) {
    TrendChart w;
    Fill(w, kSamples - 1, 0);
    w.show();
    QApplication::processEvents();  // the first full paint is not part of a hover
    PaintCounter paints;
    w.installEventFilter(&paints);
    const TrendModel& m = w.Model();
    int x = m.Plot().left + 10;
    for (auto _ : state) {
        x = x + 7 < m.Plot().right - 2 ? x + 7 : m.Plot().left + 10;
        QMouseEvent move(QEvent::MouseMove, QPointF(x, m.Plot().top + 50),
                         QPointF(x, m.Plot().top + 50), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &move);
        QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);  // the paint it asked for
    }
    state.counters["paints/hover"] =
        benchmark::Counter(static_cast<double>(paints.count), benchmark::Counter::kAvgIterations);
}

// 60 frames of free zoom (Ctrl+wheel, 30 steps in then 30 out, the mouse moving along the plot):
// each is a full paint of the four curves over the window shown.
void BM_ZoomFrames(benchmark::State& state) {
    const int samples = static_cast<int>(state.range(0));
    TrendChart w;
    Fill(w, samples - 1, 0, samples);
    ShowSettled(w);
    PaintCounter paints;
    w.installEventFilter(&paints);
    const TrendModel& m = w.Model();
    for (auto _ : state) {
        for (int frame = 0; frame < 60; ++frame) {
            const int x = m.Plot().left + (m.Plot().Width() * (frame % 30 + 1)) / 32;
            const QPointF at(x, m.Plot().top + 40);
            QWheelEvent wheel(at, at, QPoint(), QPoint(0, frame < 30 ? 120 : -120), Qt::NoButton,
                              Qt::ControlModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(&w, &wheel);
            PaintNow();
        }
    }
    ReportPaints(state, paints, "paints/60 frames");
}

BENCHMARK(BM_RepaintAllVisible)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("median",
                        [](const std::vector<double>& v) {
                            std::vector<double> s = v;
                            std::sort(s.begin(), s.end());
                            return s[s.size() / 2];
                        })
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Repaint100WithNodes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hover)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RenderAtRatio)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomFrames)->Arg(kSamples)->Arg(kMaxSamples)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
