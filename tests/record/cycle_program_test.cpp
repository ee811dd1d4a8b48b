// The cycle program: the targets the drive received and when, the cycle page's rows and
// lists, the progress fields, and how the program starts and ends.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "record/cycle_program.h"
#include "record/record_fixture.h"

namespace kinexa::test {
namespace {

using C = ControlId;

// A drive at rest in positioning mode with the cycle switch on.
struct CycleFixture : LinkFixture {
  // The link is settled before the switch is clicked. The result is kept in a field because ASSERT
  // macros cannot be used in a constructor; each test asserts it before going on.
  explicit CycleFixture(int model = 1) : LinkFixture(model) {
    settled = settle();
    window.click(C::CheckBox1);
  }
  // The log is cleared before the click, so targets() and heard() see only what this start caused.
  void start() {
    drive.clearLog();
    window.click(C::Button3);
  }
  // The condition is never true, so exactly this many ticks of 100 ms run.
  void ticks(int count) {
    tickUntil([] { return false; }, count);
  }
  // The targets sent so far with their times in ms, from the drive's log.
  std::vector<std::pair<std::string, std::int64_t>> targets(const std::string& prefix = "F0") {
    std::vector<std::pair<std::string, std::int64_t>> result;
    for (const auto& record : drive.commandLog())
      if (record.text.rfind(prefix, 0) == 0) result.emplace_back(record.text, record.timeMs);
    return result;
  }
  bool settled = false;
};

TEST(CyclePage, DefaultsShowRowsOneAndTwoAndTheListOfDelay3) {
  LinkFixture f(1);
  const WindowModel& w = f.window;
  EXPECT_EQ(captions(w, {C::Memo50, C::Memo53, C::Memo83, C::Memo85, C::Memo87}),
            (std::vector<std::string>{"100", "200", "300", "400", "500"}));
  EXPECT_EQ(
      captions(w, {C::ComboBox20, C::ComboBox21, C::ComboBox22, C::ComboBox23, C::ComboBox24}),
      (std::vector<std::string>{"10 s", "10 s", "OFF", "OFF", "OFF"}));
  // The list of delay 3 is enabled although it shows "OFF": it is the way to switch the third
  // target on.
  for (C id : {C::Label104, C::Memo51, C::Button46, C::ComboBox20, C::Button47, C::ComboBox21,
               C::ComboBox22})
    EXPECT_TRUE(w.state(id).enabled) << w.spec(id).name;
  for (C id :
       {C::Label106, C::Memo83, C::Memo84, C::Button48, C::Label111, C::ComboBox23, C::Label107,
        C::Button49, C::ComboBox24, C::Label108, C::Memo88, C::Button50, C::Label113})
    EXPECT_FALSE(w.state(id).enabled) << w.spec(id).name;
  // Captions are compared with their blanks, here and in the tests below: "0 " ends in one.
  EXPECT_EQ(w.state(C::Memo89).caption, "  -");
  EXPECT_EQ(w.state(C::Memo94).caption, "0 ");
}

TEST(CyclePage, SwitchingDelay3OffTurnsDelays4And5OffAndDisablesTheirRows) {
  LinkFixture f(1);
  WindowModel& w = f.window;
  // Delay 3 goes first because the lists of delays 4 and 5 start out disabled.
  w.choose(C::ComboBox22, 2);
  w.choose(C::ComboBox23, 3);
  w.choose(C::ComboBox24, 1);
  EXPECT_TRUE(w.state(C::Button50).enabled);
  EXPECT_EQ(f.k.settings.cycleDelayIndices, (std::array<std::int32_t, 5>{2, 2, 2, 3, 1}));
  w.choose(C::ComboBox22, 0);
  EXPECT_EQ(captions(w, {C::ComboBox22, C::ComboBox23, C::ComboBox24}),
            (std::vector<std::string>{"OFF", "OFF", "OFF"}));
  // The stored indices are cleared along with the lists: 2, 3 and 1 become 0, while delays 1 and 2
  // keep theirs.
  EXPECT_EQ(f.k.settings.cycleDelayIndices, (std::array<std::int32_t, 5>{2, 2, 0, 0, 0}));
  for (C id : {C::Button48, C::ComboBox23, C::Button49, C::ComboBox24, C::Button50})
    EXPECT_FALSE(w.state(id).enabled) << w.spec(id).name;
  EXPECT_TRUE(w.state(C::ComboBox22).enabled);
}

// One entry typed for position 1. A refused entry leaves the old value and puts a note in the
// status bar.
struct EntryCase {
  const char* typed;
  std::int32_t stored;  // position 1 afterwards (100 = kept)
  bool refused;
};

TEST(CyclePage, SetReadsTheEntryAsASignedNumberAndRefusesWhatTheTargetCannotTake) {
  // Reading stops at the first character that is no part of a number: " -42x" gives -42 and "abc"
  // gives 0. A target holds seven digits, so the eight of "12345678" are refused although they fit
  // the field.
  const EntryCase cases[] = {
      {"abc", 0, false},
      {" -42x", -42, false},
      {"+9999999", 9999999, false},
      {"-9999999", -9999999, false},
      {"#%&*()!@", 0, false},
      {"12345678", 100, true},
      {"-99999999", -9999999, false},  // the field takes 8 characters: -9999999 fits
  };
  for (const EntryCase& c : cases) {
    // A new fixture for each case puts position 1 back to 100, the value a refused entry must
    // leave.
    LinkFixture f(1);
    f.window.typeText(C::Memo51, c.typed);
    f.window.click(C::Button46);
    const std::int32_t expected = c.stored;
    EXPECT_EQ(f.k.settings.cyclePositions[0], expected) << c.typed;
    EXPECT_EQ(f.window.state(C::Memo50).caption, std::to_string(expected)) << c.typed;
    const std::string& note = f.window.panelText(C::StatusBar1, 1);
    EXPECT_EQ(note.find("Position 1 nicht gesetzt") != std::string::npos, c.refused)
        << c.typed << ": " << note;
  }
}

TEST(CyclePage, BadDelayIndicesOfTheSettingsFileAreRepaired) {
  const std::string folder = freshFolder("cycle-delays");
  // Both tables are five 4-byte integers: positions at offsets 60 to 79, delays directly after
  // them at 80 to 99.
  std::vector<std::uint8_t> bytes(150, 0);
  const std::int32_t positions[] = {-12345, 0, 7, 8, 9};
  // Only the 3 is an index its list has, and it is still lost, because delay 3 before it turns
  // off.
  const std::int32_t delays[] = {9, -1, 7, 3, 12};
  for (int i = 0; i < 5; ++i) {
    putInt(bytes, 60 + 4 * i, positions[i]);
    putInt(bytes, 80 + 4 * i, delays[i]);
  }
  writeBytes(folder + "/vtkx.ini", bytes);
  AppFixture app(folder);
  app.start();
  // Delays 1 and 2 beyond "60 s" become "10 s"; delay 3 beyond the list "OFF", which also
  // turns delays 4 and 5 off.
  EXPECT_EQ(app.k.settings.cycleDelayIndices, (std::array<std::int32_t, 5>{2, 2, 0, 0, 0}));
  EXPECT_EQ(captions(app.window,
                     {C::ComboBox20, C::ComboBox21, C::ComboBox22, C::ComboBox23, C::ComboBox24}),
            (std::vector<std::string>{"10 s", "10 s", "OFF", "OFF", "OFF"}));
  EXPECT_EQ(app.window.state(C::Memo50).caption, "-12345");
  // Closing the window writes the settings back, so the file must now hold the repaired indices
  // and the untouched position.
  ASSERT_TRUE(closeMainWindow(app.k).ok());
  const auto saved = readBytes(folder + "/vtkx.ini");
  EXPECT_EQ(intAt(saved, 60), -12345);
  EXPECT_EQ(intAt(saved, 80), 2);
  EXPECT_EQ(intAt(saved, 84), 2);
}

TEST(Cycle, DefaultsAlternateBetween100And200WithTenSecondsAtEach) {
  CycleFixture f;
  ASSERT_TRUE(f.settled);
  f.start();
  // A single tick sends the target, reads it back and starts the drive, so the caption, the count
  // and the read-back are all there after it.
  f.ticks(1);
  EXPECT_EQ(f.window.state(C::Memo89).caption, " --> POS 1");
  EXPECT_EQ(f.window.state(C::Memo94).caption, "1 ");
  EXPECT_EQ(f.window.state(C::Memo2).caption.substr(0, 8), "+0000100");
  // At 10.5 to 11 s a target, 70 s hold about seven; the check below asks for five.
  f.ticks(700);  // 70 s
  const auto sent = f.targets();
  ASSERT_GE(sent.size(), 5u);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(sent[i].first, i % 2 == 0 ? "F0+0000100" : "F0+0000200") << i;
    if (i == 0) continue;
    // Five ticks before the first look at the drive, then 10 s of delay.
    const std::int64_t gap = sent[i].second - sent[i - 1].second;
    // Five ticks of 100 ms and 10 s of delay make 10500 ms; the other 500 ms are room for the
    // drive's run and for whole ticks.
    EXPECT_GE(gap, 10500) << i;
    EXPECT_LE(gap, 11000) << i;
  }
  // Each target is followed by its read-back and the start.
  const auto texts = f.drive.commandTexts();
  // Written as i + 2 < size() because size() - 2 would wrap around on a log of fewer than two
  // commands. It also leaves out a target at the very end, whose followers are not logged.
  for (std::size_t i = 0; i + 2 < texts.size(); ++i)
    if (texts[i].rfind("F0", 0) == 0) {
      EXPECT_EQ(texts[i + 1], "e0");
      EXPECT_EQ(texts[i + 2], "m");
    }
  // The count goes up with each target for position 1: seven targets sent give (7 + 1) / 2 = 4,
  // six give 3.
  EXPECT_EQ(f.window.state(C::Memo94).caption, std::to_string((sent.size() + 1) / 2) + " ");
  EXPECT_EQ(f.drive.position() == 100 || f.drive.position() == 200, true);
}

TEST(Cycle, ThreeTargetsWithFiveSecondsAfterTheThird) {
  CycleFixture f;
  ASSERT_TRUE(f.settled);
  // Index 2 is "5 s" here but "10 s" in the lists of delays 1 and 2, because this list begins with
  // "OFF".
  f.window.choose(C::ComboBox22, 2);  // "5 s"
  f.start();
  // A round takes about 27 s (two delays of 10 s, one of 5 s, and the waits), so 110 s hold about
  // four rounds.
  f.ticks(1100);
  const auto sent = f.targets();
  ASSERT_GE(sent.size(), 7u);
  const char* order[] = {"F0+0000100", "F0+0000200", "F0+0000300"};
  for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i].first, order[i % 3]) << i;
  // sent[2] is the first target for position 3 and sent[3] the return to position 1, so the gap
  // holds delay 3: 500 ms of ticks and 5 s.
  const std::int64_t afterThird = sent[3].second - sent[2].second;
  EXPECT_GE(afterThird, 5500);
  EXPECT_LE(afterThird, 6000);
}

