// The two file buttons in the window: what a save writes, what a load sends and shows, and
// what the operator is told when a file is refused, cannot be written or was not taken.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <functional>

#include <algorithm>
#include <filesystem>

#include "files/file_handlers.h"
#include "files/files_fixture.h"
#include "files/parameter_load.h"
#include "params/store.h"

namespace kinexa::test {
namespace {

using C = ControlId;

bool has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

// The commands the drive heard since its log was last cleared, without the poll's reads.
std::vector<std::string> heard(const sim::SimulatedDrive& drive) {
  std::vector<std::string> result;
  for (std::string text : drive.commandTexts()) {
    // Data bytes as the test writes them: zero bytes as '0'-less dots.
    std::replace(text.begin(), text.end(), '\0', '.');
    result.push_back(text);
  }
  return result;
}

// A drive of `model` read out and at rest, its command log cleared.
void settleAndClear(FilesFixture& f) {
  ASSERT_TRUE(f.settle());
  f.drive.clearLog();
}

TEST(SaveParameterFile, TheDialogIsPreparedByModelAndTheFileWritten) {
  const struct {
    int model;
    const char* extension;
    const char* filter;
    std::size_t size;
  } cases[] = {{1, "Q11", "Q11 (*.Q11 *.q11)", 572},
               {6, "Q16", "Q16 (*.Q16 *.q16)", 572},
               {8, "Q18", "Q18 (*.Q18 *.q18)", 1775}};
  for (const auto& c : cases) {
    FilesFixture f(c.model);
    ASSERT_TRUE(readOut(f));
    const std::string path = f.save("set-up");
    ASSERT_EQ(f.dialogs.saveSpecs.size(), 1u);
    const FileDialogSpec& spec = f.dialogs.saveSpecs[0];
    EXPECT_EQ(spec.defaultExtension, c.extension);
    EXPECT_EQ(spec.fileName, "");
    EXPECT_EQ(spec.filters, (std::vector<std::string>{c.filter, "All files (*)"}));
    const std::vector<std::uint8_t> bytes = readBytes(path);
    EXPECT_EQ(bytes.size(), c.size);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), expectedHeader(c.model));
  }
}

// e-row 0 keeps the last full read-out's target: a target read back after "Set" or sent by
// the cycle program is shown in Memo2, and a file saved afterwards holds the read-out's.
TEST(SaveParameterFile, RowZeroHoldsTheReadOutsTargetHoweverTheTargetReachedTheDrive) {
  const struct {
    const char* way;
    std::function<void(FilesFixture&)> send;  // leaves a new target with the drive
    const char* shown;                        // Memo2 afterwards
  } cases[] = {
      {"read-out only", [](FilesFixture&) {}, "+0001500"},
      {"set-point Set",
       [](FilesFixture& f) {
         f.window.typeText(ControlId::Memo52, "2500");
         f.window.click(ControlId::Button2);
         f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::ReadSetPoint; }, 20);
         f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }, 20);
       },
       "+0002500"},
      {"cycle target",
       [](FilesFixture& f) {
         f.k.settings.cyclePositions[0] = 3000;
         f.window.click(ControlId::Button53);
         f.window.setChecked(ControlId::CheckBox1, true);
         f.window.click(ControlId::Button3);
         f.tickUntil([&] { return f.k.cycle.cycleStep >= 1; }, 100);
         f.window.click(ControlId::Button4);
       },
       "+0003000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    FilesFixture f(1);
    ASSERT_TRUE(f.drive.setEParameter(0, 1500));
    ASSERT_TRUE(f.settle());
    c.send(f);
    EXPECT_EQ(f.window.state(ControlId::Memo2).caption, c.shown);
    // Any later display of the e-rows keeps showing the drive's target.
    f.window.typeText(ControlId::Memo54, "900000");
    f.window.click(ControlId::Button8);
    f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::ReReadE; }, 20);
    f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }, 100);
    EXPECT_EQ(f.window.state(ControlId::Memo2).caption, c.shown);

    std::vector<std::uint8_t> expected = readBytes(f.save("set-up"));
    ASSERT_EQ(expected.size(), 572u);
    std::vector<std::uint8_t> bytes = expected;
    putValue(expected, FileLayout::Short, Family::E, 0, "+0001500");
    EXPECT_EQ(bytes, expected);
  }
}

TEST(SaveParameterFile, WithNoModelTheFileIsAllZeroAfterTheTag) {
  FilesFixture f(1);
  const std::string path = f.save("nothing");
  EXPECT_EQ(f.dialogs.saveSpecs.at(0).defaultExtension, "Qxx");
  std::vector<std::uint8_t> expected(572, 0);
  std::copy_n("KX**", 4, expected.begin());
  EXPECT_EQ(readBytes(path), expected);
}

