#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvo {

// A row colour of a table: 0xRRGGBB. Not the chart's ColorRef, which is blue first.
struct RgbColour {
    constexpr RgbColour(std::uint32_t value = 0) : rgb(value) {}  // NOLINT: written as literals
    constexpr bool operator==(const RgbColour&) const = default;
    std::uint32_t rgb;
};

// A table as the screen, the exports and the CLI show it: titles and cell texts (UTF-8), and
// per row a background colour and the sample it shows.
struct TextTable {
    std::vector<std::string> titles;
    std::vector<int> widths;               // column widths in pixels
    std::vector<std::string> cells;        // row by row, titles.size() per row
    std::vector<RgbColour> rowBackground;  // per row; empty: rows are not coloured
    std::vector<int> rowSample;            // sample index of each row (record table)

    std::size_t Columns() const { return titles.size(); }
    std::size_t Rows() const { return Columns() ? cells.size() / Columns() : 0; }
    const std::string& Cell(std::size_t row, std::size_t column) const {
        return cells[row * Columns() + column];
    }
};

}  // namespace kelvo
