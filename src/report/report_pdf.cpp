#include "report/report_pdf.h"

#include "kinexa_version.h"

#include <algorithm>
#include <string>

#include "base/bilingual_text.h"
#include "platform/shown_text.h"
#include "report/pdf_picture.h"

namespace kinexa {

namespace {

using K = ReportSectionKind;

constexpr double kMarginLeft = 42;
constexpr double kMarginRight = 42;
constexpr double kMarginTop = 42;
constexpr double kContentBottom = kA4Height - 52;  // below: the page's foot
constexpr double kFootBaseline = kA4Height - 30;
constexpr double kWidth = kA4Width - kMarginLeft - kMarginRight;

constexpr double kTitleSize = 16;
constexpr double kHeadingSize = 11;
constexpr double kTextSize = 9;
constexpr double kLineHeight = 11;
constexpr double kRowPadding = 2.5;  // above and below a row's lines
constexpr double kCellPadding = 3;   // left and right in a cell
constexpr double kColumnGap = 12;    // between a column's longest text and the next column
constexpr double kHeadingBefore = 14;
constexpr double kHeadingHeight = kHeadingBefore + 18;
constexpr std::uint32_t kHeadingFill = 0xE8E8E8;
constexpr std::uint32_t kEvenFill = 0xF4F4F4;
constexpr std::uint32_t kRuleColor = 0x777777;

// `text` broken into lines no wider than `width`: at spaces where it can, inside a word only
// when the word alone is wider.
std::vector<std::string> brokenLines(const std::string& text, bool bold, double width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    // The next word with the spaces before it.
    std::size_t end = text.find_first_not_of(' ', at);
    end = end == std::string::npos ? text.size() : text.find(' ', end);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(at, end - at);
    if (pdfTextWidth(line + piece, bold, kTextSize) <= width) {
      line += piece;
      at = end;
      continue;
    }
    if (!line.empty()) {
      lines.push_back(line);
      line.clear();
      at = text.find_first_not_of(' ', at);
      if (at == std::string::npos) at = text.size();
      continue;
    }
    // One word wider than the line: as many characters as fit, at least one.
    std::size_t fit = 1;
    while (fit < piece.size() && pdfTextWidth(piece.substr(0, fit + 1), bold, kTextSize) <= width)
      ++fit;
    lines.push_back(piece.substr(0, fit));
    at += fit;
  }
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

bool looksNumeric(const std::string& text) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

// A table's columns: where each starts, how wide it is, and whether it holds numbers (set
// flush right).
struct Column {
  double x = 0;
  double width = 0;
  bool right = false;
};

struct TableRow {
  std::vector<std::vector<std::string>> cells;  // each cell's lines
  double height = 0;
  bool heading = false;
};

struct Table {
  std::vector<Column> columns;
  TableRow heading;  // no cells when the table has no headings
  std::vector<TableRow> rows;
};

TableRow rowOf(const std::vector<std::string>& cells, const std::vector<Column>& columns,
               bool heading) {
  TableRow row;
  row.heading = heading;
  std::size_t lines = 1;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const std::string text = c < cells.size() ? escapeControls(cells[c]) : "";
    row.cells.push_back(brokenLines(text, heading, columns[c].width - 2 * kCellPadding));
    lines = std::max(lines, row.cells.back().size());
  }
  row.height = static_cast<double>(lines) * kLineHeight + 2 * kRowPadding;
  return row;
}

// Each column as wide as its longest text and a gap, the last one taking the rest unless it
// holds numbers; none wider than half the page (its texts are then broken).
Table tableOf(const ReportSection& s) {
  std::size_t count = s.columns.size();
  for (const auto& row : s.rows) count = std::max(count, row.size());
  Table table;
  if (count == 0) return table;
  std::vector<double> widths(count, 0);
  std::vector<bool> numeric(count, true);
  std::vector<bool> filled(count, false);
  for (std::size_t c = 0; c < count; ++c) {
    if (c < s.columns.size())
      widths[c] = pdfTextWidth(escapeControls(s.columns[c]), true, kTextSize);
    for (const auto& row : s.rows) {
      if (c >= row.size() || row[c].empty()) continue;
      const std::string text = escapeControls(row[c]);
      widths[c] = std::max(widths[c], pdfTextWidth(text, false, kTextSize));
      numeric[c] = numeric[c] && looksNumeric(text);
      filled[c] = true;
    }
  }
  double x = kMarginLeft;
  for (std::size_t c = 0; c < count; ++c) {
    Column column;
    column.x = x;
    const double rest = kMarginLeft + kWidth - x;
    column.right = c > 0 && numeric[c] && filled[c];
    // The last column takes the rest, but numbers stay near their labels.
    column.width = c + 1 == count && !column.right
                       ? rest
                       : std::min({widths[c] + 2 * kCellPadding + kColumnGap, kWidth / 2, rest});
    x += column.width;
    table.columns.push_back(column);
  }
  if (!s.columns.empty()) table.heading = rowOf(s.columns, table.columns, true);
  for (const auto& row : s.rows) table.rows.push_back(rowOf(row, table.columns, false));
  return table;
}

struct Layout {
  PdfDocument document;
  double y = kContentBottom;  // no page yet: the first content starts one

