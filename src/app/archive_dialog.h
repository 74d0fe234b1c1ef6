#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/record_archive.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;

namespace kelvo {

// File › Open from Archive…: a logger and a time span of its records (both ends inclusive, on
// the logger's clock).
class CArchiveDialog : public QDialog {
    Q_OBJECT
public:
    CArchiveDialog(const std::vector<ArchivedLogger>& loggers, QWidget* parent);

    std::string Logger() const;
    std::uint32_t From() const;
    std::uint32_t To() const;
    // Shown when the span chosen was too long: the user narrows it and tries again.
    void SayTooLong(const std::string& text);

private:
    void OnLogger(int index);

    std::vector<ArchivedLogger> loggers_;
    QComboBox* logger_ = nullptr;
    QDateTimeEdit* from_ = nullptr;
    QDateTimeEdit* to_ = nullptr;
    QLabel* note_ = nullptr;
};

}  // namespace kelvo
