// Writing the service report as HTML or PDF: from the window (Button88 on the page
// "Einstellungen") to the file chosen in the save dialog, and from the command line.
#pragma once

#include <string>

#include "base/status.h"
#include "report/service_report.h"

namespace kinexa {

// Writes the report as HTML at `path` (atomically; never over anything but a regular file).
Status writeServiceReportHtml(const ServiceReport& report, const std::string& path);
// Lays the report out on A4 pages and writes it as PDF at `path` (atomically; never over
// anything but a regular file).
Status writeServiceReportPdf(const ServiceReport& report, const std::string& path);
// The report's file form chosen by the name's extension: HTML for .html and .htm (in any
// case), PDF for every other name.
bool isHtmlReportPath(const std::string& path);

// Click of Button88: asks for the file (PDF first, or HTML), writes the report of the drive as
// the window holds it now, and names the outcome in the status bar.
void exportServiceReport(Kinexa& k);
void bindReportHandlers(Kinexa& k);

}  // namespace kinexa
