// The tool under a German desktop: with LC_NUMERIC set to de_DE (a decimal comma, as a Qt
// application sets it from the session), every number the window shows and every file the
// tool writes keeps its decimal point. A comma inside a PDF content stream splits a number in
// two operands and makes the page unreadable.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "diag/diagnostic_values.h"
#include "platform/logging_serial.h"
#include "record/trend_recorder.h"
#include "report/poppler.h"
#include "report/report_export.h"
#include "report/report_fixture.h"

namespace kinexa::test {
namespace {

using C = ControlId;

// The German locale as glibc names it, and as the Windows C runtime does.
constexpr const char* kGermanNames[] = {"de_DE.UTF-8", "de_DE.utf8", "de-DE",
                                        "German_Germany.1252"};

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The PDF's words outside its strings and comments: the operators, names and numbers.
std::vector<std::string> pdfTokens(const std::string& pdf) {
  std::vector<std::string> tokens;
  std::string token;
  const auto end = [&] {
    if (!token.empty()) tokens.push_back(token);
    token.clear();
  };
  for (std::size_t i = 0; i < pdf.size(); ++i) {
    const char c = pdf[i];
    if (c == '(') {  // a literal string: balanced parentheses, backslash escapes
      end();
      for (int depth = 1; depth > 0 && ++i < pdf.size();) {
        if (pdf[i] == '\\')
          ++i;
        else if (pdf[i] == '(')
          ++depth;
        else if (pdf[i] == ')')
          --depth;
      }
    } else if (c == '%') {
      end();
      while (i < pdf.size() && pdf[i] != '\n') ++i;
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '<' || c == '>' || c == '[' || c == ']' ||
               c == '/') {
      end();
    } else {
      token += c;
    }
  }
  end();
  return tokens;
}

// What a visit writes and shows: the service report as PDF and HTML, the recording as CSV,
// and the fields of the diagnostic values and the position.
struct VisitOutput {
  std::string pdf;
  std::string html;
  std::string csv;
  std::vector<std::string> shown;
};

VisitOutput visitAndWrite(int model, int language) {
  VisitOutput out;
  ReportFixture f(model, language);
  EXPECT_TRUE(f.visited());
  f.k.params.positionDecimals = 2;
  f.drive.setPosition(-12345);
  f.tickCommands();
  for (int i = 0; i < 300; ++i) recordSample(f.k, i * 10, (i % 100) - 50, 800 + i % 7, 239);
  const ServiceReport report = f.report();
  EXPECT_TRUE(writeServiceReportPdf(report, f.folder + "/report.pdf").ok());
  EXPECT_TRUE(writeServiceReportHtml(report, f.folder + "/report.html").ok());
  out.pdf = fileText(f.folder + "/report.pdf");
  out.html = fileText(f.folder + "/report.html");
  out.csv = recordingCsv(f.k);
  for (C id : {C::Memo1, C::Memo42, C::Memo43, C::Memo44, C::Memo45, C::Memo46})
    out.shown.push_back(f.window.state(id).caption);
  return out;
}

// The fields' patterns give what printf gives for them in the C locale, rounding and signs
// included.
TEST(NumberText, FillsTheFieldPatternsAsPrintfDoesInTheCLocale) {
  const char* patterns[] = {"%6.1f V ",
                            "%6.2f V ",
                            "%6.0f mA ",
                            "%4.1f \xB0"
                            "C ",
                            "%6.0f %% ",
                            "%+7.3f",
                            "%.2f",
                            "%10.3f",
                            "%d ",
                            "%+4d",
                            "%f"};
  const double values[] = {0,          -0.0,  23.9,      -0.5,  0.05,  0.15,   0.25,
                           2.5,        -2.5,  1234.5,    1e-7,  -1e-7, 999.95, 9999999,
                           -12345.678, 1e300, 31.249999, 0.125, -0.125};
  for (const char* pattern : patterns) {
    // "%d" takes the whole number the caller passes.
    const bool whole = std::strchr(pattern, 'd') != nullptr;
    for (double value : values) {
      const double given = whole ? static_cast<int>(value > 1e9 ? 0 : value) : value;
      char expected[512];
      if (whole)
        std::snprintf(expected, sizeof expected, pattern, static_cast<int>(given));
      else
        std::snprintf(expected, sizeof expected, pattern, given);
      EXPECT_EQ(formatNumber(pattern, given), expected) << pattern << " " << value;
    }
  }
}

// Each case runs with the German numbers set for the whole process, and the locale the
// process had before restored after it.
class GermanNumbers : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::setlocale(LC_ALL, nullptr);
    for (const char* name : kGermanNames) {
      if (const char* set = std::setlocale(LC_ALL, name); set != nullptr) {
        german_ = set;
        break;
      }
    }
    if (german_.empty())
      GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed (scripts/setup generates it: "
                      "localedef -i de_DE -f "
                      "UTF-8 de_DE.UTF-8)";
    // The fault is only visible where the locale really writes a decimal comma.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 23.9);
    ASSERT_STREQ(probe, "23,9");
  }
  void TearDown() override { std::setlocale(LC_ALL, previous_.c_str()); }

