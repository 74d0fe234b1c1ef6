// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "calibration_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <ctime>

#include "archive/audit_trail.h"
#include "core/calendar.h"
#include "health/calibration_applied.h"
#include "settings/settings.h"
#include "view/shown_time.h"

namespace kelvo {

namespace {

// The order must follow the values of CalibratedChannel: ChannelWord indexes this table by
// channel, and Described turns the combo box row, filled from it, back into a channel. Only the
// source texts are kept; tr() looks them up at use, under the context named here.
const char* const kChannelWords[kCalibratedChannelCount] = {
    QT_TRANSLATE_NOOP("kelvo::CalibrationDialog", "Temperature"),
    QT_TRANSLATE_NOOP("kelvo::CalibrationDialog", "Humidity"),
    QT_TRANSLATE_NOOP("kelvo::CalibrationDialog", "CO2")};

// Zero stands for no day, as with a calibration that has no due date, and shows as a dash.
QString ShownDay(std::uint32_t day) {
    return day ? QLocale().toString(WallClockField(day).date(), QLocale::ShortFormat)
               : QStringLiteral("-");
}

// A number as typed in the reader's own form ("1,5" where the decimal mark is a comma).
std::optional<double> TypedNumber(const QString& text) {
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    // The reader's locale has the first say; the calibration's own number form is tried only when
    // the locale cannot read the text.
    if (ok) return value;
    return ParseCalibrationNumber(text.trimmed().toStdString());
}

}  // namespace

QString CalibrationDialog::ChannelWord(CalibratedChannel channel) {
    return tr(kChannelWords[static_cast<int>(channel)]);
}

QString CalibrationDialog::ShownFigures(const Calibration& c) {
    QString figures = QString::fromStdString(CorrectionFigures(c));
    // Only a decimal comma is substituted, and for every point in the text: "×1.020 +0.5" becomes
    // "×1,020 +0,5". Locales with another mark keep the point.
    if (QLocale().decimalPoint() == QStringLiteral(",")) figures.replace('.', ',');
    return figures;
}

// A null `archived` makes the dialog editable over the settings store; otherwise it only lists.
// The pointer and the store are kept, not copied, and Refill reads through them whenever it runs,
// so both must outlive the dialog.
CalibrationDialog::CalibrationDialog(SettingsStore& store, const std::string& logger,
                                     const std::vector<Calibration>* archived,
                                     std::uint32_t firstRecord, QWidget* parent)
    : QDialog(parent), store_(store), archived_(archived) {
    setWindowTitle(tr("Calibrations"));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QFormLayout;
    logger_ = new QLineEdit(QString::fromStdString(logger), this);
    // The archived list belongs to one given logger, so its name cannot be changed in that case.
    logger_->setReadOnly(archived_ != nullptr);
    top->addRow(tr("&Logger:"), logger_);
    layout->addLayout(top);
    list_ = new QTableWidget(0, 5, this);
    list_->setHorizontalHeaderLabels(
        {tr("Channel"), tr("Correction"), tr("Valid from"), tr("Due"), tr("Reference")});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    list_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(list_, 1);
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    layout->addWidget(message_);

    auto* group = new QGroupBox(tr("New calibration"), this);
    auto* form = new QFormLayout(group);
    channel_ = new QComboBox(group);
    for (const char* word : kChannelWords) channel_->addItem(tr(word));
    channel_->setCurrentIndex(static_cast<int>(CalibratedChannel::Co2));
    offset_ = new QLineEdit(group);
    gain_ = new QLineEdit(QLocale().toString(1.0), group);
    points_ = new QLineEdit(group);
    points_->setPlaceholderText(tr("reference:reading, e.g. 400:423 1000:1019"));
    calibrated_ = new QDateEdit(group);
    validFrom_ = new QDateTimeEdit(group);
    validFrom_->setDisplayFormat(DateTimeFieldFormat());
    // Keeps the field on the logger's wall clock, matching the UTC date-times that Described
    // builds for the other dates.
    validFrom_->setTimeSpec(Qt::UTC);
    const std::uint32_t today = ComputerToday();
    calibrated_->setDate(WallClockField(today).date());
    // A new calibration is proposed from the first record shown, so that it covers the whole span;
    // with no record (zero) it starts today.
    validFrom_->setDateTime(WallClockField(firstRecord ? firstRecord : today));
    hasDue_ = new QCheckBox(tr("D&ue on:"), group);
    due_ = new QDateEdit(group);
    due_->setDate(WallClockField(today).date().addYears(1));
    // The check box signals only changes, so the unchecked starting state has to be set by hand.
    due_->setEnabled(false);
    connect(hasDue_, &QCheckBox::toggled, due_, &QWidget::setEnabled);
    reference_ = new QLineEdit(group);
    certificate_ = new QLineEdit(group);
    form->addRow(tr("&Channel:"), channel_);
    form->addRow(tr("&Offset:"), offset_);
    form->addRow(tr("&Gain:"), gain_);
    form->addRow(tr("&Points compared:"), points_);
    form->addRow(tr("Calibrated &on:"), calibrated_);
    form->addRow(tr("&Valid from:"), validFrom_);
    form->addRow(hasDue_, due_);
    form->addRow(tr("&Reference:"), reference_);
    form->addRow(tr("C&ertificate:"), certificate_);
    layout->addWidget(group);
    // The form is built in both cases and only hidden for the archive, so the field pointers are
    // always set.
    group->setVisible(archived_ == nullptr);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The action role emits neither accepted nor rejected, so adding and removing leave the dialog
    // open.
    add_ = buttons->addButton(tr("&Add"), QDialogButtonBox::ActionRole);
    remove_ = buttons->addButton(tr("Re&move"), QDialogButtonBox::ActionRole);
    add_->setVisible(archived_ == nullptr);
    remove_->setVisible(archived_ == nullptr);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(add_, &QPushButton::clicked, this, &CalibrationDialog::OnAdd);
    connect(remove_, &QPushButton::clicked, this, &CalibrationDialog::OnRemove);
    // Fires when Enter is pressed or the field loses focus, so the list follows the logger name
    // once it is typed, not at each letter.
    connect(logger_, &QLineEdit::editingFinished, this, &CalibrationDialog::Refill);
    layout->addWidget(buttons);
    Refill();
}

std::string CalibrationDialog::Logger() const {
    return logger_->text().trimmed().toStdString();
}

// Rebuilds `shown_`, the table and the message from the source. It runs at construction, after a
// logger name is entered and after each change, and it replaces whatever error the message held.
void CalibrationDialog::Refill() {
    int unreadable = 0;
    // Row r of the table is `shown_[r]`; OnRemove relies on this, so the table must not be sorted
    // on its own. `unreadable` stays zero for the archive's list.
    shown_ = archived_ ? *archived_ : store_.Calibrations(Logger(), &unreadable);
    list_->setRowCount(static_cast<int>(shown_.size()));
    const std::uint32_t today = ComputerToday();
    QStringList said;
    for (int r = 0; r < static_cast<int>(shown_.size()); ++r) {
        const Calibration& c = shown_[static_cast<std::size_t>(r)];
        QString due = ShownDay(c.due);
        // A calibration due today is not yet overdue; only an earlier day is marked.
        if (c.due && c.due < today) due = tr("%1 (overdue)").arg(due);
        QString reference = QString::fromStdString(c.reference);
        if (!c.certificate.empty())
            reference += (reference.isEmpty() ? "" : ", ") + QString::fromStdString(c.certificate);
        const QString cells[] = {ChannelWord(c.channel), ShownFigures(c),
                                 QString::fromStdString(ShownWallClock(c.validFrom)), due,
                                 reference};
        for (int column = 0; column < 5; ++column)
            list_->setItem(r, column, new QTableWidgetItem(cells[column]));
    }
    list_->resizeColumnsToContents();
    // Wide enough for every column, up to what a narrow screen holds.
    int width = 2 * list_->frameWidth() + list_->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < list_->columnCount(); ++column)
        width += list_->columnWidth(column);
    // The minimum width is the sum of the columns, the frame and the scroll bar, capped at 70
    // average characters; wider tables scroll.
    list_->setMinimumWidth(std::min(width, 70 * fontMetrics().averageCharWidth()));
    list_->setMinimumHeight(list_->horizontalHeader()->sizeHint().height() +
                            4 * list_->verticalHeader()->defaultSectionSize());
    if (archived_)
        said << tr(
            "These calibrations are kept in the archive; kelvo-cli calibration adds and "
            "removes them, with the reason the audit trail keeps.");
    if (unreadable)
        said << tr("%n calibration(s) kept for this logger cannot be read and are not applied.",
                   nullptr, unreadable);
    for (const Calibration* c : OverdueCalibrations(shown_, today))
        said << tr("The %1 calibration was due on %2.")
                    .arg(ChannelWord(c->channel), ShownDay(c->due));
    message_->setText(said.join('\n'));
    message_->setVisible(!said.isEmpty());
    remove_->setEnabled(!shown_.empty());
}