TEST(Cycle, TargetsAreASignAndSevenDigits) {
  EXPECT_EQ(cycleTargetText(-12345), "-0012345");
  EXPECT_EQ(cycleTargetText(0), "+0000000");
  EXPECT_EQ(cycleTargetText(9999999), "+9999999");
  // Model 8 takes commands with two-digit numbers, "F00" and "e00", where model 1 takes "F0" and
  // "e0".
  for (const int model : {1, 8}) {
    CycleFixture f(model);
    ASSERT_TRUE(f.settled) << model;
    f.k.settings.cyclePositions[0] = -12345;
    f.k.settings.cyclePositions[1] = 0;
    const std::string prefix = model == 8 ? "F00" : "F0";
    f.start();
    // The 40 s must cover the run to -12345 and the 10 s delay there before the second target goes
    // out.
    f.ticks(400);
    const auto sent = f.targets(prefix);
    ASSERT_GE(sent.size(), 2u) << model;
    EXPECT_EQ(sent[0].first, prefix + "-0012345");
    EXPECT_EQ(sent[1].first, prefix + "+0000000");
    EXPECT_FALSE(heard(f.drive, model == 8 ? "e00" : "e0").empty());
  }
}

TEST(Cycle, TheDelayCountsDownInWholeSeconds) {
  CycleFixture f;
  ASSERT_TRUE(f.settled);
  f.start();
  ASSERT_TRUE(f.tickUntil([&] { return f.k.cycle.cycleStep == 2; }, 50));
  // 96 becomes 95 ticks, or 9.5 s, which is shown as 9: the fraction is cut, not rounded.
  f.k.link.delayTicks = 96;  // the tick takes one off before the step looks
  f.ticks(1);
  EXPECT_EQ(f.window.state(C::Memo89).caption, " --> 9 s");
  EXPECT_EQ(f.k.cycle.cycleStep, 2);
  // The last tick brings the count to 0, and the same step both shows "0 s" and moves on to step
  // 3.
  f.k.link.delayTicks = 1;
  f.ticks(1);
  EXPECT_EQ(f.window.state(C::Memo89).caption, " --> 0 s");
  EXPECT_EQ(f.k.cycle.cycleStep, 3);
}

