// The service report of a simulated drive, built through the aggregate on the virtual clock:
// its sections and values, its HTML, the comparison with a parameter file, and the window's
// button that writes it.
#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "diag/diagnosis_reads.h"
#include "diag/diagnostic_values.h"
#include "files/parameter_file.h"
#include "params/catalogue.h"
#include "params/store.h"
#include "profile/drive_profile.h"
#include "record/trend_recorder.h"
#include "report/poppler.h"
#include "report/report_diagram.h"
#include "report/report_export.h"
#include "report/report_fixture.h"
#include "report/report_html.h"
#include "report/service_report.h"

namespace kinexa::test {
namespace {

using C = ControlId;
using K = ReportSectionKind;

const std::vector<std::string>* rowStartingWith(const ReportSection* s, const std::string& first) {
  if (s == nullptr) return nullptr;
  for (const auto& row : s->rows)
    if (!row.empty() && row[0] == first) return &row;
  return nullptr;
}

// The report's shape and a few values the simulated drives are known to report.
struct ModelCase {
  int model;
  int language;
  const char* parameter;  // a parameter the model reads, as the drive numbers it
  const char* diagLabel;  // a diagnostic value's label and its text ("" for none)
  const char* diagValue;
  const char* failure;  // the first entry of the failure memory
};

// Every parameter row of the report has a label, and no two rows share one (the two
// polarities of the QM14, QM15 and QM18, the QM17TS's diagnostic values, the QM18's g060).
TEST(ServiceReport, EveryParameterRowHasALabelOfItsOwn) {
  for (int model = 1; model <= 8; ++model) {
    for (int language : {0, 1}) {
      SCOPED_TRACE(modelName(model) + std::string(language == 1 ? " English" : " German"));
      ReportFixture f(model, language);
      ASSERT_TRUE(f.visited());
      const ServiceReport report = f.report();
      const ReportSection* parameters = findSection(report, K::Parameters);
      ASSERT_NE(parameters, nullptr);
      std::set<std::string> labels;
      for (const auto& row : parameters->rows) {
        EXPECT_FALSE(row[2].empty()) << row[0];
        // A row no page shows says so, e.g. "(not shown)"; the others are each their own.
        if (row[2].rfind("(", 0) != 0) {
          EXPECT_TRUE(labels.insert(row[2]).second) << row[0] << " " << row[2];
        }
      }
    }
  }
}

// A simulated drive is named as such in the report's language.
TEST(ServiceReport, NamesASimulatedDriveInTheReportsLanguage) {
  for (int language : {0, 1}) {
    ReportFixture f(1, language);
    f.k.port.simulatedDrive = "QM11";
    ASSERT_TRUE(f.visited());
    const ServiceReport report = f.report();
    const ReportSection* overview = findSection(report, K::Overview);
    ASSERT_NE(overview, nullptr);
    EXPECT_EQ(overview->rows[2][1],
              language == 1 ? "COM 1 (simulated QM11)" : "COM 1 (simulierter QM11)");
  }
}

TEST(ServiceReport, HoldsEverySectionOfTheVisit) {
  const ModelCase cases[] = {
      {1, 0, "e3", "Motorstrom", "120 mA", "St\xF6rung  1:  0bh    Schleppfehler"},
      {1, 1, "g09", "Motor current", "120 mA", "Error  1:  0bh    Contouring error"},
      // The tool's own numbers in the language's convention.
      {7, 0, "e3", "Spannung Endstufe", "23,8 V", "St\xF6rung  1:  B    Antriebswelle blockiert"},
      {7, 1, "g09", "Motor current", "120 mA", ""},
      {8, 0, "e03", "Endstufentemperatur",
       "31,2 \xB0"
       "C",
       "St\xF6rung  1:  0bh    Schleppfehler"},
      {8, 1, "g009", "Overload", "0 %", "Error  1:  0bh    Contouring error"},
  };
  for (const ModelCase& c : cases) {
    SCOPED_TRACE("model " + std::to_string(c.model) + " language " + std::to_string(c.language));
    ReportFixture f(c.model, c.language);
    ASSERT_TRUE(f.visited());
    const ServiceReport report = f.report();
    EXPECT_EQ(report.languageIndex, c.language);
    EXPECT_EQ(report.title, c.language == 1 ? "Service report" : "Servicebericht");
    for (K kind :
         {K::Overview, K::Identity, K::Parameters, K::Diagnostics, K::Failures, K::Recording})
      EXPECT_NE(findSection(report, kind), nullptr) << static_cast<int>(kind);
    EXPECT_EQ(findSection(report, K::Comparison), nullptr);

    const ReportSection* overview = findSection(report, K::Overview);
    ASSERT_EQ(overview->rows.size(), 5u);
    EXPECT_EQ(overview->rows[0][1], "2026-12-15 19:40");
    EXPECT_EQ(overview->rows[2][1], "COM 1 (sim)");
    EXPECT_EQ(overview->rows[3][1], modelName(c.model));
    EXPECT_TRUE(has(f.identityLine(), overview->rows[4][1])) << overview->rows[4][1];
    const ReportSection* identity = findSection(report, K::Identity);
    ASSERT_EQ(identity->rows.size(),
              static_cast<std::size_t>(lastIdentityRow(driveProfile(c.model)) + 1));
    EXPECT_EQ(identity->rows[0][0], "a0");
    EXPECT_EQ(identity->rows[1][1], "FW");

    // Every parameter the model reads, with its value as the pages show it.
    const ReportSection* parameters = findSection(report, K::Parameters);
    const auto* row = rowStartingWith(parameters, c.parameter);
    ASSERT_NE(row, nullptr) << c.parameter;
    const Family family = c.parameter[0] == 'e' ? Family::E : Family::G;
    const int number = std::atoi(c.parameter + 1);
    EXPECT_EQ((*row)[1], rowText(f.k.params, family, number));
    EXPECT_FALSE((*row)[1].empty());
    EXPECT_EQ((*row)[2], parameterLabel(family, number, c.model, c.language));

    const ReportSection* diagnostics = findSection(report, K::Diagnostics);
    if (c.diagLabel[0] != '\0') {
      const auto* value = rowStartingWith(diagnostics, c.diagLabel);
      ASSERT_NE(value, nullptr) << c.diagLabel;
      EXPECT_EQ((*value)[1], c.diagValue);
    }
    EXPECT_EQ(diagnostics->rows.size(), diagnosticReadOutFields(f.k).size());

    const ReportSection* failures = findSection(report, K::Failures);
    ASSERT_EQ(failures->rows.size(), 10u);
    if (c.failure[0] != '\0') {
      EXPECT_EQ(failures->rows[0][0], c.failure);
    }

    EXPECT_TRUE(findSection(report, K::Recording)->note ==
                (c.language == 1 ? "No recording." : "Keine Aufzeichnung."));
    EXPECT_TRUE(report.recording.position.empty());
  }
}

// A strict structural check: one html, head and body, every element closed in order.
std::string structureError(const std::string& html) {
  static const char* kVoid[] = {"meta", "img", "br", "hr", "!DOCTYPE"};
  std::vector<std::string> open;
  int htmlCount = 0, headCount = 0, bodyCount = 0;
  for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    const std::size_t end = html.find('>', at);
    if (end == std::string::npos) return "a tag is never ended";
    const std::string tag = html.substr(at + 1, end - at - 1);
    const bool closing = !tag.empty() && tag[0] == '/';
    std::string name = tag.substr(closing ? 1 : 0);
    name = name.substr(0, name.find_first_of(" \n/"));
    if (name == "html" && !closing) ++htmlCount;
    if (name == "head" && !closing) ++headCount;
    if (name == "body" && !closing) ++bodyCount;
    if (closing) {
      if (open.empty() || open.back() != name) return "</" + name + "> closes nothing open";
      open.pop_back();
    } else if (tag.back() != '/' && std::none_of(std::begin(kVoid), std::end(kVoid),
                                                 [&](const char* v) { return name == v; })) {
      open.push_back(name);
    }
    // Text between tags holds no bare '<' or '>': it would have been taken as a tag.
    if (name == "style" && !closing) at = html.find("</style>", at) - 1;
  }
  if (!open.empty()) return "<" + open.back() + "> is never closed";
  if (htmlCount != 1 || headCount != 1 || bodyCount != 1) return "not one html, head and body";
  return {};
}

TEST(ServiceReport, HtmlIsOneSelfContainedDocument) {
  ReportFixture f(8, 0);
  ASSERT_TRUE(f.visited());
  for (int i = 0; i < 900; ++i) recordSample(f.k, i * 10, (i % 100) - 50, 800 + i % 7, 240 + i % 3);
  // A drive text with the characters HTML gives a meaning.
  std::memcpy(f.k.link.identityBuffer[5].data(), "<&>\"'", 6);
  const ServiceReport report = f.report();
  EXPECT_EQ(report.recording.position.size(), 900u);
  const std::string html = reportHtml(report);

  EXPECT_EQ(structureError(html), "");
  EXPECT_EQ(html.substr(0, 16), "<!DOCTYPE html>\n");
  for (const char* needed :
       {"<html lang=\"de\">", "<meta charset=\"utf-8\">", "@page", "page-break-inside: avoid",
        "<svg ", "<polyline", "Drehzahl (UpM)",
        "<td class=\"key\">a5</td><td>SN</td><td>&lt;&amp;&gt;&quot;&#39;</td>",
        "900 Messwerte, 10 je Sekunde (90,0 s)"})
    EXPECT_TRUE(has(html, needed)) << needed;
  for (const char* outside : {"http", "<script", "url(", "src=", "<&>", "@import", "<link"})
    EXPECT_FALSE(has(html, outside)) << outside;
  // Windows-1252 texts arrive as UTF-8.
  EXPECT_TRUE(has(html,
                  "\xC3\x9C"
                  "bersicht"));
  EXPECT_TRUE(has(html,
                  "31,2 \xC2\xB0"
                  "C"));

  // The diagram: four curves and their scales over one time axis.
  const Picture picture = reportDiagram(report);
  EXPECT_GT(picture.width, 0);
  const auto hasText = [&](const std::string& text) {
    return std::any_of(picture.texts.begin(), picture.texts.end(),
                       [&](const std::string& t) { return t == text; });
  };
  for (const char* label : {"8990", "49", "-50", "806", "24,2", "0", "80", "Zeit (s)"})
    EXPECT_TRUE(hasText(label)) << label;
}

// A drive's control bytes are shown escaped: raw, they would make the document invalid (or
// steer a terminal that shows it).
TEST(ServiceReport, DriveControlBytesNeverReachTheHtmlRaw) {
  ReportFixture f(8, 0);
  ASSERT_TRUE(f.visited());
  std::memcpy(f.k.link.identityBuffer[5].data(), "\x1b[2J\x07\x7f<", 7);
  const std::string html = reportHtml(f.report());
  EXPECT_TRUE(has(html, "<td>\\x1b[2J\\x07\\x7f&lt;")) << html;
  for (const char c : html) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 ? byte != 0x7f : c == '\n') << "byte " << int{byte};
  }
}

