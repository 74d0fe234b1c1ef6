// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// File › Export… and Export Report… of the record view's records, with a scripted host.
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>
#include <algorithm>

#include "app/record_exports.h"
#include "support/fake_view_host.h"
#include "support/record_fixtures.h"
#include "support/temp_dir.h"
#include "view/record_view.h"

using namespace kelvo;

namespace {

// Builds `count` samples one minute apart, from 14:07:09 on 5 March 2024. Every tenth, beginning
// with index 0, has a CO2 value of 1200 and the others 800, so tests can work out times and values
// from an index.
DisplaySampleSet Samples(int count) {
    std::vector<test::Reading> readings;
    const std::uint32_t t0 = test::At(2024, 3, 5, 14, 7, 9);
    for (int i = 0; i < count; ++i)
        readings.push_back({t0 + 60 * static_cast<std::uint32_t>(i),
                            static_cast<std::uint16_t>(i % 10 == 0 ? 1200 : 800), 2345, 5012});
    auto set = test::MakeRecordSet(readings, 1000, 60);
    return ConvertRecordSet(*set);
}

// Members are constructed in the order they are declared, whatever the initializer list says: the
// host has to stand before the view and the exports, which are both built on it, and is destroyed
// after them.
struct Fixture {
    Fixture() : view(host), exports(host) {
        view.resize(1000, 600);
        view.OnInitialUpdate();
        // The folder and the record file are unrelated on purpose: a proposed name takes its
        // folder from the first and its stem, "run7", from the second.
        host.recordFolder = dir.Path().string();
        host.recordFile = "/data/run7.CRec";
    }
    // Loading takes both steps: the host's flag says that there is data, and the view gets the
    // samples.
    void Show(const DisplaySampleSet& set) {
        host.dataLoaded = true;
        view.ShowSampleSet(&set);
    }
    // The latest prompt, with its kind in front, such as "save dialog: ". Something must have been
    // said before, since back() on an empty vector is undefined; tests for silence look at `said`
    // itself.
    const std::string& Said() const { return host.prompts.said.back(); }
    test::TempDir dir;
    test::FakeViewHost host;
    RecordView view;
    RecordExports exports;
};

}  // namespace

// Qt Test runs each private slot as a test of its own, and each makes its own Fixture, so no
// remembered path or scripted answer passes from one to the next.
class RecordExportsTest : public QObject {
    Q_OBJECT

private slots:
    void exportCommand() {
        Fixture f;
        f.exports.Export(f.view);
        QVERIFY(f.host.prompts.said.empty());  // nothing loaded: nothing happens
        const DisplaySampleSet set = Samples(20);
        f.Show(set);
        // An empty optional plays the user who cancels the dialog, so the last thing said is the
        // dialog itself, with its proposed path.
        f.host.prompts.files = {std::nullopt};
        f.exports.Export(f.view);
        QCOMPARE(f.Said(), "save dialog: " + f.dir.File("run7.xls"));
        QCOMPARE(f.host.prompts.dialogs.back().defaultExtension, std::string("xls"));
        QVERIFY(f.host.prompts.dialogs.back().confirmOverwrite);
        // The names come with blanks around them and with an extension in either case; the message
        // must show the trimmed path.
        for (const char* name : {"a.xls", "b.XLSX", "c.txt"}) {
            f.host.prompts.files = {"  " + f.dir.File(name) + " "};
            f.exports.Export(f.view);
            QCOMPARE(f.Said(),
                     "information: File:" + f.dir.File(name) + "\nSuccessfully Exported.");
        }
        // The last successful choice of the loop is remembered, although the first proposal was an
        // .xls file.
        QCOMPARE(f.exports.ExportPath(f.view), f.dir.File("c.txt"));
        f.host.prompts.files = {std::nullopt};
        f.exports.Export(f.view);
        QCOMPARE(f.Said(), "save dialog: " + f.dir.File("c.txt"));  // the last choice proposed
        f.host.prompts.files = {f.dir.File("nodot")};
        // Counting the prompts shows that nothing followed the dialog, which a look at the last
        // text alone would show less directly.
        const auto said = f.host.prompts.said.size();
        f.exports.Export(f.view);
        QCOMPARE(f.host.prompts.said.size(), said + 1);  // the dialog only: no message
        // The folder does not exist, so the export fails on creating the file and the system's
        // reason ends up in the warning.
        f.host.prompts.files = {f.dir.File("missing/x.xls")};
        f.exports.Export(f.view);
        QCOMPARE(f.Said(), "warning: File:" + f.dir.File("missing/x.xls") +
                               "\nExport Failed!\nNo such file or directory");
        // New records: the proposal starts again from the record file's name.
        f.view.ShowSampleSet(&set);
        // Showing the very same set again is enough to forget the path; the records need not
        // differ.
        QVERIFY(f.exports.ExportPath(f.view).empty());
        f.host.prompts.files = {std::nullopt};
        f.exports.Export(f.view);
        QCOMPARE(f.Said(), "save dialog: " + f.dir.File("run7.xls"));
    }

