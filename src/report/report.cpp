// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "report.h"

#include "health/health_tables.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>
#include <map>
#include <numeric>

#include "assess/assessment_tables.h"
#include "chart/record_chart.h"
#include "chart/trend_painter.h"
#include "core/calendar.h"
#include "core/paths.h"
#include "core/safe_file.h"
#include "core/text_formats.h"
#include "pdf_text_runs.h"
#include "tables/record_tables.h"
#include "tables/statistics.h"

namespace kelvo {

namespace {

// Widths and heights on the page are in these units. A4 less its two side margins is 180 mm wide,
// so 180 / 25.4 * 1200 gives about 8504 units, and one point is 1200 / 72, about 16.7 units.
constexpr int kPdfResolution = 1200;  // dots per inch of the PDF's coordinates
constexpr double kMarginMm = 15;
constexpr double kTitlePt = 16, kHeadingPt = 11, kTextPt = 8.5, kSmallPt = 7.5;
constexpr double kVerdictPt = 20;     // read across a desk
constexpr double kRowSpacing = 1.45;  // a table row's height in lines of its font
constexpr double kSectionGapLines = 1.2;
// The chart is laid out in its own pixels at this size, then scaled to the page width.
constexpr int kChartWidth = 1000, kChartHeight = 460;
// The three bytes are equal, so the grey is the same whichever end the red is read from.
constexpr RgbColour kGridColour = FromBgr(0xB4B4B4);
constexpr RgbColour kTitleRowBackground{0xE6E6E6};

// The std::string is read as UTF-8, which is what Qt's fromStdString expects.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// The report's own words and the sentences of the assessment, for the German catalogue. Long
// sentences are split over lines, not missing commas.
// NOLINTBEGIN(bugprone-suspicious-missing-comma)
[[maybe_unused]] constexpr const char* kReportWords[] = {
    QT_TRANSLATE_NOOP("kelvo::report", "KelvoTest report: %1"),
    QT_TRANSLATE_NOOP("kelvo::report", "Judged by the profile %1"),
    QT_TRANSLATE_NOOP("kelvo::report", "Result: %1"),
    QT_TRANSLATE_NOOP("kelvo::report", "PASS"),
    QT_TRANSLATE_NOOP("kelvo::report", "FAIL"),
    QT_TRANSLATE_NOOP("kelvo::report", "Created %1"),
    QT_TRANSLATE_NOOP("kelvo::report", "Statistics"),
    QT_TRANSLATE_NOOP("kelvo::report", "Trend chart"),
    QT_TRANSLATE_NOOP("kelvo::report", "Time above CO2 levels"),
    QT_TRANSLATE_NOOP("kelvo::report", "Logger settings"),
    QT_TRANSLATE_NOOP("kelvo::report", "Appendix"),
    QT_TRANSLATE_NOOP("kelvo::report", "Assessment: %1"),
    QT_TRANSLATE_NOOP("kelvo::report", "None"),
    QT_TRANSLATE_NOOP("kelvo::report", "CO2 events above the alarm (%1 PPM)"),
    QT_TRANSLATE_NOOP("kelvo::report", "Sensor health"),
    QT_TRANSLATE_NOOP("kelvo::report", "Integrity of the record"),
    QT_TRANSLATE_NOOP("kelvo::report", "Notes"),
    QT_TRANSLATE_NOOP("kelvo::report", "Values corrected by the calibration of %1: %2"),
    QT_TRANSLATE_NOOP("kelvo::report", "Alarm %1: %2 to %3 (%4), extreme %5"),
    QT_TRANSLATE_NOOP("kelvo::report",
                      "Alarm %1: from %2, still on at the newest record (%3), extreme %4"),
    QT_TRANSLATE_NOOP("kelvo::report", "No alarm by the profile's %1 alarm rule(s)."),
    QT_TRANSLATE_NOOP("kelvo::report", "%1 of %2 records flagged"),
    QT_TRANSLATE_NOOP("kelvo::report", "Flag"),
    QT_TRANSLATE_NOOP("kelvo::report", "Last"),
    QT_TRANSLATE_NOOP("kelvo::report", "suspect"),
    QT_TRANSLATE_NOOP("kelvo::report", "Records"),
    QT_TRANSLATE_NOOP("kelvo::report", "KelvoTest building report: %1"),
    QT_TRANSLATE_NOOP("kelvo::report", "All rooms"),
    QT_TRANSLATE_NOOP("kelvo::report", "Chosen rooms"),
    QT_TRANSLATE_NOOP("kelvo::report", "No room of %1 fails."),
    QT_TRANSLATE_NOOP("kelvo::report", "1 room of %1 fails."),
    QT_TRANSLATE_NOOP("kelvo::report", "%2 rooms of %1 fail."),
    QT_TRANSLATE_NOOP("kelvo::report", "1 room has no records in the period."),
    QT_TRANSLATE_NOOP("kelvo::report", "%1 rooms have no records in the period."),
    QT_TRANSLATE_NOOP("kelvo::report", "Rooms, worst first"),
    QT_TRANSLATE_NOOP("kelvo::report", "Room"),
    QT_TRANSLATE_NOOP("kelvo::report", "Days passed"),
    QT_TRANSLATE_NOOP("kelvo::report", "In range"),
    QT_TRANSLATE_NOOP("kelvo::report", "95th percentile CO2 (ppm)"),
    QT_TRANSLATE_NOOP("kelvo::report", "Above 1500 ppm"),
    QT_TRANSLATE_NOOP("kelvo::report", "Coverage"),
    QT_TRANSLATE_NOOP("kelvo::report", "Worst day"),
    QT_TRANSLATE_NOOP("kelvo::report", "no records in the period"),
    QT_TRANSLATE_NOOP("kelvo::report", "%1 of %2"),
    QT_TRANSLATE_NOOP("kelvo::report", "%1: %2 ppm"),
    QT_TRANSLATE_NOOP("kelvo::report", "%1: %2 %3"),
    QT_TRANSLATE_NOOP("kelvo::report", "Criteria"),
    QT_TRANSLATE_NOOP("kelvo::report", "Days"),
    QT_TRANSLATE_NOOP("kelvo::report", "Excursions"),
    QT_TRANSLATE_NOOP("kelvo::report", "CO2 decays"),
    QT_TRANSLATE_NOOP("kelvo::report", "Mean CO2 (ppm) by weekday and hour"),
    QT_TRANSLATE_NOOP("kelvo::report", "Temperature"),
    QT_TRANSLATE_NOOP("kelvo::report", "Relative humidity"),
    QT_TRANSLATE_NOOP("kelvo::report", "Dew point"),
    QT_TRANSLATE_NOOP("kelvo::report", "Humidity"),
    QT_TRANSLATE_NOOP("kelvo::report", "Daily CO2"),
    QT_TRANSLATE_NOOP("kelvo::report", "CO2 category"),
    QT_TRANSLATE_NOOP("kelvo::report", "%1 %2 %3"),
    QT_TRANSLATE_NOOP("kelvo::report", "%1 %2 %3 %4"),
    QT_TRANSLATE_NOOP("kelvo::report", "%1 to %2"),
    QT_TRANSLATE_NOOP("kelvo::report", "once"),
    QT_TRANSLATE_NOOP("kelvo::report", "twice"),
    QT_TRANSLATE_NOOP("kelvo::report", "%1 times"),
    QT_TRANSLATE_NOOP("kelvo::report", "%1 d"),
    QT_TRANSLATE_NOOP("kelvo::report", "under a minute"),
    QT_TRANSLATE_NOOP("kelvo::report", "all the time"),
    QT_TRANSLATE_NOOP("kelvo::report", "No occupied day lies in the records."),
    QT_TRANSLATE_NOOP("kelvo::report",
                      "All %1 occupied days had a mean CO2 below %2 ppm and no run above %3 ppm "
                      "longer than %4 min."),
    QT_TRANSLATE_NOOP("kelvo::report", "%1 of %2 occupied day failed: "),
    QT_TRANSLATE_NOOP("kelvo::report", "%1 of %2 occupied days failed: "),
    QT_TRANSLATE_NOOP("kelvo::report", " mean CO2 %1 ppm"),
    QT_TRANSLATE_NOOP("kelvo::report", " %1 min above %2 ppm from %3"),
    QT_TRANSLATE_NOOP("kelvo::report", "%1 stayed within %2 all the time"),
    QT_TRANSLATE_NOOP("kelvo::report", "%1 was outside %2 %3, %4 in all; highest %5 %6 on %7"),
    QT_TRANSLATE_NOOP("kelvo::report", "%1 was outside %2 %3, %4 in all; lowest %5 %6 on %7"),
    QT_TRANSLATE_NOOP("kelvo::report", "%1 of the time was within"),
    QT_TRANSLATE_NOOP("kelvo::report", "; %1 % is required"),
    QT_TRANSLATE_NOOP("kelvo::report", " The highest %1-hour MKT, %2 %3"),
    QT_TRANSLATE_NOOP("kelvo::report", ", is within %1 %2"),
    QT_TRANSLATE_NOOP("kelvo::report", ", is above %1 %2"),
    QT_TRANSLATE_NOOP("kelvo::report", " (the records span less than that)."),
    QT_TRANSLATE_NOOP("kelvo::report",
                      "Occupied: %1. A day passes when its mean CO2 is below %2 ppm and no run "
                      "above %3 ppm lasts longer than %4 min."),
    QT_TRANSLATE_NOOP("kelvo::report",
                      "Category %1 was met for %2 % of the occupied time; the target is "
                      "category %3."),
    QT_TRANSLATE_NOOP("kelvo::report", "The records do not show enough occupied time."),
    QT_TRANSLATE_NOOP("kelvo::report",
                      "Occupied: %1. Categories by CO2 above outdoor air (%2 ppm); a category is "
                      "met when %3 % of the occupied time is within it."),
    QT_TRANSLATE_NOOP("kelvo::report", "%1 within %2"),
    QT_TRANSLATE_NOOP("kelvo::report", " for %1 % of the occupied time"),
    QT_TRANSLATE_NOOP("kelvo::report", " for %1 % of the time"),
    QT_TRANSLATE_NOOP("kelvo::report", ", and the highest %1-hour MKT at most %2 %3"),
    QT_TRANSLATE_NOOP("kelvo::report", ", the highest %1-hour MKT at most %2 %3"),
    QT_TRANSLATE_NOOP("kelvo::report", "Sunday"),
    QT_TRANSLATE_NOOP("kelvo::report", "Monday"),
    QT_TRANSLATE_NOOP("kelvo::report", "Tuesday"),
    QT_TRANSLATE_NOOP("kelvo::report", "Wednesday"),
    QT_TRANSLATE_NOOP("kelvo::report", "Thursday"),
    QT_TRANSLATE_NOOP("kelvo::report", "Friday"),
    QT_TRANSLATE_NOOP("kelvo::report", "Saturday"),
    QT_TRANSLATE_NOOP("kelvo::report", "January"),
    QT_TRANSLATE_NOOP("kelvo::report", "February"),
    QT_TRANSLATE_NOOP("kelvo::report", "March"),
    QT_TRANSLATE_NOOP("kelvo::report", "April"),
    QT_TRANSLATE_NOOP("kelvo::report", "May"),
    QT_TRANSLATE_NOOP("kelvo::report", "June"),
    QT_TRANSLATE_NOOP("kelvo::report", "July"),
    QT_TRANSLATE_NOOP("kelvo::report", "August"),
    QT_TRANSLATE_NOOP("kelvo::report", "September"),
    QT_TRANSLATE_NOOP("kelvo::report", "October"),
    QT_TRANSLATE_NOOP("kelvo::report", "November"),
    QT_TRANSLATE_NOOP("kelvo::report", "December"),
    QT_TRANSLATE_NOOP("kelvo::report", "Sun"),
    QT_TRANSLATE_NOOP("kelvo::report", "Mon"),
    QT_TRANSLATE_NOOP("kelvo::report", "Tue"),
    QT_TRANSLATE_NOOP("kelvo::report", "Wed"),
    QT_TRANSLATE_NOOP("kelvo::report", "Thu"),
    QT_TRANSLATE_NOOP("kelvo::report", "Fri"),
    QT_TRANSLATE_NOOP("kelvo::report", "Sat"),
    QT_TRANSLATE_NOOP("kelvo::report", "Jan"),
    QT_TRANSLATE_NOOP("kelvo::report", "Feb"),
    QT_TRANSLATE_NOOP("kelvo::report", "Mar"),
    QT_TRANSLATE_NOOP("kelvo::report", "Apr"),
    QT_TRANSLATE_NOOP("kelvo::report", "Jun"),
    QT_TRANSLATE_NOOP("kelvo::report", "Jul"),
    QT_TRANSLATE_NOOP("kelvo::report", "Aug"),
    QT_TRANSLATE_NOOP("kelvo::report", "Sep"),
    QT_TRANSLATE_NOOP("kelvo::report", "Oct"),
    QT_TRANSLATE_NOOP("kelvo::report", "Nov"),
    QT_TRANSLATE_NOOP("kelvo::report", "Dec"),
};
// NOLINTEND(bugprone-suspicious-missing-comma)

// A text in German where the window's catalogue has it: the report's own words first, then the
// assessment's and the tables' as the window shows them; English where none has it.
std::string GermanWords(const char* english) {
    // Qt's translate() gives the source text back when a context lacks it, so a result equal to
    // the English counts as not found and the next context is asked. A word spelt the same in both
    // languages takes that path too and ends as the English at the bottom.
    const QString source = QString::fromUtf8(english);
    for (const char* context : {"kelvo::report", "kelvo::assessment", "kelvo::tables"}) {
        const QString said = QCoreApplication::translate(context, english);
        if (said != source) return said.toStdString();
    }
    return english;
}

// English passes through untouched, so callers hand over every text without asking for the
// language first. The English text is itself the key to the catalogue: a changed letter in a
// caller's string loses its translation and shows English.
std::string InWords(bool german, const std::string& english) {
    if (!german) return english;
    constexpr std::string_view kAlarm = " (alarm)";  // a CO2 level that is the logger's alarm
    // The level carries a number that no catalogue entry can list, so only the suffix is looked
    // up: "1000 ppm (alarm)" keeps "1000 ppm" and translates " (alarm)". The strict comparison
    // leaves a cell that is nothing but the suffix to the ordinary lookup below.
    if (english.size() > kAlarm.size() && english.ends_with(kAlarm))
        return english.substr(0, english.size() - kAlarm.size()) + GermanWords(" (alarm)");
    return GermanWords(english.c_str());
}

// A table's cell for its reader: ISO dates and times in the document's one form, the tables'
// own dd/mm/yyyy (a day's name in the reader's words), other cells in the reader's words.
std::string InDocumentForm(std::string_view cell, bool german) {
    // A cell that does not read as an ISO date is taken as words, and one the catalogue does not
    // know, such as a plain figure, comes back unchanged.
    const std::optional<IsoCell> read = ReadIsoCell(cell);
    if (!read) return InWords(german, std::string(cell));
    // A date alone may have something after it. The separator that stood between them is kept, and
    // only the rest is translated, so the date never reaches the catalogue.
    if (!read->hasTime) {
        std::string shown = FormatWallClock(read->seconds, "%d/%m/%Y");
        if (!read->rest.empty())
            (shown += read->between) += InWords(german, std::string(read->rest));
        return shown;
    }
    std::string shown =
        FormatWallClock(read->seconds, read->hasSeconds ? "%d/%m/%Y %H:%M:%S" : "%d/%m/%Y %H:%M");
    // The pattern puts one space between date and time. Where the cell had a line break there,
    // that space becomes the break again, and WrapCell and ColumnEdges then treat the two halves
    // as separate lines.
    if (read->between == '\n') shown[shown.find(' ')] = '\n';
    return shown;
}

// A report's text as its reader writes numbers and dates: in German a decimal comma between
// digits, and dots in dates (05.01.2026); English as it is.
QString InReadersForm(bool german, const std::string& text) {
    // Decimal points are changed before the dates. The other way round, the dots just put into
    // 05.01.2026 would stand between digits and become commas.
    QString shown = QString::fromStdString(text);
    if (!german) return shown;
    // The bounds keep a neighbour on both sides of i, so a point at the very start or end of the
    // text is never tested. "21.5" becomes "21,5", while the full stop of "30 min." stays.
    for (qsizetype i = 1; i + 1 < shown.size(); ++i)
        if (shown[i] == '.' && shown[i - 1].isDigit() && shown[i + 1].isDigit()) shown[i] = ',';
    // Two or four digits of a year match, and the closing word boundary refuses three. The pattern
    // is static, so it is compiled once and not for each cell of a long table.
    static const QRegularExpression kDate(R"((\b\d\d)/(\d\d)/(\d\d(\d\d)?\b))");
    return shown.replace(kDate, "\\1.\\2.\\3");
}

// The colour is packed with red in the top byte of the three, then green, then blue: 0xFF8000
// gives 255, 128, 0.
QColor Colour(RgbColour c) {
    return QColor((c.rgb >> 16) & 0xFF, (c.rgb >> 8) & 0xFF, c.rgb & 0xFF);
}

// Lays the report out top to bottom and breaks pages. Run once without painting to count the
// pages, then again to paint them with "n / N".
class ReportFlow {
public:
    // A null painter makes this a counting pass: each drawing step is skipped, but y_ and page_
    // move exactly as they do when painting. The page count is used only in the footer, so the
    // counting pass can be given 0. Device and painter are borrowed and must outlive the flow.
    ReportFlow(QPagedPaintDevice& device, QPainter* painter, int pageCount)
        : device_(device), painter_(painter), pageCount_(pageCount) {
        // Device units in one point, the measure for pads and pen widths. The device's resolution
        // and page layout must be set before this runs, since all sizes of the page are read here
        // once.
        pt_ = device.logicalDpiY() / 72.0;
        width_ = device.width();
        // Two lines of the small font are kept free at the foot of the page. The number takes the
        // lower one, and the other separates it from the text.
        footer_ = Metrics(kSmallPt).lineSpacing() * 2;
        bottom_ = device.height() - footer_;
    }

