// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "archive_merge.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "core/utf8.h"

namespace kelvo {

namespace {

// Works out how a download joins the readings an archive already holds, as a plan of writes rather
// than by writing itself. PlaceDownload gives each record its place on the timeline, ReadingRank
// orders readings that compete for a place, and PlanImport uses both to settle every place the
// download touches. The legacy functions regroup rows of an earlier archive into downloads and
// rebuild a record set from each, and StorableLoggerName turns a logger's name into valid text.
constexpr int kPositionBits = 15;     // 20000 records fit
constexpr int kFingerprintBits = 16;  // of the download's SHA-256

// Within one place: the values tell readings apart.
struct ReadingKey {
    std::uint16_t co2, temperature, humidity;
    bool operator==(const ReadingKey&) const = default;
};

ReadingKey KeyOf(const MeasurementRecord& r) {
    return {r.co2, r.temperature, r.humidity};
}

// One reading at a time the download touches: as held, and as it will be.
struct Slot {
    HeldReading reading;
    bool dirty = false;  // to be written
};

}  // namespace

// Packs download time, four hex digits of the hash and the position into one number, highest bits
// first. A later download outranks an earlier one, the hash orders downloads of the same second,
// and within a download the later record wins. Time 1, hash "00ff" and position 2 give 2147483648
// + 8355840 + 2 = 2155839490. The 32 + 16 + 15 bits leave the sign bit clear. Hex letters must be
// lowercase and the position below 32768, or the fields would run into each other.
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

// Looks at every record instead of the two ends, so records out of time order still give the true
// span. An empty set returns false and leaves first and last untouched.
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

// Without a zone a record's place is simply its wall-clock value; with one, a single placer is fed
// all the records in their stored order. places keeps the index of the records, which PlanImport
// relies on.
DownloadPlaces PlaceDownload(const RecordSet& set, const ClockZone* zone) {
    DownloadPlaces placed;
    const int count = std::min<int>(set.recordCount, kMaxRecords);
    placed.places.resize(static_cast<std::size_t>(count));
    placed.instants = zone != nullptr;
    std::optional<WallClockPlacer> placer;
    if (zone) placer.emplace(*zone, true);
    for (int i = 0; i < count; ++i) {
        const auto wall = static_cast<std::uint32_t>(set.records[i].time);
        std::int64_t place = wall;
        if (placer) {
            int offset = 0;
            bool skipped = false;
            place = placer->PlaceAlways(wall, offset, skipped);
            placed.skipped += skipped ? 1 : 0;
        }
        placed.places[static_cast<std::size_t>(i)] = place;
        if (i == 0 || place < placed.first) placed.first = place;
        if (i == 0 || place > placed.last) placed.last = place;
    }
    return placed;
}

// Walks two lists sorted by place, the download's records and the held readings. Values already
// present at a place count as unchanged, the first reading at an empty place as added, and a
// differing one as a conflict that is kept beside the others. held must cover the places of the
// download, since a reading missing from it is taken as not in the archive.
MergePlan PlanImport(const RecordSet& set, const DownloadPlaces& places, std::uint32_t downloadTime,
                     const std::string& sha256Hex, long long importId,
                     const std::vector<HeldReading>& held) {
    MergePlan plan;
    const int count =
        std::min<int>({int{set.recordCount}, kMaxRecords, static_cast<int>(places.places.size())});
    plan.report.records = count;
    plan.report.importId = importId;
    plan.report.skipped = places.skipped;
    plan.figures.any = RecordTimeSpan(set, plan.figures.first, plan.figures.last);
    // The position fills the lowest bits, so adding it later gives the same rank as packing it,
    // and the hash is parsed only once.
    const std::int64_t firstRank = ReadingRank(downloadTime, sha256Hex, 0);

    // Place by place: the download's records in their order, beside what is held at that place.
    // Only records of one place meet, so each place is settled on its own, in a few readings.
    std::vector<int> order(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
    const auto placeOf = [&places](int i) { return places.places[static_cast<std::size_t>(i)]; };
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return placeOf(a) < placeOf(b); });
    std::vector<const HeldReading*> byPlace(held.size());
    for (std::size_t i = 0; i < held.size(); ++i) byPlace[i] = &held[i];
    std::sort(byPlace.begin(), byPlace.end(),
              [](const HeldReading* a, const HeldReading* b) { return a->place < b->place; });

