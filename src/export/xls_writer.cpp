// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "xls_writer.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "compound_file.h"
#include "core/safe_file.h"
#include "utf16.h"

namespace kelvo {

namespace {

constexpr std::size_t kMaxRecordData = 8224;  // longer records go on in CONTINUE records
constexpr std::uint16_t kDefaultCellXf = 15;

enum RecordType : std::uint16_t {
    kEof = 0x000A,
    kContinue = 0x003C,
    kWindow1 = 0x003D,
    kCodePage = 0x0042,
    kFont = 0x0031,
    kBoundSheet = 0x0085,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kExtSst = 0x00FF,
    kBlank = 0x0201,
    kNumber = 0x0203,
    kDimensions = 0x0200,
    kWindow2 = 0x023E,
    kStyle = 0x0293,
    kBof = 0x0809,
};

class Bytes {
public:
    void U8(std::uint8_t v) { data.push_back(static_cast<char>(v)); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v & 0xFF));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v & 0xFFFF));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    void F64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        U32(static_cast<std::uint32_t>(bits & 0xFFFFFFFF));
        U32(static_cast<std::uint32_t>(bits >> 32));
    }
    void Raw(const std::string& bytes) { data += bytes; }
    std::string data;
};

// Records appended to a buffer. A counting stream keeps no bytes, only their number: the first
// pass over a sheet sizes it. A draining stream hands its buffer on whenever it grows past a
// chunk, so a sheet never sits whole in memory.
class Stream {
public:
    enum Mode { Keep, Count };
    using Drain = std::function<bool(std::string&)>;

    explicit Stream(Mode mode = Keep) : mode_(mode) {}
    explicit Stream(Drain drain) : drain_(std::move(drain)) {}

    void Record(std::uint16_t type, const std::string& body) {
        size_ += 4 + body.size();
        if (mode_ == Count) return;
        out_.U16(type);
        out_.U16(static_cast<std::uint16_t>(body.size()));
        out_.Raw(body);
        if (drain_ && out_.data.size() >= kDrainChunk) Flush();
    }
    // Bytes recorded so far, drained or not.
    std::size_t Size() const { return size_; }
    std::string& Data() { return out_.data; }
    // Hands what is buffered to the drain; false once the drain has refused.
    bool Flush() {
        if (drain_ && ok_ && !out_.data.empty()) ok_ = drain_(out_.data);
        out_.data.clear();
        return ok_;
    }

private:
    static constexpr std::size_t kDrainChunk = 64 * 1024;
    Mode mode_ = Keep;
    Drain drain_;
    Bytes out_;
    std::size_t size_ = 0;
    bool ok_ = true;
};

bool Fits8Bit(const std::u16string& s) {
    for (char16_t c : s)
        if (c > 0xFF) return false;
    return true;
}

// ShortXLUnicodeString: 8-bit count, flags, characters.
std::string ShortString(const std::u16string& s) {
    Bytes b;
    const bool narrow = Fits8Bit(s);
    b.U8(static_cast<std::uint8_t>(s.size()));
    b.U8(narrow ? 0 : 1);
    for (char16_t c : s) narrow ? b.U8(static_cast<std::uint8_t>(c)) : b.U16(c);
    return b.data;
}

std::string BofBody(std::uint16_t substream) {
    Bytes b;
    b.U16(0x0600);  // BIFF8
    b.U16(substream);
    b.U16(0x0DBB);  // build
    b.U16(0x07CC);  // year
    b.U32(0);
    b.U32(0x00000006);
    return b.data;
}

void WriteFontsAndFormats(Stream& s) {
    // Excel expects at least four fonts (index 4 is never used) and 15 style XFs before cell XFs.
    for (int i = 0; i < 4; ++i) {
        Bytes f;
        f.U16(200);     // 10 pt
        f.U16(0);       // no italic, strike-out
        f.U16(0x7FFF);  // automatic colour
        f.U16(400);     // normal weight
        f.U16(0);       // no super/subscript
        f.U8(0);        // no underline
        f.U8(0);        // family
        f.U8(0);        // character set
        f.U8(0);
        f.Raw(ShortString(u"Arial"));
        s.Record(kFont, f.data);
    }
    for (int i = 0; i < 16; ++i) {
        const bool style = i < kDefaultCellXf;
        Bytes x;
        x.U16(0);                        // font
        x.U16(0);                        // number format: General
        x.U16(style ? 0xFFF5 : 0x0001);  // style XF (parent 0xFFF) or locked cell XF of parent 0
        x.U8(0x20);                      // bottom aligned
        x.U8(0);
        x.U8(0);
        x.U8(style ? 0xF4 : 0x00);
        x.U32(0);
        x.U32(0);
        x.U16(0x20C0);  // default pattern colours
        s.Record(kXf, x.data);
    }
    Bytes style;
    style.U16(0x8000);  // built-in style of XF 0
    style.U8(0);        // Normal
    style.U8(0xFF);
    s.Record(kStyle, style.data);
}