TEST(Cycle, StartWithTheSwitchOffIsTheOrdinaryStartAndResetsTheCount) {
  LinkFixture f(1);
  ASSERT_TRUE(f.settle());
  // A count other than 0 is needed to see the reset. The plain LinkFixture is used because
  // CycleFixture would turn the cycle switch on.
  f.k.cycle.cycleCount = 7;
  f.drive.clearLog();
  f.window.click(C::Button3);
  f.tickUntil([] { return false; }, 3);
  EXPECT_EQ(f.k.cycle.cycleRunning, 0);
  EXPECT_EQ(f.k.cycle.cycleCount, 0);
  EXPECT_EQ(heard(f.drive, "m").size(), 1u);
  EXPECT_TRUE(heard(f.drive, "F0").empty());
}

TEST(Cycle, StartWhileRunningSendsTheOrdinaryStartAndTheProgramGoesOn) {
  CycleFixture f;
  ASSERT_TRUE(f.settled);
  f.start();
  ASSERT_TRUE(f.tickUntil([&] { return f.k.cycle.cycleStep == 2; }, 50));
  // The program is now in its 10 s delay and sends no start of its own in the next three ticks, so
  // the one "m" counted below comes from the click.
  f.drive.clearLog();
  f.window.click(C::Button3);
  f.ticks(3);
  EXPECT_EQ(f.k.cycle.cycleRunning, 1);
  EXPECT_EQ(f.k.cycle.cycleStep, 2);
  EXPECT_EQ(heard(f.drive, "m").size(), 1u);
  EXPECT_EQ(f.window.state(C::Memo94).caption, "0 ");  // the count starts again
}

