/*
 * Puts English messages into the window's language by recognising their wording. A message is cut
 * at its line breaks, and each line is tried against patterns built once from a fixed list of
 * English lines. The first pattern that matches names the text to look up, and the parts its
 * groups caught go into the translation. The list must therefore follow the wording of the code
 * that writes the messages: a word changed there lets the line through in English.
 */
#include "message_catalogue.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>
#include <vector>

namespace kelvo {

namespace {

// The lookup at run time uses this value, while the macros below carry the context as a literal
// for the extraction tool; the two must stay equal.
constexpr const char* kContext = "kelvo::messages";

// The lines as the lower layers write them; %1, %2 stand for the parts put in. Long lines are
// split literals, not missing commas.
// NOLINTBEGIN(bugprone-suspicious-missing-comma)
constexpr const char* kLines[] = {
    QT_TRANSLATE_NOOP("kelvo::messages", "No valid serial port was found, unable to receive!"),
    QT_TRANSLATE_NOOP("kelvo::messages", "<%1> Open failed!"),
    QT_TRANSLATE_NOOP("kelvo::messages", "Failed to read information from <%1>!"),
    QT_TRANSLATE_NOOP("kelvo::messages", "Failed to read information from <%1>! (%2)"),
    QT_TRANSLATE_NOOP("kelvo::messages", "Set the time OK"),
    QT_TRANSLATE_NOOP("kelvo::messages", "Communication failure,can not set the time!(%1)"),
    QT_TRANSLATE_NOOP("kelvo::messages",
                      "The logger holds %1 records; only the first %2 can be downloaded."),
    QT_TRANSLATE_NOOP("kelvo::messages", "Total %1 Records."),
    QT_TRANSLATE_NOOP("kelvo::messages", "Are you sure to download data?"),
    QT_TRANSLATE_NOOP("kelvo::messages", "Download Error!"),
    QT_TRANSLATE_NOOP("kelvo::messages", "User Break!"),
    QT_TRANSLATE_NOOP("kelvo::messages", "Do you want to stop downloading records?"),
    QT_TRANSLATE_NOOP("kelvo::messages", "No data record,you cannot download!"),
    QT_TRANSLATE_NOOP("kelvo::messages",
                      "You may not use this serial port. To let whoever sits at this computer "
                      "use the logger, run in a terminal:"),
    QT_TRANSLATE_NOOP("kelvo::messages",
                      "then plug the logger in again. Or join the \"dialout\" group (sudo adduser "
                      "$USER dialout), then log out and in again."),
    QT_TRANSLATE_NOOP("kelvo::messages", "File:%1"),
    QT_TRANSLATE_NOOP("kelvo::messages", "Successfully Exported."),
    QT_TRANSLATE_NOOP("kelvo::messages", "Export Failed!"),
    QT_TRANSLATE_NOOP("kelvo::messages", "It is not a regular file (a FIFO, device or socket)"),
    QT_TRANSLATE_NOOP("kelvo::messages", "The file is too short to be a record file"),
    QT_TRANSLATE_NOOP("kelvo::messages", "It is not a record file (unknown header)"),
    QT_TRANSLATE_NOOP("kelvo::messages", "It is a FIFO, not a regular file"),
    QT_TRANSLATE_NOOP("kelvo::messages", "It is a device, not a regular file"),
    QT_TRANSLATE_NOOP("kelvo::messages", "It is a socket, not a regular file"),
    QT_TRANSLATE_NOOP("kelvo::messages", "It is not a regular file"),
};
// NOLINTEND(bugprone-suspicious-missing-comma)

struct Line {
    const char* english;
    QRegularExpression match;
};

// Each line as a whole-line pattern; its %n become groups that take any text.
const std::vector<Line>& Lines() {
    static const std::vector<Line> lines = [] {
        std::vector<Line> built;
        for (const char* english : kLines) {
            QStringList pieces;
            for (const QString& piece :
                 QString::fromUtf8(english).split(QRegularExpression(R"(%\d)")))
                pieces << QRegularExpression::escape(piece);
            // The pieces are escaped so that signs such as ( and ? match as plain text. "Total %1
            // Records." gives the pieces "Total " and " Records.", so "Total 120 Records." matches
            // with 120 in group 1. Groups count by position, so %1 must stand before %2 in the
            // English line.
            built.push_back({english, QRegularExpression("^" + pieces.join("(.*)") + "$")});
        }
        return built;
    }();
    return lines;
}

QString TranslateLine(const QString& line) {
    for (const Line& known : Lines()) {
        const QRegularExpressionMatch found = known.match.match(line);
        if (!found.hasMatch()) continue;
        QString text = QCoreApplication::translate(kContext, known.english);
        // Group 0 is the whole line, hence the start at 1; a line without markers skips the loop.
        // Each arg() fills the lowest marker left, so a translation may put %2 before %1.
        for (int i = 1; i <= found.lastCapturedIndex(); ++i) text = text.arg(found.captured(i));
        return text;
    }
    return line;
}

}  // namespace

QString TranslateMessage(const std::string& english) {
    // Empty parts are kept by the split, so blank lines survive the join.
    QStringList lines = QString::fromStdString(english).split('\n');
    for (QString& line : lines) line = TranslateLine(line);
    return lines.join('\n');
}

}  // namespace kelvo
