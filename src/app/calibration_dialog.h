// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "core/calibration.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kelvo {

class SettingsStore;

// View › Calibrations…: a logger's calibrations as the settings keep them for record files, a
// new one added, one removed. Those of a logger's span from the archive are listed, not changed
// here: the archive asks a reason for each change, which its command line takes.
class CalibrationDialog : public QDialog {
    Q_OBJECT
public:
    // `archived`: the calibrations the archive keeps for the span shown; the list is then theirs.
    CalibrationDialog(SettingsStore& store, const std::string& logger,
                      const std::vector<Calibration>* archived, std::uint32_t firstRecord,
                      QWidget* parent);

    // A channel in the reader's words, and a correction's figures with the reader's decimal mark
    // ("−23 ppm", "×1,020 +0,5 °C"): the one way the window says them.
    static QString ChannelWord(CalibratedChannel channel);
    static QString ShownFigures(const Calibration& calibration);

    // The logger the calibrations are kept for, as typed.
    std::string Logger() const;
    // The new calibration the fields describe; false with the reason when they describe none.
    bool Described(Calibration& calibration, std::string& why) const;

    // For tests: the fields, the list and the buttons.
    QLineEdit* LoggerField() const { return logger_; }
    QComboBox* ChannelField() const { return channel_; }
    QLineEdit* OffsetField() const { return offset_; }
    QLineEdit* GainField() const { return gain_; }
    QLineEdit* PointsField() const { return points_; }
    QDateTimeEdit* ValidFromField() const { return validFrom_; }
    QCheckBox* DueBox() const { return hasDue_; }
    QDateEdit* DueField() const { return due_; }
    QTableWidget* List() const { return list_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* RemoveButton() const { return remove_; }
    QLabel* Message() const { return message_; }

private:
    void Refill();
    void OnAdd();
    void OnRemove();

    SettingsStore& store_;
    const std::vector<Calibration>* archived_;
    std::vector<Calibration> shown_;
    QLineEdit* logger_ = nullptr;
    QTableWidget* list_ = nullptr;
    QComboBox* channel_ = nullptr;
    QLineEdit* offset_ = nullptr;
    QLineEdit* gain_ = nullptr;
    QLineEdit* points_ = nullptr;
    QDateEdit* calibrated_ = nullptr;
    QDateTimeEdit* validFrom_ = nullptr;
    QCheckBox* hasDue_ = nullptr;
    QDateEdit* due_ = nullptr;
    QLineEdit* reference_ = nullptr;
    QLineEdit* certificate_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QLabel* message_ = nullptr;
};

}  // namespace kelvo
