#include "qt_prompts.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <algorithm>
#include <cstdio>

#include "app_ids.h"
#include "message_catalogue.h"

namespace kelvo {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

std::optional<std::string> Chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return path.toStdString();
}

}  // namespace

QString QtFileFilter(const std::string& barSeparated) {
    const QStringList parts = Q(barSeparated).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        // "Record File (*.CRec) " already names its pattern; adding it again shows it twice.
        const QString name = parts[i].trimmed(), pattern = parts[i + 1].trimmed();
        const bool named = name.endsWith(")") && name.contains("(") &&
                           name.mid(name.lastIndexOf('(') + 1).chopped(1).trimmed() == pattern;
        filters << (named ? name : name + " (" + pattern + ")");
    }
    return filters.join(";;");
}

void QtPrompts::ShowWarning(const std::string& text) {
    QMessageBox::warning(owner_, text::kAppTitle, TranslateMessage(text));
}

void QtPrompts::ShowInformation(const std::string& text) {
    QMessageBox::information(owner_, text::kAppTitle, TranslateMessage(text));
}

bool QtPrompts::AskOkCancel(const std::string& text) {
    return QMessageBox::question(owner_, text::kAppTitle, TranslateMessage(text),
                                 QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok) == QMessageBox::Ok;
}

std::optional<std::string> QtPrompts::AskText(const std::string& text,
                                              const std::string& proposal) {
    bool ok = false;
    const QString answer =
        QInputDialog::getText(owner_, text::kAppTitle, QString::fromStdString(text),
                              QLineEdit::Normal, QString::fromStdString(proposal), &ok);
    if (!ok) return std::nullopt;
    return answer.trimmed().toStdString();
}

int QtPrompts::AskChoice(const std::string& text, const std::vector<std::string>& choices) {
    QMessageBox box(QMessageBox::Question, text::kAppTitle, TranslateMessage(text),
                    QMessageBox::NoButton, owner_);
    std::vector<QAbstractButton*> buttons;
    buttons.reserve(choices.size());
    for (const std::string& choice : choices)
        buttons.push_back(box.addButton(QString::fromStdString(choice), QMessageBox::AcceptRole));
    box.addButton(QMessageBox::Cancel);
    if (!buttons.empty()) box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
    box.exec();
    const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
    return chosen == buttons.end() ? -1 : static_cast<int>(chosen - buttons.begin());
}

void StderrPrompts::ShowWarning(const std::string& text) {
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
    QFileDialog dialog(owner_, Q(spec.caption), Q(spec.initialPath), QtFileFilter(spec.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(Q(spec.defaultExtension));
    if (!spec.confirmOverwrite) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.selectFile(Q(spec.initialPath));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return Chosen(dialog.selectedFiles().front());
}

std::optional<std::string> QtPrompts::OpenFileName(const FileDialogSpec& spec) {
    QFileDialog dialog(owner_, Q(spec.caption), Q(spec.initialPath), QtFileFilter(spec.filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);  // a missing file is reported by the open itself
    dialog.setDefaultSuffix(Q(spec.defaultExtension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return Chosen(dialog.selectedFiles().front());
}

}  // namespace kelvo
