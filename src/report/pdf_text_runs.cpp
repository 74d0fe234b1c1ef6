// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "pdf_text_runs.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvo {

namespace {

// An object of the file: where it was, and its text (rewritten or not).
struct PdfObject {
    int number = 0;
    std::size_t offset = 0;
    std::string text;
};

std::optional<long> Number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const std::string copy(text);
    const long value = std::strtol(copy.c_str(), &end, 10);
    if (end == copy.c_str()) return std::nullopt;
    return value;
}

// The object number of "KEY N 0 R" in a dictionary's text.
std::optional<int> Reference(std::string_view text, std::string_view key) {
    const std::size_t at = text.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    std::size_t i = at + key.size();
    while (i < text.size() && (text[i] == ' ' || text[i] == '[')) ++i;
    const auto value = Number(text.substr(i, 12));
    if (!value) return std::nullopt;
    return static_cast<int>(*value);
}

// The widths a CIDFontType2's /W array gives, in thousandths of the font size; /DW elsewhere.
struct GlyphWidths {
    std::map<unsigned, double> widths;
    double fallback = 1000;
    double Of(unsigned glyph) const {
        const auto found = widths.find(glyph);
        return found == widths.end() ? fallback : found->second;
    }
};

std::optional<GlyphWidths> ReadWidths(std::string_view font) {
    GlyphWidths widths;
    if (const std::size_t dw = font.find("/DW "); dw != std::string_view::npos)
        if (const auto value = Number(font.substr(dw + 4, 12))) widths.fallback = double(*value);
    const std::size_t w = font.find("/W [");
    if (w == std::string_view::npos) return widths;
    // "c [w1 w2 ...]" gives widths from c on; "c1 c2 w" one width for c1..c2.
    std::size_t i = w + 4;
    std::vector<double> pending;
    const auto skip = [&] {
        while (i < font.size() && (font[i] == ' ' || font[i] == '\n' || font[i] == '\r')) ++i;
    };
    const auto number = [&]() -> std::optional<double> {
        skip();
        std::size_t end = i;
        while (end < font.size() && (std::isdigit(static_cast<unsigned char>(font[end])) ||
                                     font[end] == '.' || font[end] == '-'))
            ++end;
        if (end == i) return std::nullopt;
        const double value = std::strtod(std::string(font.substr(i, end - i)).c_str(), nullptr);
        i = end;
        return value;
    };
    for (;;) {
        skip();
        if (i >= font.size()) return std::nullopt;
        if (font[i] == ']') break;
        const auto first = number();
        if (!first) return std::nullopt;
        skip();
        if (i < font.size() && font[i] == '[') {
            ++i;
            auto glyph = static_cast<unsigned>(*first);
            for (;;) {
                skip();
                if (i < font.size() && font[i] == ']') {
                    ++i;
                    break;
                }
                const auto width = number();
                if (!width) return std::nullopt;
                widths.widths[glyph++] = *width;
            }
            continue;
        }
        const auto last = number();
        const auto width = number();
        if (!last || !width) return std::nullopt;
        for (auto glyph = static_cast<unsigned>(*first); glyph <= static_cast<unsigned>(*last);
             ++glyph)
            widths.widths[glyph] = *width;
    }
    return widths;
}

std::optional<std::string> Inflate(std::string_view data) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    std::string out;
    char buffer[65536];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return std::nullopt;
    return out;
}

std::optional<std::string> Deflate(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return std::nullopt;
    out.resize(size);
    return out;
}

// A number as a content stream writes it: no exponent, no trailing zeros.
std::string Figure(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.5f", value);
    std::string out = text;
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out == "-0" ? "0" : out;
}

// A place on the page with two decimals: a hundredth of Qt's device unit (1/1200 inch), far
// below what a printer or a screen resolves.
std::string Coordinate(double value) {
    return Figure(std::round(value * 100) / 100);
}

// A path line ("x y m", "x y w h re", ...) with its places at two decimals.
std::string RoundedPath(std::string_view line) {
    std::string out;
    std::size_t start = 0;
    while (start < line.size()) {
        std::size_t end = line.find(' ', start);
        if (end == std::string_view::npos) end = line.size();
        const std::string token(line.substr(start, end - start));
        char* stop = nullptr;
        const double value = std::strtod(token.c_str(), &stop);
        out += token.find('.') != std::string::npos && stop && *stop == '\0' ? Coordinate(value)
                                                                             : token;
        if (end < line.size()) out += ' ';
        start = end + 1;
    }
    return out;
}

bool IsPathLine(std::string_view line) {
    for (const char* op : {" m", " l", " c", " v", " y", " re"})
        if (line.ends_with(op)) return true;
    return false;
}

