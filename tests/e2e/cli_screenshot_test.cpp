// kinexa-cli screenshot: the window painted without a display, as PNG, page by page, on a
// simulated drive; the pages it refuses, and a drive on a pty that hears only reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process.h"
#include "ui/png_decode.h"

namespace kinexa::test {
namespace {

std::vector<std::uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

DecodedPng readPng(const std::string& path) {
  return decodePng(fileBytes(path));
}

bool has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

std::size_t coloursIn(const DecodedPng& image) {
  std::set<std::uint32_t> colours;
  for (int y = 0; y < image.height; y += 3)
    for (int x = 0; x < image.width; x += 3) colours.insert(image.at(x, y));
  return colours.size();
}

// Each main page, a sub-page and the start panel, on a simulated QM11: a picture of the
// window's size with something drawn on it, each page's picture its own.
TEST(CliScreenshot, EveryPageIsAPictureOfTheWholeWindow) {
  const std::string settings = temporaryPath("screenshot-settings.ini");
  const char* pages[] = {
      "Positionierung / Status", "Motorparameter", "Diagramme", "Diagnose", "Zyklus",
      "Einstellungen",           "TabSheet3",      "start"};
  std::vector<std::vector<std::uint8_t>> pictures;
  for (const char* page : pages) {
    SCOPED_TRACE(page);
    const std::string file =
        temporaryPath("screenshot-" + std::to_string(pictures.size()) + ".png");
    std::remove(file.c_str());
    const ProcessResult r = runProcess({KINEXA_CLI_PATH, "--simulate", "QM11", "--settings",
                                        settings, "screenshot", file, "--page", page},
                                       60);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "picture of the window (784 x 562) written to " + file + "\n");
    const DecodedPng image = readPng(file);
    ASSERT_EQ(image.width, 784);
    ASSERT_EQ(image.height, 562);
    EXPECT_GT(coloursIn(image), 4u);
    pictures.push_back(image.rgb);
    std::remove(file.c_str());
  }
  // "Diagramme" by its caption and by its name is the same page; every other pair differs.
  EXPECT_EQ(pictures[2], pictures[6]);
  for (std::size_t a = 0; a < pictures.size(); ++a) {
    for (std::size_t b = a + 1; b < pictures.size(); ++b) {
      if (a == 2 && b == 6) continue;
      EXPECT_NE(pictures[a], pictures[b]) << pages[a] << " and " << pages[b];
    }
  }
}

// A page the window does not have is refused before the drive is asked, with the pages there
// are; one whose tab does not show on this drive (PCM on a QM11) once the drive is read out.
// Neither writes a picture.
TEST(CliScreenshot, PagesThatCannotBeShownAreRefused) {
  const struct {
    const char* page;
    int exitCode;
    std::vector<std::string> said;
  } cases[] = {
      {"Nowhere",
       2,
       {"--page Nowhere: no page or several of that name", "  Diagramme (TabSheet3)\n"}},
      {"PCM", 1, {"the page PCM does not show on this drive"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    const std::string file = temporaryPath("screenshot-refused.png");
    std::remove(file.c_str());
    const ProcessResult r = runProcess(
        {KINEXA_CLI_PATH, "--simulate", "QM11", "screenshot", file, "--page", c.page}, 60);
    EXPECT_EQ(r.exitCode, c.exitCode);
    for (const std::string& text : c.said) EXPECT_TRUE(has(r.err, text)) << r.err;
    EXPECT_TRUE(fileBytes(file).empty());
  }
}

// Drives on real lines, a picture of each main page at once: each drive is found, read out
// and polled, and hears nothing but reads, whichever page the window shows.
TEST(CliScreenshot, DrivesOnLinesHearOnlyReadsOnEveryPage) {
  const char* pages[] = {"Positionierung / Status",
                         "Motorparameter",
                         "Diagramme",
                         "Diagnose",
                         "Zyklus",
                         "Einstellungen"};
  struct Run {
    std::unique_ptr<LoggedDrive> drive;
    std::string file;
    ProcessResult result;
  };
  std::vector<Run> runs(std::size(pages));
  std::vector<std::thread> threads;
  for (std::size_t n = 0; n < runs.size(); ++n) {
    runs[n].drive = std::make_unique<LoggedDrive>(std::vector<std::string>{"QM11@115200"});
    runs[n].file = temporaryPath("screenshot-line-" + std::to_string(n) + ".png");
    std::remove(runs[n].file.c_str());
    threads.emplace_back([&runs, &pages, n] {
      runs[n].result =
          runProcess(runs[n].drive->cliArgs({"screenshot", runs[n].file, "--page", pages[n]}), 90);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t n = 0; n < runs.size(); ++n) {
    SCOPED_TRACE(pages[n]);
    EXPECT_EQ(runs[n].result.exitCode, 0) << runs[n].result.err;
    EXPECT_EQ(readPng(runs[n].file).width, 784);
    const std::vector<std::string> heard = runs[n].drive->commands();
    ASSERT_FALSE(heard.empty());
    // The reads of the tool: identification, parameters, live values, failure memory.
    std::string notReads;
    for (const std::string& command : heard) {
      const bool read =
          command.rfind("s111", 0) == 0 ||
          (!command.empty() && std::string("aegzrqvbj").find(command[0]) != std::string::npos);
      if (!read) notReads += " " + command;
    }
    EXPECT_EQ(notReads, "");
    std::remove(runs[n].file.c_str());
  }
}

// A line where no drive answers: the picture of the window still searching is written, and
// the exit status says that no drive answered.
TEST(CliScreenshot, WithoutADriveThePictureShowsTheSearch) {
  LoggedDrive drive({"QM11", "--fault", "silent"});
  const std::string file = temporaryPath("screenshot-silent.png");
  std::remove(file.c_str());
  const ProcessResult r =
      runProcess(drive.cliArgs({"--timeout", "1", "screenshot", file, "--page", "Diagnose"}), 60);
  EXPECT_EQ(r.exitCode, 3) << r.err;
  EXPECT_TRUE(has(r.err, "no drive answered on COM1 (" + drive.path + ") within 1 s")) << r.err;
  const DecodedPng image = readPng(file);
  EXPECT_EQ(image.width, 784);
  EXPECT_GT(coloursIn(image), 4u);
  std::remove(file.c_str());
}

}  // namespace
}  // namespace kinexa::test