    // JSON and NDJSON from the window: the rows `kelvo-cli export` writes, of the records shown
    // or of the window chosen.
    void exportsTheMachineForms() {
        Fixture f;
        const DisplaySampleSet set = Samples(300);
        f.Show(set);
        f.host.prompts.files = {std::nullopt};
        f.exports.Export(f.view);
        // The bars around the pattern make sure that it is a whole entry of the filter, not part
        // of a longer one.
        QVERIFY(f.host.prompts.dialogs.back().filter.find("|*.json|") != std::string::npos);
        QVERIFY(f.host.prompts.dialogs.back().filter.find("|*.ndjson|") != std::string::npos);
        const std::string json = f.dir.File("a.json"), ndjson = f.dir.File("b.NDJSON");
        // No choice is scripted, because without a time window the export does not ask which
        // records to take.
        f.host.prompts.files = {json};
        f.exports.Export(f.view);
        QCOMPARE(f.Said(), "information: File:" + json + "\nSuccessfully Exported.");
        QJsonParseError error{};
        const QJsonObject doc =
            QJsonDocument::fromJson(QByteArray::fromStdString(test::ReadBytes(json)), &error)
                .object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(doc["logger"].toString(), QString("run7"));
        QCOMPARE(doc["records"].toArray().size(), 300);
        // Index 0 is one of the tenth samples, hence 1200 and not 800.
        QCOMPARE(doc["records"].toArray()[0].toObject()["co2"].toInt(), 1200);
        // The "window" key must be absent when all records are exported.
        QVERIFY(!doc.contains("window"));

        // Both ends belong to the window: indices 120 to 180 are 180 - 120 + 1 = 61 records.
        f.view.SetTimeWindow(set.samples[120].time, set.samples[180].time);
        // Answers the question about the records by position: 0 is the selected window, 1 all
        // records, and -1 neither.
        f.host.prompts.choices = {0};
        f.host.prompts.files = {ndjson};
        f.exports.Export(f.view);
        // Without trimmed() the newline at the end would give split() an extra, empty line, which
        // would spoil the count and fail to parse.
        const QList<QByteArray> lines =
            QByteArray::fromStdString(test::ReadBytes(ndjson)).trimmed().split('\n');
        QCOMPARE(lines.size(), 61);
        // In NDJSON each line is a complete JSON document, so each has to parse alone.
        for (const QByteArray& line : lines) {
            QJsonDocument::fromJson(line, &error);
            QCOMPARE(error.error, QJsonParseError::NoError);
        }
        // Record numbers start at 1 and are those of the whole file, so index 120 is record 121
        // even as the first line of the export.
        QCOMPARE(QJsonDocument::fromJson(lines.front()).object()["record"].toInt(), 121);
    }

    // The window's report is the CLI's: the view's unit, levels and curves, over all records.
    void exportReportCommand() {
        Fixture f;
        f.exports.ExportReport(f.view);
        QVERIFY(f.host.prompts.said.empty());  // nothing loaded: nothing happens
        const DisplaySampleSet set = Samples(20);
        f.Show(set);
        // The level and the hidden curve are set on the view before the report is built, which has
        // to pick both up from there.
        f.view.SetCo2Thresholds({1100});
        f.view.CurveBox(1)->click();
        f.host.prompts.files = {std::nullopt};
        f.exports.ExportReport(f.view);
        QCOMPARE(f.Said(), "save dialog: " + f.dir.File("run7.pdf"));
        // Built directly, so that its contents can be checked without taking a PDF apart.
        const RecordReport report = f.exports.BuildReport(f.view);
        QCOMPARE(report.fileName, std::string("run7.CRec"));
        QCOMPARE(report.thresholds.Rows(), std::size_t{2});  // the alarm and 1100
        // Curve 1 was switched off by the click; curve 3, left alone, shows that the others are
        // still drawn.
        QVERIFY(!report.chart->Curve(1).visible);
        QVERIFY(report.chart->Curve(3).visible);
        QCOMPARE(report.records.Rows(), std::size_t{20});
        f.host.prompts.files = {f.dir.File("r.pdf")};
        f.exports.ExportReport(f.view);
        QCOMPARE(f.Said(), "information: File:" + f.dir.File("r.pdf") + "\nSuccessfully Exported.");
        // Only the signature at the start is checked: it shows that a PDF was written, not what is
        // in it.
        QVERIFY(test::ReadBytes(f.dir.File("r.pdf")).starts_with("%PDF-"));
        f.host.prompts.files = {f.dir.File("missing/r.pdf")};
        f.exports.ExportReport(f.view);
        QCOMPARE(f.Said(), "warning: File:" + f.dir.File("missing/r.pdf") +
                               "\nExport Failed!\nNo such file or directory");
    }