    // Once everything is laid out, the current page is the last one, so its number is also the
    // count of pages.
    int Pages() const { return page_; }
    double Width() const { return width_; }
    // Numbers and dates in the reader's form from here on.
    void SetGerman(bool german) { german_ = german; }
    QString Shown(const std::string& text) const { return InReadersForm(german_, text); }

    QFont Font(double points, bool bold = false) const {
        QFont font;
        font.setPointSizeF(points);
        font.setBold(bold);
        // No ligatures: "ffi" drawn as one glyph is not found by a search for "Office", nor
        // copied as those letters.
        font.setStyleStrategy(QFont::PreferNoShaping);
        return font;
    }
    // Measured against the device and not the screen or the painter. Both passes therefore get the
    // same widths and heights and break their pages at the same places, which "n / N" depends on.
    QFontMetricsF Metrics(double points, bool bold = false) const {
        return QFontMetricsF(Font(points, bold), &device_);
    }

    // Starts a new page unless `height` still fits on this one.
    void NeedRoom(double height) {
        // With bottom_ at 1000, a block of 150 at y_ 900 would end at 1050 and goes to a new page.
        // At the top of a page nothing is moved: a block too tall for one page would not fit on
        // the next either, and would only leave an empty page behind.
        if (y_ > 0 && y_ + height > bottom_) NewPage();
    }
    // Moves down without asking for room. If that passes the bottom, the next call of NeedRoom
    // starts the new page.
    void Gap(double lines) { y_ += Metrics(kTextPt).lineSpacing() * lines; }

