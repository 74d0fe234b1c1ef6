// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDialog>
#include <QString>

#include "link/protocol/download_engine.h"

class QProgressBar;
class QPushButton;

namespace kelvo {

// The small window over the main window while a download runs: a fixed message, the progress
// text, a bar and Cancel. Cancel, Enter and Escape only raise the cancel flag; it never closes
// by itself.
class DownloadProgressDialog : public QDialog {
    Q_OBJECT

public:
    DownloadProgressDialog(const QString& message, ProgressState& state, QWidget* owner);

    void SetRange(int blocks);
    void SetPosition(int block);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void accept() override;

private:
    ProgressState& state_;
    QString message_;
    QFont textFont_;
    QProgressBar* bar_;
    QPushButton* cancel_;
};

}  // namespace kelvo