// Glyph codes as a literal string: two bytes each rather than four hex digits.
std::string Literal(const std::string& hex) {
    std::string out = "(";
    for (std::size_t i = 0; i + 2 <= hex.size(); i += 2) {
        const char byte = static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
        switch (byte) {
            case '(':
                out += "\\(";
                break;
            case ')':
                out += "\\)";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\n':
                out += "\\n";
                break;
            default:
                out += byte;
        }
    }
    return out + ')';
}

// In thousandths of the font size: 0.02 pt for the report's text.
constexpr double kDrift = 3;

// "dx dy Td <hex> Tj": one glyph (or a few) placed by Qt.
struct Placed {
    double dx = 0, dy = 0;
    std::string dxText, dyText;
    std::string hex;
};

std::optional<Placed> ReadPlaced(std::string_view line) {
    if (!line.ends_with("> Tj")) return std::nullopt;
    const std::size_t td = line.find(" Td <");
    if (td == std::string_view::npos) return std::nullopt;
    const std::size_t space = line.find(' ');
    if (space >= td) return std::nullopt;
    Placed placed;
    placed.dxText = std::string(line.substr(0, space));
    placed.dyText = std::string(line.substr(space + 1, td - space - 1));
    placed.hex = std::string(line.substr(td + 5, line.size() - 4 - (td + 5)));
    if (placed.hex.empty() || placed.hex.size() % 4 != 0 ||
        placed.hex.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
        return std::nullopt;
    char* end = nullptr;
    placed.dx = std::strtod(placed.dxText.c_str(), &end);
    if (*end) return std::nullopt;
    placed.dy = std::strtod(placed.dyText.c_str(), &end);
    if (*end) return std::nullopt;
    return placed;
}

// One page's content rewritten: its lines of glyphs as runs, and text blocks that follow each
// other in the same state (a table's cells, each of which Qt writes as a block of its own) as one
// block, each line placed from the one before. None when a font it names is not known.
class RunWriter {
public:
    explicit RunWriter(const std::map<std::string, GlyphWidths>& fonts) : fonts_(fonts) {}

    std::optional<std::string> Write(const std::string& content) {
        std::vector<std::string_view> lines;
        for (std::size_t start = 0; start < content.size();) {
            std::size_t end = content.find('\n', start);
            if (end == std::string::npos) end = content.size();
            lines.emplace_back(content.data() + start, end - start);
            start = end + 1;
        }
        out_.reserve(content.size() / 3);
        for (std::size_t i = 0; i < lines.size() && !failed_;) i = Line(lines, i);
        Flush(true);
        if (failed_) return std::nullopt;
        if (!content.empty() && content.back() != '\n') out_.pop_back();
        return std::move(out_);
    }

private:
    // Writes line `i` (or the lines it joins) and returns the next one to read.
    std::size_t Line(const std::vector<std::string_view>& lines, std::size_t i) {
        const std::string_view line = lines[i];
        if (!inText_) {
            if (line == "BT") {
                inText_ = true;
                tracked_ = true;
                blockSetup_ = setup_;
            } else if (line == "q") {
                setup_.clear();
            } else {
                setup_.emplace_back(line);
            }
            Put(IsPathLine(line) ? RoundedPath(line) : std::string(line));
            return i + 1;
        }
        if (auto placed = ReadPlaced(line)) {
            if (!run_.empty() && placed->dy != 0) Flush(false);
            if (rebase_ && run_.empty()) {
                // Placed from the block's start, as Qt wrote it: now from the line before.
                placed->dx -= lineX_;
                placed->dy -= lineY_;
                rebase_ = false;
            }
            run_.push_back(std::move(*placed));
            return i + 1;
        }
        if (line == "ET") {
            if (const std::size_t next = Joined(lines, i); next != 0) {
                Flush(true);
                return next;
            }
            Flush(true);
            inText_ = false;
            Put(line);
            return i + 1;
        }
        Flush(false);
        if (line.starts_with('/') && line.find(" Tf") != std::string_view::npos) {
            if (!SetFont(line)) return failed_ = true, lines.size();
        } else {
            tracked_ = false;  // an operator this does not follow: no block joins this one
        }
        Put(line);
        return i + 1;
    }

    // "/F7 142 Tf" and, after it, the text matrix: "1 0 0 -1 0 0 Tm".
    bool SetFont(std::string_view line) {
        const std::size_t space = line.find(' ');
        const std::size_t tf = line.find(" Tf");
        if (space == std::string_view::npos || tf < space) return false;
        fontLine_ = std::string(line.substr(0, tf + 3));
        const auto named = fonts_.find(std::string(line.substr(1, space - 1)));
        font_ = named == fonts_.end() ? nullptr : &named->second;
        size_ = std::strtod(std::string(line.substr(space + 1, tf - space - 1)).c_str(), nullptr);
        const std::string_view rest = line.substr(tf + 3);
        if (!rest.empty()) {
            matrix_ = std::string(rest);
            if (!rest.ends_with(" Tm")) tracked_ = false;
            lineX_ = lineY_ = 0;
        }
        return true;
    }

    // After an ET: where the next block starts in the same state as this one ("Q", "q", the same
    // colour and state, "BT", the same text matrix), the line after it; else 0.
    std::size_t Joined(const std::vector<std::string_view>& lines, std::size_t et) {
        if (!tracked_ || matrix_.empty()) return 0;
        std::size_t j = et + 1;
        if (j + 1 >= lines.size() || lines[j] != "Q" || lines[j + 1] != "q") return 0;
        j += 2;
        for (const std::string& same : blockSetup_) {
            if (j >= lines.size() || lines[j] != same) return 0;
            ++j;
        }
        if (j + 1 >= lines.size() || lines[j] != "BT") return 0;
        const std::string_view font = lines[j + 1];
        const std::size_t tf = font.find(" Tf");
        if (!font.starts_with('/') || tf == std::string_view::npos ||
            font.substr(tf + 3) != matrix_)
            return 0;
        if (font.substr(0, tf + 3) != fontLine_) {
            Flush(true);
            if (!SetFont(font.substr(0, tf + 3))) return 0;
            Put(fontLine_);
        }
        rebase_ = true;
        return j + 2;
    }

    double Advance(const std::string& hex) const {
        double sum = 0;
        for (std::size_t i = 0; i + 4 <= hex.size(); i += 4)
            sum += font_->Of(
                static_cast<unsigned>(std::strtoul(hex.substr(i, 4).c_str(), nullptr, 16)));
        return sum;
    }

    // The run as one string. `last`: nothing after it is placed from its last glyph, so the line's
    // start may stay at its first.
    void Flush(bool last) {
        if (run_.empty()) return;
        // Where the viewer will put the line: from the places as written, not as Qt had them.
        const std::string dx = Coordinate(run_.front().dx), dy = Coordinate(run_.front().dy);
        out_ += dx + ' ' + dy + " Td ";
        lineX_ += std::strtod(dx.c_str(), nullptr);
        lineY_ += std::strtod(dy.c_str(), nullptr);
        if (run_.size() == 1) {
            out_ += Literal(run_.front().hex) + " Tj\n";
            run_.clear();
            return;
        }
        if (!font_ || size_ == 0) {
            failed_ = true;
            return;
        }
        std::string shown = "[";
        std::string pending = run_.front().hex;  // glyph codes not yet written, in hex
        bool kerned = false;
        double carried = 0, moved = 0;
        for (std::size_t i = 1; i < run_.size(); ++i) {
            // In thousandths of the font size: how far Qt's place lies before the font's own.
            const double wanted = (Advance(run_[i - 1].hex) - run_[i].dx * 1000 / size_) + carried;
            // Qt's places differ from the font's advances by rounding alone: a glyph is moved
            // only once they have drifted apart by kDrift.
            const double kept = std::abs(wanted) < kDrift ? 0 : std::round(wanted);
            carried = wanted - kept;
            moved += run_[i].dx;
            if (kept != 0) {
                shown += Literal(pending) + ' ' + Figure(kept) + ' ';
                pending.clear();
                kerned = true;
            }
            pending += run_[i].hex;
        }
        shown += Literal(pending);
        // One string where no glyph needed moving.
        if (!kerned) {
            std::string all = run_.front().hex;
            for (std::size_t i = 1; i < run_.size(); ++i) all += run_[i].hex;
            out_ += Literal(all) + " Tj\n";
        } else {
            out_ += shown + "] TJ\n";
        }
        if (!last) {
            const std::string back = Coordinate(moved);
            out_ += back + " 0 Td\n";
            lineX_ += std::strtod(back.c_str(), nullptr);
        }
        run_.clear();
    }

    void Put(std::string_view line) {
        out_.append(line);
        out_ += '\n';
    }

    const std::map<std::string, GlyphWidths>& fonts_;
    std::string out_;
    std::vector<Placed> run_;
    const GlyphWidths* font_ = nullptr;
    double size_ = 0;
    bool failed_ = false;
    bool inText_ = false;
    bool tracked_ = false;          // every operator of the block followed: another may join it
    bool rebase_ = false;           // the next line placed from the block's start
    double lineX_ = 0, lineY_ = 0;  // the line's start from the text matrix's origin
    std::string fontLine_, matrix_;
    std::vector<std::string> setup_, blockSetup_;
};

// The dictionary part of an object's text, before any stream.
std::string_view Dictionary(const std::string& text) {
    const std::size_t stream = text.find("\nstream\n");
    return std::string_view(text).substr(0, stream == std::string::npos ? text.size() : stream);
}

}  // namespace