TEST(Cycle, UntickingDuringADelayEndsTheProgramWithoutACommand) {
  CycleFixture f;
  ASSERT_TRUE(f.settled);
  f.start();
  ASSERT_TRUE(f.tickUntil([&] { return f.k.cycle.cycleStep == 2; }, 50));
  f.ticks(10);
  f.window.click(C::CheckBox1);
  f.drive.clearLog();
  f.ticks(1);  // the step of this tick still counts, then the program ends
  // Taken after the tick in which the program ends, since that step may still change the caption.
  const std::string shown = f.window.state(C::Memo89).caption;
  // 30 s are longer than the 10 s delay, so a program still running would have sent its next
  // target by then.
  f.ticks(300);
  EXPECT_EQ(f.k.cycle.cycleRunning, 0);
  EXPECT_TRUE(heard(f.drive, "F0").empty());
  EXPECT_TRUE(heard(f.drive, "m").empty());
  EXPECT_EQ(f.window.state(C::Memo89).caption, shown);  // keeps its last text
}

TEST(Cycle, ADriveNeverInPositionKeepsTheProgramWaitingAndStopStillWorks) {
  CycleFixture f;
  ASSERT_TRUE(f.settled);
  f.k.settings.cyclePositions[0] = 300000;  // 100 s away: not there within the test
  f.start();
  f.ticks(300);
  EXPECT_EQ(f.k.cycle.cycleRunning, 1);
  // Step 1 is the wait for the drive to be in position; the target is sent once and not repeated
  // during it.
  EXPECT_EQ(f.k.cycle.cycleStep, 1);
  EXPECT_EQ(f.targets().size(), 1u);
  f.drive.clearLog();
  f.window.click(C::Button4);
  f.ticks(5);
  EXPECT_EQ(f.k.cycle.cycleRunning, 0);
  // Either "o" or "n" may be the stop command, but only one of them may be sent, and once.
  EXPECT_EQ(heard(f.drive, "o").size() + heard(f.drive, "n").size(), 1u);
  EXPECT_FALSE(f.drive.moving());
  f.drive.clearLog();
  f.ticks(100);
  EXPECT_TRUE(heard(f.drive, "F0").empty());
  EXPECT_TRUE(heard(f.drive, "m").empty());
}

