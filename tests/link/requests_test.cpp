#include "link/requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "diag/diagnosis_reads.h"
#include "link/link_fixture.h"

namespace kinexa::test {
namespace {

using C = ControlId;
using Action = std::function<void(LinkFixture&)>;

Action click(ControlId id) {
  return [id](LinkFixture& f) { f.window.click(id); };
}
Action choose(ControlId id, int item) {
  return [id, item](LinkFixture& f) { f.window.choose(id, item); };
}
Action setPoint(const char* text) {
  return [text](LinkFixture& f) {
    f.window.setCaption(C::Memo52, text);
    f.window.click(C::Button2);
  };
}

TEST(Requests, EachRequestSendsItsCommandAndContinuesWithItsPhase) {
  const struct {
    const char* name;
    int model;
    int modeFlags;  // the drive's state before, so that a choice changes its group
    Action action;
    const char* command;
    LinkPhase nextPhase;
  } cases[] = {
      {"Set", 1, 0, setPoint("-1500"), "f0-0001500", LinkPhase::ReadSetPoint},
      {"Set on model 8", 8, 0, setPoint("-1500"), "f00-0001500", LinkPhase::ReadSetPoint},
      {"Start", 1, 0, click(C::Button3), "m", LinkPhase::Poll},
      {"Stop", 1, 0, click(C::Button4), "o", LinkPhase::Poll},
      {"Fast Stop", 1, 0, click(C::Button5), "n", LinkPhase::Poll},
      {"direction i", 1, 0x01, choose(C::RadioGroup3, 0), "t0", LinkPhase::Poll},
      {"direction e", 1, 0, choose(C::RadioGroup3, 1), "t1", LinkPhase::Poll},
      {"positioning mode", 1, 0x10, choose(C::RadioGroup1, 0), "x0", LinkPhase::ReadSetPoint},
      {"speed mode", 1, 0, choose(C::RadioGroup1, 1), "x1", LinkPhase::ReadSetPoint},
      {"direct", 1, 0x02, choose(C::RadioGroup2, 0), "L0", LinkPhase::Poll},
      {"loop positive", 1, 0, choose(C::RadioGroup2, 1), "L1", LinkPhase::Poll},
      {"loop negative", 1, 0, choose(C::RadioGroup2, 2), "L2", LinkPhase::Poll},
      {"release motor", 1, 0, click(C::Button32), "P", LinkPhase::Poll},
      {"reset failure", 1, 0, click(C::Button33), "S11103", LinkPhase::Poll},
      {"clear failure memory, model 1", 1, 0, click(C::Button34), "S11105",
       LinkPhase::ReadDiagnostics},
      {"clear failure memory, model 5", 5, 0, click(C::Button34), "S11105",
       LinkPhase::ReadDiagnostics},
      {"clear failure memory, model 2", 2, 0, click(C::Button34), "S11105",
       LinkPhase::ReadFailureLetters},
      {"clear failure memory, model 6", 6, 0, click(C::Button34), "S11105", LinkPhase::Poll},
      {"clear failure memory, model 7", 7, 0, click(C::Button34), "S11105", LinkPhase::Poll},
      {"clear failure memory, model 8", 8, 0, click(C::Button34), "S11105", LinkPhase::Poll},
      {"all parameters", 1, 0, click(C::Button35), "S11100", LinkPhase::ReadE},
      {"standard parameters", 1, 0, click(C::Button36), "S11101", LinkPhase::ReadE},
      {"controller parameters", 1, 0, click(C::Button37), "S11102", LinkPhase::ReadE},
      {"display parameters", 1, 0, click(C::Button38), "S11003", LinkPhase::ReadE},
      {"calibrate", 1, 0, click(C::Button39), "S11104", LinkPhase::Poll},
      {"software reset", 1, 0, click(C::Button40), "K", LinkPhase::Poll},  // no answer awaited
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinkFixture f(c.model);
    f.drive.setModeFlags(c.modeFlags);
    ASSERT_TRUE(f.settle());
    c.action(f);
    f.drive.clearLog();
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase != LinkPhase::Poll; }, 10));
    EXPECT_EQ(f.tickCommands(), c.command);
    EXPECT_EQ(f.tickCommands(), "");  // the acknowledgement completes the exchange
    EXPECT_EQ(f.k.link.linkPhase, c.nextPhase);
    EXPECT_EQ(f.k.link.pendingRequest, kNoRequest);
  }
}

TEST(Requests, SetPointTextOfMemo52) {
  const struct {
    int model;
    const char* text;
    const char* command;
  } cases[] = {
      {1, "-1500", "f0-0001500"},     {8, "-1500", "f00-0001500"}, {1, "", "f0+0000000"},
      {1, "abc", "f0+0000000"},       {1, "  42", "f0+0000042"},   {1, "+7x9", "f0+0000007"},
      {1, "12345678", "f0+2345678"},   // beyond seven digits the leading ones are cut
      {1, "-12345678", "f0-1234567"},  // the field takes 8 characters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LinkFixture f(c.model);
    f.k.link.modelCode = c.model;
    setPoint(c.text)(f);
    EXPECT_EQ(commandText(f.k), c.command);
    EXPECT_EQ(f.k.link.pendingRequest, LinkPhase::SendSetPoint);
  }
}

