// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// Download speed against the line: 20000 records from the simulated logger.
//   paced:   --baud 115200, wall time against the floor (bytes on the wire + required pauses)
//   unpaced: --baud 0 and no pauses, the cost of one block exchange
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <chrono>
#include <memory>
#include <thread>

#include "link/protocol/download_engine.h"
#include "link/protocol/logger_commands.h"
#include "link/serial/serial_port.h"
#include "link/session/connection.h"
#include "support/simulator_process.h"

namespace kelvo {
namespace {

// Starts a simulated logger, opens its device as a serial port and runs the transfer engine
// against it, adding counters to the framework's own time. Both benchmarks share one routine and
// differ in the baud string and in whether requested pauses are slept. The host stub never cancels
// a transfer and totals the pauses, which feed the per-block cost and the floor.
constexpr int kRecords = 20000;
constexpr double kBitsPerByte = 10;

class BenchHost : public DownloadHost {
public:
    explicit BenchHost(bool pause) : pause_(pause) {}
    void TransferBegins(int) override {}
    void BlockBegins(int) override {}
    void SetProgress(int, int) override {}
    bool ConfirmStop() override { return false; }
    bool CancelRequested() override { return false; }
    void ClearCancel() override {}
    void Pause(int ms) override {
        pausedMs += ms;
        if (pause_) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    long pausedMs = 0;

private:
    bool pause_;
};

// User plus system time of this process alone; RUSAGE_SELF leaves out other processes, such as a
// separate simulator.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Bytes a real line carries for the whole download, both directions.
double WireBytes(int records) {
    double bytes = 0;
    for (int start = 0; start < records; start += kMaxBlockRecords) {
        const int n = std::min(kMaxBlockRecords, records - start);
        bytes += 9 + static_cast<double>(RecordReplySize(n));
    }
    return bytes;
}

void Download(benchmark::State& state, const char* baud, bool pause) {
    test::SimulatorProcess sim({"--records", std::to_string(kRecords), "--baud", baud});
    SerialPort port;
    if (!port.OpenDevice(sim.device,
                         BuildLineSettings(kLoggerBaud, kLoggerParity, kLoggerStopBits))) {
        state.SkipWithError("cannot open the simulated logger");
        return;
    }
    DownloadJob job{&port, std::make_unique<RecordSet>()};
    for (auto _ : state) {
        DeviceInfo info{};
        ReadDeviceInfo(port, info);
        PrepareRecordSet(*job.records, info, 0);
        BenchHost host(pause);
        const double cpu0 = CpuSeconds();
        const auto t0 = std::chrono::steady_clock::now();
        const DownloadResult result = RunTransfer(job, host);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const double cpu = CpuSeconds() - cpu0;
        if (result != DownloadResult::Complete) state.SkipWithError("download failed");
        const double blocks = (kRecords + kMaxBlockRecords - 1) / kMaxBlockRecords;
        state.counters["wall_s"] = wall;
        state.counters["cpu_pct_of_wall"] = 100 * cpu / wall;
        state.counters["ms_per_block"] = 1000 * (wall - host.pausedMs / 1000.0 * pause) / blocks;
        if (pause) {
            const double floor =
                WireBytes(kRecords) * kBitsPerByte / kLoggerBaud + host.pausedMs / 1000.0;
            state.counters["floor_s"] = floor;
            state.counters["wall_over_floor"] = wall / floor;
        }
    }
}

void BM_Download115200(benchmark::State& state) {
    Download(state, "115200", true);
}
void BM_DownloadUnpaced(benchmark::State& state) {
    Download(state, "0", false);
}

// Real time, because waiting on the line or sleeping uses hardly any CPU time.
BENCHMARK(BM_Download115200)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_DownloadUnpaced)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kelvo

BENCHMARK_MAIN();
