// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// A record file from anywhere: read, converted and shown as tables, as opening one does.
#include <cstdint>
#include <memory>

#include "core/record_file.h"
#include "fuzz_support.h"
#include "tables/record_tables.h"

// Takes one input through reading, conversion and table building, trapping on a bad record count,
// row count or cell text; input the reader refuses ends the run with 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace kelvo;
    const fuzz::MemoryFile file(data, size);
    // Kept across runs, so a read starts with the object the previous input left behind.
    static auto set = std::make_unique<RecordSet>();
    if (!ReadRecordFile(file.Path(), set.get())) return 0;
    if (set->recordCount > kMaxRecords || RecordImageSize(set->recordCount) > size)
        __builtin_trap();
    const DisplaySampleSet samples = ConvertRecordSet(*set);
    // The input's length picks the view: 9 gives AlarmRecords in Fahrenheit, 10 gives AllRecords
    // in Celsius.
    const RecordFilter filter = size % 2 ? AlarmRecords : AllRecords;
    const TemperatureUnit unit = size % 3 ? Celsius : Fahrenheit;
    const ViewTables tables = BuildViewTables(samples, filter, unit);
    if (tables.records.Rows() > samples.samples.size()) __builtin_trap();
    for (const std::string& cell : tables.records.cells.Strings())
        if (cell.find("nan") != std::string::npos || cell.find("inf") != std::string::npos)
            __builtin_trap();
    return 0;
}