// Every file dialog opens where the operator chose a file last; at first the front end's
// own start folder (empty here). A cancelled dialog leaves the folder as it was.
TEST(FileDialogs, OpenInTheFolderOfTheFileChosenLast) {
  FilesFixture f(1);
  ASSERT_TRUE(f.settle());
  const std::string path = f.save("first.Q11");
  f.dialogs.savePath.clear();
  f.window.click(C::Button41);
  f.dialogs.openPath.clear();
  f.window.click(C::Button42);
  ASSERT_EQ(f.dialogs.saveSpecs.size(), 2u);
  EXPECT_EQ(f.dialogs.saveSpecs[0].folder, "");
  EXPECT_EQ(f.dialogs.saveSpecs[1].folder, f.folder);
  EXPECT_EQ(f.dialogs.openSpecs.at(0).folder, f.folder);
  EXPECT_EQ(path.rfind(f.folder + "/", 0), 0u);
}

// A save that worked says so, naming the file, in the operator's language.
TEST(SaveParameterFile, AWrittenFileIsNamedInTheStatusBar) {
  const struct {
    int language;
    const char* said;
  } cases[] = {{0, "  Parameter gespeichert: "}, {1, "  Parameters saved: "}};
  for (const auto& c : cases) {
    FilesFixture f(1);
    f.k.settings.languageIndex = c.language;
    ASSERT_TRUE(f.settle());
    const std::string path = f.save("set-up.Q11");
    ASSERT_EQ(readBytes(path).size(), 572u);
    EXPECT_EQ(f.message(), c.said + path) << c.language;
    // It stands long enough to be read, as a refused save does.
    f.tickUntil([] { return false; }, 50);
    EXPECT_EQ(f.message(), c.said + path) << c.language;
  }
}

TEST(SaveParameterFile, AFileThatCannotBeWrittenIsNamedWithTheReason) {
  FilesFixture f(1);
  f.k.settings.languageIndex = 1;
  ASSERT_TRUE(f.settle());
  const std::string identity = f.message();
  const std::string path = f.save("no-such-folder/set-up.Q11");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(has(f.message(), "Parameters NOT saved: " + path + ": ")) << f.message();
  EXPECT_EQ(f.message().find(path), f.message().rfind(path)) << "the path named once";
  // The next poll ticks leave the message standing long enough to be read; then the identity
  // line is back.
  f.tickUntil([] { return false; }, 50);
  EXPECT_TRUE(has(f.message(), "NOT saved")) << f.message();
  f.tickUntil([] { return false; }, 20);
  EXPECT_EQ(f.message(), identity);
  // A cancelled dialog writes nothing and says nothing.
  f.dialogs.savePath.clear();
  f.window.setPanelText(C::StatusBar1, 1, "");
  f.window.click(C::Button41);
  EXPECT_EQ(f.message(), "");
}

TEST(LoadParameterFile, Model1SendsOneWritePerTickThenTheModeAndThePollPausesMeanwhile) {
  FilesFixture f(1);
  f.k.settings.languageIndex = 1;
  std::vector<std::uint8_t> bytes = blankFile(FileLayout::Short, "QM11", "13");
  putValue(bytes, FileLayout::Short, Family::E, 3, "+0004711");
  putValue(bytes, FileLayout::Short, Family::G, 0, "00450");
  const std::string path = f.folder + "/a.Q11";
  writeBytes(path, bytes);
  settleAndClear(f);
  f.startLoad(path);

  const FileDialogSpec& spec = f.dialogs.openSpecs.at(0);
  EXPECT_EQ(spec.defaultExtension, "Q11");
  EXPECT_EQ(spec.fileName, "*.Q11");
  EXPECT_EQ(f.dialogs.questions.at(0), " Overwrite motor parameters ? ");
  // The click only prepares the load.
  EXPECT_TRUE(f.drive.commandTexts().empty());
  EXPECT_EQ(f.statusText(), "  Writing parameters...");

  // Each tick sends one write and nothing of the poll; the window between two ticks counts.
  std::vector<std::string> sent;
  for (int n = 1; n <= 45; ++n) {
    runNextTick(f.k, f.schedule);
    const std::vector<std::string> tick = heard(f.drive);
    f.drive.clearLog();
    ASSERT_EQ(tick.size(), 1u) << "tick " << n;
    sent.push_back(tick[0]);
    EXPECT_EQ(f.statusText(), "  Writing parameters... " + std::to_string(n) + "/45");
    EXPECT_TRUE(f.window.state(C::Timer1).enabled);
  }
  EXPECT_EQ(sent[0], "F0........");
  EXPECT_EQ(sent[3], "F3+0004711");
  EXPECT_EQ(sent[5], "F5........");
  EXPECT_EQ(sent[6], "H0000450");
  EXPECT_EQ(sent[17], "H13.....");
  EXPECT_EQ(sent[18], "H14.....");
  EXPECT_EQ(sent[41], "H44.....");
  EXPECT_EQ(std::vector<std::string>(sent.end() - 3, sent.end()),
            (std::vector<std::string>{"T1", "L1", "X1"}));
  // The drive took what it could: the mode and the values with digits.
  EXPECT_EQ(f.drive.modeFlags(), 0x13);
  EXPECT_EQ(f.drive.eParameter(3), "+0004711");
  EXPECT_EQ(f.drive.gParameter(0), "00450");
  // The zero rows were refused, which the operator is told with the last write, before the
  // read-back question.
  EXPECT_TRUE(has(f.message(), "Parameters written: 5 of 45 acknowledged, 40 refused (F0 F1 F2 F4"))
      << f.message();
  EXPECT_EQ(f.dialogs.questions.size(), 1u);

  // The next tick asks (no read-back here) and hands back to the poll, which reads again.
  EXPECT_EQ(f.tickCommands(), "");
  EXPECT_EQ(f.dialogs.questions.size(), 2u);
  EXPECT_EQ(f.statusText(), " ");
  EXPECT_EQ(f.k.link.linkPhase, LinkPhase::Poll);
  EXPECT_EQ(f.window.state(C::Timer1).interval, kSearchIntervalMs);
  EXPECT_TRUE(has(f.tickCommands(), "z")) << "the poll goes on";
}

