// The service report from the command line: the drive read out, one diagnosis round with its
// failure memory, and the report written as one PDF or HTML file.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "app/texts.h"
#include "cli/commands.h"
#include "cli/runner.h"
#include "cli/window_scope.h"
#include "diag/diagnosis_reads.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/shown_text.h"
#include "profile/drive_profile.h"
#include "protocol/serial_port.h"
#include "report/report_export.h"
#include "report/service_report.h"

namespace kinexa::cli {

void describeReportCommand(CLI::App& app, ReportCommandOptions& options) {
  CLI::App* report = app.add_subcommand(
      "report",
      "read out the drive, its diagnostic values and failure memory, and write the service "
      "report as one PDF or HTML file");
  report
      ->add_option("FILE", options.path,
                   "the file to write: HTML when its name ends in .html or .htm, else PDF")
      ->required()
      ->expected(1);
  report
      ->add_option("--compare", options.comparePath,
                   "also list the parameters whose values differ from this parameter file")
      ->type_name("FILE");
  report->add_option("--lang", options.language, "language of the report")
      ->check(CLI::IsMember({"de", "en"}));
}

int runReport(Kinexa& k, double timeoutSeconds, const ReportCommandOptions& options) {
  // Refused before the drive is asked: the report would never be written.
  if (Status check = checkRegularOrAbsent(options.path); check.code == StatusCode::Failed)
    return usageError(check.text);
  std::string error;
  if (!options.comparePath.empty() && compareFileModel(options.comparePath, 1, error) == 0)
    return usageError("--compare " + escapeControls(options.comparePath) + ": " + error);

  WindowScope window(k);
  k.settings.languageIndex = options.language == "en" ? 1 : 0;
  applyLanguage(k);
  Runner runner(k, DriveAccess::ReadOnly);
  if (!runner.readOut(timeoutSeconds)) return runner.failureStatus(timeoutSeconds);
  const bool diagnosed = runner.diagnosisRound(kDiagnosisRoundSeconds);
  window.close();
  if (interrupted != 0) return kExitInterrupted;
  if (runner.losses() > 0) return runner.failureStatus(timeoutSeconds);
  if (!diagnosed)
    std::fprintf(stderr,
                 "kinexa-cli: the diagnostic values and the failure memory were not read (the "
                 "drive moves?); the report shows what was read before\n");

  ReportOptions contents;
  contents.createdAt = localDateTimeText();
  contents.comparePath = options.comparePath;
  const ServiceReport report = buildServiceReport(k, contents);
  const Status written = isHtmlReportPath(options.path)
                             ? writeServiceReportHtml(report, options.path)
                             : writeServiceReportPdf(report, options.path);
  if (!written.ok()) {
    std::fprintf(stderr, "kinexa-cli: the service report was not written: %s\n",
                 pathFailure(options.path, written.text).c_str());
    return kExitFailed;
  }
  std::printf("service report of the %s on %s written to %s\n", modelName(k.link.modelCode),
              portText(k).c_str(), escapeControls(options.path).c_str());
  if (report.compare == CompareOutcome::OtherModel) {
    std::fprintf(stderr, "kinexa-cli: %s is a parameter file of another model: not compared\n",
                 escapeControls(options.comparePath).c_str());
    return kExitUsage;
  }
  return kExitOk;
}

}  // namespace kinexa::cli
