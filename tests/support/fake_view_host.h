// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "view/record_view_host.h"

namespace kelvo::test {

// Prompts that record what they were asked and answer from a script.
class ScriptedPrompts : public ViewPrompts {
public:
    void ShowWarning(const std::string& text) override { said.push_back("warning: " + text); }
    void ShowInformation(const std::string& text) override {
        said.push_back("information: " + text);
    }
    // The question is recorded first, then onQuestion runs, and only then is the script looked at,
    // so the callback can still supply the answer. With no answer left the result is false, as if
    // cancelled.
    bool AskOkCancel(const std::string& text) override {
        said.push_back("question: " + text);
        // A question that holds its caller, as a real box's event loop does.
        if (onQuestion) onQuestion(text);
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> SaveFileName(const FileDialogSpec& spec) override {
        return File("save", spec);
    }
    std::optional<std::string> OpenFileName(const FileDialogSpec& spec) override {
        return File("open", spec);
    }
    // The options follow the text in brackets, as in "choice: Keep? [Yes] [No]". With nothing
    // scripted the result is -1, which is no option's index.
    int AskChoice(const std::string& text, const std::vector<std::string>& options) override {
        std::string line = "choice: " + text;
        for (const std::string& option : options) line += " [" + option + "]";
        said.push_back(line);
        if (choices.empty()) return -1;
        const int answer = choices.front();
        choices.pop_front();
        return answer;
    }

    // Unlike the other prompts, an empty script accepts the proposal here. To script a dismissed
    // prompt, a test queues an empty optional.
    std::optional<std::string> AskText(const std::string& text,
                                       const std::string& proposal) override {
        said.push_back("text: " + text + " [" + proposal + "]");
        if (texts.empty()) return proposal;
        auto answer = texts.front();
        texts.pop_front();
        return answer;
    }

    // One log for all prompts in the order they came, so a test can check the sequence across
    // different kinds.
    std::vector<std::string> said;
    std::function<void(const std::string&)> onQuestion;
    std::deque<std::optional<std::string>> texts;
    std::deque<bool> answers;
    std::deque<int> choices;
    // Shared by the save and open dialogs: each takes the next entry, whichever kind it is, so
    // entries must be queued in the order the dialogs appear.
    std::deque<std::optional<std::string>> files;
    // The whole request of each file dialog, as the log keeps only its kind and initial path.
    std::vector<FileDialogSpec> dialogs;

private:
    std::optional<std::string> File(const char* kind, const FileDialogSpec& spec) {
        said.push_back(std::string(kind) + " dialog: " + spec.initialPath);
        dialogs.push_back(spec);
        if (files.empty()) return std::nullopt;
        auto file = files.front();
        files.pop_front();
        return file;
    }
};

// A host whose state is plain public members: a test sets what the view will be told and reads
// back what the view changed or asked for.
class FakeViewHost : public RecordViewHost {
public:
    // Only the first view is accepted, and a later one is refused without replacing it. The
    // pointer is kept but never deleted here.
    bool RegisterRecordView(RecordView* view) override {
        if (registered) return false;
        registered = view;
        return true;
    }
    bool DataLoaded() const override { return dataLoaded; }
    // Only counted. Nothing is loaded, so dataLoaded stays false until the test sets it.
    void RequestDownload() override { ++downloadRequests; }
    std::string RecordFolder() const override { return recordFolder; }
    std::string RecordFile() const override { return recordFile; }
    TemperatureUnit TempUnit() const override { return tempUnit; }
    void SetTempUnit(TemperatureUnit unit) override { tempUnit = unit; }
    int TrendPos() const override { return trendPos; }
    void SetTrendPos(int pos) override { trendPos = pos; }
    int PanelTab() const override { return panelTab; }
    void SetPanelTab(int tab) override { panelTab = tab; }
    ViewPrompts& Prompts() override { return prompts; }
    void UpdateRecordTitle() override { ++titleUpdates; }

    RecordView* registered = nullptr;
    bool dataLoaded = false;
    int downloadRequests = 0;
    std::string recordFolder = "/tmp/REC";
    std::string recordFile;
    TemperatureUnit tempUnit = Celsius;
    int trendPos = 1;
    int panelTab = 0;
    int titleUpdates = 0;
    ScriptedPrompts prompts;
};

}  // namespace kelvo::test