TEST(LoadParameterFile, ASavedSetUpGoesIntoAReplacementDrive) {
  const std::string folder = freshFolder("replacement");
  for (int model : {1, 2, 4, 6, 7, 8}) {
    SCOPED_TRACE(model);
    FilesFixture old(model);
    // The old drive was set up: values inside every range its lists allow.
    old.drive.setEParameter(3, 1234);
    old.drive.setEParameter(4, 250);
    old.drive.setGParameter(0, 777);
    old.drive.setGParameter(13, 5);
    if (model != 2 && model != 6 && model != 7) old.drive.setGParameter(25, 2);
    old.drive.setModeFlags(0x05);
    ASSERT_TRUE(old.settle());
    const std::string path = old.save("old");

    FilesFixture fresh(model);
    fresh.k.settings.languageIndex = 1;
    ASSERT_TRUE(fresh.settle());
    fresh.drive.clearLog();
    fresh.load(path, {true, true});  // overwrite, then read back
    for (int n = 0; n < kERows; ++n) {
      if (old.drive.hasEParameter(n)) {
        EXPECT_EQ(fresh.drive.eParameter(n), old.drive.eParameter(n)) << "e" << n;
      }
    }
    for (int n = 0; n < kGRows; ++n) {
      if (old.drive.hasGParameter(n)) {
        EXPECT_EQ(fresh.drive.gParameter(n), old.drive.gParameter(n)) << "g" << n;
      }
    }
    EXPECT_EQ(fresh.drive.modeFlags() & 0x17, 0x05);
    EXPECT_TRUE(has(fresh.message(), "Read back: the drive holds every value of the file"))
        << fresh.message();
  }
}

TEST(LoadParameterFile, AFileItCannotUseChangesNothingAndSaysWhy) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    int language;
    const char* message;
  } cases[] = {
      {"model 2 file", blankFile(FileLayout::Short, "QM12"), 1,
       "is a QM12 file; the drive is a QM11"},
      {"model 2 file, German", blankFile(FileLayout::Short, "QM12"), 0,
       "ist eine QM12-Datei; der Antrieb ist ein QM11"},
      {"no header", blankFile(FileLayout::Short, "ABCD"), 1, "is header \"KX**ABCD\""},
      {"model 8 size", blankFile(FileLayout::Long, "QM18"), 1,
       "has 1775 bytes; a QM11 parameter file has 572"},
      {"cut short, German", std::vector<std::uint8_t>(300, '0'), 0, "hat 300 Bytes"},
      // Only the start of a long file is read; its size is named as it is.
      {"a megabyte", std::vector<std::uint8_t>(1 << 20, '0'), 1, "has 1048576 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FilesFixture f(1);
    f.k.settings.languageIndex = c.language;
    settleAndClear(f);
    const auto before = f.k.params.gRows;
    const std::string path = f.folder + "/x.Q11";
    writeBytes(path, c.bytes);
    f.load(path);
    EXPECT_TRUE(f.dialogs.questions.empty());
    EXPECT_TRUE(heard(f.drive).empty());
    EXPECT_EQ(f.k.params.gRows, before);
    const std::string start = c.language == 1 ? "  Not loaded: " : "  Nicht geladen: ";
    EXPECT_TRUE(has(f.message(), start + path)) << f.message();
    EXPECT_TRUE(has(f.message(), c.message)) << f.message();
    // A save afterwards writes the drive's own parameters, not the file's.
    const std::vector<std::uint8_t> saved = readBytes(f.save("after.Q11"));
    EXPECT_EQ(std::string(saved.begin() + 184, saved.begin() + 189), f.drive.gParameter(0));
  }
}

