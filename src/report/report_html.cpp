#include "report/report_html.h"

#include <algorithm>

#include "base/cp1252.h"
#include "platform/shown_text.h"
#include "report/report_diagram.h"
#include "ui/dialogs.h"

namespace kinexa {

namespace {

using K = ReportSectionKind;

// A4 with small margins and a small font: the sections of a model with its full parameter
// set fit on two or three pages.
constexpr const char* kStyle = R"(@page { size: A4; margin: 12mm 12mm 14mm 12mm; }
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 8.5pt; color: #000;
  margin: 8mm auto; max-width: 186mm; }
h1 { font-size: 14pt; margin: 0 0 6pt 0; }
h2 { font-size: 10pt; margin: 10pt 0 3pt 0; padding-bottom: 1pt; border-bottom: 1px solid #777;
  page-break-after: avoid; break-after: avoid; }
table { border-collapse: collapse; width: 100%; page-break-inside: avoid; break-inside: avoid; }
th, td { text-align: left; vertical-align: top; }
th { background: #e8e8e8; }
td.key { font-family: "DejaVu Sans Mono", monospace; white-space: pre; }
td.gap { width: 10pt; }
tr.even td { background: #f4f4f4; }
p.note { margin: 3pt 0; font-style: italic; }
svg { width: 100%; height: auto; font-size: 11px; }
@media print { body { margin: 0; max-width: none; } div.section { page-break-inside: avoid; }
  div.long, table.long { page-break-inside: auto; break-inside: auto; } }
)";

std::string cell(const std::string& windows1252) {
  return escapeHtml(toUtf8(windows1252));
}

void appendHeadings(std::string& html, const ReportSection& s, int repeat) {
  if (s.columns.empty()) return;
  html += "<tr>";
  for (int r = 0; r < repeat; ++r) {
    if (r > 0) html += "<th class=\"gap\"></th>";
    for (const std::string& column : s.columns)
      html.append("<th>").append(cell(column)).append("</th>");
  }
  html += "</tr>\n";
}

void appendCells(std::string& html, const std::vector<std::string>& row, std::size_t columns) {
  for (std::size_t c = 0; c < columns; ++c) {
    html += c == 0 ? "<td class=\"key\">" : "<td>";
    html += c < row.size() ? cell(row[c]) : "";
    html += "</td>";
  }
}

// One row of the table each; the parameters in two halves side by side, read downward.
void appendTable(std::string& html, const ReportSection& s) {
  if (s.rows.empty()) return;
  std::size_t columns = s.columns.size();
  for (const auto& row : s.rows) columns = std::max(columns, row.size());
  const bool twoColumns = s.kind == K::Parameters;
  // The cells' padding as an attribute too, for readers that take no styles.
  // The parameter table runs on over a page break; the short ones stay in one piece.
  html += twoColumns ? "<table class=\"long\" cellspacing=\"0\" cellpadding=\"2\">\n"
                     : "<table cellspacing=\"0\" cellpadding=\"2\">\n";
  appendHeadings(html, s, twoColumns ? 2 : 1);
  const std::size_t lines = twoColumns ? (s.rows.size() + 1) / 2 : s.rows.size();
  for (std::size_t i = 0; i < lines; ++i) {
    html += i % 2 == 1 ? "<tr class=\"even\">" : "<tr>";
    appendCells(html, s.rows[i], columns);
    if (twoColumns) {
      html += "<td class=\"gap\"></td>";
      appendCells(html, i + lines < s.rows.size() ? s.rows[i + lines] : std::vector<std::string>{},
                  columns);
    }
    html += "</tr>\n";
  }
  html += "</table>\n";
}

void appendDiagram(std::string& html, const ServiceReport& report) {
  const Picture picture = reportDiagram(report);
  if (picture.width > 0) html += pictureSvg(picture);
}

}  // namespace

std::string escapeHtml(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  // A drive's control bytes would otherwise reach the document raw.
  for (char c : escapeControls(utf8)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string reportHtml(const ServiceReport& report) {
  std::string html = "<!DOCTYPE html>\n<html lang=\"";
  html += report.languageIndex == 1 ? "en" : "de";
  html.append("\">\n<head>\n<meta charset=\"utf-8\">\n<title>").append(cell(report.title));
  const ReportSection* overview = findSection(report, K::Overview);
  // The title names the drive and the date: the file's name in a browser's tab or list.
  if (overview != nullptr && overview->rows.size() > 3)
    html.append(" ")
        .append(cell(overview->rows[3][1]))
        .append(" ")
        .append(cell(overview->rows[0][1]));
  html += "</title>\n<style>\n";
  html += kStyle;
  html.append("</style>\n</head>\n<body>\n<h1>").append(cell(report.title)).append("</h1>\n");
  for (const ReportSection& s : report.sections) {
    html.append(s.kind == K::Parameters ? "<div class=\"section long\">\n"
                                        : "<div class=\"section\">\n")
        .append("<h2>")
        .append(cell(s.title))
        .append("</h2>\n");
    appendTable(html, s);
    if (s.kind == K::Recording) appendDiagram(html, report);
    if (!s.note.empty()) html.append("<p class=\"note\">").append(cell(s.note)).append("</p>\n");
    html += "</div>\n";
  }
  html += "</body>\n</html>\n";
  return html;
}

}  // namespace kinexa