TEST(ServiceReport, ComparisonListsTheParametersThatDiffer) {
  ReportFixture f(8, 1);
  ASSERT_TRUE(f.visited());
  std::vector<std::uint8_t> bytes = buildParameterFile(f.k, FileLayout::Long);
  const std::string g9 = rowText(f.k.params, Family::G, 9);
  putValue(bytes, FileLayout::Long, Family::G, 9, g9 == "00077" ? "00078" : "00077");
  const std::string same = f.folder + "/same.Q18";
  const std::string changed = f.folder + "/changed.Q18";
  const std::string other = f.folder + "/other.Q11";
  writeBytes(same, buildParameterFile(f.k, FileLayout::Long));
  writeBytes(changed, bytes);
  writeBytes(other, blankFile(FileLayout::Short, expectedHeader(1).substr(4)));

  ServiceReport report = f.report(changed);
  EXPECT_EQ(report.compare, CompareOutcome::Compared);
  const ReportSection* s = findSection(report, K::Comparison);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->rows.size(), 1u);
  EXPECT_EQ(s->rows[0][0], "g009");
  EXPECT_EQ(s->rows[0][1], g9 == "00077" ? "00078" : "00077");
  EXPECT_EQ(s->rows[0][2], g9);
  EXPECT_EQ(s->rows[0][3], parameterLabel(Family::G, 9, 8, 1));
  EXPECT_TRUE(has(reportHtml(report), "<td class=\"key\">g009</td>"));

  struct Outcome {
    std::string path;
    CompareOutcome outcome;
    std::size_t rows;
    const char* note;
  };
  const Outcome outcomes[] = {
      {same, CompareOutcome::Compared, 0, ": 0 of "},
      {other, CompareOutcome::OtherModel, 0, "a QM11 file; the drive is a QM18. Not compared."},
      {f.folder + "/missing.Q18", CompareOutcome::Unreadable, 0, "no such file"},
      // A UTF-8 name is shown with its own characters, not its bytes.
      {f.folder + "/\xC3\xA4nderung.Q18", CompareOutcome::Unreadable, 0,
       "/\xE4nderung.Q18: no such file"},
      {f.folder, CompareOutcome::Unreadable, 0, "cannot be read"},
  };
  for (const Outcome& o : outcomes) {
    report = f.report(o.path);
    EXPECT_EQ(report.compare, o.outcome) << o.path;
    const ReportSection* section = findSection(report, K::Comparison);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->rows.size(), o.rows) << o.path;
    EXPECT_TRUE(has(section->note, o.note)) << section->note;
  }
}

