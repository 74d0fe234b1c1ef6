// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

// The module's side: the report with a GUI application of its own, made once, on first use.
#include "report_module.h"

#include <dlfcn.h>

#include <QFileInfo>
#include <QGuiApplication>
#include <QTranslator>
#include <cstdlib>
#include <memory>

#include "core/runtime_dir.h"

namespace kelvo {

namespace {

// The GUI application the module made, and the runtime folder it runs with; none when the program
// has one of its own.
struct MadeApplication {
    std::unique_ptr<PrivateRuntimeDir> runtime;
    std::unique_ptr<QGuiApplication> application;
    std::unique_ptr<QTranslator> german;
};
MadeApplication& Made() {
    static MadeApplication made;
    return made;
}

// Fonts need a GUI application; a PDF needs no display. Kept until Release, so that a series of
// reports (kelvo-cli watch) sets up the fonts once.
void EnsureGuiApplication() {
    if (QCoreApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "kelvo-cli";
    static char* argv[] = {name, nullptr};
    Made().runtime = std::make_unique<PrivateRuntimeDir>();
    Made().application = std::make_unique<QGuiApplication>(argc, argv);
}

// The window's German catalogue, for a report in German: beside the window in the build tree
// (the module sits beside kelvo-cli there), else where it is installed. False when none is found.
bool InstallGerman() {
    if (Made().german) return true;
    Dl_info self{};
    QStringList folders;
    if (dladdr(reinterpret_cast<void*>(&kelvo_report_module), &self) && self.dli_fname) {
        const QString here = QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath();
        folders << here + "/../app/translations" << here + "/translations";
    }
    folders << QStringLiteral(KELVO_DATA_DIR "/translations");
    auto translator = std::make_unique<QTranslator>();
    for (const QString& folder : folders)
        if (translator->load("kelvo_de", folder)) {
            QCoreApplication::installTranslator(translator.get());
            Made().german = std::move(translator);
            return true;
        }
    return false;
}

// The application, and the German words for a report in German.
Result Prepare(const std::string& language) {
    EnsureGuiApplication();
    if (language == "de" && !InstallGerman())
        return Result::Failure("The German words of the report are not installed (kelvo_de.qm)");
    return Result::Ok();
}

void Release() {
    if (Made().german) QCoreApplication::removeTranslator(Made().german.get());
    Made().german.reset();
    Made().application.reset();
    Made().runtime.reset();
}

Result WritePdf(const DisplaySampleSet& set, const ReportRequest& request, PaperSize paper,
                const std::string& path) {
    if (Result ready = Prepare(request.language); !ready) return ready;
    const RecordReport report = BuildRecordReport(set, request);
    return WriteReportPdf(path, report.Content(), paper);
}

Result WriteBuildingPdf(const std::vector<BuildingRoom>& rooms, const BuildingRequest& request,
                        PaperSize paper, const std::string& path) {
    if (Result ready = Prepare(request.room.language); !ready) return ready;
    return WriteBuildingReportPdf(path, BuildBuildingReport(rooms, request), paper);
}

Result WriteBeside(const DisplaySampleSet& set, const std::string& recordPath,
                   const ReportRequest& request, PaperSize paper, std::string& pdfPath) {
    if (Result ready = Prepare(request.language); !ready) return ready;
    return WriteReportBeside(set, recordPath, request, paper, pdfPath);
}

}  // namespace

}  // namespace kelvo

extern "C" const kelvo::ReportModule* kelvo_report_module() {
    static const kelvo::ReportModule module{kelvo::WritePdf, kelvo::WriteBeside,
                                            kelvo::WriteBuildingPdf, kelvo::Release};
    return &module;
}
