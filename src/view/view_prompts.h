// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kelvo {

// A file dialog as the program asks for one.
struct FileDialogSpec {
    std::string caption;
    std::string initialPath;
    std::string filter;            // "Excel File(*.xls)|*.xls|Text File(*.txt)|*.txt|"
    std::string defaultExtension;  // without the dot
    bool confirmOverwrite = false;
};

// Every message box and file dialog of the window: Qt's in the program, a script in tests. Texts
// are shown as given: whoever makes one has put it in the user's language.
class ViewPrompts {
public:
    virtual ~ViewPrompts() = default;
    virtual void ShowWarning(const std::string& text) = 0;
    virtual void ShowInformation(const std::string& text) = 0;
    // An OK/Cancel question; true for OK.
    virtual bool AskOkCancel(const std::string& text) = 0;
    virtual std::optional<std::string> SaveFileName(const FileDialogSpec& spec) = 0;
    virtual std::optional<std::string> OpenFileName(const FileDialogSpec& spec) = 0;
    // A question with named answers; the index of the one chosen, or -1 for Cancel.
    virtual int AskChoice(const std::string& text, const std::vector<std::string>& choices) = 0;
    // A line of text, starting as `proposal`; nothing for Cancel.
    virtual std::optional<std::string> AskText(const std::string& text,
                                               const std::string& proposal) = 0;
};

}  // namespace kelvo
