/*
 * Turns the drive state held by the window into a report file, as HTML or PDF. The button's click
 * runs exportServiceReport, which asks for a name, builds the report, lets the name's extension
 * pick the writer and puts the writer's Status into words. Both writers render the whole document
 * in memory before writeFileAtomically gets it; the PDF writer also checks the target before it
 * starts the layout.
 */
#include "report/report_export.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/bilingual_text.h"
#include "base/number_text.h"
#include "platform/files.h"
#include "platform/local_time.h"
#include "platform/shown_text.h"
#include "report/report_diagram.h"
#include "report/report_html.h"
#include "report/report_pdf.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

using C = ControlId;

// `tail` must be in lower case: the path's characters are lowered before the comparison, those of
// `tail` are not.
bool endsWith(const std::string& path, const char* tail) {
  const std::string_view end(tail);
  // Without this check the subtraction below would wrap around for a path shorter than `tail`.
  if (path.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i)
    if (asciiLower(path[path.size() - end.size() + i]) != end[i]) return false;
  return true;
}

}  // namespace

Status writeServiceReportHtml(const ServiceReport& report, const std::string& path) {
  const std::string html = reportHtml(report);
  return writeFileAtomically(path, std::vector<std::uint8_t>(html.begin(), html.end()));
}

Status writeServiceReportPdf(const ServiceReport& report, const std::string& path) {
  // Refused before the layout: the work would be lost.
  if (Status check = checkRegularOrAbsent(path); check.code == StatusCode::Failed) return check;
  // With nothing recorded the diagram has width 0, and the layout leaves it out.
  return writeFileAtomically(path, reportPdf(report, reportDiagram(report)));
}

bool isHtmlReportPath(const std::string& path) {
  // "Bericht.HTM" is HTML; "report.html.pdf" and "report" are PDF.
  return endsWith(path, ".html") || endsWith(path, ".htm");
}

void exportServiceReport(Kinexa& k) {
  FileDialogSpec spec;
  spec.defaultExtension = "pdf";
  spec.fileName = "*.pdf";
  spec.filters = {"PDF (*.pdf)", "HTML (*.html *.htm)"};
  const std::string path = askSaveFileName(k, spec);
  // An empty name ends the export without a message.
  if (path.empty()) return;
  // Just the date is set here, so the rows for technician, customer, machine and note, and the
  // file comparison, stay out.
  ReportOptions options;
  options.createdAt = localDateTimeText();
  // Built after the dialog has returned, so the report holds the values of that moment.
  const ServiceReport report = buildServiceReport(k, options);
  const Status written = isHtmlReportPath(path) ? writeServiceReportHtml(report, path)
                                                : writeServiceReportPdf(report, path);
  constexpr BilingualText<40> kWritten = {"  Servicebericht gespeichert: %1",
                                          "  Service report written: %1"};
  constexpr BilingualText<40> kNotWritten = {"  Servicebericht NICHT gespeichert: %1",
                                             "  Service report NOT written: %1"};
  const int language = k.settings.languageIndex;
  showMessage(k, written.ok() ? fillText(kWritten, language, {escapeControls(path)})
                              : fillText(kNotWritten, language, {pathFailure(path, written.text)}));
}

void bindReportHandlers(Kinexa& k) {
  k.window.bind(C::Button88, ControlEvent::Click, [&k] { exportServiceReport(k); });
}

}  // namespace kinexa