TEST(LoadParameterFile, CancelAtTheQuestionChangesNothing) {
  FilesFixture f(1);
  const std::string path = f.folder + "/a.Q11";
  std::vector<std::uint8_t> bytes = blankFile(FileLayout::Short, "QM11");
  putValue(bytes, FileLayout::Short, Family::G, 0, "00999");
  writeBytes(path, bytes);
  settleAndClear(f);
  const auto before = f.k.params.gRows;
  f.load(path, {false});
  EXPECT_EQ(f.dialogs.questions.size(), 1u);
  EXPECT_TRUE(heard(f.drive).empty());
  EXPECT_EQ(f.k.params.gRows, before);
  EXPECT_TRUE(f.window.state(C::Timer1).enabled);
  // The question in English for the English operator.
  f.k.settings.languageIndex = 1;
  f.load(path, {false});
  EXPECT_EQ(f.dialogs.questions.at(1), " Overwrite motor parameters ? ");
}

TEST(LoadParameterFile, WithNoModelAFileIsShownAndNothingSent) {
  const struct {
    const char* tag;
    int model;
  } cases[] = {{"QM14", 4}, {"QM12", 2}, {"XY99", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    FilesFixture f(1);
    std::vector<std::uint8_t> bytes = blankFile(FileLayout::Short, c.tag);
    putValue(bytes, FileLayout::Short, Family::E, 3, "+0000042");
    putValue(bytes, FileLayout::Short, Family::G, 0, "00321");
    const std::string path = f.folder + "/customer.Q14";
    writeBytes(path, bytes);
    f.load(path);
    EXPECT_EQ(f.dialogs.openSpecs.at(0).defaultExtension, "*");
    EXPECT_EQ(f.dialogs.openSpecs.at(0).fileName, "*.*");
    EXPECT_TRUE(f.dialogs.questions.empty());
    EXPECT_TRUE(f.drive.commandTexts().empty());
    EXPECT_EQ(f.k.link.modelCode, c.model);
    EXPECT_EQ(rowText(f.k.params, Family::G, 0), "00321");
    EXPECT_TRUE(has(f.window.state(C::Memo9).caption, "321")) << f.window.state(C::Memo9).caption;
    EXPECT_TRUE(has(f.message(), "nichts an einen Antrieb gesendet")) << f.message();
    // The model's own controls: the digital output function only models 4, 5 and 8 have.
    EXPECT_EQ(f.window.state(C::ComboBox25).enabled, c.model == 4);
  }
}

TEST(LoadParameterFile, WithNoModelAModel8FileCanBeLookedAtToo) {
  FilesFixture f(1);
  std::vector<std::uint8_t> bytes = blankFile(FileLayout::Long, "QM18");
  putValue(bytes, FileLayout::Long, Family::G, 160, "00003");
  const std::string path = f.folder + "/customer.Q18";
  writeBytes(path, bytes);
  f.load(path);
  EXPECT_EQ(f.k.link.modelCode, 8);
  EXPECT_EQ(rowText(f.k.params, Family::G, 160), "00003");
  EXPECT_TRUE(f.drive.commandTexts().empty());
}

TEST(LoadParameterFile, Model8WithAForeignHeaderShowsTheFileAndSendsNothing) {
  FilesFixture f(8);
  settleAndClear(f);
  std::vector<std::uint8_t> bytes = blankFile(FileLayout::Long, "QM11");
  putValue(bytes, FileLayout::Long, Family::G, 100, "04242");
  const std::string path = f.folder + "/odd.Q18";
  writeBytes(path, bytes);
  f.load(path);
  EXPECT_TRUE(f.dialogs.questions.empty());
  EXPECT_TRUE(heard(f.drive).empty());
  EXPECT_EQ(f.k.link.modelCode, 8);
  EXPECT_EQ(rowText(f.k.params, Family::G, 100), "04242");
  EXPECT_TRUE(has(f.message(), "Nur angezeigt, nicht geschrieben")) << f.message();
}

TEST(LoadParameterFile, TheModeTextDecidesTheModeCommands) {
  const struct {
    int model;
    const char* modeText;
    std::vector<std::string> tail;
  } cases[] = {
      {1, "13", {"T1", "L1", "X1"}},
      {1, "06", {"H44.....", "T0", "X0"}},
      {7, "00", {"H24.....", "T0", "L0", "X0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.modeText);
    FilesFixture f(c.model);
    const std::string path = f.folder + "/m";
    writeBytes(path, blankFile(FileLayout::Short, expectedHeader(c.model).substr(4), c.modeText));
    settleAndClear(f);
    f.load(path);
    const std::vector<std::string> sent = heard(f.drive);
    ASSERT_GE(sent.size(), c.tail.size());
    EXPECT_EQ(std::vector<std::string>(sent.end() - static_cast<long>(c.tail.size()), sent.end()),
              c.tail);
  }
}

TEST(LoadParameterFile, Model7LeavesE5AloneAndModel6WritesRow27) {
  FilesFixture f7(7);
  std::vector<std::uint8_t> bytes = blankFile(FileLayout::Short, "QM17");
  writeBytes(f7.folder + "/f", bytes);
  settleAndClear(f7);
  f7.load(f7.folder + "/f");
  const std::vector<std::string> sent7 = heard(f7.drive);
  EXPECT_EQ(sent7.at(4), "F4........");
  EXPECT_EQ(sent7.at(5), "H00.....");

  FilesFixture f6(6);
  bytes = blankFile(FileLayout::Short, "QM16");
  putValue(bytes, FileLayout::Short, Family::G, 27, "00027");
  writeBytes(f6.folder + "/f", bytes);
  settleAndClear(f6);
  f6.load(f6.folder + "/f");
  const std::vector<std::string> sent6 = heard(f6.drive);
  EXPECT_NE(std::find(sent6.begin(), sent6.end(), "H2700027"), sent6.end());
}

TEST(LoadParameterFile, TheReadBackListsTheValuesTheDriveDidNotTake) {
  FilesFixture f(1);
  ASSERT_TRUE(f.settle());
  const std::string path = f.save("good.Q11");
  std::vector<std::uint8_t> bytes = readBytes(path);
  putValue(bytes, FileLayout::Short, Family::G, 16, "00009");  // a list of three items
  putValue(bytes, FileLayout::Short, Family::G, 5, "00055");
  writeBytes(path, bytes);
  f.drive.clearLog();
  f.startLoad(path, {true, true});
  // One command a tick, writes and reads alike; the status line says what runs.
  for (int tick = 0; tick < 200 && parameterLoadRunning(f.k); ++tick) {
    const std::size_t before = f.drive.commandTexts().size();
    runNextTick(f.k, f.schedule);
    ASSERT_LE(f.drive.commandTexts().size(), before + 1) << "tick " << tick;
    if (f.k.link.linkPhase == LinkPhase::LoadReadBack) {
      EXPECT_TRUE(has(f.statusText(), "Lese Parameter zur")) << f.statusText();
    }
  }
  ASSERT_FALSE(parameterLoadRunning(f.k));
  EXPECT_TRUE(has(f.message(),
                  "Zur\xFC"
                  "ckgelesen: 1 Parameter vom Antrieb nicht \xFC"
                  "bernommen: g16"))
      << f.message();
  ASSERT_EQ(f.dialogs.questions.size(), 3u);
  EXPECT_EQ(f.dialogs.questions[1], readBackQuestion(0));
  EXPECT_TRUE(has(f.dialogs.questions[2], "g16 InPosMode: Datei 00009, Antrieb 00000"))
      << f.dialogs.questions[2];
  // The store now holds what the drive reports.
  EXPECT_EQ(rowText(f.k.params, Family::G, 16), "00000");
  EXPECT_EQ(rowText(f.k.params, Family::G, 5), "00055");
  EXPECT_EQ(f.drive.gParameter(5), "00055");
  // Nothing of the poll between the writes and the reads.
  const std::vector<std::string> sent = heard(f.drive);
  const auto firstRead = std::find(sent.begin(), sent.end(), "e0");
  ASSERT_NE(firstRead, sent.end());
  EXPECT_EQ(std::find(sent.begin(), firstRead, "z"), firstRead);
  EXPECT_TRUE(f.window.state(C::Timer1).enabled);
}

// A read-back that gets no answer has lost the link, as any other exchange would: it reads no
// further, counts nothing as taken or not taken, and the link searches the drive again.
TEST(LoadParameterFile, AReadBackWithoutAnAnswerLosesTheLink) {
  FilesFixture f(1);
  f.k.settings.languageIndex = 1;
  ASSERT_TRUE(f.settle());
  const std::string path = f.save("silent.Q11");
  f.drive.clearLog();
  // The 45 writes and two reads are answered, then the drive falls silent.
  f.drive.setFault(sim::Fault::SilentAfterCommands, 47);
  f.load(path, {true, true});
  const std::vector<std::string> sent = heard(f.drive);
  ASSERT_EQ(sent.size(), 48u);
  EXPECT_EQ(sent.back(), "e2");
  EXPECT_EQ(f.dialogs.questions.size(), 2u);  // no list of values not taken
  EXPECT_FALSE(has(f.message(), "not taken")) << f.message();
  EXPECT_FALSE(has(f.message(), "holds every value")) << f.message();
  EXPECT_TRUE(has(f.message(), "link")) << f.message();
  EXPECT_EQ(f.k.link.linkPhase, LinkPhase::StartSearch);
  EXPECT_TRUE(f.window.state(C::Timer1).enabled);
  f.statusTexts.clear();
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase != LinkPhase::StartSearch; }, 5));
  ASSERT_FALSE(f.statusTexts.empty());
  EXPECT_TRUE(has(f.statusTexts.front(), "Seaching")) << f.statusTexts.front();
  EXPECT_EQ(f.k.link.modelCode, 0);
}