// The shared-string table: unique strings in order of first use.
class SharedStrings {
public:
    // Adds a use of the string; its index in the table.
    std::uint32_t Index(const std::u16string& s) {
        ++references_;
        if (const auto it = index_.find(s); it != index_.end()) return it->second;
        // The deque never moves its strings, so the map's views of them stay valid.
        const std::u16string& kept = strings_.emplace_back(s);
        const auto index = static_cast<std::uint32_t>(strings_.size() - 1);
        index_.emplace(kept, index);
        return index;
    }
    // The index of a string already added.
    std::uint32_t Find(const std::u16string& s) const { return index_.at(s); }

    // SST and CONTINUE records, then EXTSST. A string's 3-byte head never splits; its characters
    // may, and each CONTINUE that carries the rest of a string starts with that string's flags.
    void Write(Stream& s) const {
        std::vector<std::string> records(1);
        Bytes head;
        head.U32(references_);
        head.U32(static_cast<std::uint32_t>(strings_.size()));
        records[0] = head.data;
        const std::size_t dsst = std::max<std::size_t>(8, (strings_.size() + 127) / 128);
        std::vector<std::pair<std::size_t, std::size_t>> bucketStarts;  // record, offset in record

        for (std::size_t n = 0; n < strings_.size(); ++n) {
            const std::u16string& str = strings_[n];
            const bool narrow = Fits8Bit(str);
            const std::size_t charSize = narrow ? 1 : 2;
            if (records.back().size() + 3 + charSize > kMaxRecordData) records.emplace_back();
            if (n % dsst == 0) bucketStarts.emplace_back(records.size() - 1, records.back().size());
            Bytes b;
            b.U16(static_cast<std::uint16_t>(str.size()));
            b.U8(narrow ? 0 : 1);
            records.back() += b.data;
            for (std::size_t i = 0; i < str.size(); ++i) {
                if (records.back().size() + charSize > kMaxRecordData) {
                    records.emplace_back(1, static_cast<char>(narrow ? 0 : 1));
                }
                Bytes c;
                narrow ? c.U8(static_cast<std::uint8_t>(str[i])) : c.U16(str[i]);
                records.back() += c.data;
            }
        }
        std::vector<std::size_t> recordStart;
        for (std::size_t r = 0; r < records.size(); ++r) {
            recordStart.push_back(s.Size());
            s.Record(r == 0 ? kSst : kContinue, records[r]);
        }
        Bytes ext;
        ext.U16(static_cast<std::uint16_t>(dsst));
        for (const auto& [record, offset] : bucketStarts) {
            ext.U32(static_cast<std::uint32_t>(recordStart[record] + 4 + offset));
            ext.U16(static_cast<std::uint16_t>(4 + offset));
            ext.U16(0);
        }
        s.Record(kExtSst, ext.data);
    }

private:
    std::deque<std::u16string> strings_;
    std::unordered_map<std::u16string_view, std::uint32_t> index_;
    std::uint32_t references_ = 0;
};

std::string CellHead(std::uint16_t row, std::uint16_t column) {
    Bytes b;
    b.U16(row);
    b.U16(column);
    b.U16(kDefaultCellXf);
    return b.data;
}

