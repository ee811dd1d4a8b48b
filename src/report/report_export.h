// Writing the service report: the HTML file, and from the window (Button88 on the page
// "Einstellungen") a PDF or HTML file chosen in the save dialog.
#pragma once

#include <string>

#include "report/service_report.h"

namespace kinexa {

// Writes the report as HTML at `path` (atomically; never over anything but a regular file).
// 0, or -1 with the reason in `error`.
int writeServiceReportHtml(const ServiceReport& report, const std::string& path,
                           std::string& error);
// Has the front end lay the report out as PDF and writes it at `path`. 0, or -1 with the
// reason in `error`.
int writeServiceReportPdf(Kinexa& k, const ServiceReport& report, const std::string& path,
                          std::string& error);

// Click of Button88: asks for the file (PDF first, or HTML), writes the report of the drive as
// the window holds it now, and names the outcome in the status bar.
void exportServiceReport(Kinexa& k);
void bindReportHandlers(Kinexa& k);

}  // namespace kinexa
