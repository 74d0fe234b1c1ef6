// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "archive_dialog.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>

#include "archive_work.h"
#include "view/shown_time.h"
#include "view/view_prompts.h"

namespace kelvo {

// Lets the user pick a logger and a time span, then hands the records read from the archive to a
// callback. ChooseSpan lists the archive and opens the dialog; accepting it runs ReadSpan, which
// reads on a worker and returns to the window's thread. An empty or too long span opens the same
// dialog again, so choosing and reading can repeat. The combo box's row is also the index into
// loggers_, so the two must keep the same order.
ArchiveDialog::ArchiveDialog(const std::vector<ArchivedLogger>& loggers, QWidget* parent)
    : QDialog(parent), loggers_(loggers) {
    setWindowTitle(tr("Open from Archive"));
    auto* form = new QFormLayout(this);
    logger_ = new QComboBox(this);
    for (const ArchivedLogger& l : loggers_) {
        // Where it stands, as the archive was told: "r103, Room 103, North (1440 records)".
        std::string name = l.name;
        for (const std::string* place : {&l.room, &l.building})
            if (!place->empty()) name += ", " + *place;
        logger_->addItem(tr("%1 (%2 records)").arg(QString::fromStdString(name)).arg(l.records));
    }
    from_ = new QDateTimeEdit(this);
    to_ = new QDateTimeEdit(this);
    for (QDateTimeEdit* edit : {from_, to_}) {
        edit->setDisplayFormat(DateTimeFieldFormat());
        // UTC has no daylight-saving jumps, so every hour of the logger's clock can be entered.
        edit->setTimeSpec(Qt::UTC);
    }
    note_ = new QLabel(this);
    note_->setWordWrap(true);
    note_->hide();
    form->addRow(tr("&Logger:"), logger_);
    form->addRow(tr("&From:"), from_);
    form->addRow(tr("&To:"), to_);
    form->addRow(note_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(logger_, &QComboBox::currentIndexChanged, this, &ArchiveDialog::OnLogger);
    // Adding the first item made row 0 current before the signal was connected, so the time fields
    // are filled by a direct call.
    OnLogger(0);
}

void ArchiveDialog::OnLogger(int index) {
    // Covers an empty logger list, for which the constructor still passes 0, and the -1 a combo
    // box reports when nothing is current.
    if (index < 0 || index >= static_cast<int>(loggers_.size())) return;
    const ArchivedLogger& l = loggers_[static_cast<std::size_t>(index)];
    from_->setDateTime(WallClockField(l.first));
    to_->setDateTime(WallClockField(l.last));
}

// Gives the bare name the archive is queried by, not the row's text with its room and record
// count.
std::string ArchiveDialog::Logger() const {
    const int index = logger_->currentIndex();
    return index >= 0 && index < static_cast<int>(loggers_.size())
               ? loggers_[static_cast<std::size_t>(index)].name
               : std::string();
}

std::uint32_t ArchiveDialog::From() const {
    return WallClockOfField(from_->dateTime());
}

std::uint32_t ArchiveDialog::To() const {
    return WallClockOfField(to_->dateTime());
}

void ArchiveDialog::SayTooLong(const std::string& text) {
    note_->setText(QString::fromStdString(text));
    note_->show();
}

void ArchiveDialog::ChooseSpan(QWidget* owner, ViewPrompts& prompts, std::size_t limit,
                               const std::function<std::string(const ArchiveSpan&)>& tooLong,
                               const std::function<void(ChosenSpan&)>& open) {
    WithArchiveListing(
        owner, prompts, false, [owner, &prompts, limit, tooLong, open](ArchiveListing& listing) {
            auto* dialog = new ArchiveDialog(listing.loggers, owner);
            connect(dialog, &QDialog::rejected, dialog, &QObject::deleteLater);
            // Accepting only hides the dialog; ReadSpan decides whether it is deleted or shown
            // again. prompts is captured by reference and must outlive this connection.
            connect(dialog, &QDialog::accepted, dialog, [=, &prompts, archive = listing.archive] {
                dialog->ReadSpan(archive, prompts, limit, tooLong, open);
            });
            dialog->open();
        });
}

void ArchiveDialog::ReadSpan(const std::shared_ptr<RecordArchive>& archive, ViewPrompts& prompts,
                             std::size_t limit,
                             const std::function<std::string(const ArchiveSpan&)>& tooLong,
                             const std::function<void(ChosenSpan&)>& open) {
    // Shared by the worker that fills it and the callback that reads it later. The widgets are
    // read here because the worker must not touch them.
    auto choice = std::make_shared<ChosenSpan>();
    choice->logger = Logger();
    choice->from = From();
    choice->to = To();
    RunArchiveWork<Result>(
        parentWidget(), tr("Reading the archive..."),
        [archive, choice, limit] {
            Result read =
                archive->Span(choice->logger, choice->from, choice->to, limit, choice->span);
            std::vector<ArchivedCalibration> calibrations;
            // Each step runs only if the one before succeeded, so read ends up holding the first
            // failure.
            if (read) read = archive->Calibrations(choice->logger, calibrations);
            if (read)
                read = archive->Notes(choice->logger, choice->from, choice->to, choice->notes);
            for (ArchivedCalibration& c : calibrations)
                choice->calibrations.push_back(std::move(c.calibration));
            return read;
        },
        [dialog = QPointer<ArchiveDialog>(this), &prompts, choice, tooLong, open](Result& read) {
            // The dialog can be destroyed with its owner while the worker reads, hence the guarded
            // pointer.
            if (!dialog) return;
            if (!read) {
                prompts.ShowWarning(read.Reason());
                dialog->deleteLater();
                return;
            }
            if (choice->span.records.empty() || choice->span.more) {
                dialog->SayTooLong(choice->span.records.empty()
                                       ? tr("No records in that span.").toStdString()
                                       : tooLong(choice->span));
                // The fields were not reset, so the user narrows the span from the values last
                // entered.
                dialog->open();
                return;
            }
            // Deletion waits for the event loop, so the dialog still exists while open runs.
            dialog->deleteLater();
            open(*choice);
        });
}

}  // namespace kelvo
