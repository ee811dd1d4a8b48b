// The failure memory: its two forms in Memo91 byte for byte, the form each drive is read in,
// the clear and what follows it, and the file the export writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "diag/diag_fixture.h"
#include "diag/failure_memory.h"
#include "diag/failure_texts.h"
#include "params/params_fixture.h"

namespace kinexa::test {
namespace {

using C = ControlId;

// Builds one entry as Memo91 shows it, each entry followed by an empty line. The number is padded
// to two places, so entries 1 and 10 start their code in the same column: " 1:  " and "10:  " are
// both five characters.
std::string codeLine(const std::string& word, int n, const std::string& code,
                     const std::string& text) {
  char number[16];
  std::snprintf(number, sizeof number, "%2d:  ", n);
  return word + number + code + text + "\r\n\r\n";
}

// Opened in binary so that CR LF pairs arrive unchanged for the byte comparisons. A file that
// cannot be opened yields an empty string, which then fails the caller's comparison instead of
// throwing.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The process id keeps test processes running at the same time out of each other's files. Within
// one process a name gives the same path each time, so the tests remove what they wrote.
std::string tempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("kinexa-diag-" + std::to_string(::getpid()) + "-" + name))
      .string();
}

// A text shorter than `start` compares unequal, so an empty caption gives false and needs no
// length check first.
bool startsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

TEST(FailureMemory, CodeFormIsShownByteForByte) {
  DiagFixture f(1);
  // Emptied first, so that entry 1 is the failure raised here and entries 2 to 10 are known to be
  // 00h, whatever the simulated drive starts with.
  f.drive.clearFailureMemory();
  f.drive.raiseFailure(0x0B);
  ASSERT_TRUE(f.onDiagnosisPage());
  const std::vector<std::string> sent = f.readFailureMemoryOnce();
  for (const char* read : {"j00", "j01", "j05", "j10"}) EXPECT_TRUE(contains(sent, read)) << read;

  std::string expected = "\r\n" + codeLine(" St\xF6rung ", 1, "0bh   ", " Schleppfehler");
  for (int n = 2; n <= 10; ++n) expected += codeLine(" St\xF6rung ", n, "00h   ", " ---");
  EXPECT_EQ(f.caption(C::Memo91), expected);
  // The same line spelled out, independent of codeLine: after the leading CR LF come 9 characters
  // of word, 5 of number, 6 of code and 14 of text, 34 in all.
  EXPECT_EQ(f.caption(C::Memo91).substr(2, 34), " St\xF6rung  1:  0bh    Schleppfehler");
}

// No read-out runs here: the kept rows or letters are filled by hand and the display function is
// called directly, so a wrong line can only come from the conversion or the text tables.
TEST(FailureMemory, CodesAndLettersTakeTheirTextsInBothLanguages) {
  const struct {
    int model;
    int language;
    const char* row1;  // failureCodeRows[1] or the ten letters
    // Umlauts are single bytes (\xF6, \xFC). A literal is split after \xFC where the next letter
    // is a hex digit such as "b", which the escape would otherwise swallow.
    std::string firstLine;
  } cases[] = {
      {1, 0, "E:80\r\n", " St\xF6rung  1:  80h    Checksumme TAVONETZ5"},
      {1, 1, "E:0e\r\n", " Error  1:  0eh    Unkown bus"},
      {1, 1, "E:16\r\n", " Error  1:  16h    Eternet modu EXCEPTION"},
      {8, 1, "E:20\r\n", " Error  1:  20h    IZT limit exceeded"},
      {8, 0, "E:17\r\n",
       " St\xF6rung  1:  17h    Zeit\xFC"
       "berschreitung azykl. Datenaustausch"},
      {1, 0, "E:ff\r\n", " St\xF6rung  1:  ffh    ---"},
      {1, 0, "?ERR  ", " St\xF6rung  1:  00h    ---"},  // an error reply holds no digits
      {2, 1, "C---------", " Error  1:  C    Motor current upper level"},
      {2, 0, "E---------", " St\xF6rung  1:  E    Fehler beim Lesen der Absolutposition"},
      {7, 1, "X---------", " Error  1:  X    ---"},
  };
  for (const auto& c : cases) {
    LinkFixture f(c.model);
    f.k.link.modelCode = c.model;
    f.k.settings.languageIndex = c.language;
    if (c.model == 2 || c.model == 7) {
      // Exactly ten letters, one per entry, without the terminating zero; each letter case above
      // must therefore be ten characters long.
      std::copy_n(c.row1, 10, f.k.diagnostics.failureLetters.begin());
      showFailureLetters(f.k);
    } else {
      // Entry n is kept in row n, so the first line shown comes from row 1, not row 0.
      setRow(f.k.diagnostics.failureCodeRows[1], c.row1);
      showFailureCodes(f.k);
    }
    const std::string& shown = f.window.state(C::Memo91).caption;
    ASSERT_GT(shown.size(), 2u);
    // Cuts out the first line between the leading CR LF and the next one. For " Error  1:  0eh
    // Unkown bus" the next CR LF is at 31, and 31 - 2 gives its 29 characters.
    EXPECT_EQ(shown.substr(2, shown.find("\r\n", 2) - 2), c.firstLine) << c.row1;
  }
}

