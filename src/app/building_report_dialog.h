// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/record_archive.h"
#include "assess/profile.h"

class QComboBox;
class QDateTimeEdit;

namespace kelvo {

class ViewPrompts;

// File › Building Report…: the rooms of one building (or all) the archive holds, judged by a
// profile over a period, in one PDF that ranks them worst first.
class BuildingReportDialog : public QDialog {
    Q_OBJECT
public:
    BuildingReportDialog(const std::vector<ArchivedLogger>& loggers,
                         const std::vector<ProfileEntry>& profiles, QWidget* parent);

    std::string Building() const;  // empty: every room
    std::string ProfilePath() const;
    std::uint32_t From() const;
    std::uint32_t To() const;

    // The whole run: the archive listed off the window's thread, the choice, the file, then the
    // histories read and the document written off the window's thread too.
    // `folder` is where the file is proposed; the profiles are those beside `programFolder`.
    static void Run(QWidget* owner, ViewPrompts& prompts, const std::string& folder,
                    const std::string& programFolder);

private:
    // The file asked for, then the histories read and the document written off the window's
    // thread.
    void Write(const std::shared_ptr<RecordArchive>& archive,
               const std::vector<ArchivedLogger>& loggers, ViewPrompts& prompts,
               const std::string& folder);

    std::vector<std::string> buildings_;
    std::vector<ProfileEntry> profiles_;
    QComboBox* building_ = nullptr;
    QComboBox* profile_ = nullptr;
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
};

}  // namespace kelvo
