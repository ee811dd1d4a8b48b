// The terminal: starting with its countdown and the stop, the link suspended, what the drive
// sends shown with its line ends, typed bytes sent at once, and the way back.
#include <gtest/gtest.h>

#include <set>

#include "app/texts.h"
#include "diag/diag_fixture.h"
#include "diag/terminal.h"
#include "link/fake_device.h"
#include "protocol/serial_port.h"

namespace kinexa::test {
namespace {

using C = ControlId;

constexpr C kOtherPages[] = {C::TabSheet1, C::TabSheet2, C::TabSheet3, C::TabSheet4, C::TabSheet6};

// A started terminal on a drive that was read out, its countdown run.
struct TerminalFixture : DiagFixture {
  explicit TerminalFixture(int model = 1) : DiagFixture(model) {}
  bool activeTerminal() {
    if (!onDiagnosisPage()) return false;
    window.click(C::Button51);
    return tickUntil([&] { return k.link.terminalMode == 1; }, 40);
  }
};

// A terminal on a device whose bytes the test schedules.
struct RawFixture {
  RawFixture() : window(windowDesign()), k(device, clock, window) {
    k.port.comDevices[0] = "fake";
    createMainWindow(k);
    openPort(k.port, "COM1", 9600, 'N', 8, '1');
    window.click(C::Button53);
    window.choose(C::PageControl1, kDiagnosisPageIndex);
    window.click(C::Button51);
    k.link.terminalMode = 1;  // the countdown is another test's
  }
  void tick() { runNextTick(k, schedule); }
  const std::string& shown() const { return window.state(C::Memo92).caption; }

