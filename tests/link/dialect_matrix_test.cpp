// The technician's round against a drive in every dialect the drive command set allows, on
// models 1, 2, 6, 7 and 8: identify, read out, change a parameter (and one the drive refuses),
// save, load, diagnosis, failure memory, start and stop, a cycle step and the terminal's first
// bytes, through the window model on the virtual clock. The tool may rely only on the reply
// lengths and the characters the command set names; every other byte is the drive's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "app/operator_actions.h"
#include "diag/diagnosis_reads.h"
#include "files/files_fixture.h"
#include "files/parameter_file.h"
#include "params/store.h"
#include "sim/dialect.h"

namespace kinexa::test {
namespace {

using C = ControlId;
using sim::Dialect;

struct Round {
  Dialect dialect;
  int model;
};

std::vector<Round> allRounds() {
  std::vector<Round> rounds;
  for (const Dialect& dialect : sim::namedDialects())
    for (int model : {1, 2, 6, 7, 8}) rounds.push_back({dialect, model});
  return rounds;
}

std::string roundName(const testing::TestParamInfo<Round>& info) {
  return info.param.dialect.name + "_Model" + std::to_string(info.param.model);
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Commands that change the drive; reads change nothing.
bool isChange(const std::string& command) {
  return !command.empty() && std::string("asegbjzrqv").find(command[0]) == std::string::npos;
}

// The parameter command texts of a model: one digit of e-number and two of g-number, one more
// on model code 8.
std::string eCommand(int model, char letter, int number) {
  char text[8];
  std::snprintf(text, sizeof text, "%c%0*d", letter, model == 8 ? 2 : 1, number);
  return text;
}
std::string gCommand(int model, char letter, int number) {
  char text[8];
  std::snprintf(text, sizeof text, "%c%0*d", letter, model == 8 ? 3 : 2, number);
  return text;
}

class DialectRound : public testing::TestWithParam<Round> {};

TEST_P(DialectRound, TheTechniciansRound) {
  const Round& r = GetParam();
  const int model = r.model;
  FilesFixture f(model, "dialect");
  f.k.settings.languageIndex = 1;
  f.drive.setDialect(r.dialect);
  // Hex letters in the status word (bits 13 and 15, which gate nothing) and in the mode flags
  // (bit 3 beside "e", loop positive), and a negative position.
  f.drive.setExtraStatusBits(0xA000);
  f.drive.setModeFlags(0x0B);
  f.drive.setPosition(-1500);

  // Identify and read out.
  ASSERT_TRUE(f.settle()) << "phase " << f.k.link.linkPhase << ", status " << f.statusText();
  EXPECT_EQ(f.k.link.modelCode, model);
  EXPECT_TRUE(has(f.identityLine(), sim::modelName(model))) << f.identityLine();
  for (int n = 0; n < kERows; ++n)
    if (f.drive.hasEParameter(n)) {
      EXPECT_EQ(rowText(f.k.params, Family::E, n), f.drive.eParameter(n)) << "e" << n;
    }
  for (int n = 0; n < kGRows; ++n)
    if (f.drive.hasGParameter(n) && !(model == 7 && n >= 19 && n <= 23)) {
      EXPECT_EQ(rowText(f.k.params, Family::G, n), f.drive.gParameter(n)) << "g" << n;
    }
  EXPECT_EQ(f.window.state(C::Memo9).caption, "00400");  // g0, "Regler P"
  EXPECT_EQ(f.k.live.livePosition, -1500);
  EXPECT_EQ(f.k.live.statusWord, 0xA000);
  EXPECT_EQ(modeChoice(f.k, ModeGroup::Direction), 1);
  EXPECT_EQ(modeChoice(f.k, ModeGroup::PositioningType), 1);
  EXPECT_EQ(modeChoice(f.k, ModeGroup::DriveMode), 0);
  ASSERT_TRUE(dismissStartPanel(f.k));
  const std::size_t identified = f.statusTexts.size();

  const auto settleAgain = [&] {
    return f.tickUntil(
        [&] {
          return f.k.link.linkPhase == LinkPhase::Poll && f.k.link.pendingRequest == kNoRequest;
        },
        400);
  };

  // A parameter change of each family, each re-read and shown.
  f.drive.clearLog();
  ASSERT_TRUE(setParameter(f.k, Family::G, 0, 120));
  ASSERT_TRUE(settleAgain());
  ASSERT_TRUE(setParameter(f.k, Family::E, 3, 1234));
  ASSERT_TRUE(settleAgain());
  std::vector<std::string> heard = f.drive.commandTexts();
  const std::string gWrite = gCommand(model, 'h', 0) + "00120";
  const std::string eWrite = eCommand(model, 'f', 3) + "+0001234";
  EXPECT_EQ(std::count(heard.begin(), heard.end(), gWrite), 1) << gWrite;
  EXPECT_EQ(std::count(heard.begin(), heard.end(), eWrite), 1) << eWrite;
  EXPECT_EQ(f.drive.gParameter(0), "00120");
  EXPECT_EQ(f.drive.eParameter(3), "+0001234");
  EXPECT_EQ(f.window.state(C::Memo9).caption, "00120");
  EXPECT_EQ(f.window.state(C::Memo6).caption, "+0001234");  // e3, "Kalibrierwert"

  // A set-point beyond the drive's limits: refused in the dialect's words; the read-back
  // shows what the drive holds, and the link stays.
  f.drive.clearLog();
  ASSERT_TRUE(setSetPoint(f.k, "1500000"));
  ASSERT_TRUE(settleAgain());
  heard = f.drive.commandTexts();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), eCommand(model, 'f', 0) + "+1500000"), 1);
  EXPECT_EQ(f.drive.eParameter(0), "+0000000");
  EXPECT_EQ(f.window.state(C::Memo2).caption, "+0000000");
  EXPECT_EQ(f.k.link.modelCode, model);

