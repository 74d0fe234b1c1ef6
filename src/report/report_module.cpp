// The module's side: the report with a GUI application of its own, made once, on first use.
#include "report_module.h"

#include <QGuiApplication>
#include <cstdlib>

namespace kelvo {

namespace {

// Fonts need a GUI application; a PDF needs no display.
void EnsureGuiApplication() {
    if (QCoreApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "kelvo-cli";
    static char* argv[] = {name, nullptr};
    // Kept for the life of the process: Qt's fonts stay valid for every later report.
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
}

Result WritePdf(const DisplaySampleSet& set, const ReportRequest& request, PaperSize paper,
                const std::string& path) {
    EnsureGuiApplication();
    const RecordReport report = BuildRecordReport(set, request);
    return WriteReportPdf(path, report.Content(), paper);
}

Result WriteBeside(const DisplaySampleSet& set, const std::string& recordPath,
                   const ReportRequest& request, PaperSize paper, std::string& pdfPath) {
    EnsureGuiApplication();
    return WriteReportBeside(set, recordPath, request, paper, pdfPath);
}

}  // namespace

}  // namespace kelvo

extern "C" const kelvo::ReportModule* kelvo_report_module() {
    static const kelvo::ReportModule module{kelvo::WritePdf, kelvo::WriteBeside};
    return &module;
}