    // The key to a shaded map: each stop's swatch and value, the unit after the last.
    void ShadeScale(const std::vector<ShadeStop>& stops, const std::string& unit) {
        const QFontMetricsF metrics = Metrics(kSmallPt);
        const double height = metrics.lineSpacing() * 1.4;
        // Asked before painter_ is looked at, because the counting pass must break here as well.
        // The font is set after it, since a page break changes the painter's font.
        NeedRoom(height);
        if (painter_) {
            painter_->setFont(Font(kSmallPt, false));
            const double box = metrics.lineSpacing();
            double x = 0;
            for (std::size_t k = 0; k < stops.size(); ++k) {
                const QRectF swatch(x, y_ + (height - box) / 2, box * 1.6, box);
                painter_->fillRect(swatch, Colour(stops[k].colour));
                painter_->setPen(QPen(ToQColor(kGridColour), pt_ * 0.25));
                painter_->drawRect(swatch);
                painter_->setPen(Qt::black);
                std::string label = std::to_string(stops[k].ppm);
                // Only the last stop gets the plus sign and the unit: it stands for its value and
                // everything above. Stops of 800 and 2000 would read "800" and "2000+ ppm".
                if (k + 1 == stops.size()) label += "+ " + unit;
                const double textX = swatch.right() + box * 0.4;
                painter_->drawText(
                    QPointF(textX, y_ + (height + metrics.ascent()) / 2 - metrics.descent() / 2),
                    Q(label));
                // The next swatch starts after the measured label, so the spacing follows the
                // width of the numbers. The stops stay on one line and are not wrapped.
                x = textX + metrics.horizontalAdvance(Q(label)) + box * 1.2;
            }
        }
        y_ += height;
    }

    // One line, never wrapped, so text that may be longer than the page is wide belongs in
    // Paragraph. drawText takes the baseline, hence the ascent added to y_, which is the top of
    // the line.
    void Line(const std::string& text, double points, bool bold = false) {
        const QFontMetricsF metrics = Metrics(points, bold);
        NeedRoom(metrics.lineSpacing());
        if (painter_) {
            painter_->setFont(Font(points, bold));
            painter_->setPen(Qt::black);
            painter_->drawText(QPointF(0, y_ + metrics.ascent()), Shown(text));
        }
        y_ += metrics.lineSpacing();
    }

    // Text wrapped at spaces to the page's width (less `indent`), a line at a time.
    void Paragraph(const std::string& text, double points, double indent = 0,
                   QColor colour = Qt::black) {
        const QFontMetricsF metrics = Metrics(points);
        const QString all = Shown(text);
        const double room = width_ - indent;
        QString line;
        // Room is asked for line by line, so a long paragraph may go on over the page. Font and
        // pen are set again for each line, because a page break paints the footer and leaves the
        // painter with the small font and a black pen.
        auto put = [&](const QString& shown) {
            NeedRoom(metrics.lineSpacing());
            if (painter_) {
                painter_->setFont(Font(points));
                painter_->setPen(colour);
                painter_->drawText(QPointF(indent, y_ + metrics.ascent()), shown);
            }
            y_ += metrics.lineSpacing();
        };
        // A unit stays with its number: "99.7 %" is never split over two lines.
        QStringList words;
        // A word that starts with a sign, or is a known unit, is joined to the word before it:
        // "99.7 % of" becomes "99.7 %" and "of". The test on the start of "ppm" also catches it
        // with punctuation, as in "ppm." or "ppm;". word[0] exists because empty parts are
        // skipped.
        for (const QString& word : all.split(' ', Qt::SkipEmptyParts)) {
            const bool unit = !word[0].isLetterOrNumber() || word == "ppm" || word == "min" ||
                              word == "h" || word == "d" || word.startsWith("ppm");
            if (unit && !words.isEmpty())
                words.back() += ' ' + word;
            else
                words.push_back(word);
        }
        // Each line takes words until the next would pass the room. A word wider than the room is
        // not split: with the line still empty it is accepted and stands on a line of its own.
        // Empty text puts no line and leaves y_ where it was.
        for (const QString& word : words) {
            const QString longer = line.isEmpty() ? word : line + ' ' + word;
            if (!line.isEmpty() && metrics.horizontalAdvance(longer) > room) {
                put(line);
                line = word;
            } else {
                line = longer;
            }
        }
        if (!line.isEmpty()) put(line);
    }

    // A criterion's answer: its verdict in large letters beside its name, why below, and the
    // rule in smaller print; kept together on a page.
    void Verdict(const VerdictLine& line) {
        // The order is fixed by what the pieces share: room is asked for first, then the word and
        // the criterion's name are painted on one baseline, then the two paragraphs follow under
        // the name, each moving y_ itself.
        const QFontMetricsF big = Metrics(kVerdictPt, true), text = Metrics(kTextPt);
        const QString passWord = Q(InWords(german_, "PASS")),
                      failWord = Q(InWords(german_, "FAIL"));
        // The reasons line up under the criteria whatever the verdict's word; a longer word
        // (German) moves only its own criterion's name.
        const double indent = big.horizontalAdvance("FAIL") + pt_ * 12;
        // Room for the large line and four lines of text. Reason and rule ask for their own room
        // as well, so a longer one breaks between its lines.
        NeedRoom(big.lineSpacing() + text.lineSpacing() * 4);
        // Inside this class the bare name Verdict means this method, so the enumeration has to be
        // named through its namespace.
        const bool pass = line.verdict == kelvo::Verdict::Pass;
        const bool fail = line.verdict == kelvo::Verdict::Fail;
        if (painter_) {
            painter_->setFont(Font(kVerdictPt, true));
            painter_->setPen(fail ? QColor(0xB7, 0x1C, 0x1C) : QColor(0x1B, 0x5E, 0x20));
            const QString word = pass   ? passWord
                                 : fail ? failWord
                                        : Q(InWords(german_, VerdictText(line.verdict)));
            painter_->drawText(QPointF(0, y_ + big.ascent()), word);
            painter_->setFont(Font(kHeadingPt, true));
            painter_->setPen(Qt::black);
            // The name starts at the common indent or 12 points after the verdict's word,
            // whichever is further right, so a word wider than "FAIL" does not run into it.
            painter_->drawText(QPointF(std::max(indent, big.horizontalAdvance(word) + pt_ * 12),
                                       y_ + big.ascent()),
                               Shown(line.criterion));
        }
        y_ += big.lineSpacing();
        Paragraph(line.reason, kTextPt, indent);
        Paragraph(line.rule, kSmallPt, indent, QColor(0x44, 0x44, 0x44));
        y_ += text.lineSpacing() * 0.6;
    }