// One sheet's substream into `s`; `index` gives each text's place in the shared table.
void SheetStream(const WorkbookSheet& sheet, bool first,
                 const std::function<std::uint32_t(const std::u16string&)>& index, Stream& s) {
    s.Record(kBof, BofBody(0x0010));
    const std::size_t rows = 1 + (sheet.table ? sheet.table->Rows() : 0);
    const std::size_t columns = sheet.columns.size();
    Bytes dim;
    dim.U32(0);
    dim.U32(static_cast<std::uint32_t>(rows));
    dim.U16(0);
    dim.U16(static_cast<std::uint16_t>(columns));
    dim.U16(0);
    s.Record(kDimensions, dim.data);

    auto label = [&](std::size_t r, std::size_t c, const std::u16string& text) {
        Bytes b;
        b.Raw(CellHead(static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(c)));
        b.U32(index(text));
        s.Record(kLabelSst, b.data);
    };
    for (std::size_t c = 0; c < columns; ++c)
        label(0, c, CutUtf16(Utf8ToUtf16(sheet.columns[c]), kWorkbookTitleLimit));
    for (std::size_t r = 0; sheet.table && r < sheet.table->Rows(); ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            const std::string text(sheet.table->Cell(r, c));
            double value = 0;
            if (sheet.types[c] == ColumnType::Number && ParseNumberCell(text, value)) {
                Bytes b;
                b.Raw(CellHead(static_cast<std::uint16_t>(r + 1), static_cast<std::uint16_t>(c)));
                b.F64(value);
                s.Record(kNumber, b.data);
            } else if (text.empty() || sheet.types[c] == ColumnType::Number) {
                s.Record(kBlank, CellHead(static_cast<std::uint16_t>(r + 1),
                                          static_cast<std::uint16_t>(c)));
            } else {
                label(r + 1, c, CutUtf16(Utf8ToUtf16(text), kWorkbookCellLimit));
            }
        }
    }
    Bytes window;
    window.U16(first ? 0x06B6 : 0x00B6);  // grid, headers, zeros; the first sheet selected
    window.U16(0);
    window.U16(0);
    window.U32(0x40);  // automatic grid colour
    window.U16(0);
    window.U16(0);
    window.U32(0);
    s.Record(kWindow2, window.data);
    s.Record(kEof, "");
}

// Writes the workbook to `put` in order, holding only the globals (with the shared strings) and
// a chunk of a sheet at a time: a first pass collects the strings and sizes each sheet, which
// fixes every position before the first byte goes out.
bool WriteXlsWorkbook(const std::vector<WorkbookSheet>& sheets,
                      const std::function<bool(std::string&)>& put) {
    SharedStrings strings;
    std::vector<std::size_t> sheetSizes;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        Stream counted(Stream::Count);
        SheetStream(
            sheets[i], i == 0, [&](const std::u16string& text) { return strings.Index(text); },
            counted);
        sheetSizes.push_back(counted.Size());
    }

    Stream globals;
    globals.Record(kBof, BofBody(0x0005));
    Bytes codePage;
    codePage.U16(1200);  // UTF-16
    globals.Record(kCodePage, codePage.data);
    Bytes window;
    window.U16(0);
    window.U16(0);
    window.U16(0x3000);
    window.U16(0x1E00);
    window.U16(0x0038);
    window.U16(0);
    window.U16(0);
    window.U16(1);
    window.U16(0x0258);
    globals.Record(kWindow1, window.data);
    WriteFontsAndFormats(globals);

    // Sheet positions are known once the globals' size is: write placeholders, patch them.
    std::vector<std::size_t> positionAt;
    for (const auto& sheet : sheets) {
        Bytes b;
        positionAt.push_back(globals.Size() + 4);
        b.U32(0);
        b.U8(0);  // visible
        b.U8(0);  // worksheet
        b.Raw(ShortString(Utf8ToUtf16(sheet.name)));
        globals.Record(kBoundSheet, b.data);
    }
    strings.Write(globals);
    globals.Record(kEof, "");
    std::string& head = globals.Data();
    std::size_t position = head.size();
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        for (std::size_t k = 0; k < 4; ++k)
            head[positionAt[i] + k] = static_cast<char>((position >> (8 * k)) & 0xFF);
        position += sheetSizes[i];
    }

    const CompoundFileLayout layout(position);
    std::string start = CompoundFileHead(layout);
    if (!put(start) || !put(head)) return false;
    head.clear();
    head.shrink_to_fit();
    const auto find = [&](const std::u16string& text) { return strings.Find(text); };
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        Stream sheet(put);
        SheetStream(sheets[i], i == 0, find, sheet);
        if (!sheet.Flush()) return false;
    }
    std::string tail = CompoundFileTail(layout, position, u"Workbook");
    return put(tail);
}

}  // namespace

std::string BuildXlsWorkbook(const std::vector<WorkbookSheet>& sheets) {
    std::string out;
    WriteXlsWorkbook(sheets, [&out](std::string& bytes) {
        out += bytes;
        return true;
    });
    return out;
}

Result ExportToXls(const std::string& path, const std::vector<WorkbookSheet>& sheets) {
    SafeFile file;
    if (Result created = file.Create(path); !created) return created;
    const bool written = WriteXlsWorkbook(
        sheets, [&file](std::string& bytes) { return file.Write(bytes.data(), bytes.size()); });
    if (!written) {
        if (file.Status()) file.Fail(Result::SystemError(EIO));
        return file.Status();
    }
    return file.Commit();
}

}  // namespace kelvo