  VirtualClock clock;
  FakeDevice device{clock};
  WindowModel window;
  Kinexa k;
  TickSchedule schedule;
};

TEST(Terminal, StartingLaysTheFieldsOverTheFailureMemoryAndStopsTheDrive) {
  TerminalFixture f;
  ASSERT_TRUE(f.onDiagnosisPage());
  f.k.cycle.cycleRunning = 1;
  f.window.click(C::Button51);
  EXPECT_EQ(f.k.link.terminalMode, 20);
  EXPECT_EQ(f.k.link.pendingRequest, LinkPhase::Stop);
  EXPECT_EQ(f.k.cycle.cycleRunning, 0);

  const Geometry area = f.window.state(C::Memo91).geometry;
  const Geometry out = f.window.state(C::Memo92).geometry;
  const Geometry in = f.window.state(C::Memo93).geometry;
  EXPECT_EQ(out.left, area.left);
  EXPECT_EQ(out.top, area.top);
  EXPECT_EQ(out.width, area.width);
  EXPECT_EQ(out.height, area.height - 50);
  EXPECT_EQ(in.left, area.left);
  EXPECT_EQ(in.top, area.top + out.height);
  EXPECT_EQ(in.width, area.width);
  EXPECT_EQ(in.height, 50);
  for (C field : {C::Memo92, C::Memo93}) {
    EXPECT_TRUE(f.window.state(field).visible);
    EXPECT_TRUE(f.window.state(field).enabled);
  }
  EXPECT_TRUE(f.window.hasFocus(C::Memo93));
  EXPECT_EQ(f.caption(C::Button51), "Terminal beenden");
  for (C button : {C::Button33, C::Button34, C::Button43})
    EXPECT_FALSE(f.window.state(button).enabled);
  for (C page : kOtherPages) EXPECT_FALSE(f.window.state(page).tabVisible);
  EXPECT_TRUE(f.window.state(C::TabSheet5).tabVisible);

  // The link runs on for 19 ticks: the stop goes out and the buttons stay as they are.
  f.drive.clearLog();
  for (int i = 0; i < 19; ++i) {
    EXPECT_GT(f.k.link.terminalMode, 1);
    runNextTick(f.k, f.schedule);
  }
  EXPECT_EQ(f.k.link.terminalMode, 1);
  EXPECT_TRUE(contains(f.drive.commandTexts(), "o"));
  for (C button : {C::Button33, C::Button34, C::Button43})
    EXPECT_FALSE(f.window.state(button).enabled);
  EXPECT_TRUE(f.window.state(C::Button51).enabled);
}

// While the terminal hides the other pages the diagnosis page is the only tab, index 0: the
// countdown after the stop sends only what the poll sends (no read-out, no moving-drive extra
// reads), the terminal takes over with no command awaiting its reply, and when it ends the
// link goes on with the poll.
TEST(Terminal, TheCountdownAfterTheStopSendsOnlyThePollsReads) {
  const struct {
    int model;
    std::set<std::string> poll;  // what the model's poll may send; the stop's own commands
  } cases[] = {
      {1, {"z", "r", "q", "v", "b04", "b02", "o"}},
      {2, {"z", "r", "q", "v", "o"}},
      {6, {"z", "r", "q", "v", "b22", "b53", "o", "S11103"}},
      {7, {"z", "r", "q", "v", "g22", "g19", "o"}},
      {8, {"z", "r", "q", "v", "b004", "b002", "o"}},
  };
  for (const auto& c : cases) {
    for (const bool moving : {false, true}) {
      SCOPED_TRACE(testing::Message() << "model " << c.model << (moving ? " moving" : " at rest"));
      TerminalFixture f(c.model);
      ASSERT_TRUE(f.settle());
      f.window.click(C::Button53);
      if (moving) {
        ASSERT_TRUE(f.drive.setEParameter(0, 30000));
        f.window.click(C::Button3);
        ASSERT_TRUE(f.tickUntil([&] {
          return f.k.live.driveMoving == 1 && f.k.link.linkPhase == LinkPhase::Poll &&
                 f.k.link.pendingRequest == kNoRequest;
        }));
      }
      f.window.choose(C::PageControl1, kDiagnosisPageIndex);
      // At rest the read-out starts at once: the terminal starts in the middle of it. A
      // moving drive's poll would disable the button: it is pressed before the next tick.
      if (!moving) {
        f.tickCommands();
        f.tickCommands();
      }
      f.drive.clearLog();
      f.window.click(C::Button51);
      ASSERT_EQ(f.k.link.terminalMode, 20);
      EXPECT_EQ(f.window.state(C::PageControl1).itemIndex, 0);  // the only tab shown

      std::vector<std::string> afterStop;
      bool stopped = false;
      while (f.k.link.terminalMode > 1) {
        f.drive.clearLog();
        runNextTick(f.k, f.schedule);
        for (const std::string& text : f.drive.commandTexts()) {
          if (stopped) afterStop.push_back(text);
          stopped = stopped || text == "o";
        }
        for (C button : {C::Button33, C::Button34, C::Button43})
          EXPECT_FALSE(f.window.state(button).enabled);
      }
      EXPECT_TRUE(stopped);
      for (const std::string& text : afterStop) EXPECT_TRUE(c.poll.count(text)) << text;
      EXPECT_EQ(f.k.exchange.exchangeOpen, 0);
      EXPECT_EQ(f.k.link.linkPhase, LinkPhase::Poll);

      f.window.click(C::Button51);
      EXPECT_EQ(f.window.state(C::PageControl1).itemIndex, kDiagnosisPageIndex);
      f.drive.clearLog();
      runNextTick(f.k, f.schedule);
      ASSERT_FALSE(f.drive.commandTexts().empty());
      EXPECT_EQ(f.drive.commandTexts().front(), "z");  // the poll, not an old read-out
    }
  }
}

// Started while the parameters are still read out, the countdown ends before the link reaches
// its poll: the read's reply is the link's, not the operator's. It is not shown, and when the
// terminal ends the read-out goes on without a search.
TEST(Terminal, AReplyDueToTheLinkAtTheTakeOverIsNotTheOperators) {
  TerminalFixture f(1);
  ASSERT_TRUE(f.identify());
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::ReadG; }));
  f.window.click(C::Button53);
  f.window.choose(C::PageControl1, kDiagnosisPageIndex);
  f.window.click(C::Button51);
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.terminalMode == 1; }, 40));
  ASSERT_NE(f.k.link.linkPhase, LinkPhase::Poll);
  for (int i = 0; i < 5; ++i) runNextTick(f.k, f.schedule);
  EXPECT_EQ(f.caption(C::Memo92), "");
  f.window.click(C::Button51);
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }, 400));
  for (const std::string& text : f.statusTexts) EXPECT_EQ(text.find("earching"), std::string::npos);
}