TEST(FailureMemory, EveryTextFitsItsSlotAndBeginsWithABlank) {
  // Covers each value two hex digits can hold, so codes without a text of their own are checked
  // too. An empty text would fail the blank check, as its text[0] is a zero character.
  for (int code = 0; code < 256; ++code) {
    for (int language : {0, 1}) {
      const std::string text = failureCodeText(code, language);
      EXPECT_LT(text.size(), kFailureTextSlot);
      EXPECT_EQ(text[0], ' ');
    }
  }
  EXPECT_STREQ(failureWord().text(0), " St\xF6rung ");
  EXPECT_STREQ(failureWord().text(1), " Error ");
}

// The same failure 0x0C appears as code 0ch or as letter B depending on the bus type, which must
// be set before the read-out that settles the form.
TEST(FailureMemory, Model6IsReadInTheFormItsBusTypeTells) {
  const struct {
    const char* bus;
    const char* read;
  } cases[] = {{"TAVONTZ5", "j00"}, {"PROFIBUS", "j1"}, {"TAVOX", "j1"}};
  for (const auto& c : cases) {
    DiagFixture f(6);
    f.drive.setBusType(c.bus);
    f.drive.clearFailureMemory();
    f.drive.raiseFailure(0x0C);
    ASSERT_TRUE(f.onDiagnosisPage());
    const std::vector<std::string> sent = f.readFailureMemoryOnce();
    EXPECT_TRUE(contains(sent, c.read)) << c.bus;
    const bool letters = std::string(c.read) == "j1";
    EXPECT_TRUE(startsWith(f.caption(C::Memo91),
                           letters ? "\r\n St\xF6rung  1:  B    Antriebswelle blockiert\r\n"
                                   : "\r\n St\xF6rung  1:  0ch    Welle blockiert\r\n"))
        << c.bus;
  }
}

// Memo91 holds finished text, so choosing a language leaves it alone until the memory is read
// again. Only the start of entry 1 is compared, because the drive's failures are not set here.
TEST(FailureMemory, ALanguageChangeShowsAtTheNextReadOut) {
  DiagFixture f(3);
  ASSERT_TRUE(f.onDiagnosisPage());
  f.readFailureMemoryOnce();
  ASSERT_TRUE(startsWith(f.caption(C::Memo91), "\r\n St\xF6rung  1:  "));
  f.window.choose(C::ComboBox1, 1);                                        // English
  EXPECT_TRUE(startsWith(f.caption(C::Memo91), "\r\n St\xF6rung  1:  "));  // until the next read
  f.window.choose(C::PageControl1, kDiagnosisPageIndex);
  f.readFailureMemoryOnce();
  EXPECT_TRUE(startsWith(f.caption(C::Memo91), "\r\n Error  1:  "));
}

TEST(FailureMemory, AfterTheClearTheMemoryIsReadAgainWhereTheModelSaysSo) {
  const struct {
    int model;
    std::vector<std::string> next;  // what follows the clear's acknowledgement
  } cases[] = {
      {3, {"b00", "b01", "b02", "b03", "b04", "j00"}},
      {1, {"b00", "b01", "b02", "b03", "b04", "j00"}},
      {2, {"j1"}},
      {8, {"z"}},  // the cyclic poll first
  };
  for (const auto& c : cases) {
    DiagFixture f(c.model);
    f.drive.raiseFailure(0x0B);
    ASSERT_TRUE(f.onDiagnosisPage());
    f.readFailureMemoryOnce();
    f.window.click(C::Button34);
    // The click only requests the clear; the command goes out in a later tick, so emptying the log
    // here does not lose it.
    f.drive.clearLog();
    ASSERT_TRUE(f.tickUntil([&] { return contains(f.drive.commandTexts(), "S11105"); }, 100));
    // The ticks right after the acknowledgement.
    f.drive.clearLog();
    f.tickUntil([&] { return f.drive.commandTexts().size() >= c.next.size(); }, 100);
    std::vector<std::string> sent = f.drive.commandTexts();
    // Cuts off commands the last tick sent beyond the expected ones. If too few came, the list is
    // filled with empty strings and the comparison below fails.
    sent.resize(c.next.size());
    EXPECT_EQ(sent, c.next) << "model " << c.model;
  }
  // Model 3: the cleared memory shows at once.
  DiagFixture f(3);
  f.drive.raiseFailure(0x0B);
  ASSERT_TRUE(f.onDiagnosisPage());
  f.readFailureMemoryOnce();
  // Without this, the final check would also pass if the failure had never been shown.
  ASSERT_NE(f.caption(C::Memo91).find("0bh"), std::string::npos);
  f.window.click(C::Button34);
  f.readFailureMemoryOnce();
  EXPECT_EQ(f.caption(C::Memo91).find("0bh"), std::string::npos);
}