    // A heading kept with at least `following` of what comes after it.
    void Heading(const std::string& text, double following) {
        // The 1.3 lines are the 0.3 of space added below and the heading's own line. As the whole
        // height is reserved together with what follows, Line finds its room and the heading does
        // not end up alone at the foot of a page.
        const double height = Metrics(kHeadingPt, true).lineSpacing() * 1.3;
        NeedRoom(height + following);
        y_ += Metrics(kHeadingPt, true).lineSpacing() * 0.3;
        Line(text, kHeadingPt, true);
    }

    double RowHeight() const { return Metrics(kTextPt).lineSpacing() * kRowSpacing; }

    // Lays the table row by row, with the same column edges from first to last. Without titles the
    // table still measures them for its column widths; they are only not painted.
    void Table(const TextTable& table, bool withTitles) {
        const std::size_t columns = table.Columns();
        if (columns == 0) return;
        const std::vector<double> x = ColumnEdges(table);
        // Each row is wrapped once: its height decides the page, its lines are painted.
        const WrappedRow titleRow =
            WrapRow(x, true, [&](std::size_t c) { return std::string_view(table.titles[c]); });
        // Used at the start and again after each page break, so a table with titles repeats them
        // on every page it reaches. The row is already wrapped, so repeating it costs only the
        // painting.
        auto titles = [&] { PaintRow(x, titleRow, kTitleRowBackground, true); };
        const auto wrapRow = [&](std::size_t r) {
            return WrapRow(x, false, [&](std::size_t c) { return table.Cell(r, c); });
        };
        WrappedRow row;
        // The first row is wrapped ahead of the loop because its height is needed now: titles and
        // first row go to a new page together, so that titles never stand alone at the bottom. The
        // loop then uses it without wrapping it again.
        if (table.Rows()) row = wrapRow(0);
        NeedRoom((withTitles ? titleRow.height : 0) + (table.Rows() ? row.height : 0));
        if (withTitles) titles();
        for (std::size_t r = 0; r < table.Rows(); ++r) {
            if (r > 0) row = wrapRow(r);
            // A row is moved whole, never split between pages.
            if (y_ + row.height > bottom_) {
                NewPage();
                if (withTitles) titles();
            }
            // Row colours may be missing or fewer than the rows; rows beyond them are white.
            const RgbColour background =
                r < table.rowBackground.size() ? table.rowBackground[r] : RgbColour(0xFFFFFF);
            // Cell colours count only when there is one for each cell. They are stored row by row,
            // so with 24 columns the colours of row 2 start at index 48. A null pointer tells
            // PaintRow to leave the row's background alone.
            const RgbColour* shades = table.cellBackground.size() == table.cells.size()
                                          ? &table.cellBackground[r * columns]
                                          : nullptr;
            PaintRow(x, row, background, false, shades);
        }
    }

    void Chart(const TrendModel& model, bool german) {
        // The height follows from the width, so the chart keeps its proportions: 8504 units across
        // give 8504 * 460 / 1000, about 3912 units down.
        const double height = width_ * kChartHeight / kChartWidth;
        NeedRoom(height);
        if (painter_) {
            // A copy, since the paper style and the layout below change the model and the caller's
            // must stay as it is. The counting pass needs only the height and skips both the copy
            // and the layout.
            TrendModel chart = model;
            SetPaperStyle(chart, german ? GermanWords : nullptr, german);
            const Rect client{0, 0, kChartWidth, kChartHeight};
            // The model is laid out in its own pixels before it is painted, in this order, for the
            // same rectangle that is scaled to the page below.
            chart.Layout(client);
            chart.SetUpScrollBar();
            chart.RecomputeVisibleWindow();
            chart.PrepareForPaint(client);
            // Position, scale and clip hold for the chart only. Without the matching restore() the
            // text after it would be drawn scaled and cut off at the chart's edges.
            painter_->save();
            painter_->translate(0, y_);
            painter_->scale(width_ / kChartWidth, height / kChartHeight);
            // Set after the scale, so the clip is given in the chart's pixels and not in units of
            // the page.
            painter_->setClipRect(QRect(0, 0, kChartWidth, kChartHeight));
            painter_->fillRect(QRect(0, 0, kChartWidth, kChartHeight), Qt::white);
            PaintTrend(chart, *painter_, TrendLabelFont(kChartCharWidth, kChartCharHeight), false,
                       TrendMedium::Paper);
            painter_->restore();
        }
        y_ += height;
    }

    // Ends the last page: its number.
    void Finish() { Footer(); }
    // What follows begins a page of its own.
    void Break() {
        // At the top of a page there is nothing to end, so no blank page appears.
        if (y_ > 0) NewPage();
    }

private:
    void NewPage() {
        // The number belongs to the page being left, so it is painted before the device moves on
        // and before page_ is raised.
        Footer();
        // The counting pass runs before a painter is active on the device, and must not add pages
        // to it; it only counts them.
        if (painter_) device_.newPage();
        ++page_;
        y_ = 0;
    }

    // Leaves the painter with the small font and a black pen. As any request for room can end
    // here, text must set its own font and pen after that request, not before.
    void Footer() {
        if (!painter_) return;
        const QFontMetricsF metrics = Metrics(kSmallPt);
        painter_->setFont(Font(kSmallPt));
        painter_->setPen(Qt::black);
        const QString number = QString("%1 / %2").arg(page_).arg(pageCount_);
        // Placed from the device's full height, not from bottom_, so the number lies in the strip
        // kept free of content. The box spans the whole width for the centring.
        const QRectF box(0, device_.height() - metrics.lineSpacing(), width_,
                         metrics.lineSpacing());
        painter_->drawText(box, Qt::AlignHCenter | Qt::AlignBottom, number);
    }

    // A cell's text in lines that fit its width: at spaces and line breaks, and inside a word
    // only where the word alone is wider than the cell. Nothing is cut.
    static QStringList WrapCell(const QString& text, double width, const QFontMetricsF& metrics) {
        // The result has at least one line for any text: an empty text, or an empty paragraph
        // between two breaks, gives an empty line. Row heights count on that.
        QStringList lines;
        for (const QString& paragraph : text.split('\n')) {
            QString line;
            for (QString word : paragraph.split(' ', Qt::SkipEmptyParts)) {
                const QString longer = line.isEmpty() ? word : line + ' ' + word;
                if (metrics.horizontalAdvance(longer) <= width) {
                    line = longer;
                    continue;
                }
                if (!line.isEmpty()) lines.push_back(line);
                line.clear();
                // With letters 10 wide and a width of 35, a word of ten letters gives pieces of 3,
                // 3 and 3, and the last letter is left for the line below. A piece is at least one
                // letter, even where the width is less than that, so the loop ends.
                while (word.size() > 1 && metrics.horizontalAdvance(word) > width) {
                    qsizetype fits = 1;
                    while (fits < word.size() &&
                           metrics.horizontalAdvance(word.left(fits + 1)) <= width)
                        ++fits;
                    lines.push_back(word.left(fits));
                    word = word.mid(fits);
                }
                // What is left of the word starts the next line, and the words after it may still
                // join it there.
                line = word;
            }
            lines.push_back(line);
        }
        return lines;
    }

    double CellPad() const { return pt_ * 2; }

