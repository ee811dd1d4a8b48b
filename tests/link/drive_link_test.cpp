/*
 * Ticks the link's phase machine against a simulated drive and checks what the operator would see
 * and what the drive heard. Each test builds a LinkFixture with a model code and, where it
 * matters, the drive's baud rate, sets faults or identity rows before the first tick, and then
 * advances with tickUntil until a phase or status text is reached. The path runs from the baud
 * search through identification and the read-out to cyclic polling, and bad answers, silence or
 * unknown phases lead back to the search. Phases, status texts and the drive's command log are
 * compared at the moment of stopping, so the stopping condition is part of each check.
 */
#include "link/drive_link.h"

#include <gtest/gtest.h>

#include "link_fixture.h"

namespace kinexa::test {
namespace {

using Texts = std::vector<std::string>;

TEST(BaudSearch, FindsTheDriveAtEachRateInOrder) {
  // Each list is the whole history of status texts, not just the last one. A drive at 19200 leaves
  // the 9600 text first, because that probe went unanswered, then its own rate, then the motor
  // type text.
  const struct {
    int baud;
    Texts texts;
  } cases[] = {
      {9600, {"  Seaching... 9600 Baud", "  Reading motor type"}},
      {19200, {"  Seaching... 9600 Baud", "  Searching... 19200 Baud", "  Reading motor type"}},
      {38400,
       {"  Seaching... 9600 Baud", "  Searching... 19200 Baud", "  Searching... 38400 Baud",
        "  Reading motor type"}},
      {57600,
       {"  Seaching... 9600 Baud", "  Searching... 19200 Baud", "  Searching... 38400 Baud",
        "  Searching... 57600 Baud", "  Reading motor type"}},
      {115200,
       {"  Seaching... 9600 Baud", "  Searching... 19200 Baud", "  Searching... 38400 Baud",
        "  Searching... 57600 Baud", "  Searching... 115200 Baud", "  Reading motor type"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.baud);
    LinkFixture f(1, c.baud);
    // Stopping at Identify matters: the next step sends a second "a0" to read row 0, and the check
    // below for a single logged command would fail.
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Identify; }));
    EXPECT_EQ(f.statusTexts, c.texts);
    EXPECT_EQ(f.k.port.lineSettings.baudRate, c.baud);
    // The drive heard only the probe that matched its rate.
    ASSERT_EQ(f.drive.commandLog().size(), 1u);
    EXPECT_EQ(f.drive.commandLog()[0].text, "a0");
    EXPECT_EQ(f.drive.commandLog()[0].baudRate, c.baud);
    EXPECT_EQ(f.window.state(ControlId::Timer1).interval, kFastIntervalMs);
  }
}

TEST(BaudSearch, NoDriveCyclesThroughTheRatesForEver) {
  LinkFixture f(1, 9600);
  f.drive.setFault(sim::Fault::Silent);
  // The condition is never true, so this uses up the whole budget of 120 ticks, enough for three
  // rounds of five rates.
  f.tickUntil([] { return false; }, 3 * 40);
  const Texts cycle = {"  Seaching... 9600 Baud", "  Searching... 19200 Baud",
                       "  Searching... 38400 Baud", "  Searching... 57600 Baud",
                       "  Searching... 115200 Baud"};
  Texts expected;
  for (int i = 0; i < 3; ++i) expected.insert(expected.end(), cycle.begin(), cycle.end());
  // Guards the iterator arithmetic below: fewer than 15 texts would put begin() + 15 past the end.
  // More are allowed, since a fourth round may have begun.
  ASSERT_GE(f.statusTexts.size(), expected.size());
  EXPECT_EQ(Texts(f.statusTexts.begin(), f.statusTexts.begin() + expected.size()), expected);
  // Phase 6 reopens at 115200 and closes again before the next round.
  EXPECT_EQ(f.k.link.modelCode, 0);
}