TEST(FailureMemory, ExportOfModel1KnowsTheFirstGenerationsCodesOnly) {
  DiagFixture f(1);
  ASSERT_TRUE(f.onDiagnosisPage());
  f.readFailureMemoryOnce();
  // Overwritten after the read-out and exported without a tick in between, as another read would
  // replace these rows. The upper-case "0B" must find its text as well.
  setRow(f.k.diagnostics.failureCodeRows[1], "E:0B\r\n");
  setRow(f.k.diagnostics.failureCodeRows[2], "E:81\r\n");
  setRow(f.k.diagnostics.failureCodeRows[3], "E:21\r\n");
  for (int n = 4; n <= 10; ++n) setRow(f.k.diagnostics.failureCodeRows[n], "E:00\r\n");
  // The scripted dialog answers during the click, so the path has to be set before it.
  f.dialogs.path = tempPath("model1.txt");
  f.window.click(C::Button43);

  ASSERT_EQ(f.dialogs.asked.size(), 1u);
  EXPECT_EQ(f.dialogs.asked[0].defaultExtension, "TXT");
  EXPECT_EQ(f.dialogs.asked[0].fileName, "*.txt");
  std::string expected;
  for (int row = 0; row < 7; ++row) expected += f.drive.identityRow(row).substr(0, 9) + "\r\n";
  expected += "\r\n";
  expected += " St\xF6rung  1:   Schleppfehler\r\n";
  expected += " St\xF6rung  2:   Timeout TAVONETZ5\r\n";
  expected += " St\xF6rung  3:   ---\r\n";  // known to the display, not to the file
  // Numbers are right-aligned as in the display, but the file carries no code and no empty line
  // between entries.
  for (int n = 4; n <= 10; ++n)
    expected += " St\xF6rung " + std::string(n < 10 ? " " : "") + std::to_string(n) + ":   ---\r\n";
  EXPECT_EQ(readFile(f.dialogs.path), expected);
  std::remove(f.dialogs.path.c_str());
}

TEST(FailureMemory, ExportHeadersByModel) {
  const struct {
    int model;
    const char* bus;
    int headerRows;
    std::string line1;  // entry 1 of the English file
  } cases[] = {
      {2, nullptr, 4, " Error  1:   Drive shaft gets stuck\r\n"},
      {6, "TAVONTZ5", 4, " Error  1:   Shaft lock-up\r\n"},  // the display's texts
      {6, "PROFIBUS", 4, " Error  1:   Drive shaft gets stuck\r\n"},
      {8, nullptr, 7, " Error  1:   Shaft lock-up\r\n"},
      {7, nullptr, 7, " Error  1:   Drive shaft gets stuck\r\n"},
  };
  for (const auto& c : cases) {
    DiagFixture f(c.model);
    if (c.bus != nullptr) f.drive.setBusType(c.bus);
    f.drive.clearFailureMemory();
    f.drive.raiseFailure(0x0C);
    ASSERT_TRUE(f.onDiagnosisPage());
    f.readFailureMemoryOnce();
    // Chosen after the read-out, without reading again: unlike Memo91, the file takes its language
    // at the moment of the export.
    f.window.choose(C::ComboBox1, 1);
    f.dialogs.path = tempPath("header.txt");
    f.window.click(C::Button43);
    const std::string file = readFile(f.dialogs.path);
    std::remove(f.dialogs.path.c_str());
    // Each header row is 9 characters plus CR LF, and an empty line follows: entry 1 begins at 4 *
    // 11 + 2 = 46 or at 7 * 11 + 2 = 79.
    const std::size_t entry1 = static_cast<std::size_t>(c.headerRows) * 11 + 2;
    // substr throws when its start lies past the end, so a file cut short has to stop the test
    // here.
    ASSERT_GE(file.size(), entry1 + c.line1.size()) << c.model;
    EXPECT_EQ(file.substr(entry1, c.line1.size()), c.line1) << c.model;
    if (c.model == 2) {
      // Four rows of nine characters, an empty line, ten lines: "---" for the empty entries.
      // " Error  1:  " is 12 bytes: entry 1 with its text, nine entries of " ---".
      EXPECT_EQ(file.size(), 4u * 11 + 2 + (12 + 23 + 2) + 9 * (12 + 4 + 2));
      EXPECT_EQ(file.substr(0, 11), f.drive.identityRow(0).substr(0, 9) + "\r\n");
    }
    // A row the model does not report is written as blanks (model 7 reports six).
    if (c.model == 7) {
      EXPECT_EQ(file.substr(6 * 11, 11), "         \r\n");
    }
    EXPECT_EQ(file.find('\0'), std::string::npos);
  }
}