TEST(ServiceReport, ButtonWritesTheChosenFormAndSaysWhere) {
  ReportFixture f(1, 0);
  ASSERT_TRUE(f.visited());
  EXPECT_EQ(f.window.state(C::Button88).caption, "Servicebericht");

  f.dialogs.path = f.folder + "/visit.html";
  f.window.click(C::Button88);
  ASSERT_EQ(f.dialogs.asked.size(), 1u);
  const std::vector<std::string> filters = {"PDF (*.pdf)", "HTML (*.html *.htm)"};
  EXPECT_EQ(f.dialogs.asked[0].filters, filters);
  const std::vector<std::uint8_t> written = readBytes(f.dialogs.path);
  const std::string html(written.begin(), written.end());
  EXPECT_EQ(structureError(html), "");
  EXPECT_TRUE(has(html, "<td class=\"key\">St\xC3\xB6rung  1:  0bh    Schleppfehler</td>")) << html;
  EXPECT_EQ(f.window.panelText(C::StatusBar1, 1),
            "  Servicebericht gespeichert: " + f.dialogs.path);

  // A PDF: laid out by the core, with no front end's help.
  for (int i = 0; i < 50; ++i) recordSample(f.k, i, i, i, i);
  f.dialogs.path = f.folder + "/visit.pdf";
  f.window.click(C::Button88);
  EXPECT_EQ(f.window.panelText(C::StatusBar1, 1),
            "  Servicebericht gespeichert: " + f.dialogs.path);
  const std::vector<std::uint8_t> pdf = readBytes(f.dialogs.path);
  ASSERT_GE(pdf.size(), 9u);
  EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 9), "%PDF-1.4\n");
  if (havePoppler()) {
    EXPECT_EQ(pdfInfo(f.dialogs.path).status, 0);
    const std::string text = pdfText(f.dialogs.path);
    EXPECT_TRUE(has(text, "St\xC3\xB6rung 1: 0bh Schleppfehler")) << text;
    EXPECT_TRUE(has(text, "50 Messwerte, 10 je Sekunde (5,0 s)")) << text;
  }

  // What could not be written is named with the reason; nothing is left behind.
  const std::string failures[][2] = {
      {f.folder + "/gone/visit.html", "No such file or directory"},
      {f.folder + "/gone/visit.pdf", "No such file or directory"},
      {f.folder, "not a regular file"},
  };
  for (const auto& [path, reason] : failures) {
    f.dialogs.path = path;
    f.window.click(C::Button88);
    const std::string note = f.window.panelText(C::StatusBar1, 1);
    EXPECT_TRUE(has(note, "  Servicebericht NICHT gespeichert: " + path + ": ")) << note;
    EXPECT_TRUE(has(note, reason)) << note;
    EXPECT_EQ(note.find(path), note.rfind(path)) << "the path named once: " << note;
  }
  EXPECT_FALSE(std::filesystem::exists(f.folder + "/gone"));

  // Cancelled: nothing written, nothing said.
  f.window.setPanelText(C::StatusBar1, 1, "");
  f.dialogs.path.clear();
  f.window.click(C::Button88);
  EXPECT_EQ(f.window.panelText(C::StatusBar1, 1), "");
}

}  // namespace
// The report goes to the customer: the PIN that guards the drive's keys is never printed,
// neither in the parameters nor where a file's PIN differs.
TEST(ServiceReport, NeverPrintsThePin) {
  ReportFixture f(8, 0);
  ASSERT_TRUE(f.visited());
  const std::string pin = rowText(f.k.params, Family::G, 41);
  ASSERT_FALSE(pin.empty());
  std::vector<std::uint8_t> bytes = buildParameterFile(f.k, FileLayout::Long);
  const std::string otherPin = pin == "04321" ? "04322" : "04321";
  putValue(bytes, FileLayout::Long, Family::G, 41, otherPin);
  const std::string changed = f.folder + "/pin.Q18";
  writeBytes(changed, bytes);

  const ServiceReport report = f.report(changed);
  const auto* row = rowStartingWith(findSection(report, K::Parameters), "g041");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ((*row)[1], "****");
  EXPECT_EQ(findSection(report, K::Parameters)->note, "Die PIN (g041) ist nicht abgedruckt.");
  const ReportSection* comparison = findSection(report, K::Comparison);
  ASSERT_EQ(comparison->rows.size(), 1u);
  EXPECT_EQ(comparison->rows[0][0], "g041");
  EXPECT_EQ(comparison->rows[0][1], "****");
  EXPECT_EQ(comparison->rows[0][2], "****");
  const std::string html = reportHtml(report);
  EXPECT_FALSE(has(html, ">" + pin + "<"));
  EXPECT_FALSE(has(html, ">" + otherPin + "<"));
}

}  // namespace kinexa::test