TEST(Requests, TheSetPointIsReadBackEvenWhenTheDriveRefusesIt) {
  LinkFixture f(1);
  ASSERT_TRUE(f.settle());
  setPoint("2500")(f);
  EXPECT_EQ(f.tickCommands(), "z r v b04 b02");
  EXPECT_EQ(f.tickCommands(), "f0+0002500");
  EXPECT_EQ(f.tickCommands(), "");
  EXPECT_EQ(f.tickCommands(), "e0");
  EXPECT_EQ(f.tickCommands(), "");
  EXPECT_EQ(f.window.state(C::Memo2).caption, "+0002500");
  EXPECT_EQ(f.k.link.linkPhase, LinkPhase::Poll);

  // Outside the drive's limits: an error reply, then what the drive still holds.
  setPoint("5000000")(f);
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::ReadSetPoint; }, 10));
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }, 10));
  EXPECT_EQ(f.window.state(C::Memo2).caption, "+0002500");
}

// The target read back after a change is the drive's from then on: an e-parameter write
// and its re-read show the e-rows again, and the target among them stays the new one.
TEST(Requests, TheTargetReadBackOutlastsTheReReadOfAnEParameterWrite) {
  for (const int model : {1, 8}) {
    SCOPED_TRACE(model);
    LinkFixture f(model);
    ASSERT_TRUE(f.settle());
    setPoint("2500")(f);
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::ReadSetPoint; }, 10));
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }, 10));
    ASSERT_EQ(f.window.state(C::Memo2).caption, "+0002500");

    f.window.typeText(C::Memo54, "900000");  // limit 1
    f.window.click(C::Button8);
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::ReReadE; }, 10));
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }, 100));
    EXPECT_EQ(f.window.state(C::Memo4).caption, "+0900000");
    EXPECT_EQ(f.window.state(C::Memo2).caption, "+0002500");
  }
}

// On the diagnosis page a click waits for the read-out to finish: the status bar says that
// it was taken until its command goes out, and that a later click replaced it. What goes
// over the wire stays as it is: only the last request is sent.
TEST(Requests, ARequestThatWaitsItsTurnIsNotedInTheStatusBar) {
  LinkFixture f(1);
  ASSERT_TRUE(f.settle());
  const std::string identity = f.identityLine();
  f.window.choose(C::PageControl1, kDiagnosisPageIndex);
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::ReadDiagnostics; }, 20));

  f.window.click(C::Button33);
  EXPECT_EQ(f.identityLine(), "  Reset failure waits for its turn");
  f.tickCommands();
  EXPECT_EQ(f.identityLine(), "  Reset failure waits for its turn");
  f.window.click(C::Button32);
  EXPECT_EQ(f.identityLine(), "  Release motor waits for its turn, in place of Reset failure");

  std::vector<std::string> sent;
  ASSERT_TRUE(f.tickUntil(
      [&] {
        for (const std::string& text : f.drive.commandTexts()) sent.push_back(text);
        f.drive.clearLog();
        return f.k.link.pendingRequest == kNoRequest;
      },
      400));
  EXPECT_EQ(sent.back(), "P");  // the tick that handed the request over sent it
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "S11103"), 0);
  EXPECT_EQ(f.identityLine(), identity);

  // A parameter "Set" waits in the same way, noted from the next tick on.
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::ReadDiagnostics; }, 20));
  f.window.typeText(C::Memo54, "900000");
  f.window.click(C::Button8);
  f.tickCommands();
  EXPECT_EQ(f.identityLine(), "  Parameter write waits for its turn");
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.pendingRequest == kNoRequest; }, 400));
  EXPECT_EQ(f.identityLine(), identity);
}

TEST(Requests, StartRunsTheCycleProgramInPositioningModeOnly) {
  for (const int flags : {0x00, 0x10}) {
    SCOPED_TRACE(flags);
    const bool speedMode = flags == 0x10;
    LinkFixture f(1);
    f.drive.setModeFlags(flags);
    ASSERT_TRUE(f.settle());
    f.k.cycle.cycleCount = 3;
    f.window.click(C::CheckBox1);
    f.window.click(C::Button3);
    EXPECT_EQ(f.k.cycle.cycleCount, 0);
    EXPECT_EQ(f.k.cycle.cycleRunning, speedMode ? 0 : 1);
    EXPECT_EQ(f.k.cycle.cycleStep, 0);
    EXPECT_EQ(f.k.link.pendingRequest, speedMode ? LinkPhase::Start : kNoRequest);
    f.tickCommands();
    EXPECT_EQ(f.tickCommands(), speedMode ? "m" : "z r q v b04 b02");
  }
}