// A drive that falls silent during the writes is no lost link there: every write still goes
// out and each one unanswered is counted; the poll after the load finds the drive gone.
TEST(LoadParameterFile, WritesTheDriveNoLongerAnswersAreCountedAsUnanswered) {
  FilesFixture f(1);
  f.k.settings.languageIndex = 1;
  ASSERT_TRUE(f.settle());
  const std::string path = f.save("fading.Q11");
  f.drive.clearLog();
  f.drive.setFault(sim::Fault::SilentAfterCommands, 10);
  f.load(path);
  EXPECT_EQ(heard(f.drive).size(), 45u);
  EXPECT_TRUE(has(f.message(), "Parameters written: 10 of 45 acknowledged, 35 not answered"))
      << f.message();
  EXPECT_EQ(f.k.link.linkPhase, LinkPhase::Poll);
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::StartSearch; }, 5));
}

// A stop between two writes (the command line's Ctrl-C) sends no further write, tells what
// went out and gives the line back to the poll.
TEST(LoadParameterFile, AStopBetweenTwoWritesSendsNoMore) {
  FilesFixture f(1);
  f.k.settings.languageIndex = 1;
  ASSERT_TRUE(f.settle());
  const std::string path = f.save("stopped.Q11");
  f.drive.clearLog();
  f.startLoad(path);
  for (int n = 0; n < 3; ++n) runNextTick(f.k, f.schedule);
  stopParameterLoad(f.k);
  EXPECT_FALSE(parameterLoadRunning(f.k));
  const std::vector<std::string> sent = heard(f.drive);
  ASSERT_EQ(sent.size(), 3u);
  for (const std::string& text : sent) EXPECT_EQ(text[0], 'F') << text;
  EXPECT_TRUE(has(f.message(), "Parameters written: 3 of 3 acknowledged")) << f.message();
  const std::string next = f.tickCommands();
  EXPECT_TRUE(has(next, "z")) << next;
  EXPECT_FALSE(has(next, "F3")) << next;
  EXPECT_EQ(f.dialogs.questions.size(), 1u);  // no read-back question after a stop
}