  // Save, change the drive behind the tool's back, load the file with its read-back.
  const std::string path = f.save("round");
  ParameterFile file;
  const std::vector<std::uint8_t> bytes = readBytes(path);
  ASSERT_EQ(parseParameterFile(bytes, file), 0) << path;
  EXPECT_EQ(fileModel(file), model);
  EXPECT_EQ(fileValueText(file, Family::E, 3), "+0001234");
  EXPECT_EQ(fileValueText(file, Family::G, 0), "00120");
  EXPECT_EQ(lower(std::string(file.modeText.data(), 2)), "0b");
  ASSERT_TRUE(f.drive.setEParameter(3, 77));
  ASSERT_TRUE(f.drive.setGParameter(0, 55));
  f.load(path, {true, true});
  EXPECT_EQ(f.drive.eParameter(3), "+0001234");
  EXPECT_EQ(f.drive.gParameter(0), "00120");
  EXPECT_EQ(f.drive.modeFlags(), 0x0B);
  EXPECT_TRUE(has(f.message(), "Read back: the drive holds every value of the file"))
      << f.message();
  ASSERT_TRUE(settleAgain());
  EXPECT_EQ(f.k.link.modelCode, model);

  // Diagnosis and failure memory.
  ASSERT_TRUE(showPage(f.k, MainPage::Diagnosis));
  f.drive.clearLog();
  bool failuresRead = false;
  ASSERT_TRUE(f.tickUntil(
      [&] {
        const LinkPhase phase = f.k.link.linkPhase;
        if (phase == LinkPhase::ReadFailureCodes || phase == LinkPhase::ReadFailureLetters)
          failuresRead = true;
        return failuresRead && phase == LinkPhase::Poll;
      },
      400));
  heard = f.drive.commandTexts();
  const bool letters = model == 2 || model == 7;
  const std::string failures = f.window.state(C::Memo91).caption;
  if (letters) {
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "j1"), 1);
    EXPECT_TRUE(has(failures, " 1:  B ")) << failures;
    EXPECT_TRUE(has(failures, " 2:  A ")) << failures;
  } else {
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "j10"), 1);
    EXPECT_TRUE(has(failures, " 1:  0bh ")) << failures;
    EXPECT_TRUE(has(failures, " 2:  06h ")) << failures;
  }
  if (model != 2) {  // a QM12 at rest reads no diagnostic values
    // 31.2 degrees and 120 mA; a QM17TS shows its values in fields of their own width.
    EXPECT_EQ(f.window.state(C::Memo42).caption, std::string(model == 7 ? "" : "  ") +
                                                     "31.2 \xB0"
                                                     "C ");
    EXPECT_EQ(f.window.state(C::Memo46).caption, std::string(model == 7 ? "" : "   ") + "120 mA ");
  }

  // The terminal's first bytes: what the drive sends, as it comes.
  ASSERT_TRUE(pressTerminalButton(f.k));
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.terminalMode == 1; }, 40));
  f.clock.sleepMs(50);
  f.drive.clearLog();
  typeTerminalKey(f.k, 'z');
  f.clock.sleepMs(50);  // the whole answer waits at the next tick
  for (int i = 0; i < 3; ++i) runNextTick(f.k, f.schedule);
  EXPECT_EQ(f.drive.commandTexts(), std::vector<std::string>{"z"});
  // The field as the drive words it, then its trailer; the text field holds no NUL, and a
  // CR at the end of what came gets its LF.
  std::string trailer;
  for (char c : r.dialect.trailer)
    if (c != '\0') trailer += c;
  if (!trailer.empty() && trailer.back() == '\r') trailer += '\n';
  const std::string shown = f.window.state(C::Memo92).caption;
  ASSERT_EQ(shown.size(), 8 + trailer.size()) << testing::PrintToString(shown);
  EXPECT_EQ(rowNumber(shown.substr(0, 8)), f.drive.position()) << shown;
  EXPECT_EQ(shown.substr(8), trailer);
  ASSERT_TRUE(pressTerminalButton(f.k));
  ASSERT_TRUE(settleAgain());

  // Start and stop.
  ASSERT_TRUE(showPage(f.k, MainPage::Positioning));
  f.drive.clearLog();
  ASSERT_TRUE(setSetPoint(f.k, "30000"));
  ASSERT_TRUE(settleAgain());
  ASSERT_TRUE(pressButton(f.k, LinkPhase::Start));
  ASSERT_TRUE(f.tickUntil([&] { return f.k.live.driveMoving == 1; }, 100));
  f.tickUntil([] { return false; }, 5);
  ASSERT_TRUE(pressButton(f.k, LinkPhase::Stop));
  ASSERT_TRUE(f.tickUntil([&] { return f.k.live.driveMoving == 0; }, 100));
  EXPECT_FALSE(f.drive.moving());
  EXPECT_EQ(f.k.link.modelCode, model);
  heard = f.drive.commandTexts();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "m"), 1);
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "o"), 1);

  // A cycle step: to position 1, in position, the delay, then position 2.
  f.k.settings.cyclePositions[0] = 100;
  f.k.settings.cyclePositions[1] = 200;
  f.drive.clearLog();
  switchCycleProgram(f.k, true);
  ASSERT_TRUE(pressButton(f.k, LinkPhase::Start));
  const std::string second = eCommand(model, 'F', 0) + "+0000200";
  ASSERT_TRUE(f.tickUntil(
      [&] {
        const std::vector<std::string> texts = f.drive.commandTexts();
        return std::find(texts.begin(), texts.end(), second) != texts.end();
      },
      400))
      << "the cycle never stepped on";
  heard = f.drive.commandTexts();
  const auto first = std::find(heard.begin(), heard.end(), eCommand(model, 'F', 0) + "+0000100");
  ASSERT_NE(first, heard.end());
  ASSERT_LT(first + 2, heard.end());
  EXPECT_EQ(*(first + 1), eCommand(model, 'e', 0));
  EXPECT_EQ(*(first + 2), "m");
  switchCycleProgram(f.k, false);
  ASSERT_TRUE(pressButton(f.k, LinkPhase::Stop));
  ASSERT_TRUE(settleAgain());
  EXPECT_EQ(f.k.link.modelCode, model);

  // No read went out as a change: the drive's modes are as they were all along, and the
  // cycle sent only its targets, starts and the stop (on a QM16LV the stop's fault reset).
  EXPECT_EQ(f.drive.modeFlags(), 0x0B);
  for (const std::string& command : f.drive.commandTexts())
    if (isChange(command)) {
      EXPECT_TRUE(command[0] == 'F' || command == "m" || command == "o" ||
                  (model == 6 && command == "S11103"))
          << command << " sent without the operator";
    }
  for (std::size_t i = identified; i < f.statusTexts.size(); ++i)
    EXPECT_FALSE(has(f.statusTexts[i], "Baud")) << "the link searched again: " << f.statusTexts[i];
}

void PrintTo(const Round& r, std::ostream* out) {
  *out << r.dialect.name << " model " << r.model;
}

INSTANTIATE_TEST_SUITE_P(DialectRound, DialectRound, testing::ValuesIn(allRounds()), roundName);

}  // namespace
}  // namespace kinexa::test