  PdfPage& page() { return document.pages.back(); }
  double room() const { return kContentBottom - y; }
  bool atPageTop() const { return y <= kMarginTop; }
  void newPage() {
    document.pages.emplace_back();
    y = kMarginTop;
  }
  // Starts a new page unless `height` fits on this one.
  void keep(double height) {
    if (document.pages.empty() || (room() < height && !atPageTop())) newPage();
  }
};

void drawRow(Layout& layout, const TableRow& row, const std::vector<Column>& columns, bool shaded) {
  PdfPage& page = layout.page();
  if (row.heading || shaded)
    pdfFillRect(page, kMarginLeft, layout.y, kWidth, row.height,
                row.heading ? kHeadingFill : kEvenFill);
  for (std::size_t c = 0; c < columns.size() && c < row.cells.size(); ++c) {
    double baseline = layout.y + kRowPadding + kTextSize;
    for (const std::string& line : row.cells[c]) {
      double x = columns[c].x + kCellPadding;
      // Numbers flush right, their headings too; the gap stays on the column's right.
      if (columns[c].right)
        x = columns[c].x + columns[c].width - kColumnGap - kCellPadding -
            pdfTextWidth(line, row.heading, kTextSize);
      pdfText(page, std::max(x, columns[c].x + kCellPadding), baseline, line, row.heading,
              kTextSize);
      baseline += kLineHeight;
    }
  }
  layout.y += row.height;
}

// The note under a section's rows, broken to the page's width.
void drawNote(Layout& layout, const std::string& note) {
  const std::vector<std::string> lines = brokenLines(escapeControls(note), false, kWidth);
  layout.keep(static_cast<double>(lines.size()) * kLineHeight + 4);
  layout.y += 4;
  for (const std::string& line : lines) {
    pdfText(layout.page(), kMarginLeft, layout.y + kTextSize, line, false, kTextSize, 0x333333);
    layout.y += kLineHeight;
  }
}

void drawHeading(Layout& layout, const std::string& title) {
  if (!layout.atPageTop()) layout.y += kHeadingBefore;
  const double baseline = layout.y + kHeadingSize;
  pdfText(layout.page(), kMarginLeft, baseline, escapeControls(title), true, kHeadingSize);
  pdfStroke(layout.page(), kRuleColor, 0.6);
  pdfLine(layout.page(), kMarginLeft, baseline + 4, kMarginLeft + kWidth, baseline + 4);
  layout.y = baseline + 8;
}

double heightOf(const std::vector<TableRow>& rows, std::size_t count) {
  double height = 0;
  for (std::size_t i = 0; i < count && i < rows.size(); ++i) height += rows[i].height;
  return height;
}

// The rows, continued on as many pages as they need, the headings repeated on each. A table
// of up to three rows stays on one page; a longer one leaves at least two rows on each.
void drawTable(Layout& layout, const Table& table) {
  const std::vector<TableRow>& rows = table.rows;
  const bool headed = !table.heading.cells.empty();
  std::size_t at = 0;
  bool first = true;
  while (at < rows.size()) {
    if (!first) layout.newPage();
    first = false;
    if (headed) drawRow(layout, table.heading, table.columns, false);
    std::size_t fit = 0;
    double used = 0;
    while (at + fit < rows.size() && used + rows[at + fit].height <= layout.room()) {
      used += rows[at + fit].height;
      ++fit;
    }
    fit = std::max<std::size_t>(fit, 1);  // a row taller than a page: drawn, running over
    // One row alone would go onto the next page: it takes the one before with it.
    if (at + fit + 1 == rows.size() && fit >= 3) --fit;
    for (std::size_t i = at; i < at + fit; ++i)
      drawRow(layout, rows[i], table.columns, (i - at) % 2 == 1);
    at += fit;
  }
}

void drawSection(Layout& layout, const ReportSection& s, const Picture& diagram) {
  const Table table = tableOf(s);
  const bool hasDiagram = s.kind == K::Recording && diagram.width > 0 && diagram.height > 0;
  // The heading stays with what follows it: the diagram, the first rows (all of a table of up
  // to three), or the note.
  double following = s.note.empty() ? 0 : kLineHeight + 4;
  double scale = 1;
  if (hasDiagram) {
    scale = std::min(kWidth / diagram.width, (kContentBottom - kMarginTop - 80) / diagram.height);
    following = diagram.height * scale + 6 + following;
  } else if (!table.rows.empty()) {
    following =
        table.heading.height + heightOf(table.rows, table.rows.size() <= 3 ? table.rows.size() : 2);
  }
  layout.keep(kHeadingHeight + following);
  drawHeading(layout, s.title);
  if (hasDiagram) {
    paintPicture(layout.page(), diagram, kMarginLeft, layout.y + 2, scale);
    layout.y += diagram.height * scale + 6;
  }
  drawTable(layout, table);
  if (!s.note.empty()) drawNote(layout, s.note);
}

// The title line of the document: the report, the drive and the date, as the HTML's title.
std::string documentTitle(const ServiceReport& report) {
  std::string title = report.title;
  const ReportSection* overview = findSection(report, K::Overview);
  if (overview != nullptr && overview->rows.size() > 3)
    for (const std::string& piece : {overview->rows[3][1], overview->rows[0][1]}) {
      title += ' ';
      title += piece;
    }
  return escapeControls(title);
}

}  // namespace