    // Each column as wide as its widest text where the page allows, never narrower than its
    // longest word; the room left over goes to the columns in proportion to their texts, and
    // where the page is too narrow for whole texts, to the columns whose texts must wrap most.
    std::vector<double> ColumnEdges(const TextTable& table) const {
        constexpr qsizetype kShortCell = 12;
        const std::size_t columns = table.Columns();
        // For each column, `least` is the width below which a word or a short cell would break,
        // and `whole` the width at which its texts need no wrapping. The page's width is shared
        // out between these two.
        std::vector<double> least(columns, 0), whole(columns, 0);
        const QFontMetricsF plain = Metrics(kTextPt), bold = Metrics(kTextPt, true);
        // A title may take two lines where the cells under it need the room.
        const auto measure = [&](std::size_t c, std::string_view cell, const QFontMetricsF& m,
                                 double lines = 1) {
            // Measured as WrapRow will show it, after dates and numbers have taken the reader's
            // form. Measuring the raw cell would give the width of another text.
            for (const QString& line : Shown(InDocumentForm(cell, german_)).split('\n')) {
                const double advance = m.horizontalAdvance(line);
                // For a title `lines` is 2, so half its width is enough for the column. Its
                // longest word still counts in full below, and the short-cell rule does not apply
                // to it.
                whole[c] = std::max(whole[c], advance / lines);
                // A short cell ("100.0 %", "Room 12") is read as one, never over two lines.
                if (lines == 1 && line.size() <= kShortCell) least[c] = std::max(least[c], advance);
                for (const QString& word : line.split(' ', Qt::SkipEmptyParts))
                    least[c] = std::max(least[c], m.horizontalAdvance(word));
            }
        };
        // A long table (the records) is measured at its longest texts, found by their letters.
        constexpr std::size_t kMeasuredRows = 400;
        // Counts the bytes that begin a UTF-8 character and passes over those that continue one:
        // "°C" is three bytes but two letters. Plain byte lengths would favour texts with accents
        // or signs.
        const auto letters = [](std::string_view text) {
            std::size_t count = 0;
            for (char ch : text) count += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
            return count;
        };
        for (std::size_t c = 0; c < columns; ++c) {
            measure(c, table.titles[c], bold, 2);
            // Up to 400 rows every cell is measured. Beyond that only the cell with the most
            // letters is, the first one where several tie, because measuring with font metrics is
            // far slower than counting. A cell that turns out wider than the one chosen is wrapped
            // by WrapCell and loses nothing.
            if (table.Rows() <= kMeasuredRows) {
                for (std::size_t r = 0; r < table.Rows(); ++r) measure(c, table.Cell(r, c), plain);
                continue;
            }
            std::size_t longest = 0;
            for (std::size_t r = 1; r < table.Rows(); ++r)
                if (letters(table.Cell(r, c)) > letters(table.Cell(longest, c))) longest = r;
            measure(c, table.Cell(longest, c), plain);
        }
        // The pad on both sides, and a point so that a text measured to fit is never wrapped.
        double sumLeast = 0, sumWhole = 0;
        for (std::size_t c = 0; c < columns; ++c) {
            // Halving a title can put `whole` below the title's longest word: a single word 100
            // wide gives a `whole` of 50 and a `least` of 100. Raising it keeps the difference
            // between the two from going negative in the sharing below.
            whole[c] = std::max(whole[c], least[c]);
            least[c] += 2 * CellPad() + pt_;
            whole[c] += 2 * CellPad() + pt_;
            sumLeast += least[c];
            sumWhole += whole[c];
        }
        // One edge more than there are columns: column c lies between x[c] and x[c + 1], the first
        // edge is 0 and the last is the page's width.
        std::vector<double> x(columns + 1, 0);
        for (std::size_t c = 0; c < columns; ++c) {
            double w = 0;
            // On a width of 900: whole widths of 200 and 400 fit and are stretched to 300 and 600.
            // Least widths of 100 and 200 with whole widths of 500 and 1000 leave 600 to share by
            // the differences 400 and 800, giving 300 and 600. Least widths of 600 and 900 do not
            // fit and shrink to 360 and 540, where WrapCell splits words if it must.
            if (sumWhole <= width_)
                w = whole[c] * width_ / sumWhole;
            else if (sumLeast <= width_ && sumWhole > sumLeast)
                w = least[c] + (width_ - sumLeast) * (whole[c] - least[c]) / (sumWhole - sumLeast);
            else
                w = least[c] * width_ / sumLeast;
            x[c + 1] = x[c] + w;
        }
        return x;
    }

    // A row's cells in the lines they take, and the row's height.
    struct WrappedRow {
        std::vector<QStringList> cells;
        double height = 0;
    };
    // Turns each cell into its reader's form and wraps it to the column less the pad on both
    // sides. `cell` gives the text of a column, so titles and ordinary rows share this path.
    // Nothing is painted and y_ stays, which lets Table look at the height first.
    WrappedRow WrapRow(const std::vector<double>& x, bool bold,
                       const std::function<std::string_view(std::size_t)>& cell) const {
        const QFontMetricsF metrics = Metrics(kTextPt, bold);
        WrappedRow row;
        qsizetype lines = 1;
        for (std::size_t c = 0; c + 1 < x.size(); ++c) {
            row.cells.push_back(WrapCell(Shown(InDocumentForm(cell(c), german_)),
                                         x[c + 1] - x[c] - 2 * CellPad(), metrics));
            lines = std::max(lines, row.cells.back().size());
        }
        // The first line takes a full row height and each further one only a line of the font.
        // Three lines of plain text make 1.45 + 2 = 3.45 lines.
        row.height = RowHeight() + metrics.lineSpacing() * static_cast<double>(lines - 1);
        return row;
    }

    // Paints at y_ and moves below the row; the caller has already seen to the room. `shades`,
    // where given, must hold a colour for each column.
    void PaintRow(const std::vector<double>& x, const WrappedRow& row, RgbColour background,
                  bool bold, const RgbColour* shades = nullptr) {
        if (painter_) {
            const QRectF band(0, y_, width_, row.height);
            // Later steps cover earlier ones: the row's background, then the cells' own colours,
            // then the rule, then the text. Filling after the rule or the text would hide them.
            painter_->fillRect(band, Colour(background));
            for (std::size_t c = 0; shades && c + 1 < x.size(); ++c)
                painter_->fillRect(QRectF(x[c], y_, x[c + 1] - x[c], row.height),
                                   Colour(shades[c]));
            // A rule a printer draws: a quarter point, not a hairline.
            painter_->setPen(QPen(ToQColor(kGridColour), pt_ * 0.25));
            painter_->drawLine(band.bottomLeft(), band.bottomRight());
            painter_->setFont(Font(kTextPt, bold));
            painter_->setPen(Qt::black);
            const QFontMetricsF metrics = Metrics(kTextPt, bold);
            // Half of a row's spare height goes above the first line. For plain text that is (1.45
            // - 1) / 2, about 0.23 of a line, and the same remains below the last line however
            // many there are.
            const double top = y_ + (RowHeight() - metrics.lineSpacing()) / 2;
            for (std::size_t c = 0; c < row.cells.size(); ++c) {
                const QStringList& lines = row.cells[c];
                for (qsizetype k = 0; k < lines.size(); ++k)
                    painter_->drawText(QPointF(x[c] + CellPad(),
                                               top + metrics.ascent() +
                                                   metrics.lineSpacing() * static_cast<double>(k)),
                                       lines[k]);
            }
        }
        // Outside the painting branch, so that the counting pass moves down by the same height.
        y_ += row.height;
    }