    std::vector<Slot> slots;
    std::size_t h = 0;
    for (std::size_t i = 0; i < order.size();) {
        const std::int64_t place = placeOf(order[i]);
        while (h < byPlace.size() && byPlace[h]->place < place) ++h;
        slots.clear();
        for (; h < byPlace.size() && byPlace[h]->place == place; ++h)
            slots.push_back({*byPlace[h], false});
        const std::size_t before = slots.size();
        for (; i < order.size() && placeOf(order[i]) == place; ++i) {
            const int position = order[i];
            const MeasurementRecord& r = set.records[position];
            const ReadingKey key = KeyOf(r);
            const std::int64_t rank = firstRank + position;
            const auto same = std::find_if(slots.begin(), slots.end(), [&](const Slot& slot) {
                return KeyOf(slot.reading.record) == key;
            });
            if (same != slots.end()) {
                ++plan.report.unchanged;
                // A repeated reading takes over the higher rank, so it can become the shown one.
                // Importing the same download again yields no higher rank and so no write, and an
                // older download imported late does not displace a newer one.
                if (rank > same->reading.rank) {
                    same->reading.rank = rank;
                    same->reading.importId = importId;
                    same->dirty = true;
                }
                continue;
            }
            // Tests slots, not what was held before: two differing records at one new place count
            // as one added and one conflict.
            ++(slots.empty() ? plan.report.added : plan.report.conflicts);
            slots.push_back({HeldReading{r, place, places.instants, rank, importId, true}, true});
        }
        // The newest download's reading is the one shown at this place.
        const auto best = std::max_element(
            slots.begin(), slots.end(),
            [](const Slot& a, const Slot& b) { return a.reading.rank < b.reading.rank; });
        const bool shared = slots.size() >= 2;
        for (auto slot = slots.begin(); slot != slots.end(); ++slot) {
            const bool chosen = slot == best;
            // Every slot is checked again, so a held reading that is no longer the shown one, or
            // now has company, is written back too.
            if (slot->reading.chosen != chosen || slot->reading.shared != shared) {
                slot->reading.chosen = chosen;
                slot->reading.shared = shared;
                slot->dirty = true;
            }
            if (slot->dirty) plan.writes.push_back(slot->reading);
        }
        if (before == 0) ++plan.figures.times;
        // Counts a place only when it first comes to hold several readings: from one to two adds
        // 1, from two to three adds nothing.
        if (before <= 1 && slots.size() >= 2) ++plan.figures.alternatives;
    }
    return plan;
}

// Returns flags for the settings that had to be assumed, or 0 when the rows belong to a kept
// import. Records beyond kMaxRecords are left out.
int MakeLegacySet(const LegacyDownload& download, RecordSet& set) {
    std::memset(static_cast<void*>(&set), 0, sizeof(RecordSet));
    set.magic = kRecordMagic;
    set.downloadTime = download.downloadTime;
    set.recordCount =
        static_cast<std::uint16_t>(std::min<std::size_t>(download.records.size(), kMaxRecords));
    set.co2AlarmPpm = download.alarmPpm;
    int assumed = 0;
    std::uint16_t interval = download.intervalS;
    if (download.importId == 0) {
        // Kept before downloads were: the typical step stands for the interval, so neither a
        // gap nor a short step between two records passes for it.
        std::vector<std::uint32_t> steps;
        for (std::size_t i = 1; i < set.recordCount; ++i) {
            // The subtraction is unsigned, so a step back of 60 s becomes 4294967236 and fails the
            // limit below, as do long gaps.
            const auto d = static_cast<std::uint32_t>(download.records[i].time) -
                           static_cast<std::uint32_t>(download.records[i - 1].time);
            if (d > 0 && d <= 0xFFFF) steps.push_back(d);
        }
        if (!steps.empty()) {
            // Takes the median, the upper middle one for an even count: steps 60, 10, 3600, 60, 60
            // give 60. With no usable step the download's own interval stays.
            std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
            interval = static_cast<std::uint16_t>(steps[steps.size() / 2]);
        }
        assumed = kIntervalFromSteps | kAlarmNotKept | kDownloadTimeNotKept;
    }
    set.recordIntervalS = interval;
    set.startTime =
        set.recordCount ? static_cast<std::uint32_t>(download.records[0].time) : download.startTime;
    std::copy_n(download.records.begin(), set.recordCount, set.records);
    return assumed;
}

// Looks only at the last download, so rows must arrive grouped by logger and import and, within a
// group, in record order. A group longer than kMaxRecords goes on in a further download with the
// same ids.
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

// A download without records has no row to carry its settings, so it is added whole here;
// MakeLegacySet then uses its startTime, having no first record to take it from.
void AddLegacyEmptyDownload(std::vector<LegacyDownload>& downloads, const long long (&row)[6]) {
    LegacyDownload download;
    download.loggerId = row[0];
    download.importId = row[1];
    download.downloadTime = static_cast<std::uint32_t>(row[2]);
    download.intervalS = static_cast<std::uint16_t>(row[3]);
    download.alarmPpm = static_cast<std::uint16_t>(row[4]);
    download.startTime = static_cast<std::uint32_t>(row[5]);
    downloads.push_back(std::move(download));
}

// Keeps valid UTF-8 as it is and spells zero bytes and malformed ones as text: the bytes 'a',
// 0xFF, 'b' become a\xFFb.
std::string StorableLoggerName(const std::string& name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t at = 0; at < name.size();) {
        const Utf8Step step = NextUtf8(name, at);
        // A malformed sequence is reported as the replacement character, so the bytes themselves
        // are compared to keep one that really stands in the name.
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