// Identification rows chosen so that every cut of the identity line shows.
void setRows(sim::SimulatedDrive& drive) {
  // Row 0 must start with the model's name, or identification would reject it. The filler is cut
  // to ten bytes, so a name such as "QM11" gives "QM11-abcde".
  const std::string name = modelName(drive.modelCode());
  drive.setIdentityRow(0, (name + "-abcdefgh").substr(0, 10));
  for (int row = 1; row <= 8; ++row) {
    // A normal row is ten bytes: "R", the digit and eight letters. Model 6 sends eleven in rows 4
    // and 5. As the letters ascend, the last one shown tells the cut: "R1cde" kept five bytes,
    // "R2cdefgh" eight.
    const bool elevenBytes = drive.modelCode() == 6 && (row == 4 || row == 5);
    std::string text = "R";
    text += std::to_string(row);
    text += elevenBytes ? "cdefghijk" : "cdefghij";
    drive.setIdentityRow(row, text);
  }
}

TEST(Identification, ReadsTheRowsAndShowsTheIdentityLineOfEveryModel) {
  // In the command lists the first "a0" is the search's probe and the second reads row 0. Model 6
  // fetches rows 4 and 5 with "s11107" and "s11111" instead of "a4" and "a5". Model 8 reads row 7
  // too, but its line goes from row 6 to row 8.
  const struct {
    int model;
    ControlId picture;
    Texts commands;
    const char* line;
  } cases[] = {
      {1,
       ControlId::Image3,
       {"a0", "a0", "a1", "a2", "a3", "a4", "a5", "a6"},
       "  QM11-      FW R1cde    Disp R2cdefgh    Bus R3cdefgh    G R4cde    SN R5cdefgh    "
       "Date R6cdefgh"},
      {2,
       ControlId::Image4,
       {"a0", "a0", "a1", "a2", "a3"},
       "  QM12-      FW R1cde    Bus R2cdefgh    G R3cde"},
      {3,
       ControlId::Image5,
       {"a0", "a0", "a1", "a2", "a3", "a4", "a5", "a6"},
       "  QM13-      FW R1cde    Disp R2cdefgh    Bus R3cdefgh    G R4cde    SN R5cdefgh    "
       "Date R6cdefgh"},
      {4,
       ControlId::Image6,
       {"a0", "a0", "a1", "a2", "a3", "a4", "a5", "a6"},
       "  QM14-      FW R1cde    EC R2cdefgh    Bus R3cdefgh    G R4cde    SN R5cdefgh    "
       "Date R6cdefgh"},
      {5,
       ControlId::Image7,
       {"a0", "a0", "a1", "a2", "a3", "a4", "a5", "a6"},
       "  QM15-      FW R1cde    EC R2cdefgh    Bus R3cdefgh    G R4cde    SN R5cdefgh    "
       "Date R6cdefgh"},
      {6,
       ControlId::Image8,
       {"a0", "a0", "a1", "a2", "a3", "s11107", "s11111"},
       "  QM16LV      FW R1cde    Bus R2cdefgh    G R3cde     R4cdefghi     R5cdefghi"},
      {7,
       ControlId::Image9,
       {"a0", "a0", "a1", "a2", "a3", "a4", "a5"},
       "  QM17TS-a      FW R1cde    R2cdefgh    G R3cdefgh    ENC R4cde     R5cdefgh"},
      {8,
       ControlId::Image12,
       {"a0", "a0", "a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8"},
       "  QM18-   FW R1cde   Disp R2cdefgh   Bus R3cdefgh   G R4cde   SN R5cdefgh   Date "
       "R6cdefgh   Opt. R8cdefgh"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    LinkFixture f(c.model);
    setRows(f.drive);
    ASSERT_TRUE(f.identify());
    EXPECT_EQ(f.k.link.modelCode, c.model);
    EXPECT_EQ(f.drive.commandTexts(), c.commands);
    EXPECT_EQ(f.identityLine(), c.line);
    // Comparing for equality checks both sides: the model's own picture is shown and the other
    // seven are hidden.
    for (ControlId picture :
         {ControlId::Image3, ControlId::Image4, ControlId::Image5, ControlId::Image6,
          ControlId::Image7, ControlId::Image8, ControlId::Image9, ControlId::Image12})
      EXPECT_EQ(f.window.state(picture).visible, picture == c.picture);
    EXPECT_EQ(f.window.state(ControlId::TabSheet14).tabVisible, c.model == 8);
    // The read-out takes over and ends in the cyclic phase at the normal rate.
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }, 200));
    // Polling runs at the search interval again, after the fast interval set when the drive was
    // found.
    EXPECT_EQ(f.window.state(ControlId::Timer1).interval, kSearchIntervalMs);
    EXPECT_EQ(f.statusText(), "");
  }
}

