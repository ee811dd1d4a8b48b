// The service report from the command line: the drive read out, one diagnosis round with its
// failure memory, and the report written as one PDF or HTML file.
#include <CLI/CLI.hpp>
#include <cstdio>

#include "app/texts.h"
#include "base/cp1252.h"
#include "cli/commands.h"
#include "cli/messages.h"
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

// Each option is bound by reference to a field of `options`, and the parser fills it later, so
// `options` must outlive the parsing of the command line.
void describeReportCommand(CLI::App& app, ReportCommandOptions& options) {
  CLI::App* report = app.add_subcommand(
      "report",
      "read out the drive, its diagnostic values and failure memory, and write the service "
      "report as one PDF file (the default) or HTML file");
  report
      ->add_option("FILE", options.path,
                   "the file to write: HTML when its name ends in .html or .htm, else PDF")
      ->required()
      ->expected(1);
  report
      ->add_option("--compare", options.comparePath,
                   "also list the parameters whose values differ from this parameter file")
      ->type_name("FILE");
  // Any other language is refused while the command line is parsed, so runReport() only has to
  // tell "en" from the rest.
  report->add_option("--lang", options.language, "language of the report")
      ->check(CLI::IsMember({"de", "en"}));
  // The table lives only for this call. What the parser keeps is a reference to the field each
  // pointer leads to, not to the table's entry.
  const struct {
    const char* name;
    std::string* value;
    const char* help;
  } visit[] = {
      {"--technician", &options.technician, "who made the visit, shown in the report"},
      {"--customer", &options.customer, "whose drive it is, shown in the report"},
      {"--machine", &options.machine, "the machine the drive sits in, shown in the report"},
      {"--note", &options.note, "a note on the visit, shown in the report"},
  };
  for (const auto& v : visit) report->add_option(v.name, *v.value, v.help)->type_name("TEXT");
}

namespace {

// A text typed for the report in the report's own text; a line break or another control
// character becomes a blank, as the report gives each a line of its own.
std::string visitText(const std::string& typed) {
  std::string text = fromUtf8(typed);
  // The cast matters where char is signed: \xE4 (a umlaut) would be -28, count as less than 0x20
  // and be blanked. As unsigned it is 228 and stays.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') c = ' ';
  return text;
}

}  // namespace

int runReport(Kinexa& k, double timeoutSeconds, const ReportCommandOptions& options) {
  // Refused before the drive is asked: the report would never be written.
  if (Status check = checkRegularOrAbsent(options.path); check.code == StatusCode::Failed)
    return usageError(check.text);
  std::string error;
  // A file that yields no model ends the command before the drive is contacted. Whether its model
  // fits the drive cannot be told yet; that comes out when the report is built.
  if (!options.comparePath.empty() && compareFileModel(options.comparePath, 1, error) == 0)
    return usageError("--compare " + escapeControls(options.comparePath) + ": " + error);

  WindowScope window(k);
  k.settings.languageIndex = options.language == "en" ? 1 : 0;
  applyLanguage(k);
  Runner runner(k, DriveAccess::ReadOnly);
  // Success means the link has reached its poll with a known model. Otherwise failureStatus()
  // tells the reason and picks the exit code.
  if (!runner.readOut(timeoutSeconds)) return runner.failureStatus(timeoutSeconds);
  // False can mean a time-out, Ctrl-C or a lost link, so the result is only kept here and judged
  // after the two checks below have ruled out the latter two.
  const bool diagnosed = runner.diagnosisRound(kDiagnosisRoundSeconds);
  window.close();
  if (interrupted != 0) return kExitInterrupted;
  if (runner.losses() > 0) return runner.failureStatus(timeoutSeconds);
  // A missed round does not end the command: the parameters are already read, so the report is
  // still written and the exit code can still be kExitOk.
  if (!diagnosed)
    tell(
        {"die Diagnosewerte und der Fehlerspeicher wurden nicht gelesen (f\xE4hrt der "
         "Antrieb?); der Bericht zeigt, was vorher gelesen war",
         "the diagnostic values and the failure memory were not read (the drive moves?); the "
         "report shows what was read before"});

  ReportOptions contents;
  contents.createdAt = localDateTimeText();
  contents.comparePath = options.comparePath;
  contents.technician = visitText(options.technician);
  contents.customer = visitText(options.customer);
  contents.machine = visitText(options.machine);
  contents.note = visitText(options.note);
  // The report is built from the values left in `k`, so this must come after the read-out and the
  // diagnosis round.
  const ServiceReport report = buildServiceReport(k, contents);
  const Status written = isHtmlReportPath(options.path)
                             ? writeServiceReportHtml(report, options.path)
                             : writeServiceReportPdf(report, options.path);
  if (!written.ok()) {
    tell({"der Servicebericht wurde nicht geschrieben: %1",
          "the service report was not written: %1"},
         {pathFailure(options.path, written.text)});
    return kExitFailed;
  }
  std::printf("%s\n", said({"Servicebericht des %1 an %2 geschrieben nach %3",
                            "service report of the %1 on %2 written to %3"},
                           {modelName(k.link.modelCode), portText(k), escapeControls(options.path)})
                          .c_str());
  // By now the report is written and announced on stdout. The exit code kExitUsage here means only
  // that the comparison was left out, not that there is no file.
  if (report.compare == CompareOutcome::OtherModel) {
    tell({"%1 ist eine Parameterdatei eines anderen Modells: nicht verglichen",
          "%1 is a parameter file of another model: not compared"},
         {escapeControls(options.comparePath)});
    return kExitUsage;
  }
  return kExitOk;
}

}  // namespace kinexa::cli