    QPagedPaintDevice& device_;
    // Null while the pages are counted.
    QPainter* painter_;
    int pageCount_;
    int page_ = 1;
    // y_ is the top of the next item, measured from the top of the page, and content ends at
    // bottom_. All of these are in device units.
    double pt_ = 1, width_ = 0, bottom_ = 0, footer_ = 0, y_ = 0;
    bool german_ = false;
};

// Puts one record's report into the flow in reading order. A null pointer in the content leaves
// its section out, heading included, so what appears is decided where the content is filled in. It
// runs once to count and once to paint, and must lay the same things both times.
void Lay(ReportFlow& flow, const ReportContent& content) {
    flow.SetGerman(content.german);
    const auto W = [&](const std::string& english) { return InWords(content.german, english); };
    // A pattern in the reader's words with its one value.
    const auto T = [&](const char* english, const std::string& value) {
        return FillPlaces(W(english), {value});
    };
    const double row = flow.RowHeight();
    // The answer first: what, when, judged by what, and the verdict of each criterion.
    flow.Line(T("KelvoTest report: %1", content.fileName), kTitlePt, true);
    if (!content.period.empty()) flow.Line(content.period, kHeadingPt);
    if (content.calibrations)
        for (const std::string& line : *content.calibrations) flow.Line(line, kTextPt);
    // Without verdicts the profile, the result, the alarms and the leading table are all skipped,
    // and the report goes straight from its head to the figures.
    if (content.verdicts) {
        flow.Line(T("Judged by the profile %1", content.profileTitle), kTextPt);
        flow.Gap(kSectionGapLines);
        flow.Line(
            T("Result: %1", W(content.overall == Verdict::Pass   ? "PASS"
                              : content.overall == Verdict::Fail ? "FAIL"
                                                                 : VerdictText(content.overall))),
            kTitlePt, true);
        flow.Gap(0.5);
        // The unqualified names for the verdict values above are the enumeration's, as this
        // function stands outside ReportFlow; here the flow's method of that name is called.
        for (const VerdictLine& line : *content.verdicts) flow.Verdict(line);
        if (content.alarms && !content.alarms->empty()) {
            flow.Gap(0.5);
            for (const std::string& line : *content.alarms) flow.Line(line, kTextPt);
        }
        if (content.leading) {
            // The second argument keeps the heading with about three plain rows of its table. A
            // heading with fewer rows after it only asks for a little more room than it uses.
            flow.Heading(W(content.leadingTitle), row * 3);
            flow.Table(*content.leading, true);
        }
        flow.Gap(0.5);
    }
    flow.Line(T("Created %1", content.created), kSmallPt);
    flow.Gap(kSectionGapLines);
    // Then the key figures and the chart.
    if (content.statistics) {
        flow.Heading(W("Statistics"), row * 3);
        flow.Table(*content.statistics, true);
        flow.Gap(kSectionGapLines);
    }
    if (content.chart) {
        // Asks for the chart's whole height, by the same formula as Chart, so that the heading and
        // its chart share a page.
        flow.Heading(W("Trend chart"), flow.Width() * kChartHeight / kChartWidth);
        flow.Chart(*content.chart, content.german);
        flow.Gap(kSectionGapLines);
    }
    if (content.thresholds) {
        flow.Heading(W("Time above CO2 levels"), row * 2);
        flow.Table(*content.thresholds, true);
        flow.Gap(kSectionGapLines);
    }
    if (content.summary) {
        flow.Heading(W("Logger settings"), row * 3);
        flow.Table(*content.summary, false);
        flow.Gap(kSectionGapLines);
    }
    // The detail behind the answer.
    if (content.assessment || content.events || content.records || content.health)
        flow.Heading(W("Appendix"), row * 3);
    if (content.assessment) {
        flow.Line(T("Assessment: %1", content.assessmentTitle), kTitlePt, true);
        // Bound by reference on purpose: the comparison below is by address and a copied pair
        // would never match.
        for (const auto& [heading, table] : *content.assessment) {
            // `leading` points at a table inside this same list, so the address tells which one
            // has been shown. Were it set to a copy, the table would appear twice.
            if (&table == content.leading) continue;  // on the first page already
            flow.Heading(W(heading), row * 3);
            if (table.Rows() == 0)
                flow.Line(W("None"), kTextPt);
            else
                flow.Table(table, true);
            // Only a table with shaded cells needs the key to its colours.
            if (!table.cellBackground.empty()) flow.ShadeScale(Co2ShadeStops(), "ppm");
            flow.Gap(kSectionGapLines);
        }
    }
    if (content.notes && !content.notes->empty()) {
        flow.Heading(W("Notes"), row * 3);
        for (const std::string& line : *content.notes) flow.Line(line, kTextPt);
        flow.Gap(kSectionGapLines);
    }
    if (content.health) {
        flow.Heading(W("Sensor health"), row * 4);  // with its line and the first rows
        // The line is shown even when the health table has no rows.
        flow.Line(content.healthLine, kTextPt);
        if (content.health->Rows() > 0) flow.Table(*content.health, true);
        flow.Gap(kSectionGapLines);
    }
    if (content.events) {
        flow.Heading(T("CO2 events above the alarm (%1 PPM)", std::to_string(content.alarmPpm)),
                     row * 2);
        if (content.events->Rows() == 0)
            flow.Line(W("None"), kTextPt);
        else
            flow.Table(*content.events, true);
        flow.Gap(kSectionGapLines);
    }
    if (content.records) {
        flow.Heading(W("Records"), row * 3);
        flow.Table(*content.records, true);
    }
}

// The building's first page: which rooms fail, worst first; then each room's own report.
void LayBuilding(ReportFlow& flow, const BuildingReport& report) {
    // The building's own language for the first page. Lay sets the language again from each room's
    // content, so the notes and integrity lines after the rooms are written in the form of the
    // last one.
    flow.SetGerman(report.german);
    const TableWords words = report.german ? GermanWords : nullptr;
    const auto W = [&](const char* english) { return InWords(report.german, english); };
    flow.Line(SayInWords(words, "KelvoTest building report: %1", {report.title}), kTitlePt, true);
    if (!report.period.empty()) flow.Line(report.period, kHeadingPt);
    flow.Line(SayInWords(words, "Judged by the profile %1", {report.profileTitle}), kTextPt);
    flow.Gap(kSectionGapLines);
    int failing = 0, without = 0;
    for (const RoomResult& r : report.ranking) {
        // A room without records is counted apart and never as failing, whatever its verdict
        // holds.
        failing += r.hasRecords && r.verdict == Verdict::Fail;
        without += !r.hasRecords;
    }
    const std::string rooms = std::to_string(report.ranking.size());
    // The patterns number their places differently from their order: %1 is the number of rooms and
    // %2 the failing ones, so 3 of 12 gives "3 rooms of 12 fail." The values must stay in this
    // order in the list.
    flow.Line(SayInWords(words,
                         failing == 0   ? "No room of %1 fails."
                         : failing == 1 ? "1 room of %1 fails."
                                        : "%2 rooms of %1 fail.",
                         {rooms, std::to_string(failing)}),
              kTitlePt, true);
    if (without > 0)
        flow.Line(SayInWords(words,
                             without == 1 ? "1 room has no records in the period."
                                          : "%1 rooms have no records in the period.",
                             {std::to_string(without)}),
                  kTextPt);
    flow.Gap(0.5);
    flow.Heading(W("Rooms, worst first"), flow.RowHeight() * 3);
    flow.Table(report.rankingTable, true);
    flow.Gap(kSectionGapLines);
    flow.Line(SayInWords(words, "Created %1", {report.created}), kSmallPt);
    for (const RecordReport& room : report.rooms) {
        flow.Break();
        // The content only points into `room`, which the report keeps alive while this runs.
        Lay(flow, room.Content());
    }
    // Notes and integrity lines follow the last room on its page if there is space, without a page
    // of their own.
    if (!report.notes.empty()) {
        flow.Gap(kSectionGapLines);
        flow.Heading(W("Notes"), flow.RowHeight() * 3);
        for (const std::string& line : report.notes) flow.Line(line, kTextPt);
    }
    if (!report.integrity.empty()) {
        flow.Gap(kSectionGapLines);
        flow.Heading(W("Integrity of the record"), flow.RowHeight() * 3);
        for (const std::string& line : report.integrity) flow.Line(line, kSmallPt);
    }
}

}  // namespace

// Gives a view of this report: most sections are pointers to its members and nothing large is
// copied. The report must outlive the view and must not be moved or have its tables changed while
// the view is in use.
ReportContent RecordReport::Content() const {
    ReportContent content;
    content.german = german;
    content.fileName = fileName;
    content.created = created;
    content.period = period;
    content.profileTitle = profileTitle;
    content.overall = overall;
    // No profile title means no profile was judged, and the null makes Lay leave out everything
    // that belongs to the verdict.
    content.verdicts = profileTitle.empty() ? nullptr : &verdicts;
    for (const auto& [heading, table] : assessment)
        if (heading == "Days" && table.Rows() > 0) {
            // Found by the English heading that BuildRecordReport gives the table, which is
            // translated only when laid out. The two strings must stay the same, or the table of
            // days drops back to the appendix.
            content.leading = &table;
            content.leadingTitle = "Days";
        }
    content.summary = &summary;
    content.statistics = &statistics;
    content.thresholds = &thresholds;
    content.alarmPpm = alarmPpm;
    content.events = &events;
    content.healthLine = healthLine;
    content.calibrations = &calibrations;
    content.notes = &notes;
    content.alarms = &alarms;
    // The health line decides for both: without it the section is left out even if the table has
    // rows.
    content.health = healthLine.empty() ? nullptr : &health;
    // The report keeps the chart; the content only borrows it.
    content.chart = chart.get();
    // The records table is built in any case, but shown only when it was asked for.
    content.records = withRecords ? &records : nullptr;
    content.assessmentTitle = assessmentTitle;
    content.assessment = assessment.empty() ? nullptr : &assessment;
    // A profile that judges no CO2 (a fridge, a collection): its report has no CO2 sections.
    if (!co2Asked) {
        // Null pointers again, so that Lay drops the headings together with the tables.
        content.thresholds = nullptr;
        content.events = nullptr;
    }
    return content;
}

namespace {

// Now on the computer's clock, in the form of the document's tables.
std::string CreatedNow() {
    // Starts empty, so if the clock cannot be turned into local time the result is an empty string
    // and not random bytes.
    char now[32] = "";
    const std::time_t clock = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&clock, &local)) std::strftime(now, sizeof now, "%d/%m/%Y %H:%M", &local);
    return now;
}

}  // namespace

