// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "view/view_prompts.h"

#include <QString>

class QWidget;

namespace kelvo {

// Message boxes and file dialogs owned by the main window, captioned with the program's title.
class QtPrompts : public ViewPrompts {
public:
    explicit QtPrompts(QWidget* owner) : owner_(owner) {}
    void ShowWarning(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    bool AskOkCancel(const std::string& text) override;
    std::optional<std::string> SaveFileName(const FileDialogSpec& spec) override;
    std::optional<std::string> OpenFileName(const FileDialogSpec& spec) override;
    int AskChoice(const std::string& text, const std::vector<std::string>& choices) override;
    std::optional<std::string> AskText(const std::string& text,
                                       const std::string& proposal) override;
    // The window is gone and the program ends: from now on every box is shown on standard error
    // only, and every question is answered Cancel or No.
    static void AnswerCancelFromNowOn() { ending_ = true; }

private:
    QWidget* owner_;
    static inline bool ending_ = false;  // the window's thread only
};

// For a run without anyone at the screen (--screenshot): messages go to standard error, questions
// are answered Cancel and file dialogs are cancelled, so nothing waits for a click.
class StderrPrompts : public ViewPrompts {
public:
    void ShowWarning(const std::string& text) override;
    void ShowInformation(const std::string& text) override;
    bool AskOkCancel(const std::string& text) override;
    std::optional<std::string> SaveFileName(const FileDialogSpec&) override { return std::nullopt; }
    std::optional<std::string> OpenFileName(const FileDialogSpec&) override { return std::nullopt; }
    int AskChoice(const std::string& text, const std::vector<std::string>&) override {
        return AskOkCancel(text) ? 0 : -1;
    }
    // Nobody to ask: the proposal stands.
    std::optional<std::string> AskText(const std::string&, const std::string& proposal) override {
        return proposal;
    }
    bool Warned() const { return warned_; }

private:
    bool warned_ = false;
};

// "Excel File(*.xls)|*.xls|Text File(*.txt)|*.txt|" as Qt's "Excel File(*.xls);;Text File(*.txt)".
QString QtFileFilter(const std::string& barSeparated);

}  // namespace kelvo