bool WriteTextInRuns(std::string& pdf) {
    // The cross-reference table: every object's place.
    const std::size_t startxref = pdf.rfind("startxref");
    if (startxref == std::string::npos) return false;
    const auto xrefAt = Number(std::string_view(pdf).substr(startxref + 9, 24));
    if (!xrefAt || static_cast<std::size_t>(*xrefAt) >= pdf.size() ||
        pdf.compare(static_cast<std::size_t>(*xrefAt), 5, "xref\n") != 0)
        return false;
    std::size_t at = static_cast<std::size_t>(*xrefAt) + 5;
    int first = 0, count = 0;
    if (std::sscanf(pdf.c_str() + at, "%d %d", &first, &count) != 2 || first != 0 || count < 1)
        return false;
    at = pdf.find('\n', at) + 1;
    const std::size_t trailer = pdf.find("trailer", at);
    if (trailer == std::string::npos || trailer > startxref) return false;
    std::vector<PdfObject> objects;
    std::vector<char> kinds(static_cast<std::size_t>(count), 'f');
    for (int n = 0; n < count; ++n) {
        unsigned long offset = 0;
        unsigned generation = 0;
        char kind = 0;
        if (at >= trailer ||
            std::sscanf(pdf.c_str() + at, "%10lu %5u %c", &offset, &generation, &kind) != 3)
            return false;
        at = pdf.find('\n', at) + 1;
        kinds[static_cast<std::size_t>(n)] = kind;
        if (kind == 'n') {
            if (generation != 0 || offset >= static_cast<unsigned long>(*xrefAt)) return false;
            objects.push_back({n, offset, {}});
        }
    }
    std::sort(objects.begin(), objects.end(),
              [](const PdfObject& a, const PdfObject& b) { return a.offset < b.offset; });
    if (objects.empty()) return false;
    std::map<int, std::size_t> byNumber;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const std::size_t end =
            i + 1 < objects.size() ? objects[i + 1].offset : static_cast<std::size_t>(*xrefAt);
        objects[i].text = pdf.substr(objects[i].offset, end - objects[i].offset);
        if (!objects[i].text.starts_with(std::to_string(objects[i].number) + " 0 obj"))
            return false;
        byNumber[objects[i].number] = i;
    }
    const auto object = [&](int number) -> PdfObject* {
        const auto found = byNumber.find(number);
        return found == byNumber.end() ? nullptr : &objects[found->second];
    };

    bool rewritten = false;
    std::vector<bool> dropped(static_cast<std::size_t>(count), false);
    std::map<std::string, int> sharedResources;
    for (PdfObject& page : objects) {
        const std::string_view dict = Dictionary(page.text);
        if (dict.find("/Type /Page\n") == std::string_view::npos) continue;
        const auto contents = Reference(dict, "/Contents ");
        const auto resources = Reference(dict, "/Resources ");
        PdfObject* stream = contents ? object(*contents) : nullptr;
        PdfObject* held = resources ? object(*resources) : nullptr;
        if (!stream || !held) return false;
        // The page's fonts by the names its text uses.
        std::map<std::string, GlyphWidths> fonts;
        const std::string_view resourceDict = Dictionary(held->text);
        const std::size_t fontAt = resourceDict.find("/Font <<");
        if (fontAt != std::string_view::npos) {
            const std::size_t close = resourceDict.find(">>", fontAt);
            std::string_view list = resourceDict.substr(fontAt + 8, close - fontAt - 8);
            while (true) {
                const std::size_t slash = list.find('/');
                if (slash == std::string_view::npos) break;
                const std::size_t space = list.find(' ', slash);
                if (space == std::string_view::npos) break;
                const std::string name(list.substr(slash + 1, space - slash - 1));
                const auto number = Number(list.substr(space + 1, 12));
                list.remove_prefix(space);
                const PdfObject* type0 = number ? object(static_cast<int>(*number)) : nullptr;
                const auto descendant =
                    type0 ? Reference(Dictionary(type0->text), "/DescendantFonts ") : std::nullopt;
                const PdfObject* cid = descendant ? object(*descendant) : nullptr;
                if (!cid) continue;  // not a font whose glyphs this knows: its text stays
                if (auto widths = ReadWidths(Dictionary(cid->text)))
                    fonts[name] = std::move(*widths);
            }
        }
        // The content: "N 0 obj\n<<\n/Length L 0 R\n/Filter /FlateDecode\n>>\nstream\n...".
        const std::string_view streamDict = Dictionary(stream->text);
        if (streamDict.find("/Filter /FlateDecode") == std::string_view::npos) return false;
        const auto lengthObject = Reference(streamDict, "/Length ");
        PdfObject* length = lengthObject ? object(*lengthObject) : nullptr;
        const std::size_t dataAt = stream->text.find("\nstream\n");
        const std::size_t dataEnd = stream->text.rfind("\nendstream");
        if (!length || dataAt == std::string::npos || dataEnd == std::string::npos ||
            dataEnd < dataAt + 8)
            return false;
        const auto content =
            Inflate(std::string_view(stream->text).substr(dataAt + 8, dataEnd - dataAt - 8));
        if (!content) return false;
        const auto joined = RunWriter(fonts).Write(*content);
        if (!joined) return false;
        const auto packed = Deflate(*joined);
        if (!packed) return false;
        // Its length in its own dictionary, where Qt gave it an object of its own.
        std::string head = stream->text.substr(0, dataAt + 8);
        const std::string lengthReference = "/Length " + std::to_string(*lengthObject) + " 0 R";
        const std::size_t lengthAt = head.find(lengthReference);
        if (lengthAt == std::string::npos) return false;
        head.replace(lengthAt, lengthReference.size(), "/Length " + std::to_string(packed->size()));
        stream->text = head + *packed + stream->text.substr(dataEnd);
        dropped[static_cast<std::size_t>(*lengthObject)] = true;
        // Pages of one table hold the same resources: one object serves them all. An empty list
        // of annotations is no list.
        const auto annots = Reference(Dictionary(page.text), "/Annots ");
        const std::string body = held->text.substr(held->text.find('\n') + 1);
        const auto [shared, added] = sharedResources.emplace(body, *resources);
        if (!added) {
            const std::string from = "/Resources " + std::to_string(*resources) + " 0 R";
            const std::size_t at = page.text.find(from);
            if (at == std::string::npos) return false;
            page.text.replace(at, from.size(),
                              "/Resources " + std::to_string(shared->second) + " 0 R");
            dropped[static_cast<std::size_t>(*resources)] = true;
        }
        if (const PdfObject* list = annots ? object(*annots) : nullptr;
            list && list->text.substr(list->text.find('\n') + 1) == "[ ]\nendobj\n") {
            const std::string entry = "/Annots " + std::to_string(*annots) + " 0 R\n";
            if (const std::size_t at = page.text.find(entry); at != std::string::npos) {
                page.text.erase(at, entry.size());
                dropped[static_cast<std::size_t>(*annots)] = true;
            }
        }
        rewritten = true;
    }
    if (!rewritten) return false;

    // The file again, each object at its new place.
    std::string out = pdf.substr(0, objects.front().offset);
    std::vector<std::size_t> places(static_cast<std::size_t>(count), 0);
    for (const PdfObject& o : objects) {
        if (dropped[static_cast<std::size_t>(o.number)]) continue;
        places[static_cast<std::size_t>(o.number)] = out.size();
        out += o.text;
    }
    // The free objects as the list the format asks for: each names the next, the last none.
    std::vector<int> free;
    for (int n = 1; n < count; ++n)
        if (kinds[static_cast<std::size_t>(n)] != 'n' || dropped[static_cast<std::size_t>(n)])
            free.push_back(n);
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(count) + "\n";
    std::size_t nextFree = 0;
    for (int n = 0; n < count; ++n) {
        char entry[32];
        const bool isFree = n == 0 || kinds[static_cast<std::size_t>(n)] != 'n' ||
                            dropped[static_cast<std::size_t>(n)];
        if (!isFree) {
            std::snprintf(entry, sizeof entry, "%010zu 00000 n \n",
                          places[static_cast<std::size_t>(n)]);
        } else {
            const int next = nextFree < free.size() ? free[nextFree++] : 0;
            std::snprintf(entry, sizeof entry, "%010d %05d f \n", next, n == 0 ? 65535 : 1);
        }
        out += entry;
    }
    out += pdf.substr(trailer, startxref - trailer);
    out += "startxref\n" + std::to_string(xref) + "\n%%EOF\n";
    pdf = std::move(out);
    return true;
}

}  // namespace kelvo
