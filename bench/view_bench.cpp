// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// Open-to-shown for a full logger: the record view's refresh and one paint, offscreen.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/record_file.h"
#include "support/fake_view_host.h"
#include "support/record_fixtures.h"
#include "view/compare_view.h"
#include "view/record_view.h"

namespace kelvo {
namespace {

void BM_ShowSampleSet(benchmark::State& state) {
    std::vector<test::Reading> readings;
    const std::uint32_t t0 = test::At(2026, 1, 5, 8, 0, 0);
    for (int i = 0; i < kMaxRecords; ++i)
        readings.push_back({t0 + 60u * static_cast<std::uint32_t>(i),
                            static_cast<std::uint16_t>(700 + 500 * std::sin(i / 50.0)),
                            static_cast<std::uint16_t>(2200 + 300 * std::sin(i / 40.0)),
                            static_cast<std::uint16_t>(4800 + 900 * std::cos(i / 60.0))});
    const auto records = test::MakeRecordSet(readings);
    test::FakeViewHost host;
    host.dataLoaded = true;
    RecordView view(host);
    view.resize(1280, 800);
    view.OnInitialUpdate();
    DisplaySampleSet set;
    for (auto _ : state) {
        set = ConvertRecordSet(*records);
        view.ShowSampleSet(&set);
        benchmark::DoNotOptimize(view.grab());
    }
}

BENCHMARK(BM_ShowSampleSet)->Unit(benchmark::kMillisecond)->Iterations(10);

// Six full downloads of rooms started a few minutes apart, on one chart.
CompareView& SixRooms() {
    static CompareView* view = [] {
        auto* v = new CompareView;
        v->resize(1280, 800);
        const std::uint32_t t0 = test::At(2026, 1, 5, 8, 0, 0);
        for (int n = 0; n < kMaxCompareSeries; ++n) {
            std::vector<DisplaySample> samples;
            for (int i = 0; i < kMaxRecords; ++i)
                samples.push_back({t0 + 180u * static_cast<std::uint32_t>(n) +
                                       60u * static_cast<std::uint32_t>(i),
                                   static_cast<float>(18 + n + 3 * std::sin(i / (40.0 + n))), 50,
                                   800});
            v->AddSource(
                MakeCompareSource("room " + std::to_string(n), kDevType, 60, std::move(samples)));
        }
        return v;
    }();
    return *view;
}

// Changing the channel lays all six on the grid again and paints them.
void BM_CompareRebuild(benchmark::State& state) {
    CompareView& view = SixRooms();
    int unit = 0;
    for (auto _ : state) {
        unit ^= 1;
        view.SetUnit(unit ? Fahrenheit : Celsius);
        benchmark::DoNotOptimize(view.grab());
    }
}

// One frame of the six curves: what a resize or scroll costs.
void BM_CompareFrame(benchmark::State& state) {
    CompareView& view = SixRooms();
    for (auto _ : state) benchmark::DoNotOptimize(view.Chart().Render(QSize(1280, 640)));
}

BENCHMARK(BM_CompareRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareFrame)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
