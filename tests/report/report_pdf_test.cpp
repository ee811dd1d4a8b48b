// The service report as PDF: the writer's file read back by poppler's tools, the diagram's
// painter, and the report's pages (every row present, none alone on a page, no heading alone
// at a page's foot) in both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "base/cp1252.h"
#include "files/parameter_file.h"
#include "profile/drive_profile.h"
#include "record/trend_recorder.h"
#include "report/pdf_picture.h"
#include "report/pdf_writer.h"
#include "report/poppler.h"
#include "report/report_diagram.h"
#include "report/report_export.h"
#include "report/report_fixture.h"
#include "report/report_pdf.h"

namespace kinexa::test {
namespace {

using K = ReportSectionKind;

std::string writePdf(const std::string& path, const PdfDocument& document) {
  writeBytes(path, pdfBytes(document));
  return path;
}

// The texts a page's content draws, in order, with the string escapes undone.
std::vector<std::string> drawnTexts(const PdfPage& page) {
  std::vector<std::string> texts;
  const std::string& c = page.content;
  for (std::size_t at = c.find('('); at != std::string::npos; at = c.find('(', at)) {
    std::string text;
    for (++at; at < c.size() && c[at] != ')'; ++at) {
      if (c[at] == '\\') ++at;
      text += c[at];
    }
    texts.push_back(text);
  }
  return texts;
}

// The x of each text a page's content places ("x y Td"), in order.
std::vector<double> textStarts(const PdfPage& page) {
  std::vector<double> starts;
  const std::string& c = page.content;
  for (std::size_t at = c.find(" Td "); at != std::string::npos; at = c.find(" Td ", at + 1)) {
    const std::size_t yStart = c.rfind(' ', at - 1);
    const std::size_t xStart = c.rfind(' ', yStart - 1);
    starts.push_back(std::atof(c.c_str() + xStart + 1));
  }
  return starts;
}

TEST(PdfWriter, WritesAFileReadersTakeWithItsWindows1252Texts) {
  PdfDocument document;
  document.title =
      "Servicebericht Gr\xF6\xDF"
      "e \x80";
  document.producer = "Kinexa test";
  document.pages.resize(2);
  pdfText(document.pages[0], 50, 100,
          "Gr\xF6\xDF"
          "e (mm) \\ Ma\xDF 5 \x80 \xC4\xD6\xDC\xE4\xFC",
          false, 10);
  pdfText(document.pages[0], 50, 130,
          "\xDC"
          "bersicht",
          true, 14, 0x336699);
  pdfStroke(document.pages[0], 0xFF0000, 1.5);
  pdfLine(document.pages[0], 50, 140, 300, 140);
  pdfOutlineRect(document.pages[0], 50, 150, 100, 40, 6);
  pdfFillRect(document.pages[0], 50, 200, 100, 40, 0xE8E8E8);
  pdfText(document.pages[1], 50, 100, "zweite Seite", false, 10);
  const std::vector<std::uint8_t> bytes = pdfBytes(document);
  const std::string file(bytes.begin(), bytes.end());

  // Every entry of the cross-reference table points at its object; startxref at the table.
  const std::size_t xref = file.rfind("\nxref\n") + 1;
  EXPECT_EQ(std::atol(file.c_str() + file.rfind("startxref\n") + 10), static_cast<long>(xref));
  const int count = std::atoi(file.c_str() + xref + 7);
  ASSERT_EQ(count, 10);  // the free entry, catalogue, pages, two fonts, info, two pages twice
  const std::size_t entries = file.find('\n', xref + 5) + 1;
  for (int i = 1; i < count; ++i) {
    const long offset = std::atol(file.c_str() + entries + 20 * static_cast<std::size_t>(i));
    EXPECT_EQ(file.substr(static_cast<std::size_t>(offset), std::to_string(i).size() + 6),
              std::to_string(i) + " 0 obj")
        << "object " << i;
  }
  EXPECT_TRUE(has(file, "/BaseFont /Helvetica /Encoding /WinAnsiEncoding"));
  EXPECT_TRUE(has(file, "/BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding"));
  EXPECT_FALSE(has(file, "/FontFile")) << "no font is embedded";

  KINEXA_NEEDS_POPPLER();
  const std::string path = writePdf(freshFolder("pdf") + "/writer.pdf", document);
  const ToolRun info = pdfInfo(path);
  EXPECT_EQ(info.status, 0) << info.out;
  EXPECT_FALSE(has(info.out, "Error")) << info.out;
  EXPECT_EQ(pdfPages(info.out), 2);
  EXPECT_EQ(infoField(info.out, "Title"),
            "Servicebericht Gr\xC3\xB6\xC3\x9F"
            "e \xE2\x82\xAC");
  EXPECT_EQ(infoField(info.out, "Producer"), "Kinexa test");
  EXPECT_EQ(infoField(info.out, "Page size"), "595.28 x 841.89 pts (A4)");
  EXPECT_EQ(pdfText(path, 1, 1),
            "Gr\xC3\xB6\xC3\x9F"
            "e (mm) \\ Ma\xC3\x9F 5 \xE2\x82\xAC "
            "\xC3\x84\xC3\x96\xC3\x9C\xC3\xA4\xC3\xBC \xC3\x9C"
            "bersicht ");
  EXPECT_EQ(pdfText(path, 2, 2), "zweite Seite ");
}

// The widths a layout measures are those a reader sets: every glyph of Windows-1252, in both
// fonts, against the word boxes poppler finds.
TEST(PdfWriter, MeasuresTextsAsReadersSetThem) {
  KINEXA_NEEDS_POPPLER();
  const std::vector<std::string> words = {
      "Schleppfehler",
      "0123456789,.-+",
      "W@%&MQ#$*/=<>?!",
      "{|}~[]^_`'\"();:",
      "abcdefghijklmnopqrstuvwxyz",
      "ABCDEFGHIJKLMNOPQRSTUVWXYZ",
      "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E",
      "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F",
      "\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xA9\xAA\xAB\xAC\xAE\xAF",
      "\xB0\xB1\xB2\xB3\xB4\xB5\xB6\xB7\xB8\xB9\xBA\xBB\xBC\xBD\xBE\xBF",
      "\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\xCA\xCB\xCC\xCD\xCE\xCF",
      "\xD0\xD1\xD2\xD3\xD4\xD5\xD6\xD7\xD8\xD9\xDA\xDB\xDC\xDD\xDE\xDF",
      "\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xEA\xEB\xEC\xED\xEE\xEF",
      "\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF"};
  PdfDocument document;
  document.pages.resize(1);
  std::vector<double> expected;
  double baseline = 40;
  for (bool bold : {false, true}) {
    for (const std::string& word : words) {
      pdfText(document.pages[0], 40, baseline, word, bold, 20);
      expected.push_back(pdfTextWidth(word, bold, 20));
      baseline += 26;
    }
  }
  const std::string path = writePdf(freshFolder("pdf") + "/widths.pdf", document);
  const ToolRun boxes = runTool(withPath("pdftotext -bbox", path) + " -");
  std::vector<double> found;
  for (std::size_t at = boxes.out.find("<word "); at != std::string::npos;
       at = boxes.out.find("<word ", at + 1)) {
    const double xMin = std::atof(boxes.out.c_str() + boxes.out.find("xMin=\"", at) + 6);
    const double xMax = std::atof(boxes.out.c_str() + boxes.out.find("xMax=\"", at) + 6);
    found.push_back(xMax - xMin);
  }
  ASSERT_EQ(found.size(), expected.size()) << boxes.out;
  for (std::size_t i = 0; i < found.size(); ++i)
    EXPECT_NEAR(found[i], expected[i], 0.01)
        << (i >= words.size() ? "bold " : "") << "word " << i % words.size();
}

// Every kind of the display list's operations, scaled onto the page.
TEST(PdfPicture, PaintsEveryOperationScaled) {
  Picture picture;
  clearPicture(picture, 200, 100);
  setPen(picture, 0x112233, 2);
  moveTo(picture, 10, 10);
  lineTo(picture, 20, 10);
  lineTo(picture, 20, 30);
  outlineRect(picture, 0, 0, 100, 50, 8);
  fillRect(picture, 10, 60, 30, 70, 0xFF0000);
  fillGradient(picture, 100, 0, 120, 40, 0x000000, 0xFFFFFF);
  struct Label {
    TextAnchor anchor;
    const char* text;
    double start;  // where it starts on the page: x 100 at scale 0.5 from 40, less its width
  };
  const Label labels[] = {{TextAnchor::Start, "Zeit (s)", 90},
                          {TextAnchor::Middle, "23,9", 90 - pdfTextWidth("23,9", false, 5.5) / 2},
                          {TextAnchor::End, "-50", 90 - pdfTextWidth("-50", true, 5.5)}};
  for (const Label& label : labels)
    drawText(picture, 100, 90, label.text, 0x0000FF, 11, label.anchor == TextAnchor::End,
             label.anchor);

  PdfPage page;
  paintPicture(page, picture, 40, 300, 0.5);
  const std::string& c = page.content;
  const double top = kA4Height - 300;
  for (const std::string& piece :
       {"q 40 " + std::to_string(top - 50).substr(0, 6) + " 100 50 re W n\n",  // clipped
        std::string("0.07 0.13 0.2 RG 1 w\n"),                                 // pen, scaled
        "45 " + std::to_string(top - 5).substr(0, 6) + " m\n50 ",              // the polyline
        std::string(" c h S\n"),  // the rounded corners
        std::string("1 0 0 rg 45 "),
        std::string("0 0 0 rg 90 "),  // the gradient's top band
        std::string("1 1 1 rg 90 "),  // ... and its bottom one
        std::string("/F1 5.5 Tf"), std::string("/F2 5.5 Tf"), std::string("0 0 1 rg"),
        std::string("Q\n")})
    EXPECT_TRUE(has(c, piece)) << piece << "\n" << c;
  const std::vector<std::string> texts = drawnTexts(page);
  const std::vector<double> starts = textStarts(page);
  ASSERT_EQ(starts.size(), 3u) << c;
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(texts[i], labels[i].text);
    EXPECT_NEAR(starts[i], labels[i].start, 0.01) << labels[i].text;
  }
}

// A report of `parameters` rows (labels long enough now and then to take two lines) and ten
// failure texts, as a drive of many rows gives one.
ServiceReport syntheticReport(std::size_t parameters, int language) {
  ServiceReport report;
  report.languageIndex = language;
  report.title = language == 1 ? "Service report" : "Servicebericht";
  report.sections.push_back({K::Overview, "Overview", {}, {{"Date", "2026-12-15 19:40"}}, {}});
  ReportSection table{K::Parameters, "Parameters", {"No.", "Value", "Label"}, {}, {}};
  for (std::size_t i = 0; i < parameters; ++i) {
    std::string label = "label of p" + std::to_string(i);
    if (i % 7 == 3)
      for (int word = 0; word < 20; ++word) label += " and more words";
    table.rows.push_back({"p" + std::to_string(i), std::to_string(i * 3), label});
  }
  report.sections.push_back(table);
  ReportSection failures{K::Failures, "Failure memory", {}, {}, {}};
  for (int i = 1; i <= 10; ++i) failures.rows.push_back({"Error " + std::to_string(i) + ": 0bh"});
  report.sections.push_back(failures);
  report.sections.push_back({K::Recording, "Trend diagram", {}, {}, "No recording."});
  return report;
}

// Wherever the pages break, a row never splits, no page holds a table's only row there, and
// no heading stands at a page's foot without what follows it.
TEST(ReportPdf, BreaksPagesBetweenRowsNeverLeavingOneAlone) {
  for (std::size_t parameters = 0; parameters <= 160; ++parameters) {
    SCOPED_TRACE(std::to_string(parameters) + " parameters");
    const ServiceReport report = syntheticReport(parameters, 1);
    const PdfDocument document = reportPdfDocument(report, {});
    const std::size_t pages = document.pages.size();
    std::map<std::string, std::size_t> pageOf;  // each text the first page it is on
    std::vector<std::map<K, int>> rowsOn(pages);
    for (std::size_t page = 0; page < pages; ++page) {
      const std::vector<std::string> texts = drawnTexts(document.pages[page]);
      const std::set<std::string> drawn(texts.begin(), texts.end());
      EXPECT_TRUE(drawn.count("Page " + std::to_string(page + 1) + " of " + std::to_string(pages)));
      for (const std::string& text : texts) pageOf.emplace(text, page);
      for (const ReportSection& s : report.sections)
        for (const auto& row : s.rows)
          if (drawn.count(row[0]) != 0) {
            ++rowsOn[page][s.kind];
            // The whole row on that page: its value and its label's first words.
            if (row.size() == 3) {
              EXPECT_TRUE(drawn.count(row[1])) << row[0];
              EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [&](const std::string& t) {
                return t.rfind(row[2].substr(0, 12), 0) == 0;
              })) << row[0];
            }
          }
    }
    for (const ReportSection& s : report.sections) {
      int total = 0;
      for (std::size_t page = 0; page < pages; ++page) {
        const int here = rowsOn[page][s.kind];
        total += here;
        if (s.rows.size() > 1) {
          EXPECT_NE(here, 1) << s.title << " on page " << page + 1;
        }
      }
      EXPECT_EQ(total, static_cast<int>(s.rows.size())) << s.title;
      // The heading on the page of its first row (or its note).
      ASSERT_TRUE(pageOf.count(s.title)) << s.title;
      const std::string first = s.rows.empty() ? s.note : s.rows[0][0];
      EXPECT_EQ(pageOf[s.title], pageOf[first]) << s.title;
      if (s.rows.size() <= 3 && !s.rows.empty()) {
        EXPECT_EQ(pageOf[s.rows.back()[0]], pageOf[first]) << s.title << " in one piece";
      }
    }
    if (parameters == 160) {
      EXPECT_GE(pages, 3u);
    }
  }
}