namespace {

// "45 min", "2 h 05 min": the same in both languages.
std::string DurationText(std::int64_t seconds) {
    // Rounded to the nearest minute before the form is chosen: 7490 seconds give 125 minutes, "2 h
    // 05 min", and 3570 seconds give 60, so "1 h 00 min" and never "60 min". Under half a minute
    // shows as "0 min".
    const std::int64_t minutes = (seconds + 30) / 60;
    char text[48];
    if (minutes < 60)
        std::snprintf(text, sizeof text, "%lld min", static_cast<long long>(minutes));
    else
        std::snprintf(text, sizeof text, "%lld h %02lld min", static_cast<long long>(minutes / 60),
                      static_cast<long long>(minutes % 60));
    return text;
}

std::vector<std::string> AlarmLines(const std::vector<Alarm>& alarms, const Profile& profile,
                                    bool german) {
    std::vector<std::string> lines;
    // The document's one date form, as its tables give it.
    const char* when = "%d/%m/%Y %H:%M";
    // No alarm still gives a line, with the number of rules that were tried, so the reader sees
    // that the alarms were looked at.
    if (alarms.empty())
        lines.push_back(FillPlaces(InWords(german, "No alarm by the profile's %1 alarm rule(s)."),
                                   {std::to_string(profile.alarms.size())}));
    for (const Alarm& a : alarms) {
        const std::string extreme = FormatFixed(a.extreme, 2) + " " + ChannelUnit(a.rule.channel);
        const std::string& name = a.rule.name;
        // An alarm without an end was still on at the newest record and takes the pattern without
        // an end time. One with an end on the day it began, as told by whole days of 86400
        // seconds, shows only the time there: "05/01/2026 22:00 to 23:30".
        lines.push_back(
            a.end
                ? FillPlaces(
                      InWords(german, "Alarm %1: %2 to %3 (%4), extreme %5"),
                      {name, FormatWallClock(a.start, when),
                       // The same day is said once.
                       FormatWallClock(*a.end, *a.end / 86400 == a.start / 86400 ? "%H:%M" : when),
                       DurationText(a.durationS), extreme})
                : FillPlaces(
                      InWords(german,
                              "Alarm %1: from %2, still on at the newest record "
                              "(%3), extreme %4"),
                      {name, FormatWallClock(a.start, when), DurationText(a.durationS), extreme}));
    }
    return lines;
}

}  // namespace

// Does all the computing for one record, so that laying it out afterwards only reads. The set must
// have its header and samples; a set without samples gets a blank period here unless the request
// names an archive span.
RecordReport BuildRecordReport(const DisplaySampleSet& set, const ReportRequest& request) {
    RecordReport report;
    report.german = request.language == "de";
    const TableWords words = report.german ? GermanWords : nullptr;
    report.fileName = request.fileName;
    report.created = CreatedNow();
    report.alarmPpm = set.header.co2AlarmPpm;
    // The period the report is of: the window asked for, else the records' first to last time.
    std::uint32_t periodFrom = 0, periodTo = 0;
    if (!set.samples.empty()) {
        // The samples are searched for the earliest and latest time, so this does not rely on
        // their order. An asked-for window takes the place of both. The two times are also what
        // the notes are tested against further down.
        const auto [first, last] = std::minmax_element(
            set.samples.begin(), set.samples.end(),
            [](const DisplaySample& a, const DisplaySample& b) { return a.time < b.time; });
        periodFrom = request.window ? request.window->from : first->time;
        periodTo = request.window ? request.window->to : last->time;
        report.period = PeriodInWords(periodFrom, periodTo, words);
    }
    // The archive's span goes before the window and the records' own times, so a period in which a
    // logger recorded only part still appears in full.
    if (request.archiveSpan)
        report.period = PeriodInWords(request.archiveSpan->from, request.archiveSpan->to, words);
    const ViewTables tables = BuildViewTables(set, AllRecords, request.unit);
    report.summary = tables.summary;
    // Only one of the two kinds of rows is added to the summary; where both are given, the
    // archive's span wins.
    if (request.archiveSpan)
        AddArchiveSpanRows(report.summary, set, request.archiveSpan->logger,
                           request.archiveSpan->from, request.archiveSpan->to);
    else if (request.window)
        AddWindowRows(report.summary, set, request.window->fileRecords, request.window->from,
                      request.window->to, request.fileName);
    report.records = tables.records;
    // Computed once and used for both the statistics and the time above the levels, so the two
    // tables rest on the same figures.
    const RecordStatistics stats =
        ComputeStatistics(set, request.unit, request.thresholds, request.activationOverR);
    report.statistics = BuildStatisticsTable(stats);
    report.thresholds = BuildThresholdTable(stats);
    report.events = BuildEventTable(Co2Events(set, set.header.co2AlarmPpm));
    // The sensor's health by the profile's thresholds, else the defaults.
    const SensorHealth health = CheckDownloadHealth(set, request.profile.value_or(Profile{}));
    report.health = BuildHealthTable(health, set, words);
    report.healthLine = HealthLine(health, set, words);
    // The profile's alarms, on the first page with its verdicts.
    if (request.profile && !request.profile->alarms.empty())
        report.alarms =
            AlarmLines(EvaluateAlarms(set, *request.profile), *request.profile, report.german);
    // The notes that reach into the period the report is of.
    for (const ReportRequest::Note& n : request.notes) {
        // Left out only when it lies wholly before or after the period. Both ends count as inside,
        // so a note that ends at the moment the period begins is kept.
        if (n.to < periodFrom || n.from > periodTo) continue;
        const char* pattern = "%d/%m/%Y %H:%M";
        std::string line = FormatWallClock(n.from, pattern);
        // A note of a single moment shows one time, and only a span gets the dash and its end.
        if (n.to != n.from) line += " \u2013 " + FormatWallClock(n.to, pattern);
        line += ": " + n.text;
        report.notes.push_back(std::move(line));
    }
    for (const Calibration& c : request.calibrations) {
        std::string figures = InWords(report.german, CalibratedChannelName(c.channel));
        figures += ' ';
        figures += CorrectionFigures(c);
        // A calibration without a date of its own, which is 0, is named by the day from which it
        // is valid.
        const std::uint32_t day = c.calibrated ? c.calibrated : c.validFrom;
        // The German date is written with slashes because InReadersForm turns them into dots when
        // the line is laid out: 05/01/2026 is shown as 05.01.2026. The English line keeps the ISO
        // form, 2026-01-05.
        report.calibrations.push_back(
            FillPlaces(InWords(report.german, "Values corrected by the calibration of %1: %2"),
                       {FormatWallClock(day, report.german ? "%d/%m/%Y" : "%Y-%m-%d"), figures}));
    }
    report.chart =
        std::make_unique<TrendModel>(RecordChartModel(set, request.unit, request.curves));
    report.withRecords = request.withRecords;
    if (request.profile) {
        AssessOptions options;
        options.userWindow = request.userWindow;
        // The assessment is kept in the report and used from there by reference.
        // BuildBuildingReport takes it for the ranking, so a room need not be assessed a second
        // time.
        const Assessment& assessment =
            report.assessed.emplace(Assess(set, *request.profile, options));
        // The profile's own title in the reader's language where it has one.
        const std::string& title = request.profile->Title(report.german ? "de" : "en");
        report.assessmentTitle =
            title + " (" + InWords(report.german, VerdictText(assessment.Overall())) + ")";
        report.profileTitle = title;
        report.co2Asked = request.profile->NamesCo2();
        report.overall = assessment.Overall();
        report.verdicts = BuildVerdictLines(assessment, words);
        // The headings stay in English here: they are catalogue keys for the layout, and "Days" is
        // also what Content looks for. The order of these calls is the order in the appendix.
        report.assessment.emplace_back("Criteria", BuildCriteriaTable(assessment, words));
        // Each further table is added only where the assessment has the figures for it, so a
        // profile without daily CO2 limits has no table of days and no leading table.
        if (assessment.dailyCo2)
            report.assessment.emplace_back("Days", BuildDayTable(*assessment.dailyCo2));
        if (!assessment.ranges.empty())
            report.assessment.emplace_back("Excursions", BuildExcursionTable(assessment));
        if (assessment.decays)
            report.assessment.emplace_back("CO2 decays", BuildDecayTable(assessment, words));
        // Needs CO2 values, assessed records and a profile that names CO2; otherwise the map would
        // have nothing to show or answer a question nobody asked.
        if (assessment.hasCo2 && assessment.records && report.co2Asked)
            report.assessment.emplace_back("Mean CO2 (ppm) by weekday and hour",
                                           BuildHeatMapTable(assessment.heatMap));
    }
    return report;
}