PdfDocument reportPdfDocument(const ServiceReport& report, const Picture& diagram) {
  Layout layout;
  layout.newPage();
  pdfText(layout.page(), kMarginLeft, layout.y + kTitleSize, escapeControls(report.title), true,
          kTitleSize);
  layout.y += kTitleSize + 8;
  for (const ReportSection& s : report.sections) drawSection(layout, s, diagram);

  constexpr BilingualText<16> kPageNumber = {"Seite %1 von %2", "Page %1 of %2"};
  PdfDocument& document = layout.document;
  document.title = documentTitle(report);
  document.producer = "Kinexa " KINEXA_VERSION;
  const std::size_t count = document.pages.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string number =
        fillText(kPageNumber, report.languageIndex, {std::to_string(i + 1), std::to_string(count)});
    PdfPage& page = document.pages[i];
    pdfStroke(page, kRuleColor, 0.4);
    pdfLine(page, kMarginLeft, kFootBaseline - 12, kMarginLeft + kWidth, kFootBaseline - 12);
    pdfText(page, kMarginLeft, kFootBaseline, document.title, false, 8, 0x333333);
    pdfText(page, kMarginLeft + kWidth - pdfTextWidth(number, false, 8), kFootBaseline, number,
            false, 8, 0x333333);
  }
  return document;
}

std::vector<std::uint8_t> reportPdf(const ServiceReport& report, const Picture& diagram) {
  return pdfBytes(reportPdfDocument(report, diagram));
}

}  // namespace kinexa