TEST(Terminal, TheSecondPressEndsItAtOnceAndTheWindowIsBack) {
  for (int ticksBefore : {0, 5, 30}) {  // during the countdown, and once active
    TerminalFixture f;
    ASSERT_TRUE(f.onDiagnosisPage());
    f.readFailureMemoryOnce();
    const std::string failures = f.caption(C::Memo91);
    f.window.click(C::Button51);
    for (int i = 0; i < ticksBefore; ++i) runNextTick(f.k, f.schedule);
    f.window.click(C::Button51);
    EXPECT_EQ(f.k.link.terminalMode, 0) << ticksBefore;
    EXPECT_EQ(f.caption(C::Button51), "Terminal starten");
    for (C field : {C::Memo92, C::Memo93}) {
      EXPECT_FALSE(f.window.state(field).visible);
      EXPECT_FALSE(f.window.state(field).enabled);
    }
    for (C page : kOtherPages) EXPECT_TRUE(f.window.state(page).tabVisible);
    for (C button : {C::Button33, C::Button34, C::Button43})
      EXPECT_TRUE(f.window.state(button).enabled);
    EXPECT_TRUE(f.window.state(C::Memo91).visible);
    EXPECT_EQ(f.caption(C::Memo91), failures);
    // The countdown stops; the link goes on where it was.
    runNextTick(f.k, f.schedule);
    EXPECT_EQ(f.k.link.terminalMode, 0);
    EXPECT_NE(f.k.link.linkPhase, LinkPhase::StartSearch);
  }
}

TEST(Terminal, ButtonCaptionsFollowTheLanguageAsTheTextTablesHaveThem) {
  for (int language : {0, 1}) {
    TerminalFixture f;
    ASSERT_TRUE(f.onDiagnosisPage());
    f.window.choose(C::ComboBox1, language);
    const std::string off = f.caption(C::Button51);
    f.window.click(C::Button51);
    const std::string on = f.caption(C::Button51);
    applyLanguage(f.k);  // the language step gives the same captions
    EXPECT_EQ(f.caption(C::Button51), on);
    f.window.click(C::Button51);
    EXPECT_EQ(f.caption(C::Button51), off);
    EXPECT_EQ(on, language == 0 ? "Terminal beenden" : "Stop terminal");
  }
}

TEST(Terminal, WhileActiveTheLinkIsSuspended) {
  TerminalFixture f;
  ASSERT_TRUE(f.activeTerminal());
  const std::string position = f.caption(C::Memo1);
  const LinkPhase phase = f.k.link.linkPhase;
  f.drive.setFault(sim::Fault::Silent);
  f.drive.clearLog();
  ASSERT_TRUE(f.drive.setEParameter(0, 30000));
  for (int i = 0; i < 200; ++i) runNextTick(f.k, f.schedule);
  EXPECT_TRUE(f.drive.commandTexts().empty());  // no poll, no request
  EXPECT_EQ(f.k.link.linkPhase, phase);         // no time-out
  EXPECT_EQ(f.caption(C::Memo1), position);
  EXPECT_EQ(f.window.state(C::Memo92).lastLineRequests, 200u);
  // Ended, the link goes on where it stopped, the drive still known.
  f.drive.setFault(sim::Fault::None);
  f.window.click(C::Button51);
  f.drive.clearLog();
  ASSERT_TRUE(f.tickUntil([&] { return contains(f.drive.commandTexts(), "z"); }, 100));
  EXPECT_NE(f.k.link.modelCode, 0);
  for (const std::string& text : f.statusTexts) EXPECT_EQ(text.find("earching"), std::string::npos);
}

// While the terminal has the line nothing is read: the live values are grey, as after a lost
// link, and live again once the terminal ends.
TEST(Terminal, TheLiveValuesAreGreyWhileTheTerminalHasTheLine) {
  TerminalFixture f;
  ASSERT_TRUE(f.activeTerminal());
  runNextTick(f.k, f.schedule);
  for (C field : {C::Memo1, C::Memo47, C::Memo2, C::Memo44, C::Memo46})
    EXPECT_FALSE(f.window.state(field).enabled) << f.window.spec(field).name;
  f.window.click(C::Button51);
  runNextTick(f.k, f.schedule);
  for (C field : {C::Memo1, C::Memo47, C::Memo2, C::Memo42, C::Memo46})
    EXPECT_TRUE(f.window.state(field).enabled) << f.window.spec(field).name;
}