namespace {

// Lays a document out once to count its pages, then paints it.
bool PaintDocument(QPagedPaintDevice& device, const std::function<void(ReportFlow&)>& lay) {
    // `lay` is called twice and must do the same both times, so it may change nothing but the flow
    // it is given. A difference between the passes would make the total in the footers wrong.
    ReportFlow count(device, nullptr, 0);
    lay(count);
    count.Finish();
    QPainter painter;
    // Begun only after the counting, so a device that cannot be painted on is reported here with
    // nothing drawn.
    if (!painter.begin(&device)) return false;
    ReportFlow paint(device, &painter, count.Pages());
    lay(paint);
    paint.Finish();
    // end() can fail as well, and its answer is the caller's only sign of a document that was not
    // finished.
    return painter.end();
}

Result WritePdf(const std::string& path, const std::string& title, PaperSize paper,
                const std::function<bool(QPagedPaintDevice&)>& paint) {
    // The document goes to a temporary path first, and Commit is reached only when both drawing
    // and writing succeeded. Every other way out returns the failure's status.
    SafeFile file;
    if (Result created = file.Create(path); !created) return created;
    QFile out(QString::fromStdString(file.TempPath()));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.Fail(Result::SystemError(EACCES));
        return file.Status();
    }
    // Painted in memory, its text then written in runs: Qt places every glyph on its own.
    QByteArray bytes;
    bool painted = false;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        // Resolution, title and page layout are set before `paint` runs, because ReportFlow reads
        // the device's size and resolution when it is made.
        pdf.setResolution(kPdfResolution);
        pdf.setTitle(QString::fromStdString(title));
        pdf.setCreator(QStringLiteral("KelvoTest Communication Tool"));
        pdf.setPageLayout(QPageLayout(
            QPageSize(paper == PaperSize::Letter ? QPageSize::Letter : QPageSize::A4),
            QPageLayout::Portrait, QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
            QPageLayout::Millimeter));
        // The writer and its buffer end with this block, writer first, so that `bytes` holds the
        // complete document before it is read below.
        painted = paint(pdf);
    }
    std::string document(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    // The copy in `document` is the one worked on from here; dropping the first keeps a long
    // report from being held twice while its text is rewritten.
    bytes.clear();
    WriteTextInRuns(document);  // as Qt wrote it where it cannot
    // A write reports no failure of its own: the file says whether all of it went out.
    const bool written = out.write(document.data(), static_cast<qint64>(document.size())) ==
                             static_cast<qint64>(document.size()) &&
                         out.flush() && out.error() == QFileDevice::NoError;
    out.close();
    // Where drawing and writing both failed, the system's error is the one reported, as `written`
    // is asked first.
    if (!painted || !written) {
        file.Fail(written ? Result::Failure("The report could not be drawn")
                          : Result::SystemError(out.error() == QFileDevice::ResourceError ? ENOSPC
                                                                                          : EIO));
        return file.Status();
    }
    return file.Commit();
}

}  // namespace

bool PaintReport(QPagedPaintDevice& device, const ReportContent& content) {
    // Capturing by reference is sound here, since PaintDocument calls the function before it
    // returns and does not keep it.
    return PaintDocument(device, [&](ReportFlow& flow) { Lay(flow, content); });
}

// Path and title are separate: the title goes into the document's properties and uses the
// content's file name. The content's pointers must stay valid until this returns.
Result WriteReportPdf(const std::string& path, const ReportContent& content, PaperSize paper) {
    return WritePdf(path, "KelvoTest report: " + content.fileName, paper,
                    [&](QPagedPaintDevice& device) { return PaintReport(device, content); });
}

// Builds a report for each room with records, takes the ranking row from it, sorts the rows and
// then puts the reports in that order. The span of the period is taken as 0 when its end is not
// after its start, as the unsigned subtraction would otherwise wrap to a huge number.
BuildingReport BuildBuildingReport(const std::vector<BuildingRoom>& rooms,
                                   const BuildingRequest& request) {
    BuildingReport report;
    report.german = request.room.language == "de";
    const TableWords words = report.german ? GermanWords : nullptr;
    report.title = !request.building.empty() ? request.building
                   : request.all             ? InWords(report.german, "All rooms")
                                             : InWords(report.german, "Chosen rooms");
    report.period = PeriodInWords(request.from, request.to, words);
    report.profileTitle = request.profile.Title(report.german ? "de" : "en");
    report.integrity = request.integrity;
    report.notes = request.notes;
    // Each room assessed once: its own report's assessment is its row of the ranking.
    const std::uint64_t period = request.to > request.from ? request.to - request.from : 0;
    std::map<std::string, RecordReport> own;  // by logger, the rooms with records
    report.ranking.reserve(rooms.size());
    for (const BuildingRoom& room : rooms) {
        if (room.samples.samples.empty()) {
            // A room with no samples gets a row from an empty assessment, so it is still listed,
            // but no report of its own.
            report.ranking.push_back(SumUpRoom(room, Assessment{}, period, words));
            continue;
        }
        // A fresh copy for each room: the shared wishes stay, and only what belongs to the
        // building or the room is replaced.
        ReportRequest asked = request.room;
        asked.profile = request.profile;
        asked.userWindow = false;
        // The archive span set next describes the period. A window left over from the shared
        // request would still set the bounds for the notes.
        asked.window.reset();
        asked.archiveSpan = ReportRequest::ArchiveSpan{room.logger, request.from, request.to};
        // The room's name with its logger behind it, as in "Office (A12)", or the logger alone
        // where the room has no name. This stands where a single report has its file name.
        asked.fileName = room.room.empty() ? room.logger : room.room + " (" + room.logger + ")";
        RecordReport made = BuildRecordReport(room.samples, asked);
        // `assessed` is filled because a profile was set above. The row must be made before the
        // report is moved into the map on the next line.
        report.ranking.push_back(SumUpRoom(room, *made.assessed, period, words));
        own.emplace(room.logger, std::move(made));
    }
    RankRooms(report.ranking);
    report.rankingTable = BuildRankingTable(report.ranking, words);
    // The rooms' reports follow the sorted ranking, so the pages run in the order of the first
    // page's table. Each report is moved out of the map, not copied; a room without records is not
    // found there and is passed over.
    for (const RoomResult& ranked : report.ranking)
        if (const auto made = own.find(ranked.logger); made != own.end())
            report.rooms.push_back(std::move(made->second));
    report.created = CreatedNow();
    return report;
}

bool PaintBuildingReport(QPagedPaintDevice& device, const BuildingReport& report) {
    return PaintDocument(device, [&](ReportFlow& flow) { LayBuilding(flow, report); });
}

Result WriteBuildingReportPdf(const std::string& path, const BuildingReport& report,
                              PaperSize paper) {
    return WritePdf(path, "KelvoTest building report: " + report.title, paper,
                    [&](QPagedPaintDevice& device) { return PaintBuildingReport(device, report); });
}

// The request is taken by value because its file name is replaced here. The caller's own stays as
// it was.
Result WriteReportBeside(const DisplaySampleSet& set, const std::string& recordPath,
                         ReportRequest request, PaperSize paper, std::string& pdfPath) {
    // From the last dot on, the ending is replaced: "data/room.csv" gives "data/room.pdf", and a
    // path without a dot just gets the ending added. It is set before anything is written, so the
    // caller has the path even when writing fails.
    pdfPath = recordPath.substr(0, recordPath.rfind('.')) + ".pdf";
    request.fileName = FileBaseName(recordPath).name;
    // The report is a temporary that lives until the end of this statement, which is long enough
    // for the pointers in its content. Storing the content in a variable first would leave them
    // pointing at a report already gone.
    return WriteReportPdf(pdfPath, BuildRecordReport(set, request).Content(), paper);
}

}  // namespace kelvo
