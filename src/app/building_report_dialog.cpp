// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "building_report_dialog.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLocale>
#include <algorithm>
#include <memory>

#include "app_state.h"
#include "archive/archive_documents.h"
#include "archive/archive_history.h"
#include "archive_work.h"
#include "core/paths.h"
#include "record_exports.h"
#include "report/report.h"
#include "settings/locale_conventions.h"
#include "view/file_words.h"
#include "view/shown_time.h"
#include "view/view_prompts.h"

namespace kelvo {

namespace {

// What the worker needs, copied: nothing of the window.
struct BuildingJob {
    std::shared_ptr<RecordArchive> archive;
    std::vector<ArchivedLogger> loggers;
    BuildingRequest request;
    std::string path;
};

// The report written, and why it could not join the archive's audit trail (empty when it did).
struct BuildingWritten {
    Result written;
    std::string unnoted;
};

// Runs on the worker and touches no widget. It reads every picked room's history, gathers the
// document lines, writes the PDF, and only then notes the report in the audit trail. A failure
// before the PDF returns at once, so no half-read report is written.
BuildingWritten WriteBuilding(const BuildingJob& job) {
    std::vector<BuildingRoom> rooms;
    std::vector<ArchivedLogger> picked;
    for (const ArchivedLogger& l : job.loggers) {
        // An empty building means no filter. Otherwise only loggers whose building matches exactly
        // go into both `picked` and `rooms`, which keeps the two lists on the same loggers.
        if (!job.request.building.empty() && l.building != job.request.building) continue;
        picked.push_back(l);
        ArchiveHistory history;
        if (Result read =
                ReadHistory(*job.archive, l.name, job.request.from, job.request.to, history);
            !read)
            return {read, {}};
        // A room is added even when its history holds no samples, so it still appears in the
        // report. The samples are moved because `history` is local to this pass.
        rooms.push_back({l.name, l.room, l.building, std::move(history.samples)});
    }
    // As the command line's: the trail's head, the downloads' digests, overdue calibrations,
    // the notes of the period.
    BuildingRequest request = job.request;
    // The job is const, so the request is copied first and its integrity lines and notes are
    // completed here. `picked` is passed rather than every logger, so that these lines concern the
    // rooms reported.
    if (Result stated = DocumentLines(*job.archive, picked, request.from, request.to,
                                      ComputerToday(), request.integrity, request.notes);
        !stated)
        return {stated, {}};
    BuildingWritten done;
    done.written =
        WriteBuildingReportPdf(job.path, BuildBuildingReport(rooms, request),
                               LocaleUsesLetterPaper() ? PaperSize::Letter : PaperSize::A4);
    // A report that failed to write must not be noted in the audit trail, so the note comes after
    // this check.
    if (!done.written) return done;
    std::string of;
    // Joins the logger names for the note: rooms A and B give "A, B".
    for (const BuildingRoom& room : rooms) of += (of.empty() ? "" : ", ") + room.logger;
    Result why;
    // The note goes through a separate opening with write access. If that opening fails, `why`
    // keeps its reason and NoteDocument is skipped.
    auto writable = OpenRecordArchive(ArchiveLocation(), ArchiveAccess::Write, why);
    if (writable) why = writable->NoteDocument("report written", of, job.path);
    // A failed note leaves `written` as it was: the PDF exists, and the window reports the missing
    // note beside the success.
    if (!why) done.unnoted = why.Reason();
    return done;
}

}  // namespace

BuildingReportDialog::BuildingReportDialog(const std::vector<ArchivedLogger>& loggers,
                                           const std::vector<ProfileEntry>& profiles,
                                           QWidget* parent)
    : QDialog(parent), profiles_(profiles) {
    setWindowTitle(tr("Building Report"));
    auto* form = new QFormLayout(this);
    building_ = new QComboBox(this);
    building_->addItem(tr("All rooms"));
    // The empty first entry stands for "All rooms", so an index in the combo box is also an index
    // in `buildings_`. The two must grow together.
    buildings_.emplace_back();
    for (const ArchivedLogger& l : loggers)
        if (!l.building.empty() &&
            std::find(buildings_.begin(), buildings_.end(), l.building) == buildings_.end()) {
            // Each building is listed once, in order of first appearance, and loggers without one
            // add nothing. Loggers in North, none, South and North give North at index 1 and South
            // at index 2.
            buildings_.push_back(l.building);
            building_->addItem(QString::fromStdString(l.building));
        }
    profile_ = new QComboBox(this);
    // The first two letters of the locale name are the language: "de_DE" gives "de".
    const std::string language = QLocale().name().left(2).toStdString();
    for (const ProfileEntry& entry : profiles_) {
        Profile read;
        const bool ok = ReadProfile(entry.path, read).ok;
        // A profile that cannot be read is still listed, under its id. Skipping it would shift the
        // later rows against `profiles_`, which ProfilePath indexes by row. Write reads the chosen
        // profile again and shows the reason if that fails.
        profile_->addItem(QString::fromStdString(ok ? read.Title(language) : entry.id));
    }
    from_ = new QDateTimeEdit(this);
    to_ = new QDateTimeEdit(this);
    for (QDateTimeEdit* edit : {from_, to_}) {
        edit->setDisplayFormat(DateTimeFieldFormat());
        // The times are the loggers' wall clock carried as UTC, so the computer's time zone and
        // its summer time cannot shift them.
        edit->setTimeSpec(Qt::UTC);
    }
    if (const std::optional<CoveredSpan> covered = SpanOfLoggers(loggers)) {
        from_->setDateTime(WallClockField(covered->first));
        to_->setDateTime(WallClockField(covered->last));
    }
    form->addRow(tr("&Rooms:"), building_);
    form->addRow(tr("&Profile:"), profile_);
    form->addRow(tr("&From:"), from_);
    form->addRow(tr("&To:"), to_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::string BuildingReportDialog::Building() const {
    // Index 0 is "All rooms" and -1 is no selection; both yield the empty string that means no
    // filter.
    const int index = building_->currentIndex();
    return index > 0 && index < static_cast<int>(buildings_.size())
               ? buildings_[static_cast<std::size_t>(index)]
               : std::string();
}

std::string BuildingReportDialog::ProfilePath() const {
    // Unlike the buildings, row 0 is a real profile here, so only an index outside the list gives
    // an empty path.
    const int index = profile_->currentIndex();
    return index >= 0 && index < static_cast<int>(profiles_.size())
               ? profiles_[static_cast<std::size_t>(index)].path
               : std::string();
}

std::uint32_t BuildingReportDialog::From() const {
    return WallClockOfField(from_->dateTime());
}

std::uint32_t BuildingReportDialog::To() const {
    return WallClockOfField(to_->dateTime());
}

void BuildingReportDialog::Write(const std::shared_ptr<RecordArchive>& archive,
                                 const std::vector<ArchivedLogger>& loggers, ViewPrompts& prompts,
                                 const std::string& folder) {
    // The job is shared by the worker's function and the closing one, which still needs the path.
    // All fields are read from the widgets here, before the work starts.
    auto job = std::make_shared<BuildingJob>();
    job->archive = archive;
    job->loggers = loggers;
    job->request.building = Building();
    job->request.all = job->request.building.empty();
    job->request.from = From();
    job->request.to = To();
    job->request.room.language = WindowReportLanguage();
    if (const Result read = ReadProfile(ProfilePath(), job->request.profile); !read) {
        prompts.ShowWarning(read.Reason());
        return;
    }
    // Equal ends pass: a period may begin and end at the same moment.
    if (job->request.from > job->request.to) {
        prompts.ShowWarning(tr("The period ends before it begins.").toStdString());
        return;
    }
    FileDialogSpec spec;
    spec.caption = tr("Building Report").toStdString();
    spec.initialPath = folder + "/building.pdf";
    spec.filter = ReportFileFilter();
    spec.defaultExtension = "pdf";
    spec.confirmOverwrite = true;
    const auto chosen = prompts.SaveFileName(spec);
    // Cancelling the file dialog ends the run without a message.
    if (!chosen) return;
    const auto accepted = AcceptedExportPath(*chosen);
    if (!accepted) return;
    job->path = *accepted;
    // The work belongs to the parent widget, because this dialog is due for deletion as soon as
    // Write returns. For the same reason neither function captures `this`; `prompts` is held by
    // reference and must outlive the work.
    RunArchiveWork<BuildingWritten>(
        parentWidget(), tr("Writing the building report..."), [job] { return WriteBuilding(*job); },
        [&prompts, job](BuildingWritten& done) {
            if (!done.written) {
                prompts.ShowWarning(
                    words::ExportFailed(job->path, done.written.Reason()).toStdString());
                return;
            }
            std::string said = words::Exported(job->path).toStdString();
            if (!done.unnoted.empty())
                said += "\n" + tr("The report is not in the archive's audit trail: %1")
                                   .arg(QString::fromStdString(done.unnoted))
                                   .toStdString();
            prompts.ShowInformation(said);
        });
}

void BuildingReportDialog::Run(QWidget* owner, ViewPrompts& prompts, const std::string& folder,
                               const std::string& programFolder) {
    // Every logger, those without a download too: a room without records is listed as such.
    WithArchiveListing(
        owner, prompts, true, [owner, &prompts, folder, programFolder](ArchiveListing& listing) {
            const std::vector<ProfileEntry> profiles =
                ListProfiles(DefaultProfileFolders(programFolder));
            // Without a profile the combo box would be empty and no report could be made, so the
            // dialog is not opened at all.
            if (profiles.empty()) {
                prompts.ShowWarning(
                    tr("No assessment profile is installed: the rooms are ranked by one.")
                        .toStdString());
                return;
            }
            auto* dialog = new BuildingReportDialog(listing.loggers, profiles, owner);
            // The dialog lives on the heap and is deleted on either way out: here when cancelled,
            // below once Write has returned.
            connect(dialog, &QDialog::rejected, dialog, &QObject::deleteLater);
            // The archive pointer and the loggers are copied into the connection, since it fires
            // after this callback has returned and `listing` is only a reference.
            connect(dialog, &QDialog::accepted, dialog,
                    [=, &prompts, archive = listing.archive, loggers = listing.loggers] {
                        dialog->Write(archive, loggers, prompts, folder);
                        dialog->deleteLater();
                    });
            // open() returns at once, so the choice arrives through the signals above; they must
            // be connected first.
            dialog->open();
        });
}

}  // namespace kelvo
