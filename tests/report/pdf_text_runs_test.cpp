// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The report's text written in runs: every word where Qt put it, read back by a PDF reader; and
// whatever is not a document as Qt writes it left as it was.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "report/pdf_text_runs.h"
#include "report/report.h"
#include "support/process.h"
#include "support/temp_dir.h"

using namespace kelvo;

namespace {

// A report of a day of records as Qt's writer gives it, before any rewriting.
std::string QtReport() {
    DisplaySampleSet set;
    set.header.recordIntervalS = 600;
    set.header.co2AlarmPpm = 1000;
    for (std::uint32_t i = 0; i < 144; ++i)
        set.samples.push_back({1767225600 + 600 * i, 20.0f + static_cast<float>(i % 7) * 0.37f,
                               45.5f, static_cast<float>(500 + (i * 37) % 1200)});
    set.header.recordCount = static_cast<std::uint16_t>(set.samples.size());
    ReportRequest request;
    request.fileName = "office.CRec";
    request.withRecords = true;
    const RecordReport report = BuildRecordReport(set, request);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&buffer);
        pdf.setResolution(1200);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
        EXPECT_TRUE(PaintReport(pdf, report.Content()));
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

struct Word {
    std::string text;
    double x = 0, y = 0;
};

// Every word a PDF reader finds, with where it starts.
std::vector<Word> Words(const test::TempDir& dir, const std::string& name, const std::string& pdf) {
    const std::string path = dir.File(name);
    std::ofstream(path, std::ios::binary) << pdf;
    const test::ProcessResult read = test::RunProcess({"/usr/bin/pdftotext", "-bbox", path, "-"});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    std::vector<Word> words;
    std::istringstream lines(read.out);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find("<word xMin=\"");
        if (at == std::string::npos) continue;
        Word word;
        word.x = std::stod(line.substr(at + 12));
        word.y = std::stod(line.substr(line.find("yMin=\"") + 6));
        const std::size_t open = line.find('>', at) + 1;
        word.text = line.substr(open, line.find("</word>") - open);
        words.push_back(word);
    }
    return words;
}

}  // namespace

// Smaller, and read back word for word with every word where it was (a fiftieth of a point).
TEST(PdfTextRuns, EveryWordStaysWhereQtPutIt) {
    const std::string original = QtReport();
    std::string runs = original;
    ASSERT_TRUE(WriteTextInRuns(runs));
    EXPECT_LT(runs.size(), original.size());
    test::TempDir dir;
    const std::vector<Word> before = Words(dir, "qt.pdf", original);
    const std::vector<Word> after = Words(dir, "runs.pdf", runs);
    ASSERT_GT(before.size(), 500u);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].text, before[i].text) << i;
        EXPECT_NEAR(after[i].x, before[i].x, 0.02) << before[i].text;
        EXPECT_NEAR(after[i].y, before[i].y, 0.02) << before[i].text;
    }
    // Every object the cross-reference table names starts where it says.
    const std::size_t xref = runs.rfind("\nxref\n0 ") + 1;
    std::istringstream table(runs.substr(xref + 5));
    int first = 0, count = 0;
    table >> first >> count;
    for (int n = 0; n < count; ++n) {
        std::size_t offset = 0;
        int generation = 0;
        char kind = 0;
        table >> offset >> generation >> kind;
        if (kind != 'n') continue;
        const std::string header = std::to_string(n) + " 0 obj";
        EXPECT_EQ(runs.compare(offset, header.size(), header), 0) << n;
    }
    // Once written, it is no longer as Qt writes it: a second pass leaves it alone.
    std::string again = runs;
    EXPECT_FALSE(WriteTextInRuns(again));
    EXPECT_TRUE(again == runs);
}

// What is not a document as Qt writes it is left byte for byte as it was.
TEST(PdfTextRuns, AnythingElseIsLeftAlone) {
    const std::string qt = QtReport();
    std::string noXref = qt;
    noXref.replace(noXref.rfind("startxref"), 9, "startxrex");
    std::string badOffset = qt;  // an object's place one byte off
    badOffset.replace(badOffset.find("0000000015 00000 n"), 18, "0000000016 00000 n");
    const std::string cases[] = {
        "",     "not a PDF at all", "%PDF-1.4\nstartxref\n12\n%%EOF\n", qt.substr(0, qt.size() / 2),
        noXref, badOffset,          std::string(qt.size(), '\0'),
    };
    for (const std::string& input : cases) {
        std::string pdf = input;
        EXPECT_FALSE(WriteTextInRuns(pdf)) << input.size();
        EXPECT_TRUE(pdf == input) << input.size();
    }
}

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);  // the fonts, no display; listing the tests too
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
