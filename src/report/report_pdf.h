// The service report laid out on A4 pages as PDF: the same sections in the same order as its
// HTML, tables continued across pages, the diagram drawn as vector lines.
#pragma once

#include <cstdint>
#include <vector>

#include "report/pdf_writer.h"
#include "report/service_report.h"
#include "ui/picture.h"

namespace kinexa {

// The pages of `report`; `diagram` is the picture of its recording (width 0: none). A row never
// splits, a heading never stands alone at a page's foot, and no page holds a single row of a
// table; each page's foot names the page ("Seite 1 von 3", "Page 1 of 3").
PdfDocument reportPdfDocument(const ServiceReport& report, const Picture& diagram);
std::vector<std::uint8_t> reportPdf(const ServiceReport& report, const Picture& diagram);

}  // namespace kinexa
