// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// Build-time helper: the user guide as Help.PDF (Qt's own PDF writer) and the icon as PNGs.
//   docgen pdf GUIDE.md OUT.pdf
//   docgen icon SIZE OUT.png
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHashFunctions>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/runtime_dir.h"

namespace {

// Pictures as wide as the text at most (A4 less the margins, at the 96 dpi the document is laid out
// in); a picture that cannot be read fails the build rather than leave a hole in the guide.
bool FitPictures(QTextDocument& document) {
    constexpr double kTextWidth = (210.0 - 2 * 18) / 25.4 * 96;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat()) continue;
            QTextImageFormat picture = fragment.charFormat().toImageFormat();
            const QImage image(
                QFileInfo(document.baseUrl().resolved(QUrl(picture.name())).toLocalFile())
                    .absoluteFilePath());
            if (image.isNull()) {
                std::fprintf(stderr, "docgen: cannot read the picture %s\n",
                             qPrintable(picture.name()));
                return false;
            }
            document.addResource(QTextDocument::ImageResource, QUrl(picture.name()), image);
            const double scale = std::min(1.0, kTextWidth / image.width());
            picture.setWidth(image.width() * scale);
            picture.setHeight(image.height() * scale);
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(picture);
        }
    return true;
}

// Code in the guide's own font, a build dependency: not whatever the build host calls monospace.
void NameTheCodeFont(QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().fontFixedPitch() || fragment.charFormat().isImageFormat())
                continue;
            QTextCharFormat code;
            code.setFontFamilies(QStringList{"DejaVu Sans Mono"});
            QTextCursor cursor(&document);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.mergeCharFormat(code);
        }
}

// The writer stamps the time it ran, in UTC here (see main): the same bytes from the same source
// take the source's date instead, where the build gives one. The stamp keeps its length, so the
// file's offsets hold.
bool StampSourceDate(const QString& out) {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (!epoch || !*epoch) return true;
    char* end = nullptr;
    const long long seconds = std::strtoll(epoch, &end, 10);
    if (*end != '\0' || seconds < 0) return false;
    const std::time_t when = static_cast<std::time_t>(seconds);
    std::tm utc{};
    gmtime_r(&when, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "(D:%Y%m%d%H%M%SZ)", &utc);
    QFile file(out);
    if (!file.open(QIODevice::ReadWrite)) return false;
    QByteArray bytes = file.readAll();
    const qsizetype at = bytes.indexOf("/CreationDate (D:");
    const qsizetype close = at < 0 ? -1 : bytes.indexOf(')', at);
    const qsizetype from = at + static_cast<qsizetype>(sizeof "/CreationDate ") - 1;
    if (at < 0 || close - from + 1 != static_cast<qsizetype>(std::strlen(stamp))) return false;
    bytes.replace(from, close - from + 1, stamp);
    return file.seek(0) && file.write(bytes) == bytes.size();
}

int Pdf(const QString& guide, const QString& out) {
    QFile in(guide);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "docgen: cannot read %s\n", qPrintable(guide));
        return 1;
    }
    QTextDocument document;
    document.setBaseUrl(QUrl::fromLocalFile(QFileInfo(guide).absolutePath() + "/"));
    document.setMarkdown(QString::fromUtf8(in.readAll()));
    if (!FitPictures(document)) return 1;
    NameTheCodeFont(document);
    QFont font("DejaVu Sans");
    font.setPointSize(10);
    document.setDefaultFont(font);
    QPdfWriter writer(out);
    writer.setTitle("KelvoTest Communication Tool - Help");
    writer.setCreator("KelvoTest Communication Tool");
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
    document.print(&writer);
    if (!QFile::exists(out)) return 1;
    if (!StampSourceDate(out)) {
        std::fprintf(stderr, "docgen: cannot date %s by SOURCE_DATE_EPOCH\n", qPrintable(out));
        return 1;
    }
    return 0;
}

// The same picture as the SVG icon: a dark tile, a black plot, two curves and the alarm line.
int Icon(int size, const QString& out) {
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);
    p.setBrush(QColor(0x1e, 0x28, 0x32));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 36, 36);
    p.setBrush(Qt::black);
    p.setPen(QPen(QColor(0xd2, 0xd2, 0xd2), 4));
    p.drawRoundedRect(QRectF(32, 40, 192, 150), 6, 6);
    const QPointF points[] = {{44, 150}, {76, 110}, {108, 126}, {140, 70}, {172, 96}, {212, 60}};
    QPen curve(QColor(0x00, 0x00, 0x80), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(curve);
    p.drawPolyline(points, 6);
    p.translate(0, 34);
    curve.setColor(QColor(0xff, 0x80, 0x00));
    p.setPen(curve);
    p.drawPolyline(points, 6);
    p.translate(0, -34);
    p.setPen(QPen(QColor(0xdc, 0x78, 0x64), 3, Qt::DashLine));
    p.drawLine(QPointF(36, 84), QPointF(220, 84));
    QFont font("DejaVu Sans");
    font.setPixelSize(34);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0xd2, 0xd2, 0xd2));
    p.drawText(QRectF(0, 196, 256, 44), Qt::AlignCenter, "CO2");
    p.end();
    return image.save(out) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The same bytes from the same source: the writer's font objects come in hash order, and its
    // date in the build's zone.
    QHashSeed::setDeterministicGlobalSeed();
    setenv("TZ", "UTC", 1);
    tzset();
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const kelvo::PrivateRuntimeDir runtime;  // build machines have no XDG_RUNTIME_DIR
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == "pdf") return Pdf(args[2], args[3]);
    if (args.size() == 4 && args[1] == "icon") return Icon(args[2].toInt(), args[3]);
    std::fprintf(stderr, "usage: docgen pdf GUIDE.md OUT.pdf | docgen icon SIZE OUT.png\n");
    return 2;
}
