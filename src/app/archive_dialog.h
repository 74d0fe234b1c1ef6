// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archive/record_archive.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;

namespace kelvo {

class ViewPrompts;

// A span the user chose, read from the archive.
struct ChosenSpan {
    std::string logger;
    std::uint32_t from = 0, to = 0;
    ArchiveSpan span;
    std::vector<Calibration> calibrations;  // the logger's, as the archive keeps them
    std::vector<ArchivedNote> notes;        // its notes that reach into the span
};

// File › Open from Archive…: a logger and a time span of its records (both ends inclusive, on
// the logger's clock).
class ArchiveDialog : public QDialog {
    Q_OBJECT
public:
    ArchiveDialog(const std::vector<ArchivedLogger>& loggers, QWidget* parent);

    std::string Logger() const;
    std::uint32_t From() const;
    std::uint32_t To() const;
    // Shown when the span chosen was too long: the user narrows it and tries again.
    void SayTooLong(const std::string& text);

    // The whole choice, with the archive read off the window's thread: the archive opened, the
    // dialog shown, and the span read; a span that is empty or holds more than `limit` records
    // is said (`tooLong` words the second) and the dialog shown again. `open` gets the span.
    static void ChooseSpan(QWidget* owner, ViewPrompts& prompts, std::size_t limit,
                           const std::function<std::string(const ArchiveSpan&)>& tooLong,
                           const std::function<void(ChosenSpan&)>& open);

private:
    void OnLogger(int index);
    void ReadSpan(const std::shared_ptr<RecordArchive>& archive, ViewPrompts& prompts,
                  std::size_t limit, const std::function<std::string(const ArchiveSpan&)>& tooLong,
                  const std::function<void(ChosenSpan&)>& open);

    std::vector<ArchivedLogger> loggers_;
    QComboBox* logger_ = nullptr;
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
    QLabel* note_ = nullptr;
};

}  // namespace kelvo