TEST(Cycle, ALostReadBackSendsTheLinkBackToTheSearch) {
  CycleFixture f;
  ASSERT_TRUE(f.settled);
  // Set after the link has settled, so the first read-out still got real replies and only the
  // cycle's read-back falls short.
  f.drive.setReplyOverride("e0", "+00001");  // too short: the read-back never completes
  f.start();
  f.ticks(1);
  EXPECT_EQ(f.k.link.linkPhase, LinkPhase::StartSearch);
  EXPECT_EQ(f.k.cycle.cycleStep, 0);
  EXPECT_NE(f.window.state(C::Memo89).caption, " --> POS 1");
  // The lost read-back already reset the step to 0; cycleRunning is checked after one more tick.
  f.ticks(1);
  EXPECT_EQ(f.k.cycle.cycleRunning, 0);
  EXPECT_TRUE(heard(f.drive, "m").empty());
}

TEST(Cycle, ADriveThatFallsSilentEndsTheCycleAndNothingIsSentAfterIt) {
  CycleFixture f;
  ASSERT_TRUE(f.settled);
  f.start();
  ASSERT_TRUE(f.tickUntil([&] { return f.k.cycle.cycleStep == 2; }, 50));
  f.drive.setFault(sim::Fault::Silent);
  f.ticks(3);
  EXPECT_EQ(f.k.cycle.cycleRunning, 0);
  f.drive.setFault(sim::Fault::None);
  // Cleared before the link is found again, so a target or start sent during the new read-out
  // would be caught too.
  f.drive.clearLog();
  ASSERT_TRUE(f.settle());  // found and read out again
  // A cycle that resumed after the reconnection would show within these 20 s.
  f.ticks(200);
  EXPECT_TRUE(heard(f.drive, "F0").empty());
  EXPECT_TRUE(heard(f.drive, "m").empty());
  EXPECT_EQ(f.k.cycle.cycleRunning, 0);
}

TEST(Cycle, AStoredPositionTheTargetCannotTakeStopsTheProgramInsteadOfSendingIt) {
  CycleFixture f;
  ASSERT_TRUE(f.settled);
  // Set directly in the settings because the entry field refuses eight digits. The program has to
  // check the value again before sending, as a sign and seven digits cannot hold it.
  f.k.settings.cyclePositions[0] = 12345678;  // from a damaged settings file
  f.start();
  f.ticks(3);
  EXPECT_EQ(f.k.cycle.cycleRunning, 0);
  EXPECT_TRUE(f.targets().empty());
  EXPECT_TRUE(heard(f.drive, "m").empty());
  EXPECT_NE(f.window.panelText(C::StatusBar1, 1).find("Zyklus gestoppt"), std::string::npos);
}

