#include "archive_merge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "core/utf8.h"

namespace kelvo {

namespace {

constexpr int kPositionBits = 15;     // 20000 records fit
constexpr int kFingerprintBits = 16;  // of the download's SHA-256

struct ReadingKey {
    std::uint32_t time;
    std::uint16_t co2, temperature, humidity;
    bool operator==(const ReadingKey&) const = default;
};

struct ReadingKeyHash {
    std::size_t operator()(const ReadingKey& k) const {
        std::uint64_t h = k.time;
        h = h * 0x9E3779B97F4A7C15ULL ^
            (std::uint64_t{k.co2} << 32 | std::uint64_t{k.temperature} << 16 | k.humidity);
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

ReadingKey KeyOf(const MeasurementRecord& r) {
    return {static_cast<std::uint32_t>(r.time), r.co2, r.temperature, r.humidity};
}

// One reading at a time the download touches: as held, and as it will be.
struct Slot {
    HeldReading reading;
    bool heldBefore = false;
    bool dirty = false;
};

}  // namespace

std::int64_t ReadingRank(std::uint32_t downloadTime, const std::string& sha256Hex, int position) {
    std::uint64_t fingerprint = 0;
    for (std::size_t i = 0; i < 4 && i < sha256Hex.size(); ++i) {
        const char c = sha256Hex[i];
        fingerprint =
            fingerprint << 4 | static_cast<std::uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return static_cast<std::int64_t>(
        std::uint64_t{downloadTime} << (kPositionBits + kFingerprintBits) |
        (fingerprint & 0xFFFF) << kPositionBits | static_cast<std::uint64_t>(position));
}

bool RecordTimeSpan(const RecordSet& set, std::uint32_t& first, std::uint32_t& last) {
    const int count = std::min<int>(set.recordCount, kMaxRecords);
    if (count == 0) return false;
    first = 0xFFFFFFFF;
    last = 0;
    for (int i = 0; i < count; ++i) {
        const auto t = static_cast<std::uint32_t>(set.records[i].time);
        first = std::min(first, t);
        last = std::max(last, t);
    }
    return true;
}

MergePlan PlanImport(const RecordSet& set, std::uint32_t downloadTime, const std::string& sha256Hex,
                     long long importId, const std::vector<HeldReading>& held) {
    MergePlan plan;
    const int count = std::min<int>(set.recordCount, kMaxRecords);
    plan.report.records = count;
    plan.report.importId = importId;

    std::vector<Slot> slots;
    slots.reserve(held.size() + static_cast<std::size_t>(count));
    std::unordered_map<ReadingKey, std::size_t, ReadingKeyHash> byKey;
    std::unordered_map<std::uint32_t, std::vector<std::size_t>> byTime;
    byKey.reserve(slots.capacity());
    byTime.reserve(slots.capacity());
    for (const HeldReading& h : held) {
        byKey.emplace(KeyOf(h.record), slots.size());
        byTime[static_cast<std::uint32_t>(h.record.time)].push_back(slots.size());
        slots.push_back({h, true, false});
    }
    std::unordered_map<std::uint32_t, std::size_t> heldAtTime;  // readings before this download
    for (const auto& [time, at] : byTime) heldAtTime[time] = at.size();

    std::vector<std::uint32_t> touched;
    for (int i = 0; i < count; ++i) {
        const MeasurementRecord& r = set.records[i];
        const ReadingKey key = KeyOf(r);
        const std::int64_t rank = ReadingRank(downloadTime, sha256Hex, i);
        if (auto found = byKey.find(key); found != byKey.end()) {
            ++plan.report.unchanged;
            Slot& slot = slots[found->second];
            if (rank > slot.reading.rank) {
                slot.reading.rank = rank;
                slot.reading.importId = importId;
                slot.dirty = true;
            }
            continue;
        }
        std::vector<std::size_t>& atTime = byTime[key.time];
        if (atTime.empty())
            ++plan.report.added;
        else
            ++plan.report.conflicts;
        touched.push_back(key.time);
        byKey.emplace(key, slots.size());
        atTime.push_back(slots.size());
        slots.push_back({HeldReading{r, rank, importId, true}, false, true});
    }
    // Readings made newer also move the choice at their time.
    for (const Slot& slot : slots)
        if (slot.dirty && slot.heldBefore)
            touched.push_back(static_cast<std::uint32_t>(slot.reading.record.time));
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());

    for (std::uint32_t time : touched) {
        const std::vector<std::size_t>& atTime = byTime[time];
        std::size_t best = atTime.front();
        for (std::size_t at : atTime)
            if (slots[at].reading.rank > slots[best].reading.rank) best = at;
        for (std::size_t at : atTime) {
            Slot& slot = slots[at];
            const bool chosen = at == best;
            if (slot.reading.chosen != chosen) {
                slot.reading.chosen = chosen;
                slot.dirty = true;
            }
        }
        const std::size_t before = heldAtTime.count(time) ? heldAtTime[time] : 0;
        if (before == 0) ++plan.figures.times;
        if (before <= 1 && atTime.size() >= 2) ++plan.figures.alternatives;
    }
    for (const Slot& slot : slots)
        if (slot.dirty) plan.writes.push_back(slot.reading);
    plan.figures.any = RecordTimeSpan(set, plan.figures.first, plan.figures.last);
    return plan;
}

void MakeLegacySet(const LegacyDownload& download, RecordSet& set) {
    std::memset(static_cast<void*>(&set), 0, sizeof(RecordSet));
    set.magic = kRecordMagic;
    set.downloadTime = download.downloadTime;
    set.recordCount =
        static_cast<std::uint16_t>(std::min<std::size_t>(download.records.size(), kMaxRecords));
    set.co2AlarmPpm = download.alarmPpm;
    std::uint16_t interval = download.intervalS;
    if (interval == 0) {
        // The smallest step between records: a gap never passes for the interval.
        std::uint32_t step = 0;
        for (std::size_t i = 1; i < set.recordCount; ++i) {
            const auto d = static_cast<std::uint32_t>(download.records[i].time) -
                           static_cast<std::uint32_t>(download.records[i - 1].time);
            if (d > 0 && (step == 0 || d < step)) step = d;
        }
        interval = static_cast<std::uint16_t>(std::min<std::uint32_t>(step, 0xFFFF));
    }
    set.recordIntervalS = interval;
    set.startTime = set.recordCount ? static_cast<std::uint32_t>(download.records[0].time) : 0;
    std::copy_n(download.records.begin(), set.recordCount, set.records);
}

void AddLegacyRow(std::vector<LegacyDownload>& downloads, const long long (&row)[9]) {
    const long long loggerId = row[0], importId = row[1];
    if (downloads.empty() || downloads.back().loggerId != loggerId ||
        downloads.back().importId != importId ||
        downloads.back().records.size() == static_cast<std::size_t>(kMaxRecords))
        downloads.push_back({loggerId,
                             importId,
                             static_cast<std::uint32_t>(row[6]),
                             static_cast<std::uint16_t>(row[7]),
                             static_cast<std::uint16_t>(row[8]),
                             {}});
    downloads.back().records.push_back(
        {static_cast<std::int32_t>(row[2]), static_cast<std::uint16_t>(row[3]),
         static_cast<std::uint16_t>(row[4]), static_cast<std::uint16_t>(row[5])});
}

std::string StorableLoggerName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const Utf8Step step = NextUtf8(name, at);
        const bool real = step.codePoint != kReplacementCharacter ||
                          name.compare(at, step.bytes, "\xEF\xBF\xBD") == 0;
        if (real && step.codePoint != 0) {
            out.append(name, at, step.bytes);
        } else {
            for (std::size_t i = 0; i < step.bytes; ++i) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X",
                              static_cast<unsigned char>(name[at + i]));
                out += escaped;
            }
        }
        at += step.bytes;
    }
    return out;
}

}  // namespace kelvo