TEST(Identification, Model6KeepsTenOfItsElevenByteRows) {
  LinkFixture f(6);
  f.drive.setIdentityRow(4, "0123456789X");
  ASSERT_TRUE(f.identify());
  // The eleventh byte, "X", is dropped and its place holds the terminator, so the stored row still
  // ends as a string.
  EXPECT_EQ(identityRowText(f.k, 4), "0123456789");
  EXPECT_EQ(f.k.link.identityBuffer[4][10], '\0');
}

TEST(Identification, AnAnswerThatNamesNoModelRestartsTheSearch) {
  // Near misses count as unknown: "QM16" without the "LV" that follows it in model 6's name, a
  // name cut short, and lower case.
  const char* rows[] = {"QM16XX1234", "?ab       ", "QM1       ", "qm11      "};
  for (const char* row : rows) {
    SCOPED_TRACE(row);
    LinkFixture f(6, 19200);
    f.drive.setIdentityRow(0, row);
    ASSERT_TRUE(f.tickUntil([&] { return f.statusText() == "  Reading motor type"; }));
    EXPECT_EQ(f.k.link.modelCode, 0);
    // The same status text goes with Identify after a good answer. Here the phase is already
    // RestartSearch, so the probe's answer itself was judged.
    EXPECT_EQ(f.k.link.linkPhase, LinkPhase::RestartSearch);
    EXPECT_FALSE(f.window.state(ControlId::Image8).visible);
    f.tickUntil([] { return false; }, 2);
    EXPECT_EQ(f.statusText(), "  Seaching... 9600 Baud");
    EXPECT_EQ(f.k.link.linkPhase, LinkPhase::Probe9600);
  }
}

TEST(Identification, APulledCableSendsTheLinkBackToTheSearchAt9600) {
  // At 57600 the drive is found on the fourth rate, so arriving at Probe9600 shows a search begun
  // afresh, not a retry at the rate that worked.
  LinkFixture f(1, 57600);
  f.drive.setFault(sim::Fault::Disconnect, 3);  // vanishes after a0, a0, a1
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Identify; }));
  const std::int64_t start = f.clock.nowMs();
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Probe9600; }, 20));
  EXPECT_EQ(f.statusText(), "  Seaching... 9600 Baud");
  EXPECT_EQ(f.k.link.modelCode, 0);
  // Tick limit 5 at 20 ms ticks, then the close pause.
  EXPECT_LT(f.clock.nowMs() - start, 20 * 9 + 2 * 250);
}

// A port that cannot be opened is named in the window with the reason, while the search
// goes on; once it opens, the note goes and the drive found there is shown.
TEST(BaudSearch, APortThatCannotBeOpenedIsShownWithTheReason) {
  const struct {
    const char* name;
    // The index counts from zero, so 1 is COM2. The note names the device path if one is assigned,
    // otherwise the port.
    int comPortIndex;
    const char* device;  // behind the chosen port
    const char* note;
    const char* tooltipLine;
  } cases[] = {
      {"no such device", 0, "/dev/gone", "  cannot open /dev/gone: no such device; still searching",
       "cannot open /dev/gone: no such device"},
      {"no device behind the port", 1, "",
       "  cannot open COM2: no device is assigned to COM2; still searching",
       "cannot open COM2: no device is assigned to COM2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinkFixture f(1, 19200);
    // Clearing comes before assigning: in the first case both lines write slot 0, and the other
    // order would erase "/dev/gone".
    f.k.port.comDevices[0] = "";
    f.k.port.comDevices[c.comPortIndex] = c.device;
    f.k.settings.comPortIndex = c.comPortIndex;
    // Reaching 38400 means the search has passed the drive's own 19200 without finding it, and did
    // not stop at the failed open.
    ASSERT_TRUE(f.tickUntil([&] { return f.statusText() == "  Searching... 38400 Baud"; }, 40));
    EXPECT_EQ(f.identityLine(), c.note);
    const std::string& tooltip = f.window.state(ControlId::ComboBox2).hint;
    EXPECT_NE(tooltip.find("COM 1 = "), std::string::npos) << tooltip;
    EXPECT_NE(tooltip.find(c.tooltipLine), std::string::npos) << tooltip;

    // The device appears: the search finds the drive behind it.
    f.k.port.comDevices[c.comPortIndex] = "sim";
    ASSERT_TRUE(f.identify());
    EXPECT_EQ(f.window.state(ControlId::ComboBox2).hint.find("cannot open"), std::string::npos);
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }));
    EXPECT_EQ(f.identityLine(), buildIdentityLine(f.k));
  }
}