// Fills `c` from the fields and checks it, without storing anything. On false `why` holds the text
// to show and `c` may be partly filled, so the caller must not use it.
bool CalibrationDialog::Described(Calibration& c, std::string& why) const {
    c = Calibration{};
    c.channel = static_cast<CalibratedChannel>(channel_->currentIndex());
    if (const auto points = ParsePointsText(points_->text().trimmed().toStdString()))
        c.points = *points;
    else {
        why = tr("The points compared are pairs reference:reading, such as 400:423.").toStdString();
        return false;
    }
    const QString offset = offset_->text().trimmed(), gain = gain_->text().trimmed();
    if (offset.isEmpty()) {
        // From the points: an offset from one, a line through two or more.
        if (!FitCalibration(c.points, c.points.size() > 1, c.offset, c.gain)) {
            why = tr("Give the offset, or the points compared.").toStdString();
            return false;
        }
    } else {
        const auto typedOffset = TypedNumber(offset);
        // A blank gain counts as 1, which leaves the reading unscaled.
        const auto typedGain = gain.isEmpty() ? std::optional<double>(1) : TypedNumber(gain);
        if (!typedOffset || !typedGain) {
            why = tr("The offset and the gain are numbers.").toStdString();
            return false;
        }
        c.offset = *typedOffset;
        c.gain = *typedGain;
    }
    // The day is taken at midnight in UTC, so that converting it cannot move it to a neighbouring
    // date.
    c.calibrated = WallClockOfField(QDateTime(calibrated_->date(), QTime(0, 0), Qt::UTC));
    c.validFrom = WallClockOfField(validFrom_->dateTime());
    // Unchecked, `due` keeps the zero from the reset above, which the list shows as a dash.
    if (hasDue_->isChecked())
        c.due = WallClockOfField(QDateTime(due_->date(), QTime(0, 0), Qt::UTC));
    c.reference = reference_->text().trimmed().toStdString();
    c.certificate = certificate_->text().trimmed().toStdString();
    c.author = OperatingSystemUser();
    c.written = static_cast<std::int64_t>(std::time(nullptr));
    // The check comes last because it judges the complete calibration, including the dates and the
    // author.
    if (const Result checked = CheckCalibration(c); !checked) {
        why = checked.Reason();
        return false;
    }
    return true;
}

