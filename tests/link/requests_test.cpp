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
    f.window.typeText(C::Memo52, text);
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
// it was taken until its command goes out, in the operator's language. A later click waits
// behind it and both go out, in order.
TEST(Requests, ARequestThatWaitsItsTurnIsNotedInTheStatusBar) {
  for (const int language : {0, 1}) {
    SCOPED_TRACE(language);
    const bool english = language == 1;
    LinkFixture f(1);
    ASSERT_TRUE(f.settle());
    f.window.choose(C::ComboBox1, language);
    f.tickCommands();
    const std::string identity = f.identityLine();
    f.window.choose(C::PageControl1, kDiagnosisPageIndex);
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::ReadDiagnostics; }, 20));

    f.window.click(C::Button33);
    const std::string resetWaits = english ? "  Reset failure waits for its turn"
                                           : "  St\xF6rung zur\xFC"
                                             "cksetzen wartet, bis es an "
                                             "der Reihe ist";
    EXPECT_EQ(f.identityLine(), resetWaits);
    f.tickCommands();
    EXPECT_EQ(f.identityLine(), resetWaits);
    f.window.click(C::Button32);
    EXPECT_EQ(f.identityLine(), english ? "  Release motor waits for its turn"
                                        : "  M. freischalten wartet, bis es an der Reihe ist");

    std::vector<std::string> sent;
    ASSERT_TRUE(f.tickUntil(
        [&] {
          for (const std::string& text : f.drive.commandTexts()) sent.push_back(text);
          f.drive.clearLog();
          return f.k.link.pendingRequest == kNoRequest;
        },
        400));
    EXPECT_EQ(sent.back(), "P");  // the tick that handed the request over sent it
    const auto reset = std::find(sent.begin(), sent.end(), "S11103");
    ASSERT_NE(reset, sent.end());
    EXPECT_LT(reset - sent.begin(), static_cast<std::ptrdiff_t>(sent.size()) - 1);
    f.tickCommands();
    EXPECT_EQ(f.identityLine(), identity);

    // A parameter "Set" waits in the same way.
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::ReadDiagnostics; }, 20));
    f.window.typeText(C::Memo54, "900000");
    f.window.click(C::Button8);
    f.tickCommands();
    EXPECT_EQ(f.identityLine(), english ? "  Parameter write waits for its turn"
                                        : "  Parameter schreiben wartet, bis es an der Reihe ist");
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.pendingRequest == kNoRequest; }, 400));
    f.tickCommands();
    EXPECT_EQ(f.identityLine(), identity);
  }
}

// Runs ticks until no request waits and the last one was sent: the commands heard meanwhile.
std::vector<std::string> ticksUntilNothingWaits(LinkFixture& f, int maxTicks) {
  std::vector<std::string> sent;
  for (int i = 0; i < maxTicks; ++i) {
    const bool done = f.k.link.pendingRequest == kNoRequest && f.k.link.waitingCount == 0 &&
                      f.k.link.linkPhase == LinkPhase::Poll;
    f.tickCommands();
    for (const std::string& text : f.drive.commandTexts()) sent.push_back(text);
    if (done) break;
  }
  return sent;
}

// A new target typed, "Set" pressed and "Start" at once while a read-out runs: the target goes
// out before the start, on every model; nothing is replaced.
TEST(Requests, SetThenStartSendsTheTargetBeforeTheStart) {
  for (int model = 1; model <= 8; ++model) {
    SCOPED_TRACE(model);
    LinkFixture f(model);
    ASSERT_TRUE(f.settle());
    f.window.click(C::Button53);
    f.window.choose(C::PageControl1, kDiagnosisPageIndex);
    f.tickCommands();  // a read-out under way
    f.drive.clearLog();
    f.window.typeText(C::Memo52, "2500");
    f.window.click(C::Button2);
    f.window.click(C::Button3);
    const std::vector<std::string> sent = ticksUntilNothingWaits(f, 400);
    const std::string target = model == 8 ? "f00+0002500" : "f0+0002500";
    const auto set = std::find(sent.begin(), sent.end(), target);
    const auto start = std::find(sent.begin(), sent.end(), "m");
    ASSERT_NE(set, sent.end());
    ASSERT_NE(start, sent.end());
    EXPECT_LT(set - sent.begin(), start - sent.begin());
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "m"), 1);
    EXPECT_EQ(f.drive.eParameter(0), "+0002500");
  }
}

