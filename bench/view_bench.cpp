// Open-to-shown for a full logger: the record view's refresh and one paint, offscreen.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/record_file.h"
#include "support/fake_view_host.h"
#include "support/record_fixtures.h"
#include "view/data_view.h"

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
    CDataView view(host);
    view.resize(1280, 800);
    view.OnInitialUpdate();
    DisplaySampleSet set;
    for (auto _ : state) {
        set = ConvertRecordSet(*records, kDevType);
        view.ShowSampleSet(&set);
        benchmark::DoNotOptimize(view.grab());
    }
}

BENCHMARK(BM_ShowSampleSet)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
}  // namespace kelvo
