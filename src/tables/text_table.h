// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/colour.h"

namespace kelvo {

// Cell texts in one buffer, each found by where it ends. A full record table holds 140 000 of
// them; a string each would cost more memory than their text and start the window slower.
class CellTexts {
public:
    CellTexts() = default;
    CellTexts(std::initializer_list<std::string_view> texts) {
        for (std::string_view text : texts) push_back(text);
    }
    void push_back(std::string_view text) {
        text_.append(text);
        ends_.push_back(static_cast<std::uint32_t>(text_.size()));
    }
    void reserve(std::size_t cells, std::size_t characters) {
        ends_.reserve(cells);
        text_.reserve(characters);
    }
    void clear() {
        text_.clear();
        ends_.clear();
    }
    std::size_t size() const { return ends_.size(); }
    bool empty() const { return ends_.empty(); }
    std::string_view operator[](std::size_t i) const {
        const std::uint32_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(text_).substr(begin, ends_[i] - begin);
    }
    std::vector<std::string> Strings() const {
        std::vector<std::string> all;
        for (std::size_t i = 0; i < size(); ++i) all.emplace_back((*this)[i]);
        return all;
    }
    bool operator==(const CellTexts&) const = default;

private:
    std::string text_;
    std::vector<std::uint32_t> ends_;
};

// A table as the screen, the exports and the CLI show it: titles and cell texts (UTF-8), and
// per row a background colour and the sample it shows.
struct TextTable {
    std::vector<std::string> titles;
    std::vector<int> widths;               // column widths in pixels
    CellTexts cells;                       // row by row, titles.size() per row
    std::vector<RgbColour> rowBackground;  // per row; empty: rows are not coloured
    std::vector<int> rowSample;            // sample index of each row (record table)
    // Per cell, row by row, where a table is a map of values (the weekday-hour map); empty: none.
    std::vector<RgbColour> cellBackground;

    std::size_t Columns() const { return titles.size(); }
    std::size_t Rows() const { return Columns() ? cells.size() / Columns() : 0; }
    std::string_view Cell(std::size_t row, std::size_t column) const {
        return cells[row * Columns() + column];
    }
};

}  // namespace kelvo