TEST(FailureMemory, AnExportAfterALostLinkNamesTheDriveWhoseMemoryIsShown) {
  // Model 8 has seven header rows and its own codes; model 2 keeps letters.
  for (int model : {8, 2}) {
    DiagFixture f(model);
    f.drive.clearFailureMemory();
    f.drive.raiseFailure(0x0C);
    ASSERT_TRUE(f.onDiagnosisPage());
    f.readFailureMemoryOnce();
    f.dialogs.path = tempPath("before.txt");
    f.window.click(C::Button43);
    const std::string before = readFile(f.dialogs.path);
    std::remove(f.dialogs.path.c_str());
    // Makes sure the reference is a real export of this drive; two empty files would compare equal
    // below.
    ASSERT_EQ(before.substr(0, 9), f.drive.identityRow(0).substr(0, 9)) << model;

    // The silent drive makes the link drop its model code to 0, so the second export can rely only
    // on what was kept from the read-out.
    f.drive.setFault(sim::Fault::Silent);
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.modelCode == 0; })) << model;
    f.dialogs.path = tempPath("after.txt");
    f.window.click(C::Button43);
    EXPECT_EQ(readFile(f.dialogs.path), before) << model;
    std::remove(f.dialogs.path.c_str());
  }
}

// An export that worked says so, naming the file, in the operator's language.
TEST(FailureMemory, AWrittenFileIsNamedInTheStatusBar) {
  const struct {
    int language;
    const char* said;
  } cases[] = {{0, "  St\xF6rungsspeicher gespeichert: "}, {1, "  Failure memory written: "}};
  for (const auto& c : cases) {
    DiagFixture f(1);
    f.k.settings.languageIndex = c.language;
    ASSERT_TRUE(f.onDiagnosisPage());
    f.readFailureMemoryOnce();
    f.dialogs.path = tempPath("written-" + std::to_string(c.language) + ".txt");
    f.window.click(C::Button43);
    EXPECT_TRUE(std::filesystem::is_regular_file(f.dialogs.path));
    EXPECT_EQ(f.window.panelText(C::StatusBar1, 1), c.said + f.dialogs.path) << c.language;
    std::remove(f.dialogs.path.c_str());
  }
}

TEST(FailureMemory, AFileThatCannotBeWrittenIsNamedInTheStatusBar) {
  DiagFixture f(1);
  f.k.settings.languageIndex = 1;
  ASSERT_TRUE(f.onDiagnosisPage());
  f.readFailureMemoryOnce();
  // Cancelled: nothing written, nothing said.
  f.dialogs.path.clear();
  const std::string before = f.window.panelText(C::StatusBar1, 1);
  f.window.click(C::Button43);
  EXPECT_EQ(f.window.panelText(C::StatusBar1, 1), before);
  // A folder that does not exist.
  f.dialogs.path = tempPath("no-such-folder/failures.txt");
  f.window.click(C::Button43);
  const std::string said = f.window.panelText(C::StatusBar1, 1);
  // The reason after the last colon is left open; only the path and the wording before it are
  // fixed.
  EXPECT_NE(said.find("Failure memory NOT written: " + f.dialogs.path + ": "), std::string::npos)
      << said;
  EXPECT_FALSE(std::filesystem::exists(f.dialogs.path));
  // A directory in the file's place is refused, not replaced.
  f.dialogs.path = tempPath("a-folder");
  std::filesystem::create_directory(f.dialogs.path);
  f.window.click(C::Button43);
  EXPECT_NE(f.window.panelText(C::StatusBar1, 1).find("NOT written"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(f.dialogs.path));
  // Removes only an empty directory and throws otherwise, so the test would also fail if the
  // export had left something inside.
  std::filesystem::remove(f.dialogs.path);
}

}  // namespace
}  // namespace kinexa::test
