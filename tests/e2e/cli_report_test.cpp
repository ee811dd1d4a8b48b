// kinexa-cli report: the service report of a simulated drive on a pty as one HTML or PDF file,
// and the paths and files it refuses before the drive is asked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "e2e/process.h"
#include "report/poppler.h"

namespace kinexa::test {
namespace {

// Follows the report command from its arguments to the finished file: each test runs the CLI on a
// logged drive, checks exit status and messages, then opens what was written. HTML is read as
// plain text, while PDF text goes through the poppler helpers and is checked only where they are
// available. For refused commands, the number of commands in the drive's log before and after each
// run shows whether the drive was asked.
TEST(CliReport, WritesTheReportAndRefusesWhatCannotBeUsed) {
  LoggedDrive drive({"QM11"});
  const std::string file = temporaryPath("report.html");
  std::remove(file.c_str());
  const ProcessResult r = runProcess(drive.cliArgs({"report", file, "--lang", "en"}), 90);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(has(
      r.out, "service report of the QM11 on COM1 (" + drive.path + ") written to " + file + "\n"))
      << r.out;
  const std::string html = readText(file);
  // The 16 characters are the 15 of the doctype and its line break, so nothing may come before it.
  EXPECT_EQ(html.substr(0, 16), "<!DOCTYPE html>\n");
  EXPECT_TRUE(has(html, "<html lang=\"en\">"));
  EXPECT_TRUE(has(html, "<td class=\"key\">Error  1:  0bh    Contouring error</td>")) << html;
  EXPECT_TRUE(has(html, "<td class=\"key\">Motor current</td><td>120 mA</td>")) << html;
  // One diagnosis round with the failure memory was read.
  EXPECT_TRUE(has(drive.heard(), "\nj00\n")) << drive.heard();
  // Two of the refusals below name this same path as their output, so the file has to be gone for
  // the last check to prove that they wrote nothing.
  std::remove(file.c_str());

  struct Refusal {
    std::vector<std::string> args;
    const char* reason;
  };
  const std::string fifo = temporaryPath("report.fifo");
  // mkfifo fails when the name already exists, so a leftover has to go first.
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string garbage = temporaryPath("garbage.Q11");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the CLI reads it.
  std::ofstream(garbage) << "no parameters";
  const Refusal refusals[] = {
      {{"report", fifo}, "not a regular file"},
      {{"report", file, "--compare", temporaryPath("missing.Q11")}, "no such file"},
      {{"report", file, "--compare", garbage}, "no parameter file"},
  };
  for (const Refusal& refusal : refusals) {
    // The successful report has already filled the log, so only growth from this count on matters.
    const std::size_t heardBefore = drive.commands().size();
    const ProcessResult refused = runProcess(drive.cliArgs(refusal.args), 30);
    EXPECT_EQ(refused.exitCode, 2) << refusal.reason << ": " << refused.err;
    EXPECT_TRUE(has(refused.err, refusal.reason)) << refused.err;
    EXPECT_EQ(drive.commands().size(), heardBefore) << refusal.reason;
  }
  EXPECT_FALSE(has(readText(file), "<html")) << "nothing written for a refused command";
  std::remove(fifo.c_str());
  std::remove(garbage.c_str());
}

// A name not ending in .html or .htm: the PDF, laid out without a window; a path that cannot
// be written is named with the reason.
TEST(CliReport, WritesThePdfAndSaysWhyNot) {
  LoggedDrive drive({"QM17TS"});
  const std::string file = temporaryPath("report.pdf");
  std::remove(file.c_str());
  const ProcessResult r = runProcess(drive.cliArgs({"report", file}), 90);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(has(r.out, "written to " + file + "\n")) << r.out;
  EXPECT_EQ(readText(file).substr(0, 9), "%PDF-1.4\n");
  if (havePoppler()) {
    const ToolRun info = pdfInfo(file);
    EXPECT_EQ(info.status, 0) << info.out;
    EXPECT_GE(pdfPages(info.out), 2) << info.out;
    const std::string text = pdfText(file);
    for (const char* piece : {"Servicebericht", "Parameter Nr. Wert Bezeichnung", "Diagnosewerte",
                              "23,8 V", "St\xC3\xB6rung 1: B Antriebswelle blockiert",
                              "St\xC3\xB6rung 10:", "Keine Aufzeichnung.", "Seite 1 von "})
      EXPECT_TRUE(has(text, piece)) << piece << "\n" << text;
  }
  std::remove(file.c_str());

  // The folder is not created here, so the file cannot be opened and the message must carry the
  // system's reason. The exit status is then 1, not the 2 of the refused arguments above.
  const std::string unwritable = temporaryPath("gone") + "/report.pdf";
  const ProcessResult failed = runProcess(drive.cliArgs({"report", unwritable}), 90);
  EXPECT_EQ(failed.exitCode, 1) << failed.err;
  EXPECT_TRUE(has(failed.err, "the service report was not written: " + unwritable + ": "))
      << failed.err;
  EXPECT_TRUE(has(failed.err, "No such file or directory")) << failed.err;
}

// The visit as the technician names it: in the overview of the HTML and of the PDF, in the
// report's language; a line break typed into a text becomes a blank.
TEST(CliReport, NamesTheVisitInHtmlAndPdf) {
  LoggedDrive drive({"QM11"});
  // The customer's literal is split before the d because a hex escape takes every hex digit that
  // follows it; the l in the technician's name is no hex digit and ends its escape by itself.
  const std::vector<std::string> visit = {"--technician",
                                          "Anna M\xC3\xBCller",
                                          "--customer",
                                          "Walzwerk S\xC3\xBC"
                                          "d",
                                          "--machine",
                                          "Presse 4",
                                          "--note",
                                          "Lager getauscht\nneu justiert"};
  const struct {
    const char* name;
    const char* lang;
    std::vector<std::string> shown;  // in the file's text, in order
  } cases[] = {
      {"visit.html",
       "en",
       {"Technician", "Anna M\xC3\xBCller", "Customer",
        "Walzwerk S\xC3\xBC"
        "d",
        "Machine", "Presse 4", "Note", "Lager getauscht neu justiert"}},
      {"visit.pdf",
       "de",
       {"Techniker", "Anna M\xC3\xBCller", "Kunde",
        "Walzwerk S\xC3\xBC"
        "d",
        "Maschine", "Presse 4", "Bemerkung", "Lager getauscht neu justiert"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = temporaryPath(c.name);
    std::remove(file.c_str());
    std::vector<std::string> args = {"report", file, "--lang", c.lang};
    args.insert(args.end(), visit.begin(), visit.end());
    const ProcessResult r = runProcess(drive.cliArgs(args), 90);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const bool pdf = std::string(c.name).ends_with(".pdf");
    // Without poppler the PDF case still proves that the command accepts the visit options and
    // exits with 0.
    if (pdf && !havePoppler()) continue;
    const std::string text = pdf ? pdfText(file) : readText(file);
    // Each search starts where the last match ended, which proves the order: a 10-letter label
    // found at 100 makes the next search start at 110. A missing piece leaves the position alone,
    // so the later ones are still looked for.
    std::size_t at = 0;
    for (const std::string& piece : c.shown) {
      const std::size_t found = text.find(piece, at);
      EXPECT_NE(found, std::string::npos) << piece << "\n" << text;
      if (found != std::string::npos) at = found + piece.size();
    }
    std::remove(file.c_str());
  }
  // Without them the overview names no visit.
  const std::string plain = temporaryPath("plain.html");
  // The language is fixed because the check looks for the English label; a German report would say
  // Techniker and pass whether or not it named a visit.
  ASSERT_EQ(runProcess(drive.cliArgs({"report", plain, "--lang", "en"}), 90).exitCode, 0);
  EXPECT_FALSE(has(readText(plain), "Technician")) << readText(plain);
  std::remove(plain.c_str());
}

}  // namespace
}  // namespace kinexa::test