// Requests wait in the order they were left; a stop goes first and drops the starts that wait,
// saying so; too many waiting requests refuse the next one.
TEST(Requests, WaitingRequestsKeepTheirOrderAndAStopGoesFirst) {
  const struct {
    const char* name;
    std::vector<Action> clicks;
    std::vector<std::string> sent;  // the drive commands heard, in order
    const char* note;               // the last note in status panel 1 (English)
  } cases[] = {
      {"in order",
       {setPoint("10"), choose(C::RadioGroup3, 1), setPoint("20")},
       {"f0+0000010", "t1", "f0+0000020"},
       "  Set-point waits for its turn"},
      {"the same request twice waits once",
       {click(C::Button32), click(C::Button32)},
       {"P"},
       "  Release motor waits for its turn"},
      {"a stop drops the start",
       {click(C::Button32), click(C::Button3), click(C::Button4)},
       {"o", "P"},
       "  Start dropped: Stop goes first"},
      {"a fast stop replaces a stop",
       {click(C::Button4), click(C::Button5)},
       {"n"},
       "  Fast Stop waits for its turn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinkFixture f(1);
    f.drive.setModeFlags(0x00);
    ASSERT_TRUE(f.settle());
    f.window.choose(C::ComboBox1, 1);
    f.window.choose(C::PageControl1, kDiagnosisPageIndex);
    f.tickCommands();  // a read-out under way: everything waits
    f.drive.clearLog();
    for (const Action& action : c.clicks) action(f);
    EXPECT_EQ(f.identityLine(), c.note);
    std::vector<std::string> commands;
    for (const std::string& text : ticksUntilNothingWaits(f, 600))
      if (text[0] == 'f' || text == "t1" || text == "P" || text == "o" || text == "n" ||
          text == "m")
        commands.push_back(text);
    EXPECT_EQ(commands, c.sent);
  }

  LinkFixture f(1);
  ASSERT_TRUE(f.settle());
  f.window.choose(C::ComboBox1, 1);
  f.window.choose(C::PageControl1, kDiagnosisPageIndex);
  f.tickCommands();
  for (int i = 0; i <= kWaitingRequestLimit; ++i) setPoint(std::to_string(i).c_str())(f);
  EXPECT_EQ(f.k.link.waitingCount, kWaitingRequestLimit);
  f.window.typeText(C::Memo52, "99");
  f.window.click(C::Button2);
  EXPECT_EQ(f.identityLine(), "  Set-point refused: 8 requests wait already");
}

// A write or request the drive refuses is named in the status bar, with the command and the
// drive's reply, in the operator's language; a start waiting behind a refused target is
// dropped, so that the drive never runs to the old one.
TEST(Requests, ARefusalIsSaidAndTheStartBehindARefusedTargetIsDropped) {
  for (const int language : {0, 1}) {
    SCOPED_TRACE(language);
    LinkFixture f(1);
    ASSERT_TRUE(f.settle());
    f.window.choose(C::ComboBox1, language);
    f.tickCommands();
    f.window.typeText(C::Memo52, "5000000");  // beyond the drive's limits
    f.window.click(C::Button2);
    f.window.click(C::Button3);
    f.drive.clearLog();
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::ReadSetPoint; }, 20));
    EXPECT_EQ(f.identityLine(),
              language == 1 ? "  Set-point f0+5000000 refused by the drive: ?E; Start dropped"
                            : "  Sollwert f0+5000000 vom Antrieb abgelehnt: ?E; Start verworfen");
    for (int i = 0; i < 10; ++i) f.tickCommands();
    const std::vector<std::string> heard = f.drive.commandTexts();
    EXPECT_EQ(std::find(heard.begin(), heard.end(), "m"), heard.end());

    // The note gives way to the identity line after a few seconds.
    ASSERT_TRUE(
        f.tickUntil([&] { return f.identityLine().find("f0+") == std::string::npos; }, 200));
  }

  // A drive command refused: named too.
  LinkFixture f(1);
  ASSERT_TRUE(f.settle());
  f.window.choose(C::ComboBox1, 1);
  f.drive.setFault(sim::Fault::ErrorReplyFor, 0, "S11104");
  f.window.click(C::Button39);
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.pendingRequest == kNoRequest; }, 20));
  f.tickCommands();
  EXPECT_EQ(f.identityLine(), "  Calibrate S11104 refused by the drive: ?E");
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
  // The poll shows speed mode once two reads of the mode flags have said so.
  const std::vector<std::string> ticks = {"z r v b04 b02",  "x1", "", "e0", "", "z r q v b04 b02",
                                          "z r q v b04 b02"};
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