TEST(LoadParameterFile, ALoadDuringTheReadOutLetsTheReadOutGoOn) {
  FilesFixture f(1);
  const std::string path = f.folder + "/a.Q11";
  writeBytes(path, blankFile(FileLayout::Short, "QM11", "00"));
  ASSERT_TRUE(f.identify());
  ASSERT_TRUE(f.tickUntil([&] { return f.k.exchange.exchangeOpen == 1; }));
  f.statusTexts.clear();
  f.load(path);
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }, 500));
  for (const std::string& text : f.statusTexts) EXPECT_FALSE(has(text, "Seaching")) << text;
}

TEST(LoadParameterFile, APathThatIsNoRegularFileIsRefusedAtOnce) {
  FilesFixture f(1);
  f.k.settings.languageIndex = 1;
  settleAndClear(f);
  // A FIFO; Windows has none, and its NUL device stands in.
#ifdef _WIN32
  const std::string special = "NUL";
#else
  const std::string special = f.folder + "/pipe.Q11";
  ASSERT_EQ(mkfifo(special.c_str(), 0600), 0);
#endif
  for (const std::string& path : {special, f.folder, f.folder + "/missing.Q11"}) {
    f.load(path);
    EXPECT_TRUE(has(f.message(), "  Not loaded: " + path)) << f.message();
    EXPECT_TRUE(heard(f.drive).empty());
  }
}