// A drive's text with control bytes and the string delimiters: shown escaped, drawn whole, and
// no raw control byte reaches the page.
TEST(ReportPdf, DrawsDriveTextsWithControlBytesEscaped) {
  ServiceReport report = syntheticReport(2, 0);
  report.sections[0].rows.push_back({"Kennung", "\x1b[2J(a)\\b\x07"});
  const PdfDocument document = reportPdfDocument(report, {});
  ASSERT_EQ(document.pages.size(), 1u);
  const std::vector<std::string> texts = drawnTexts(document.pages[0]);
  EXPECT_NE(std::find(texts.begin(), texts.end(), "\\x1b[2J(a)\\b\\x07"), texts.end());
  for (const char c : document.pages[0].content) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 ? byte != 0x7f : c == '\n') << "byte " << int{byte};
  }
}

// A drive of many rows and one of few, in both languages: the file as a reader shows it holds
// every row of every section and the diagram's texts, umlauts right, and the table part of no
// page is a single row.
TEST(ReportPdf, ReadersFindEveryRowOfTheVisit) {
  KINEXA_NEEDS_POPPLER();
  struct Case {
    int model;
    int language;
    const char* failure;   // as the reader gives the first failure text
    const char* duration;  // the recording's length as the note says it
  };
  const Case cases[] = {
      {7, 0, "St\xC3\xB6rung 1: B Antriebswelle blockiert", "(90,0 s)"},
      {7, 1, "Error 1: B", "(90.0 s)"},
      {1, 0, "St\xC3\xB6rung 1: 0bh Schleppfehler", "(90,0 s)"},
      {1, 1, "Error 1: 0bh Contouring error", "(90.0 s)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(modelName(c.model) + std::string(c.language == 1 ? " English" : " German"));
    ReportFixture f(c.model, c.language);
    ASSERT_TRUE(f.visited());
    for (int i = 0; i < 900; ++i)
      recordSample(f.k, i * 10, (i % 100) - 50, 800 + i % 7, 240 + i % 3);
    const ServiceReport report = f.report();
    const std::string path = f.folder + "/report.pdf";
    const Status written = writeServiceReportPdf(report, path);
    ASSERT_TRUE(written.ok()) << written.text;

    const ToolRun info = pdfInfo(path);
    EXPECT_EQ(info.status, 0) << info.out;
    EXPECT_FALSE(has(info.out, "Error")) << info.out;
    const int pages = pdfPages(info.out);
    EXPECT_GE(pages, c.model == 7 ? 2 : 1);
    const std::string text = pdfText(path);
    for (const char* piece : {c.failure, c.duration}) EXPECT_TRUE(has(text, piece)) << piece;
    EXPECT_TRUE(has(text, toUtf8(report.title))) << text;
    for (const ReportSection& s : report.sections) {
      EXPECT_TRUE(has(text, toUtf8(s.title))) << s.title;
      EXPECT_TRUE(has(text, collapsed(toUtf8(s.note)))) << s.note;
      for (const auto& row : s.rows) {
        std::string cells;
        for (const std::string& cell : row) cells += " " + cell;
        EXPECT_TRUE(has(text, collapsed(toUtf8(cells)))) << cells;
      }
    }
    for (const std::string& label : reportDiagram(report).texts)
      EXPECT_TRUE(has(text, " " + toUtf8(label) + " ")) << label;

    // Page by page: its foot, and never a single row of a table.
    for (int page = 1; page <= pages; ++page) {
      const std::string pageText = pdfText(path, page, page);
      EXPECT_TRUE(has(pageText, (c.language == 1 ? "Page " : "Seite ") + std::to_string(page) +
                                    (c.language == 1 ? " of " : " von ") + std::to_string(pages)))
          << pageText;
      for (const ReportSection& s : report.sections) {
        int rows = 0;
        for (const auto& row : s.rows) {
          std::string cells;
          for (const std::string& cell : row) cells += " " + cell;
          if (has(pageText, collapsed(toUtf8(cells)) + " ")) ++rows;
        }
        if (s.rows.size() > 1) {
          EXPECT_NE(rows, 1) << s.title << " on page " << page;
        }
      }
    }
  }
}

}  // namespace
}  // namespace kinexa::test