// A target goes on to the start only when the drive took it and holds exactly it; anything
// else stops the program with the reason in the status bar, and nothing moves the drive.
TEST(Cycle, ATargetTheDriveDidNotTakeIsNeverStarted) {
  // Cases with an empty command use the simulated drive's own answer: it refuses 5000000 and
  // -5000000 with "?ERR". The others replace the reply to one command, so that each stage (target,
  // read-back, start) fails in turn.
  const struct {
    const char* name;
    int model;
    int language;
    std::int32_t position;
    const char* command;  // the command answered with `reply` instead ("": none)
    const char* reply;
    CycleStop reason;
    const char* message;
  } cases[] = {
      {"beyond the limits", 1, 1, 5000000, "", "", CycleStop::TargetNotTaken,
       "  Cycle stopped: the drive did not take position 1 (+5000000): ?ERR"},
      {"beyond the limits, German", 8, 0, -5000000, "", "", CycleStop::TargetNotTaken,
       "  Zyklus gestoppt: Position 1 (-5000000) vom Antrieb nicht angenommen: ?ERR"},
      {"an answer that is no acknowledgement", 1, 1, 100, "F0+0000100", "K",
       CycleStop::TargetNotTaken,
       "  Cycle stopped: the drive did not take position 1 (+0000100): K"},
      {"another target read back", 1, 1, 100, "e0", "+0000090\r\n", CycleStop::TargetNotHeld,
       "  Cycle stopped: position 1 (+0000100) sent, the drive holds +0000090"},
      {"a read-back that is no target", 1, 0, 100, "e0", "?ERR    \r\n", CycleStop::TargetNotHeld,
       "  Zyklus gestoppt: Position 1 (+0000100) gesendet, der Antrieb h\xE4lt ?ERR"},
      {"a read-back shifted by a byte", 8, 1, 100, "e00", "x+0000100\r", CycleStop::TargetNotHeld,
       "  Cycle stopped: position 1 (+0000100) sent, the drive holds x+0000100"},
      {"the start refused", 1, 1, 100, "m", "?ERR", CycleStop::StartNotTaken,
       "  Cycle stopped: the drive did not start to position 1 (+0000100): ?ERR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CycleFixture f(c.model);
    ASSERT_TRUE(f.settled);
    f.k.settings.languageIndex = c.language;
    f.k.settings.cyclePositions[0] = c.position;
    // Overridden only after settling, so that finding and reading out the drive are not disturbed.
    if (*c.command != '\0') f.drive.setReplyOverride(c.command, c.reply);
    const std::string targetBefore = f.window.state(C::Memo2).caption;
    const std::string identity = f.identityLine();
    f.start();
    ASSERT_TRUE(f.tickUntil([&] { return f.k.cycle.cycleRunning == 0; }, 100));
    EXPECT_EQ(f.k.cycle.stopReason, c.reason);
    // Compared byte by byte: the German text holds its umlaut as the single byte E4, not as UTF-8.
    EXPECT_EQ(f.window.panelText(C::StatusBar1, 1), c.message);
    // The message stands a few seconds; then the identity line is back.
    f.ticks(70);
    EXPECT_EQ(f.identityLine(), identity);
    // One target went out; the drive heard no start unless the start itself was refused.
    EXPECT_EQ(f.targets(c.model == 8 ? "F00" : "F0").size(), 1u);
    // The log holds what the drive heard, whether or not it obeyed, so a refused start still
    // counts as one.
    EXPECT_EQ(heard(f.drive, "m").size(), c.reason == CycleStop::StartNotTaken ? 1u : 0u);
    EXPECT_FALSE(f.drive.moving());
    EXPECT_NE(f.window.state(C::Memo89).caption, " --> POS 1");
    // A read-back that is no target is not shown as one.
    if (std::string(c.reply).rfind("?", 0) == 0 && std::string(c.command) == "e0") {
      EXPECT_EQ(f.window.state(C::Memo2).caption, targetBefore);
    }
  }
}

// With a bound set (kinexa-cli's --timeout), a target never reached stops the program after
// that long; without one the window keeps waiting (ADriveNeverInPosition... above).
TEST(Cycle, ABoundedWaitForInPositionStopsTheProgramWhenItRunsOut) {
  for (const int model : {1, 6}) {
    SCOPED_TRACE(model);
    CycleFixture f(model);
    ASSERT_TRUE(f.settled);
    f.k.settings.languageIndex = 1;
    f.k.settings.cyclePositions[0] = 300000;  // 100 s away
    // The bound is in milliseconds, while the message gives seconds: 10000 appears as "10 s".
    f.k.cycle.settleLimitMs = 10000;
    f.start();
    ASSERT_TRUE(f.tickUntil([&] { return f.k.cycle.cycleStep == 1; }, 20));
    // The clock is read when step 1 is first seen, which can be a little after the wait began, so
    // slightly less than 10000 ms is accepted below.
    const std::int64_t started = f.clock.nowMs();
    ASSERT_TRUE(f.tickUntil([&] { return f.k.cycle.cycleRunning == 0; }, 200));
    const std::int64_t waited = f.clock.nowMs() - started;
    EXPECT_GE(waited, 9800);
    EXPECT_LE(waited, 11000);
    EXPECT_EQ(f.k.cycle.stopReason, CycleStop::NotReached);
    EXPECT_EQ(f.window.panelText(C::StatusBar1, 1),
              "  Cycle stopped: position 1 (+0300000) not reached within 10 s");
    f.drive.clearLog();
    f.ticks(100);
    EXPECT_TRUE(heard(f.drive, "F0").empty());
    EXPECT_TRUE(heard(f.drive, "m").empty());
  }
}

}  // namespace
}  // namespace kinexa::test