// Every byte a load would send is a value of its field, checked before the first goes out:
// a file that holds anything else is refused with its rows named, and the drive hears
// nothing of it.
TEST(LoadParameterFile, AFileHoldingNoValuesIsRefusedBeforeAnythingIsSent) {
  // A right-sized file whose body is noise, behind a good header.
  std::vector<std::uint8_t> noise = blankFile(FileLayout::Short, "QM11");
  std::uint32_t seed = 20;
  for (std::size_t i = 8; i < noise.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    noise[i] = static_cast<std::uint8_t>(seed >> 16);
  }
  const auto file = [](int model, const char* modeText, Family family = Family::E, int number = -1,
                       const std::string& value = {}) {
    const FileLayout layout = model == 8 ? FileLayout::Long : FileLayout::Short;
    std::vector<std::uint8_t> bytes =
        blankFile(layout, expectedHeader(model).substr(4), std::string(modeText, 2));
    if (number >= 0) putValue(bytes, layout, family, number, value);
    return bytes;
  };
  const struct {
    const char* name;
    int model;
    int language;
    std::vector<std::uint8_t> bytes;
    const char* rows;  // the rows named, after "holds no value in" / "enthält keinen Wert in"
  } cases[] = {
      {"a random body", 1, 1, noise, " e0 e1 e2 e3 e4 e5 g00 g01 ... ("},
      {"a start and a reset inside a value", 1, 1,
       file(1, "00", Family::E, 0, std::string("m\rS11100", 8)), " e0;"},
      {"a g-row with a letter", 4, 0, file(4, "00", Family::G, 9, "0045m"), " g09;"},
      {"a value cut short by zero bytes", 8, 1,
       file(8, "00", Family::E, 12, std::string("+12345\0\0", 8)), " e12;"},
      {"a g-row with a sign", 6, 1, file(6, "00", Family::G, 27, "+0045"), " g27;"},
      {"a damaged mode text", 1, 1, file(1, "G1"), " mode;"},
      {"a mode text of zero bytes", 7, 0, file(7, std::string("\0\0", 2).c_str()), " Modus;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FilesFixture f(c.model);
    settleAndClear(f);
    f.k.settings.languageIndex = c.language;
    const auto before = f.k.params.gRows;
    const std::string path = f.folder + "/damaged";
    writeBytes(path, c.bytes);
    f.load(path, {true, true});
    EXPECT_TRUE(heard(f.drive).empty());
    EXPECT_TRUE(f.dialogs.questions.empty());  // refused before the question
    EXPECT_EQ(f.k.params.gRows, before);
    const std::string head = c.language == 1
                                 ? "  Not loaded: " + path + " holds no value in"
                                 : "  Nicht geladen: " + path + " enth\xE4lt keinen Wert in";
    EXPECT_TRUE(has(f.message(), head + c.rows)) << f.message();
    EXPECT_TRUE(has(f.message(), c.language == 1 ? "nothing was sent" : "nichts gesendet"))
        << f.message();
    EXPECT_TRUE(f.window.state(C::Timer1).enabled);
  }
}

TEST(LoadParameterFile, TheModeTextTakesHexDigitsOfEitherCase) {
  std::vector<std::vector<std::string>> sent;
  for (const char* modeText : {"1a", "1A"}) {
    FilesFixture f(1);
    const std::string path = f.folder + "/m.Q11";
    writeBytes(path, blankFile(FileLayout::Short, "QM11", modeText));
    settleAndClear(f);
    f.load(path);
    sent.push_back(heard(f.drive));
    ASSERT_EQ(sent.back().size(), 45u) << modeText;
    EXPECT_EQ(std::vector<std::string>(sent.back().end() - 3, sent.back().end()),
              (std::vector<std::string>{"T0", "L1", "X1"}));
  }
  EXPECT_EQ(sent[0], sent[1]);
}

// The last guard, for any caller: a store holding no value in a row the load sends (or a
// damaged mode text) sends nothing.
TEST(LoadParameterFile, TheWritesThemselvesSendNothingOfAStoreHoldingNoValues) {
  for (const bool modeDamaged : {false, true}) {
    FilesFixture f(1);
    settleAndClear(f);
    if (modeDamaged) {
      f.k.live.modeText = {'Z', '1', '\0'};
    } else {
      const std::string crafted = "m\rS11100";
      std::copy(crafted.begin(), crafted.end(), f.k.params.eRows[3].begin());
    }
    EXPECT_FALSE(startParameterLoad(f.k, true));
    EXPECT_EQ(f.k.link.linkPhase, LinkPhase::Poll);
    EXPECT_TRUE(f.drive.commandTexts().empty());
  }
}

// A file named when the program starts (no dialog): shown as the button shows a file while no
// drive is identified, nothing sent. The search then runs as usual: with no drive the pages
// keep the file's values, and a drive found replaces them with its own read-out.
TEST(ViewParameterFile, AFileNamedAtStartIsShownAndADriveFoundLaterReplacesIt) {
  const struct {
    const char* name;
    FileLayout layout;
    const char* tag;
    int model;        // taken from the file
    bool driveThere;  // the simulated drive answers the search
  } cases[] = {
      {"QM14 file, drive there", FileLayout::Short, "QM14", 4, true},
      {"QM18 file, no drive", FileLayout::Long, "QM18", 8, false},
      {"foreign header, no drive", FileLayout::Short, "XY99", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FilesFixture f(1);
    f.k.settings.languageIndex = 1;
    if (!c.driveThere) f.drive.setFault(sim::Fault::Silent);
    std::vector<std::uint8_t> bytes = blankFile(c.layout, c.tag);
    putValue(bytes, c.layout, Family::G, 0, "00321");
    const std::string path = f.folder + "/customer.Q14";
    writeBytes(path, bytes);

    ASSERT_TRUE(viewParameterFile(f.k, path));
    EXPECT_TRUE(f.dialogs.openSpecs.empty());
    EXPECT_TRUE(f.dialogs.questions.empty());
    EXPECT_TRUE(f.drive.commandTexts().empty());
    EXPECT_EQ(f.k.link.modelCode, c.model);
    EXPECT_EQ(rowText(f.k.params, Family::G, 0), "00321");
    EXPECT_TRUE(has(f.window.state(C::Memo9).caption, "321")) << f.window.state(C::Memo9).caption;
    EXPECT_EQ(f.window.state(C::ComboBox25).enabled, c.model == 4 || c.model == 8);
    EXPECT_TRUE(has(f.message(), "  Shown from " + path)) << f.message();
    EXPECT_TRUE(has(f.message(), "nothing was sent to a drive")) << f.message();

    // The search goes on; whatever it sends, no write of the file goes out.
    if (c.driveThere) {
      ASSERT_TRUE(f.settle());
      EXPECT_EQ(f.k.link.modelCode, 1);
      EXPECT_EQ(rowText(f.k.params, Family::G, 0), f.drive.gParameter(0));
    } else {
      f.tickUntil([] { return false; }, 100);
      EXPECT_EQ(rowText(f.k.params, Family::G, 0), "00321");
      EXPECT_TRUE(has(f.window.state(C::Memo9).caption, "321"));
    }
    for (const std::string& command : f.drive.commandTexts())
      EXPECT_TRUE(command.empty() || (command[0] != 'F' && command[0] != 'H' && command[0] != 'f' &&
                                      command[0] != 'h'))
          << command;
  }
}

// A file that cannot be shown is said in the status bar in the button's words, and the pages
// and the store stay as they were. (A file of the right size is shown whatever it holds.)
TEST(ViewParameterFile, AFileThatCannotBeShownIsSaidAndChangesNothing) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;  // empty: no file at all
    int language;
    const char* message;
  } cases[] = {
      {"missing", {}, 1, "does not exist"},
      {"missing, German", {}, 0, "existiert nicht"},
      {"cut short", std::vector<std::uint8_t>(300, '0'), 1,
       "has 300 bytes; a parameter file has 572 (QM18: 1775)"},
      {"between the sizes, German", std::vector<std::uint8_t>(1000, 'x'), 0,
       "hat 1000 Bytes; eine Parameterdatei hat 572 (QM18: 1775)"},
      {"a megabyte", std::vector<std::uint8_t>(1 << 20, '0'), 1, "has 1048576 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FilesFixture f(1);
    f.k.settings.languageIndex = c.language;
    const std::string path = f.folder + "/bad.Q11";
    if (!c.bytes.empty()) writeBytes(path, c.bytes);
    const auto before = f.k.params.gRows;
    const std::string memoBefore = f.window.state(C::Memo9).caption;

    EXPECT_FALSE(viewParameterFile(f.k, path));
    EXPECT_TRUE(has(f.message(), path)) << f.message();
    EXPECT_TRUE(has(f.message(), c.message)) << f.message();
    EXPECT_EQ(f.k.link.modelCode, 0);
    EXPECT_EQ(f.k.params.gRows, before);
    EXPECT_EQ(f.window.state(C::Memo9).caption, memoBefore);
    EXPECT_TRUE(f.drive.commandTexts().empty());
  }
}

// With a drive identified the pages keep its values: a file does not pass for them.
TEST(ViewParameterFile, WithADriveIdentifiedTheFileIsNotShown) {
  FilesFixture f(1);
  f.k.settings.languageIndex = 1;
  settleAndClear(f);
  std::vector<std::uint8_t> bytes = blankFile(FileLayout::Short, "QM14");
  putValue(bytes, FileLayout::Short, Family::G, 0, "00321");
  const std::string path = f.folder + "/customer.Q14";
  writeBytes(path, bytes);
  const auto before = f.k.params.gRows;
  EXPECT_FALSE(viewParameterFile(f.k, path));
  EXPECT_EQ(f.k.link.modelCode, 1);
  EXPECT_EQ(f.k.params.gRows, before);
  EXPECT_TRUE(f.dialogs.questions.empty());
  EXPECT_TRUE(heard(f.drive).empty());
  EXPECT_EQ(f.message(), "  Not shown: " + path + "; the pages show the connected QM11");
}

}  // namespace
}  // namespace kinexa::test
