// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "qt_prompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <cstdio>

#include "app_ids.h"

namespace kelvo {

namespace {

// Puts the view's messages, questions and file requests on screen as modal Qt dialogs, and holds
// the standard error counterparts for when nobody can answer. Each prompt in QtPrompts first looks
// at the shared ending_ flag: once it is set, messages and choices go through a temporary
// StderrPrompts, while text and file requests come back empty. RunBox serves the plain boxes, and
// QtFileFilter converts the filter text for both file dialogs. A cancelled prompt is told by
// false, -1 or nullopt, depending on the answer's type.
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// A box on the heap, watched: when its owner goes away while it shows (the program quits), the
// box goes with it and counts as cancelled instead of being deleted twice.
int RunBox(QWidget* owner, QMessageBox::Icon icon, const std::string& text,
           QMessageBox::StandardButtons buttons, QMessageBox::StandardButton preferred) {
    QPointer<QMessageBox> box = new QMessageBox(icon, text::kAppTitle, Q(text), buttons, owner);
    if (preferred != QMessageBox::NoButton) box->setDefaultButton(preferred);
    const int answer = box->exec();
    if (!box) return QMessageBox::Cancel;
    delete box;
    return answer;
}

std::optional<std::string> Chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

}  // namespace

QString QtFileFilter(const std::string& barSeparated) {
    const QStringList parts = Q(barSeparated).split('|');
    QStringList filters;
    // Parts are taken in pairs of name and pattern. "A(*.a)|*.a|" splits into three parts, the
    // last one empty: i = 0 passes as 1 < 3, i = 2 fails as 3 < 3, so parts[i + 1] stays in range.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        // "Record File (*.CRec) " already names its pattern; adding it again shows it twice.
        const QString name = parts[i].trimmed(), pattern = parts[i + 1].trimmed();
        // For "Text File(*.txt)" with "*.txt", what follows the last bracket is "*.txt)"; without
        // its final character it equals the pattern, so the name stays as it is. A plain "Text
        // File" becomes "Text File (*.txt)".
        const bool named = name.endsWith(")") && name.contains("(") &&
                           name.mid(name.lastIndexOf('(') + 1).chopped(1).trimmed() == pattern;
        filters << (named ? name : name + " (" + pattern + ")");
    }
    return filters.join(";;");
}

void QtPrompts::ShowWarning(const std::string& text) {
    if (ending_) return StderrPrompts().ShowWarning(text);
    RunBox(owner_, QMessageBox::Warning, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void QtPrompts::ShowInformation(const std::string& text) {
    if (ending_) return StderrPrompts().ShowInformation(text);
    RunBox(owner_, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::NoButton);
}

bool QtPrompts::AskOkCancel(const std::string& text) {
    if (ending_) return StderrPrompts().AskOkCancel(text);
    // A box that went away with its owner counts as Cancel in RunBox, so it gives false here.
    return RunBox(owner_, QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel,
                  QMessageBox::Ok) == QMessageBox::Ok;
}

std::optional<std::string> QtPrompts::AskText(const std::string& text,
                                              const std::string& proposal) {
    // Not passed to StderrPrompts, which would return the proposal as if the user had agreed to
    // it.
    if (ending_) return std::nullopt;
    bool ok = false;
    const QString answer =
        QInputDialog::getText(owner_, text::kAppTitle, QString::fromStdString(text),
                              QLineEdit::Normal, QString::fromStdString(proposal), &ok);
    // The flag, not the text, tells a cancel: an empty text confirmed with OK is returned as an
    // empty string.
    if (!ok) return std::nullopt;
    return answer.trimmed().toStdString();
}

int QtPrompts::AskChoice(const std::string& text, const std::vector<std::string>& choices) {
    if (ending_) return StderrPrompts().AskOkCancel(text) ? 0 : -1;
    QMessageBox box(QMessageBox::Question, text::kAppTitle, Q(text), QMessageBox::NoButton, owner_);
    std::vector<QAbstractButton*> buttons;
    buttons.reserve(choices.size());
    for (const std::string& choice : choices)
        buttons.push_back(box.addButton(QString::fromStdString(choice), QMessageBox::AcceptRole));
    box.addButton(QMessageBox::Cancel);
    if (!buttons.empty()) box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
    box.exec();
    // The position among the choices is the answer. Cancel was not put in the list, so it is not
    // found and gives -1.
    const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return chosen == buttons.end() ? -1 : static_cast<int>(chosen - buttons.begin());
}

void StderrPrompts::ShowWarning(const std::string& text) {
    // Remembered for Warned; information messages leave it alone.
    warned_ = true;
    std::fprintf(stderr, "kelvo: %s\n", text.c_str());
}

void StderrPrompts::ShowInformation(const std::string& text) {
    std::fprintf(stderr, "kelvo: %s\n", text.c_str());
}

bool StderrPrompts::AskOkCancel(const std::string& text) {
    std::fprintf(stderr, "kelvo: %s (answered Cancel)\n", text.c_str());
    return false;
}

std::optional<std::string> QtPrompts::SaveFileName(const FileDialogSpec& spec) {
    if (ending_) return std::nullopt;
    QFileDialog dialog(owner_, Q(spec.caption), Q(spec.initialPath), QtFileFilter(spec.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(Q(spec.defaultExtension));
    // Qt asks before overwriting unless told not to.
    if (!spec.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(Q(spec.initialPath));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return Chosen(dialog.selectedFiles().front());
}

std::optional<std::string> QtPrompts::OpenFileName(const FileDialogSpec& spec) {
    if (ending_) return std::nullopt;
    QFileDialog dialog(owner_, Q(spec.caption), Q(spec.initialPath), QtFileFilter(spec.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);  // a missing file is reported by the open itself
    dialog.setDefaultSuffix(Q(spec.defaultExtension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return Chosen(dialog.selectedFiles().front());
}

}  // namespace kelvo