TEST(Terminal, TypedBytesGoOutAtOnceAndTheDrivesAnswerIsShown) {
  TerminalFixture f;
  ASSERT_TRUE(f.activeTerminal());
  // The link's last command before the take-over has had its answer by the time a key comes;
  // that answer is the link's and is not shown.
  f.clock.sleepMs(50);
  f.drive.clearLog();
  for (char key : std::string("z\r")) EXPECT_EQ(f.window.keyPress(C::Memo93, key), key);
  EXPECT_EQ(f.drive.commandTexts(), std::vector<std::string>{"z"});  // before any tick
  for (int i = 0; i < 3; ++i) runNextTick(f.k, f.schedule);
  EXPECT_EQ(f.caption(C::Memo92), f.drive.receive('z', f.clock.nowUs()));
  EXPECT_EQ(f.k.link.terminalText, f.caption(C::Memo92));
  // A closed port drops the keys.
  closePort(f.k.port);
  f.drive.clearLog();
  f.window.keyPress(C::Memo93, 'z');
  EXPECT_TRUE(f.drive.commandTexts().empty());
}

TEST(Terminal, ACrAtTheEndOfWhatCameGetsALineFeed) {
  RawFixture f;
  f.device.arrive("OK\r");
  f.tick();
  EXPECT_EQ(f.shown(), "OK\r\n");
  f.device.arrive("A\rB");  // a CR inside gets nothing
  f.tick();
  EXPECT_EQ(f.shown(), "OK\r\nA\rB");
  // Split over two ticks, the CR in the second: the line break follows the second piece.
  f.device.arrive("HEL");
  f.tick();
  f.device.arrive("LO\r");
  f.tick();
  EXPECT_EQ(f.shown(), "OK\r\nA\rBHELLO\r\n");
}

TEST(Terminal, MoreThanAChunkIsTakenInChunksWithoutLoss) {
  RawFixture f;
  std::string sent;
  for (int i = 0; i < 250; ++i) sent.push_back(static_cast<char>('a' + i % 26));
  sent[101] = '\r';  // the end of the first chunk, not of what came: no LF
  sent += '\r';
  f.device.arrive(sent);
  f.tick();
  EXPECT_EQ(f.shown(), sent + "\n");
  EXPECT_EQ(f.device.queuedCount(), 0);
}

TEST(Terminal, AFullTextGivesWayAtItsOldestEnd) {
  RawFixture f;
  std::string all;
  for (int tick = 0; tick < 60; ++tick) {
    std::string piece = "line " + std::to_string(tick) + " ";
    piece.append(90, static_cast<char>('A' + tick % 26));
    f.device.arrive(piece);
    all += piece;
    f.tick();
    ASSERT_LE(f.k.link.terminalText.size(), 4999u);
  }
  EXPECT_EQ(f.k.link.terminalText.size(), 4999u);
  EXPECT_EQ(f.shown(), all.substr(all.size() - 4999));  // the newest text is all there
}

TEST(Terminal, ASecondStartEmptiesTheText) {
  RawFixture f;
  f.device.arrive("old\r");
  f.tick();
  f.window.typeText(C::Memo93, "typed");
  f.window.click(C::Button51);
  f.window.click(C::Button51);
  EXPECT_TRUE(f.k.link.terminalText.empty());
  EXPECT_EQ(f.shown(), "");
  EXPECT_EQ(f.window.state(C::Memo93).caption, "");
}

}  // namespace
}  // namespace kinexa::test

namespace kinexa::test {
namespace {

TEST(Terminal, ItsButtonEndsItEvenWhileTheDriveStillMoves) {
  TerminalFixture f;
  ASSERT_TRUE(f.settle());
  f.window.click(C::Button53);
  ASSERT_TRUE(f.drive.setEParameter(0, 30000));
  f.window.click(C::Button3);
  ASSERT_TRUE(f.tickUntil([&] {
    return f.k.live.driveMoving == 1 && f.k.link.linkPhase == LinkPhase::Poll &&
           f.k.link.pendingRequest == kNoRequest;
  }));
  // The page chosen and the terminal started before the poll could disable the button.
  f.window.choose(C::PageControl1, kDiagnosisPageIndex);
  f.window.click(C::Button51);
  ASSERT_EQ(f.k.link.terminalMode, 20);
  bool movedDuringCountdown = false;
  while (f.k.link.terminalMode > 1) {
    runNextTick(f.k, f.schedule);
    movedDuringCountdown = movedDuringCountdown || f.k.live.driveMoving == 1;
    EXPECT_TRUE(f.window.state(C::Button51).enabled);
    EXPECT_FALSE(f.window.state(C::Button33).enabled);
  }
  EXPECT_TRUE(movedDuringCountdown);
  f.window.click(C::Button51);
  EXPECT_EQ(f.k.link.terminalMode, 0);
}

}  // namespace
}  // namespace kinexa::test