// Each failure leaves the fields as typed and shows its reason in the message label, which Refill
// may have hidden.
void CalibrationDialog::OnAdd() {
    if (Logger().empty()) {
        message_->setText(tr("Name the logger the calibration is of."));
        message_->show();
        return;
    }
    Calibration c;
    std::string why;
    if (!Described(c, why)) {
        message_->setText(QString::fromStdString(why));
        message_->show();
        return;
    }
    if (!store_.AddCalibration(Logger(), c)) {
        message_->setText(tr("The settings cannot be written: %1")
                              .arg(QString::fromStdString(store_.FilePath())));
        message_->show();
        return;
    }
    // Only the offset and the points are cleared; the gain, dates, reference and certificate stay
    // for a next entry. Refill then reads the store again, so the list shows what was kept.
    offset_->clear();
    points_->clear();
    Refill();
}

void CalibrationDialog::OnRemove() {
    const int row = list_->currentRow();
    // With no row selected currentRow() is -1, and the click does nothing.
    if (row < 0 || row >= static_cast<int>(shown_.size())) return;
    // Removal goes by the calibration's id, not its row, since the row only has meaning in this
    // table.
    if (!store_.RemoveCalibration(Logger(), shown_[static_cast<std::size_t>(row)].id)) {
        message_->setText(tr("The settings cannot be written: %1")
                              .arg(QString::fromStdString(store_.FilePath())));
        message_->show();
        return;
    }
    Refill();
}

}  // namespace kelvo