TEST(DriveLink, APhaseWithoutAStepClosesThePortAndRestarts) {
  for (int phase : {131, 132, 142, 146, 149, 153, 7, -1, 999}) {
    SCOPED_TRACE(phase);
    LinkFixture f(1);
    ASSERT_TRUE(f.identify());
    f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }, 50);
    f.k.link.linkPhase = static_cast<LinkPhase>(phase);
    // Set by hand so that the zero expected below proves the restart cleared it.
    f.k.exchange.exchangeOpen = 1;
    f.tickUntil([] { return false; }, 1);
    EXPECT_EQ(f.k.link.linkPhase, LinkPhase::StartSearch);
    EXPECT_EQ(f.k.exchange.exchangeOpen, 0);
    EXPECT_EQ(f.k.port.portOpen, 0);
  }
}

TEST(DriveLink, TheTerminalCountdownPurgesOnceAndLetsTheLinkRun) {
  LinkFixture f(1);
  // Two ticks count this down from 3 to 1. From then on the ticks belong to the terminal, which
  // the unchanged wait counter below shows.
  f.k.link.terminalMode = 3;
  f.tickUntil([] { return false; }, 2);
  EXPECT_EQ(f.k.link.terminalMode, 1);
  EXPECT_EQ(f.k.link.linkPhase, LinkPhase::Probe9600);  // the search went on meanwhile
  const std::int64_t ticks = f.k.exchange.ticksWaited;
  f.tickUntil([] { return false; }, 3);
  EXPECT_EQ(f.k.exchange.ticksWaited, ticks);  // terminal ticks skip the link
}

TEST(DriveLink, BadLinesNeverHangTheSearch) {
  // The meaning of count depends on the fault: for SlowReplies 40 is within the reply limit and
  // 900 beyond it, while for SilentAfterCommands it is the commands answered first. An error reply
  // to "a0" leaves no model to recognise, but one to "a2" only fills a row, so identification
  // still succeeds.
  const struct {
    const char* name;
    sim::Fault fault;
    int count;
    const char* command;
    bool identifies;
  } cases[] = {
      {"garbage after replies", sim::Fault::GarbageBytes, 5, "", true},
      {"garbage before replies", sim::Fault::GarbageBytes, 3, "before", false},
      {"error reply to the probe", sim::Fault::ErrorReplyFor, 0, "a0", false},
      {"error reply to a row, stored as received", sim::Fault::ErrorReplyFor, 0, "a2", true},
      {"slow within the limit", sim::Fault::SlowReplies, 40, "", true},
      {"slower than the limit", sim::Fault::SlowReplies, 900, "", false},
      {"split replies", sim::Fault::SplitReplies, 30, "", true},
      {"silent after two", sim::Fault::SilentAfterCommands, 2, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinkFixture f(3, 38400);
    f.drive.setFault(c.fault, c.count, c.command);
    EXPECT_EQ(f.identify(300), c.identifies);
    // The phases are ordered by value, so a link that failed to identify must still stand below
    // ReadE, the read-out.
    if (!c.identifies) {
      EXPECT_LT(f.k.link.linkPhase, LinkPhase::ReadE);
    }
  }
}

}  // namespace
}  // namespace kinexa::test