  template <typename Work>
  auto inCLocale(Work work) {
    std::setlocale(LC_ALL, "C");
    auto result = work();
    std::setlocale(LC_ALL, german_.c_str());
    return result;
  }

 private:
  std::string previous_;
  std::string german_;
};

TEST_F(GermanNumbers, AVisitShowsAndWritesWhatItDoesUnderTheCLocale) {
  for (int language : {0, 1}) {
    SCOPED_TRACE(language == 0 ? "German texts" : "English texts");
    const VisitOutput plain = inCLocale([&] { return visitAndWrite(1, language); });
    const VisitOutput german = visitAndWrite(1, language);
    EXPECT_EQ(german.shown, plain.shown);
    EXPECT_EQ(german.csv, plain.csv);
    EXPECT_EQ(german.html, plain.html);
    EXPECT_TRUE(german.pdf == plain.pdf) << "the PDF differs under the German locale";

    // The fields in their own formats: " %+7.*f  ", "%6.1f °C ", "%6.1f V ", "%6.2f V ",
    // "%6.0f mA ".
    ASSERT_EQ(german.shown.size(), 6u);
    EXPECT_EQ(german.shown[0], " -123.45  ");
    const char* patterns[] = {
        "^ *-?[0-9]+\\.[0-9] \xB0"
        "C $",
        "^ *-?[0-9]+\\.[0-9] V $", "^ *-?[0-9]+\\.[0-9] V $", "^ *-?[0-9]+\\.[0-9]{2} V $",
        "^ *-?[0-9]+ mA $"};
    for (std::size_t i = 0; i < std::size(patterns); ++i)
      EXPECT_TRUE(std::regex_match(german.shown[i + 1], std::regex(patterns[i])))
          << "'" << german.shown[i + 1] << "'";
    EXPECT_NE(german.csv.find("\r\n12,1.2,"), std::string::npos) << german.csv.substr(0, 200);

    // Every number of the PDF as the format spells one: digits with a decimal point, no
    // comma anywhere outside its strings.
    const std::regex pdfNumber("^[-+]?([0-9]+|[0-9]*\\.[0-9]+|[0-9]+\\.)$");
    int numbers = 0;
    std::string bad;
    for (const std::string& token : pdfTokens(german.pdf)) {
      const bool number =
          token[0] == '-' || token[0] == '.' || (token[0] >= '0' && token[0] <= '9');
      if (number) ++numbers;
      if ((token.find(',') != std::string::npos ||
           (number && !std::regex_match(token, pdfNumber))) &&
          bad.size() < 200)
        bad += " " + token;
    }
    EXPECT_EQ(bad, "");
    EXPECT_GT(numbers, 1000);
  }
}

TEST_F(GermanNumbers, ReadersTakeTheServiceReportWithoutAnError) {
  KINEXA_NEEDS_POPPLER();
  ReportFixture f(8, 0);
  ASSERT_TRUE(f.visited());
  for (int i = 0; i < 900; ++i) recordSample(f.k, i * 10, (i % 100) - 50, 800 + i % 7, 240);
  const std::string path = f.folder + "/Servicebericht.pdf";
  ASSERT_TRUE(writeServiceReportPdf(f.report(), path).ok());
  const ToolRun info = pdfInfo(path);
  EXPECT_EQ(info.status, 0) << info.out;
  // pdftotext draws every page: a broken operand is a syntax error on its output.
  const ToolRun text = runTool(withPath("pdftotext -enc UTF-8", path) + " -");
  EXPECT_EQ(text.status, 0) << text.out;
  EXPECT_EQ(text.out.find("Syntax"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Seite 1 von"), std::string::npos) << text.out;
}

TEST_F(GermanNumbers, TheValuesThePollReadsAndTheCommunicationLogKeepTheirPoint) {
  EXPECT_EQ(liveVoltageText(239), "  23.9 V ");
  EXPECT_EQ(liveVoltageText(-5), "  -0.5 V ");
  EXPECT_EQ(liveCurrentText(1234), "  1234 mA ");

  const std::string path = freshFolder("locale-log") + "/communication.log";
  {
    CommunicationLog log;
    const Status opened = log.open(path, 1'000'000);
    ASSERT_TRUE(opened.ok()) << opened.text;
    log.write(1'001'500, "open");
    log.write(1'123'456, "write");
  }
  const std::string written = fileText(path);
  EXPECT_EQ(written, "     1.500 open\n   123.456 write\n");
}

}  // namespace
}  // namespace kinexa::test