    // A time window selected: the exports ask which records, the window's, all, or none at all.
    void timeWindowIsOffered() {
        Fixture f;
        const DisplaySampleSet set = Samples(300);
        f.Show(set);
        const int first = 120, last = 180;
        f.view.SetTimeWindow(set.samples[first].time, set.samples[last].time);
        const std::string csv = f.dir.File("w.csv");
        // Counts newlines, so it relies on each row ending in one: 61 records and the title row
        // make 62 newlines, and the result is 61.
        auto rows = [](const std::string& bytes) {
            return std::count(bytes.begin(), bytes.end(), '\n') - 1;  // less the titles
        };
        f.host.prompts.choices = {0};
        f.host.prompts.files = {csv};
        f.exports.Export(f.view);
        QCOMPARE(rows(test::ReadBytes(csv)), last - first + 1);
        // The window's records keep the numbers they have in the file.
        const std::string windowCsv = test::ReadBytes(csv);
        // The newline before the number ties it to the start of a row; "121," alone could also
        // match inside another value.
        QVERIFY2(windowCsv.find("\n121,") != std::string::npos, windowCsv.substr(0, 200).c_str());
        const std::string text = f.dir.File("w.txt");
        f.host.prompts.choices = {0};
        f.host.prompts.files = {text};
        f.exports.Export(f.view);
        QVERIFY(test::ReadBytes(text).size() > 2);
        // The window is still selected, but the answer "all" overrides it, and the same file is
        // replaced by one with all 300 rows.
        f.host.prompts.choices = {1};
        f.host.prompts.files = {csv};
        f.exports.Export(f.view);
        QCOMPARE(rows(test::ReadBytes(csv)), 300);
        // Both commands have the same signature, so one loop over member pointers checks that they
        // ask the same question and stop in the same way.
        for (auto command : {&RecordExports::Export, &RecordExports::ExportReport}) {
            const auto said = f.host.prompts.said.size();
            f.host.prompts.choices = {-1};
            (f.exports.*command)(f.view);
            QCOMPARE(f.host.prompts.said.size(), said + 1);  // the question, and no file dialog
            QVERIFY(f.Said().starts_with("choice: Export"));
            // The times follow from the indices: 120 and 180 minutes after 14:07:09 are 16:07:09
            // and 17:07:09. The date is written day first.
            QVERIFY(f.Said().find(": a time window is selected, 05/03/24 16:07:09 to "
                                  "05/03/24 17:07:09. Which records? [Selected window only] "
                                  "[All records]") != std::string::npos);
        }
        // The second argument limits the report to the selected window, without asking; the last
        // check of this test leaves it out and gets all records although the window is still set.
        const RecordReport windowReport = f.exports.BuildReport(f.view, true);
        QCOMPARE(windowReport.records.Rows(), static_cast<std::size_t>(last - first + 1));
        QCOMPARE(std::string(windowReport.records.Cell(0, 0)), std::string("121"));
        // The report says which period of which file it holds, beside the file's own count.
        const std::vector<std::string> summary = windowReport.summary.cells.Strings();
        // The summary is a flat list in which the value follows its title. A missing title, or one
        // with nothing after it, gives an empty string, so the comparison fails instead of reading
        // past the end.
        auto row = [&summary](const std::string& title) {
            const auto at = std::find(summary.begin(), summary.end(), title);
            return at == summary.end() || at + 1 == summary.end() ? std::string() : *(at + 1);
        };
        // Stays at the file's 300 although the report holds 61 records, so that the reader can see
        // it is an extract.
        QCOMPARE(row("Total Records"), std::string("300"));
        QCOMPARE(row("Window From"), std::string("05/03/2024 16:07:09"));
        QCOMPARE(row("Window To"), std::string("05/03/2024 17:07:09"));
        QCOMPARE(row("Records in Window"), std::string("61 (records 121 to 181)"));
        QVERIFY(!row("Source File").empty());
        QCOMPARE(f.exports.BuildReport(f.view).records.Rows(), std::size_t{300});
    }
};

// Supplies main() with the application object that widgets need. The .moc file has to be included
// after it because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(RecordExportsTest)
#include "record_exports_test.moc"