TEST(Requests, StopsAndModeChangesEndTheCycleProgram) {
  const struct {
    const char* name;
    Action action;
    bool boxStaysChecked;
  } cases[] = {
      {"Stop", click(C::Button4), true},
      {"Fast Stop", click(C::Button5), true},
      {"speed mode", choose(C::RadioGroup1, 1), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinkFixture f(1);
    ASSERT_TRUE(f.settle());
    f.window.click(C::CheckBox1);
    f.window.click(C::Button3);
    ASSERT_EQ(f.k.cycle.cycleRunning, 1);
    c.action(f);
    EXPECT_EQ(f.k.cycle.cycleRunning, 0);
    EXPECT_EQ(f.window.state(C::CheckBox1).checked, c.boxStaysChecked);
  }
}

TEST(Requests, SpeedModeIsSentAndTheSetPointReadBack) {
  LinkFixture f(1);
  ASSERT_TRUE(f.settle());
  ASSERT_TRUE(f.drive.setEParameter(0, 1200));
  f.window.choose(C::RadioGroup1, 1);
  const std::vector<std::string> ticks = {"z r v b04 b02", "x1", "", "e0", "", "z r q v b04 b02"};
  for (const std::string& expected : ticks) EXPECT_EQ(f.tickCommands(), expected);
  EXPECT_EQ(f.window.state(C::Memo2).caption, "+0001200");
  EXPECT_EQ(f.k.live.speedMode, 1);
}

TEST(Requests, ClickTimingAgainstTheExchange) {
  const struct {
    const char* name;
    int model;
    // Ticks and clicks in order: a text is the commands one tick must send, an action runs.
    std::vector<std::variant<std::string, Action>> steps;
  } cases[] = {
      {"a drive command left after the hand-over goes out in its place",
       1,
       {click(C::Button3), "z r v b04 b02", click(C::Button5), "n", "", "z r q v b04 b02"}},
      // Kept for the next hand-over, not dropped by the acknowledgement of the first.
      {"a request left while the drive answers is sent next",
       1,
       {click(C::Button3), "z r v b04 b02", "m", click(C::Button4), "", "z r v b04 b02", "o", "",
        "z r q v b04 b02"}},
      {"a parameter reset left while the drive answers is sent before the read-out",
       1,
       {click(C::Button3), "z r v b04 b02", "m", click(C::Button35), "", "z r v b04 b02", "S11100",
        ""}},
      {"a set-point left while the drive answers is sent next",
       1,
       {setPoint("10"), "z r v b04 b02", "f0+0000010", setPoint("20"), "", "e0", "",
        "z r v b04 b02", "f0+0000020"}},
      {"Fast Stop on model 6 resets the fault after one poll tick",
       6,
       {click(C::Button5), "z", "n", "", "z", "S11103", "", "z"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinkFixture f(c.model);
    ASSERT_TRUE(f.settle());
    int tick = 0;
    for (const auto& step : c.steps) {
      if (const auto* action = std::get_if<Action>(&step)) {
        (*action)(f);
        continue;
      }
      const std::string& expected = std::get<std::string>(step);
      // Model 6 reads a slow value besides the position; only the position counts here.
      std::string sent = f.tickCommands();
      if (c.model == 6 && sent.rfind("z ", 0) == 0) sent = "z";
      EXPECT_EQ(sent, expected) << "tick " << tick++;
    }
  }
}

TEST(Requests, SoftwareResetReturnsToThePollWithoutAnAnswer) {
  LinkFixture f(1);
  ASSERT_TRUE(f.settle());
  f.window.click(C::Button40);
  const std::vector<std::string> ticks = {"z r v b04 b02", "K", "", "z r q v b04 b02"};
  for (const std::string& expected : ticks) EXPECT_EQ(f.tickCommands(), expected);
}

TEST(Requests, AMissingAcknowledgementDropsTheLinkAndTheRequest) {
  LinkFixture f(1);
  ASSERT_TRUE(f.settle());
  f.window.click(C::Button4);
  f.drive.setFault(sim::Fault::SilentAfterCommands, 5);  // the poll's reads, not "o"
  EXPECT_EQ(f.tickCommands(), "z r v b04 b02");
  EXPECT_EQ(f.tickCommands(), "o");
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::StartSearch; }, 7));
  runNextTick(f.k, f.schedule);
  EXPECT_EQ(f.k.link.pendingRequest, kNoRequest);
  EXPECT_EQ(f.statusText(), "  Seaching... 9600 Baud");
}

TEST(Requests, JogButtonsSetTheirFlagsWhileHeld) {
  LinkFixture f(1);
  f.window.mouseDown(C::Button6);
  f.window.mouseDown(C::Button7);
  EXPECT_EQ(f.k.live.jogMinusHeld, 1);
  EXPECT_EQ(f.k.live.jogPlusHeld, 1);
  f.window.mouseUp(C::Button6);
  EXPECT_EQ(f.k.live.jogMinusHeld, 0);
  EXPECT_EQ(f.k.live.jogPlusHeld, 1);
  f.window.mouseUp(C::Button7);
  EXPECT_EQ(f.k.live.jogPlusHeld, 0);
}

}  // namespace
}  // namespace kinexa::test
