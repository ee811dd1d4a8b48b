#include "link/poll.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "diag/diagnosis_reads.h"
#include "link/link_fixture.h"
#include "link/link_view.h"
#include "protocol/reply_shape.h"

namespace kinexa::test {
namespace {

using C = ControlId;
using Ticks = std::vector<std::string>;

// Runs poll ticks until the next one is rotation step `step`.
void untilStep(LinkFixture& f, int step) {
  const int before = (step + 4) % 5;
  ASSERT_TRUE(f.tickUntil([&] {
    return f.k.link.linkPhase == LinkPhase::Poll && f.k.link.pendingRequest == kNoRequest &&
           f.k.live.pollStep == before;
  }));
}

// Each exchange of a timer-driven phase: the tick that sends, then the tick that takes the reply.
Ticks exchanges(const std::vector<std::string>& commands) {
  Ticks ticks;
  for (const std::string& command : commands) {
    ticks.push_back(command);
    ticks.push_back("");
  }
  return ticks;
}

Ticks concat(std::initializer_list<Ticks> parts) {
  Ticks all;
  for (const Ticks& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

void showDiagnosisPage(LinkFixture& f) {
  f.window.choose(C::PageControl1, kDiagnosisPageIndex);
}

// Starts a long move toward +30000 and waits until the poll sees it.
void startLongMove(LinkFixture& f) {
  ASSERT_TRUE(f.drive.setEParameter(0, 30000));
  f.window.click(C::Button3);
  ASSERT_TRUE(f.tickUntil([&] {
    return f.k.live.driveMoving == 1 && f.k.link.linkPhase == LinkPhase::Poll &&
           f.k.link.pendingRequest == kNoRequest;
  }));
}

const Ticks kCodeForm =
    exchanges({"j00", "j01", "j02", "j03", "j04", "j05", "j06", "j07", "j08", "j09", "j10"});

struct TickCase {
  const char* name;
  int model;
  std::function<void(LinkFixture&)> prepare;
  Ticks ticks;
  const char* busType = nullptr;  // set before identification
};

TEST(PollTick, CommandsOfEachTick) {
  const TickCase cases[] = {
      {"model 1 at rest", 1, [](LinkFixture&) {}, {"z r q v b04 b02", "z r q v b04 b02"}},
      {"model 8 at rest", 8, [](LinkFixture&) {}, {"z r q v b004 b002"}},
      // Model 2 reads its status, mode and speed every tick but has no current or voltage.
      {"model 2 at rest", 2, [](LinkFixture&) {}, {"z r q v", "z r q v"}},
      {"model 6 rotation",
       6,
       [](LinkFixture& f) { untilStep(f, 1); },
       {"z v", "z b22", "z b53", "z r", "z q", "z v"}},
      {"model 7 rotation",
       7,
       [](LinkFixture& f) { untilStep(f, 1); },
       {"z v", "z g22", "z g19", "z r", "z q"}},
      {"a pending request skips the mode flags",
       1,
       [](LinkFixture& f) { f.window.click(C::Button4); },
       {"z r v b04 b02", "o", "", "z r q v b04 b02"}},
      {"Tipp e held on model 1",
       1,
       [](LinkFixture& f) { f.window.mouseDown(C::Button6); },
       {"z r q v b04 b02 .", "z r q v b04 b02 ."}},
      {"Tipp i held on model 1",
       1,
       [](LinkFixture& f) { f.window.mouseDown(C::Button7); },
       {"z r q v b04 b02 ,"}},
      {"Tipp e held on model 7",
       7,
       [](LinkFixture& f) {
         untilStep(f, 1);
         f.window.mouseDown(C::Button6);
       },
       {"z . v .", "z . g22 ."}},
      {"both jog buttons held on model 6",
       6,
       [](LinkFixture& f) {
         untilStep(f, 1);
         f.window.mouseDown(C::Button6);
         f.window.mouseDown(C::Button7);
       },
       {"z . , v . ,"}},
      {"diagnosis page, model 4 at rest", 4, showDiagnosisPage,
       concat({{"z r q v b04 b02"},
               exchanges({"b00", "b01", "b02", "b03", "b04", "b05"}),
               kCodeForm,
               {"z r q v b04 b02", "b00"}})},
      {"diagnosis page, model 1 at rest", 1, showDiagnosisPage,
       concat({{"z r q v b04 b02"},
               exchanges({"b00", "b01", "b02", "b03", "b04"}),
               kCodeForm,
               {"z r q v b04 b02"}})},
      {"diagnosis page, model 6 at rest", 6,
       [](LinkFixture& f) {
         untilStep(f, 1);
         showDiagnosisPage(f);
       },
       concat(
           {{"z v"}, exchanges({"b16", "b54", "b53", "b55", "b22"}), kCodeForm, {"z b22", "b16"}})},
      {"diagnosis page, model 6 without a TAVON bus", 6,
       [](LinkFixture& f) {
         untilStep(f, 1);
         showDiagnosisPage(f);
       },
       concat({{"z v"}, exchanges({"b16", "b54", "b53", "b55", "b22", "j1"}), {"z b22"}}),
       "PROFIBUS"},
      {"diagnosis page, model 2 at rest", 2, showDiagnosisPage,
       concat({{"z r q v"}, exchanges({"j1"}), {"z r q v", "j1"}})},
      {"diagnosis page, model 7 at rest", 7,
       [](LinkFixture& f) {
         untilStep(f, 1);
         showDiagnosisPage(f);
       },
       concat({{"z v"}, exchanges({"g20", "g19", "g22", "b24", "j1"}), {"z g22"}})},
      {"diagnosis page, model 8 at rest", 8, showDiagnosisPage,
       concat({{"z r q v b004 b002"},
               exchanges({"b000", "b001", "b002", "b004", "b005", "b006", "b007", "b008"}),
               kCodeForm,
               {"z r q v b004 b002"}})},
      {"diagnosis page, model 4 moving",
       4,
       [](LinkFixture& f) {
         startLongMove(f);
         showDiagnosisPage(f);
       },
       {"z r q v b04 b02 b00", "z r q v b04 b02 b01", "z r q v b04 b02 b03",
        "z r q v b04 b02 b00"}},
      {"diagnosis page, model 8 moving",
       8,
       [](LinkFixture& f) {
         startLongMove(f);
         showDiagnosisPage(f);
       },
       {"z r q v b004 b002 b000", "z r q v b004 b002 b001", "z r q v b004 b002",
        "z r q v b004 b002 b000"}},
      {"Stop on model 6 resets the fault after one poll tick",
       6,
       [](LinkFixture& f) {
         untilStep(f, 1);
         f.window.click(C::Button4);
       },
       {"z v", "o", "", "z b22", "S11103", "", "z b53"}},
      {"two clicks before a tick: the later one is sent",
       1,
       [](LinkFixture& f) {
         f.window.click(C::Button4);
         f.window.click(C::Button5);
       },
       {"z r v b04 b02", "n", "", "z r q v b04 b02"}},
  };
  for (const TickCase& c : cases) {
    SCOPED_TRACE(c.name);
    LinkFixture f(c.model);
    if (c.busType != nullptr) f.drive.setBusType(c.busType);
    ASSERT_TRUE(f.settle());
    c.prepare(f);
    for (std::size_t i = 0; i < c.ticks.size(); ++i)
      ASSERT_EQ(f.tickCommands(), c.ticks[i]) << "tick " << i;
  }
}

TEST(PollTick, ShowsTheLiveValues) {
  LinkFixture f(1);
  ASSERT_TRUE(f.settle());
  f.drive.setPosition(4711);
  f.tickCommands();
  EXPECT_EQ(f.k.live.livePosition, 4711);
  EXPECT_EQ(f.window.state(C::Memo1).caption, "   +4711  ");
  EXPECT_EQ(f.window.state(C::Memo47).caption, "  +0  ");
  EXPECT_EQ(f.window.state(C::Memo46).caption, "   120 mA ");  // the drive at rest
  EXPECT_EQ(f.window.state(C::Memo44).caption, "  23.9 V ");
  EXPECT_EQ(f.statusText(), "");
  // The status word is decoded into the status lines.
  EXPECT_EQ(f.window.state(C::Label53).caption, "Stellantrieb nicht in Position");
  EXPECT_EQ(f.window.state(C::Label54).caption, "Stellantrieb steht");
}

TEST(PollTick, PositionFormats) {
  const struct {
    int model;
    int decimals;
    std::int32_t position;
    const char* shown;
  } cases[] = {
      {1, 0, 1234, "   +1234  "},
      {1, 1, 1234, "  +123.4  "},
      {1, 2, -12345, " -123.45  "},
      {3, 3, -12345, " -12.345  "},
      {8, 4, 5, " +0.0005  "},
      {8, 4, 9999999, " +999.9999  "},  // wider than the field: nothing is cut
      {1, 7, -12345, "  -12345  "},     // a digit outside 0 to 4: whole units
      {1, -1, 77, "     +77  "},
      {4, 2, -12345, "  -12345  "},  // models without decimals show whole units
      {6, 3, 250, "    +250  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "model " << c.model << " decimals " << c.decimals);
    LinkFixture f(c.model);
    ASSERT_TRUE(f.settle());
    f.drive.setPosition(c.position);
    f.k.params.positionDecimals = c.decimals;
    f.tickCommands();
    EXPECT_EQ(f.window.state(C::Memo1).caption, c.shown);
  }
}

TEST(PollTick, StartButtonFollowsTheStatusWord) {
  const struct {
    int model;
    int statusBits;
    bool cycleRunning;
    bool startEnabled;
  } cases[] = {
      {1, 0x0000, false, true},
      {1, 0x0800, false, false},  // not ready, neither moving nor positioning
      {1, 0x0810, false, true},   // not ready but moving
      {1, 0x4800, false, true},   // not ready but positioning
      {1, 0x0100, false, false},  // failure
      {2, 0x0800, false, false},
      {6, 0x0800, true, true},  // a running cycle on model 6 only stops for a failure
      {6, 0x0100, true, false},
      {7, 0x0800, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "model " << c.model << " status " << c.statusBits);
    LinkFixture f(c.model);
    ASSERT_TRUE(f.settle());
    if (c.cycleRunning) {
      f.window.setChecked(C::CheckBox1, true);
      f.k.cycle.cycleRunning = 1;
    }
    if (driveProfile(c.model).rotatingPoll) untilStep(f, 4);
    f.drive.setExtraStatusBits(c.statusBits);
    f.tickCommands();
    EXPECT_EQ(f.k.live.statusWord & ~0x0008, c.statusBits);  // bit 3: the drive is in position
    EXPECT_EQ(f.window.state(C::Button3).enabled, c.startEnabled);
    if (!c.startEnabled) {
      EXPECT_EQ(f.k.live.driveMoving, 0);
      EXPECT_EQ(f.k.cycle.cycleRunning, 0);
    } else {
      EXPECT_EQ(f.k.cycle.cycleRunning, c.cycleRunning ? 1 : 0);
    }
  }
}

TEST(PollTick, ModeFlagsSetTheRadioGroupsAndSendTheirStateBack) {
  const struct {
    int flags;
    int direction;
    int positioningType;
    int mode;
    const char* nextTick;  // the request the last changed group leaves, or the next poll
  } cases[] = {
      {0x12, 0, 1, 1, "x1"},
      {0x01, 1, 0, 0, "t1"},
      {0x04, 0, 2, 0, "L2"},
      {0x06, 0, 0, 0, "z r q v b04 b02"},  // both type bits: the group keeps its item
      {0x00, 0, 0, 0, "z r q v b04 b02"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "flags " << c.flags);
    LinkFixture f(1);
    ASSERT_TRUE(f.settle());
    f.drive.setModeFlags(c.flags);
    f.tickCommands();  // the first read of the new flags changes nothing
    EXPECT_STREQ(f.k.live.modeText.data(), "00");
    f.tickCommands();  // the second says the same: shown and sent back
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", c.flags);
    EXPECT_STREQ(f.k.live.modeText.data(), digits);
    EXPECT_EQ(f.window.state(C::RadioGroup3).itemIndex, c.direction);
    EXPECT_EQ(f.window.state(C::RadioGroup2).itemIndex, c.positioningType);
    EXPECT_EQ(f.window.state(C::RadioGroup1).itemIndex, c.mode);
    EXPECT_EQ(f.k.live.speedMode, c.mode);
    EXPECT_EQ(f.window.state(C::Button6).enabled, c.mode == 0);
    EXPECT_EQ(f.window.state(C::Button7).enabled, c.mode == 0);
    EXPECT_EQ(f.tickCommands(), c.nextTick);
  }
}

TEST(PollTick, JogButtonsFollowTheCycleCheckBoxAndStopJoggingWhenDisabled) {
  LinkFixture f(1);
  ASSERT_TRUE(f.settle());
  f.window.mouseDown(C::Button6);
  EXPECT_EQ(f.tickCommands(), "z r q v b04 b02 .");
  // Checking the cycle box disables the jog buttons; a disabled button reports no release.
  f.window.setChecked(C::CheckBox1, true);
  EXPECT_EQ(f.tickCommands(), "z r q v b04 b02");
  EXPECT_FALSE(f.window.state(C::Button6).enabled);
  EXPECT_EQ(f.k.live.jogMinusHeld, 0);
  f.window.setChecked(C::CheckBox1, false);
  EXPECT_EQ(f.tickCommands(), "z r q v b04 b02");
  EXPECT_TRUE(f.window.state(C::Button6).enabled);
  // Released in time: the bytes stop at the next tick.
  f.window.mouseDown(C::Button7);
  EXPECT_EQ(f.tickCommands(), "z r q v b04 b02 ,");
  f.window.mouseUp(C::Button7);
  EXPECT_EQ(f.tickCommands(), "z r q v b04 b02");
}

TEST(PollTick, RotatingModelsPauseAfterEachJogByte) {
  LinkFixture f(7);
  ASSERT_TRUE(f.settle());
  untilStep(f, 1);
  f.window.mouseDown(C::Button6);
  f.tickCommands();
  const auto& log = f.drive.commandLog();
  ASSERT_EQ(f.drive.commandTexts(), (std::vector<std::string>{"z", ".", "v", "."}));
  EXPECT_GE(log[2].timeMs - log[1].timeMs, kJogByteWaitMs);
}

bool under(const WindowModel& w, ControlId id, ControlId page) {
  for (ControlId at = id; at != ControlId::None && at != ControlId::Form1; at = w.spec(at).parent)
    if (at == page) return true;
  return false;
}

// What a moving drive locks, written from the pages: every button and list of the
// "Motorparameter" pages but the PCM page's, and the four "Grundzustand" buttons and
// "Kalibrieren" of the "Einstellungen" page.
std::set<ControlId> lockedWhileMoving(const WindowModel& w) {
  std::set<ControlId> locked = {C::Button35, C::Button36, C::Button37, C::Button38, C::Button39};
  for (int i = 0; i < kControlCount; ++i) {
    const auto id = static_cast<ControlId>(i);
    const ControlKind kind = w.spec(id).kind;
    if ((kind == ControlKind::Button || kind == ControlKind::ComboBox) &&
        under(w, id, C::TabSheet2) && !under(w, id, C::TabSheet14))
      locked.insert(id);
  }
  return locked;
}

TEST(PollTick, LocksTheParameterControlsWhileTheDriveMoves) {
  LinkFixture f(1);
  ASSERT_TRUE(f.settle());
  std::set<ControlId> enabledAtRest;
  for (int i = 0; i < kControlCount; ++i)
    if (f.window.state(static_cast<ControlId>(i)).enabled)
      enabledAtRest.insert(static_cast<ControlId>(i));
  startLongMove(f);
  EXPECT_EQ(f.k.live.controlsLocked, 1);
  // Exactly those controls went grey that the pages say a moving drive locks.
  const std::set<ControlId> locked = lockedWhileMoving(f.window);
  for (ControlId id : enabledAtRest) {
    EXPECT_EQ(f.window.state(id).enabled, locked.count(id) == 0) << f.window.spec(id).name;
  }
  for (ControlId id : locked) EXPECT_FALSE(f.window.state(id).enabled) << f.window.spec(id).name;
  EXPECT_TRUE(f.window.state(C::Button2).enabled);  // the set-point stays free
  // The diagnosis buttons are free while the diagnosis page is not shown.
  EXPECT_TRUE(f.window.state(C::Button33).enabled);
  showDiagnosisPage(f);
  f.tickCommands();
  for (ControlId id : {C::Button33, C::Button34, C::Button43, C::Button51})
    EXPECT_FALSE(f.window.state(id).enabled);

  ASSERT_TRUE(f.tickUntil([&] { return f.k.live.driveMoving == 0; }, 200));
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }, 200));
  EXPECT_EQ(f.k.live.controlsLocked, 0);
  // The model's own availability comes back: model 1 has these, not the PCM rows.
  for (ControlId id : {C::Button41, C::Button10, C::ComboBox4, C::ComboBox6, C::Button33})
    EXPECT_TRUE(f.window.state(id).enabled);
  EXPECT_FALSE(f.window.state(C::ComboBox25).enabled);
  EXPECT_FALSE(f.window.state(C::ComboBox28).enabled);
}

// What the poll shows and keeps: every value, caption and mode group it sets.
struct PollSnapshot {
  std::int32_t position, speed, current, voltage;
  int statusWord, speedMode;
  std::string modeText;
  std::vector<std::string> captions;
  std::vector<int> groups;
  bool startEnabled;

  explicit PollSnapshot(const LinkFixture& f)
      : position(f.k.live.livePosition),
        speed(f.k.live.liveSpeed),
        current(f.k.live.liveCurrent),
        voltage(f.k.live.liveVoltage),
        statusWord(f.k.live.statusWord),
        speedMode(f.k.live.speedMode),
        modeText(f.k.live.modeText.data()),
        startEnabled(f.window.state(C::Button3).enabled) {
    for (C id : {C::Memo1, C::Memo47, C::Memo46, C::Memo44, C::Label53, C::Label54, C::Label58})
      captions.push_back(f.window.state(id).caption);
    for (C id : {C::RadioGroup1, C::RadioGroup2, C::RadioGroup3})
      groups.push_back(f.window.state(id).itemIndex);
  }
  bool operator==(const PollSnapshot&) const = default;
};

std::string changesSent(const LinkFixture& f) {
  std::string changes;
  for (const std::string& command : f.drive.commandTexts())
    if (std::string("asegbjzrqv").find(command[0]) == std::string::npos) changes += command + " ";
  return changes;
}

// The reply a healthy drive of `model` with mode flags `flags` gives to `command`.
std::string replyOf(int model, int flags, const std::string& command) {
  sim::SimulatedDrive probe(model);
  probe.setModeFlags(flags);
  std::string reply;
  for (char ch : command) reply = probe.receive(static_cast<std::uint8_t>(ch), 0);
  return reply;
}

// Runs one tick with the drive's reply to `command` replaced by `reply`; the commands sent.
std::string tickWithReply(LinkFixture& f, const std::string& command, const std::string& reply) {
  f.drive.setReplyOverride(command, reply);
  const std::string sent = f.tickCommands();
  f.drive.setReplyOverride(command, "");
  return sent;
}

// The commands of `sent` that are not reads.
std::string changesIn(const std::string& sent) {
  std::istringstream words(sent);
  std::string changes;
  for (std::string command; words >> command;)
    if (std::string("asegbjzrqv").find(command[0]) == std::string::npos) changes += command + " ";
  return changes;
}

// A line error never changes the drive's mode. The mode groups' handlers send what they show
// back to the drive, so a mode read that differs from what is shown is taken only when the
// next read says the same, and a read in a tick whose earlier replies were not the drive's
// (a reply out of frame spoils the reads after it) counts for nothing. The drive hears no
// mode command, and the groups, modeText and speedMode keep what they showed.
TEST(PollTick, ALineErrorNeverChangesTheMode) {
  struct Case {
    const char* name;
    int model;
    int flags;  // the drive's mode
    // Runs the disturbed ticks; returns the commands they sent.
    std::function<std::string(LinkFixture&)> disturb;
  };
  const auto corruptedDigit = [](const std::string& reply, char digit) {
    std::string bad = reply;
    bad[3] = digit;  // the low digit of a long reply: "MF00" heard as "MF0d"
    return bad;
  };
  const Case cases[] = {
      {"one hex digit corrupted", 5, 0x00,
       [&](LinkFixture& f) {
         return tickWithReply(f, "q", corruptedDigit(replyOf(5, 0x00, "q"), 'd'));
       }},
      {"two corrupted reads in a row that differ", 5, 0x00,
       [&](LinkFixture& f) {
         const std::string good = replyOf(5, 0x00, "q");
         std::string sent = tickWithReply(f, "q", corruptedDigit(good, 'd'));
         sent.append(" ").append(tickWithReply(f, "q", corruptedDigit(good, 'c')));
         return sent;
       }},
      {"a position reply heard twice shifts the mode read", 2, 0x10,
       [](LinkFixture& f) {
         std::string twice = replyOf(2, 0x10, "z");
         twice.append(twice);
         return tickWithReply(f, "z", twice);
       }},
      {"junk after every reply shifts the reads of every tick", 1, 0x10,
       [](LinkFixture& f) {
         f.drive.setFault(sim::Fault::GarbageBytes, 6);
         std::string sent;
         for (int tick = 0; tick < 8; ++tick) sent.append(f.tickCommands()).append(" ");
         f.drive.setFault(sim::Fault::None);
         return sent;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LinkFixture f(c.model);
    f.drive.setModeFlags(c.flags);
    ASSERT_TRUE(f.settle());
    for (int tick = 0; tick < 5; ++tick) f.tickCommands();
    ASSERT_EQ(f.k.live.speedMode, (c.flags & 0x10) != 0 ? 1 : 0);
    const PollSnapshot before(f);
    std::string sent = c.disturb(f);
    for (int tick = 0; tick < 6; ++tick) sent.append(" ").append(f.tickCommands());
    EXPECT_EQ(changesIn(sent), "") << sent;
    EXPECT_EQ(f.drive.modeFlags(), c.flags);
    const PollSnapshot after(f);
    EXPECT_EQ(after.modeText, before.modeText);
    EXPECT_EQ(after.speedMode, before.speedMode);
    EXPECT_EQ(after.groups, before.groups);
  }
}

// A mode read before a command to the drive confirms no read after it: the operator's change
// to speed mode, then its first read corrupted back to the old mode, sends nothing back; the
// groups show speed mode once two reads have said so.
TEST(PollTick, AModeReadBeforeARequestConfirmsNoReadAfterIt) {
  LinkFixture f(1);
  ASSERT_TRUE(f.settle());
  const std::string positioning = replyOf(1, 0x00, "q");
  f.window.choose(C::RadioGroup1, 1);
  ASSERT_TRUE(f.tickUntil([&] { return f.drive.modeFlags() == 0x10; }));
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }));
  std::string sent = tickWithReply(f, "q", positioning);
  EXPECT_EQ(f.k.live.speedMode, 0);
  for (int tick = 0; tick < 6; ++tick) sent.append(" ").append(f.tickCommands());
  EXPECT_EQ(changesIn(sent), "") << sent;
  EXPECT_EQ(f.drive.modeFlags(), 0x10);
  EXPECT_EQ(f.k.live.speedMode, 1);
  EXPECT_EQ(f.window.state(C::RadioGroup1).itemIndex, 1);
}

// A reply that is not the drive's reply to its read (an error reply, the reply shifted by
// junk, letters in a number, a flood of one byte) is never taken as a value: the value keeps
// its last reading, shown grey, the mode groups keep their items (so nothing is sent back),
// and the link stays. The next good reply shows the value again.
TEST(PollTick, MalformedRepliesLeaveTheirValuesUnknown) {
  struct Case {
    int model;
    const char* command;
    unsigned value;
    C field;  // None: nothing grey (the mode flags)
  };
  const Case reads[] = {
      {1, "z", kRefusedPosition, C::Memo1},   {1, "r", kRefusedStatus, C::Label54},
      {1, "q", kRefusedMode, C::None},        {1, "v", kRefusedSpeed, C::Memo47},
      {1, "b04", kRefusedCurrent, C::Memo46}, {1, "b02", kRefusedVoltage, C::Memo44},
      {2, "r", kRefusedStatus, C::Label54},   {2, "q", kRefusedMode, C::None},
      {2, "v", kRefusedSpeed, C::Memo47},
  };
  // Each malformed form of a reply of `length` bytes whose good form is `good`.
  const auto malformed = [](const std::string& good) {
    const std::size_t n = good.size();
    std::string error = "?ERR" + std::string(n > 6 ? n - 6 : 0, ' ') + (n >= 6 ? "\r\n" : "");
    error.resize(n, ' ');
    std::string letters = good;
    letters[n - 3] = 'x';
    return std::vector<std::pair<const char*, std::string>>{
        {"error reply", error},
        {"shifted by one", ("#" + good).substr(0, n)},
        {"shifted by two", ("#~" + good).substr(0, n)},
        {"a letter in the field", letters},
        {"flood", std::string(n, 'G')},
    };
  };
  for (const Case& c : reads) {
    LinkFixture f(c.model);
    f.drive.setModeFlags(0x13);  // speed mode, direction e, loop positive
    f.drive.setPosition(-250);
    ASSERT_TRUE(f.settle());
    f.tickCommands();
    const std::string good = [&] {
      f.drive.clearLog();
      sim::SimulatedDrive probe(c.model);
      probe.setModeFlags(0x13);
      probe.setPosition(-250);
      std::string reply;
      for (char ch : std::string(c.command))
        reply = probe.receive(static_cast<std::uint8_t>(ch), 0);
      return reply;
    }();
    for (const auto& [form, reply] : malformed(good)) {
      SCOPED_TRACE(testing::Message()
                   << "model " << c.model << " \"" << c.command << "\" " << form << ": " << reply);
      ASSERT_EQ(reply.size(), good.size());
      // A shifted reply whose used characters happen to be of their kind ("#MF13" holds the
      // hex digits "F1" where the flags stand) is a reply as far as the tool can tell: once,
      // it changes no mode (ALineErrorNeverChangesTheMode).
      if (!isErrorReply(reply) && replyFits(c.command, reply)) continue;
      while (f.k.live.pollStep != 4 && driveProfile(c.model).rotatingPoll) f.tickCommands();
      const PollSnapshot before(f);
      f.drive.clearLog();
      f.drive.setReplyOverride(c.command, reply);
      for (int tick = 0; tick < 5; ++tick) f.tickCommands();
      EXPECT_EQ(f.k.link.linkPhase, LinkPhase::Poll);
      EXPECT_EQ(f.k.live.refusedReads, c.value);
      EXPECT_TRUE(PollSnapshot(f) == before);
      if (c.field != C::None) {
        EXPECT_FALSE(f.window.state(c.field).enabled);
      }
      EXPECT_EQ(changesSent(f), "");
      EXPECT_EQ(f.drive.modeFlags(), 0x13);

      f.drive.setReplyOverride(c.command, "");
      f.tickCommands();
      EXPECT_EQ(f.k.live.refusedReads, 0u);
      if (c.field != C::None) {
        EXPECT_TRUE(f.window.state(c.field).enabled);
      }
      EXPECT_TRUE(PollSnapshot(f) == before);
    }
  }
}

// Every form a drive may give a poll value is taken: lower-case hex digits, either status
// prefix, blanks before a number.
TEST(PollTick, EveryFormOfAGoodReplyIsTaken) {
  const struct {
    const char* command;
    const char* reply;
    std::function<void(LinkFixture&)> check;
  } cases[] = {
      {"r", "ST001a\r\n", [](LinkFixture& f) { EXPECT_EQ(f.k.live.statusWord, 0x001A); }},
      {"r", "SW0010\r\n", [](LinkFixture& f) { EXPECT_EQ(f.k.live.driveMoving, 1); }},
      {"q", "MF1a\r\n",
       [](LinkFixture& f) {
         EXPECT_EQ(f.k.live.speedMode, 1);
         EXPECT_STREQ(f.k.live.modeText.data(), "1a");
       }},
      {"z", "   -1234\r\n",
       [](LinkFixture& f) { EXPECT_EQ(f.window.state(C::Memo1).caption, "   -1234  "); }},
      {"v", "  +12\r\n", [](LinkFixture& f) { EXPECT_EQ(f.k.live.liveSpeed, 12); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    LinkFixture f(1);
    ASSERT_TRUE(f.settle());
    f.drive.setReplyOverride(c.command, c.reply);
    f.tickCommands();
    f.tickCommands();  // a mode is taken at its second read
    EXPECT_EQ(f.k.live.refusedReads, 0u);
    c.check(f);
  }
}

TEST(PollTick, AShortErrorReplyDropsTheLink) {
  LinkFixture f(1);
  ASSERT_TRUE(f.settle());
  f.drive.setReplyOverride("r", "?E");
  EXPECT_EQ(f.tickCommands(), "z r");
  EXPECT_EQ(f.k.link.linkPhase, LinkPhase::StartSearch);
}

// A full-length error reply is converted as the window always did, but marked as refused
// until the value is read again.
TEST(PollTick, ValuesTheDriveRefusesAreMarked) {
  const struct {
    const char* command;
    unsigned value;
  } cases[] = {{"z", kRefusedPosition}, {"r", kRefusedStatus},    {"q", kRefusedMode},
               {"v", kRefusedSpeed},    {"b04", kRefusedCurrent}, {"b02", kRefusedVoltage}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    LinkFixture f(1);
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.k.live.refusedReads, 0u);
    f.drive.setFault(sim::Fault::ErrorReplyFor, 0, c.command);
    f.tickCommands();
    EXPECT_EQ(f.k.live.refusedReads, c.value);
    EXPECT_EQ(f.k.link.linkPhase, LinkPhase::Poll);
    f.drive.setFault(sim::Fault::None);
    f.tickCommands();
    EXPECT_EQ(f.k.live.refusedReads, 0u);
  }
}

TEST(PollTick, ADriveThatFallsSilentMidPollIsSearchedAgain) {
  LinkFixture f(1);
  ASSERT_TRUE(f.settle());
  f.drive.setPosition(-250);
  f.tickCommands();
  const std::string shownPosition = f.window.state(C::Memo1).caption;
  const std::string shownSpeed = f.window.state(C::Memo47).caption;
  ASSERT_EQ(shownPosition, "    -250  ");

  f.drive.setPosition(999);
  f.drive.setFault(sim::Fault::SilentAfterCommands, 2);  // answers "z" and "r", not "q"
  EXPECT_EQ(f.tickCommands(), "z r q");
  // One 100 ms wait and the close of the port, then the search starts at the next tick.
  EXPECT_LE(f.clock.nowMs() - f.drive.commandLog().back().timeMs, 100 + kClosePauseMs + 10);
  EXPECT_EQ(f.k.link.linkPhase, LinkPhase::StartSearch);
  EXPECT_EQ(f.k.port.portOpen, 0);
  EXPECT_EQ(f.window.state(C::Memo1).caption, "    +999  ");  // the read that came is shown
  EXPECT_EQ(f.window.state(C::Memo47).caption, shownSpeed);
  runNextTick(f.k, f.schedule);
  EXPECT_EQ(f.statusText(), "  Seaching... 9600 Baud");
}

// What the window shows of the drive's running state is grey (disabled) while it is not
// current: from a lost link through the search until the drive answered and was identified
// again. The diagnostic values then come back as the model offers them.
TEST(PollTick, LiveFieldsAreGreyFromALostLinkUntilTheDriveAnswersAgain) {
  const auto enabledStates = [](const LinkFixture& f) {
    std::vector<bool> states;
    for (ControlId id : liveValueFields()) states.push_back(f.window.state(id).enabled);
    return states;
  };
  const auto allGrey = [&](const LinkFixture& f) {
    return enabledStates(f) == std::vector<bool>(liveValueFields().size(), false);
  };
  for (const int model : {1, 2, 7}) {
    SCOPED_TRACE(model);
    LinkFixture f(model);
    runNextTick(f.k, f.schedule);
    EXPECT_TRUE(allGrey(f));  // nothing read yet
    ASSERT_TRUE(f.settle());
    const std::vector<bool> live = enabledStates(f);
    for (ControlId id : {C::Memo1, C::Memo47, C::Memo2, C::Label53, C::Label65})
      EXPECT_TRUE(f.window.state(id).enabled) << static_cast<int>(id);
    // The model's own choice of diagnostic values: model 2 has no temperature.
    EXPECT_EQ(f.window.state(C::Memo42).enabled, model != 2);

    f.drive.setFault(sim::Fault::Silent);
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::StartSearch; }, 20));
    EXPECT_TRUE(allGrey(f));
    f.drive.setFault(sim::Fault::None);
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Identify; }));
    EXPECT_TRUE(allGrey(f));  // an answer, but which drive is not known yet
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::ReadE; }));
    EXPECT_EQ(enabledStates(f), live);
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }));
    EXPECT_EQ(enabledStates(f), live);

    // A read-out the operator asked for keeps the fields as they are.
    f.window.click(C::Button36);
    ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::ReadE; }, 20));
    EXPECT_EQ(enabledStates(f), live);
  }
}

TEST(DiagnosisReads, StoreTheRowsAsReceived) {
  LinkFixture f(4);
  ASSERT_TRUE(f.settle());
  f.drive.setDigitalInputs(5);
  showDiagnosisPage(f);
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::ReadFailureCodes; }));
  const auto row = [&](int n) {
    return std::string(f.k.diagnostics.diagnosticRows[n].data(), kDiagnosticRowSize);
  };
  EXPECT_EQ(row(0), "+0000312\r\n");
  EXPECT_EQ(row(4), "+0000120\r\n");
  EXPECT_EQ(row(5), "+0000005\r\n");
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }));
  const auto& codes = f.k.diagnostics.failureCodeRows;
  EXPECT_EQ(std::string(codes[0].data(), 6), "E:02\r\n");
  EXPECT_EQ(std::string(codes[1].data(), 6), "E:0B\r\n");
  EXPECT_EQ(std::string(codes[2].data(), 6), "E:06\r\n");
  EXPECT_EQ(std::string(codes[10].data(), 6), "E:00\r\n");
  EXPECT_EQ(f.k.diagnostics.failRow, 0);
  EXPECT_EQ(f.k.link.diagRow, 0);
}

TEST(DiagnosisReads, LetterFormKeepsTheFirstTenCharacters) {
  LinkFixture f(2);
  ASSERT_TRUE(f.settle());
  showDiagnosisPage(f);
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::ReadFailureLetters; }));
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::Poll; }));
  EXPECT_EQ(std::string(f.k.diagnostics.failureLetters.data(), kFailureLetterCount), "BA--------");
}

TEST(DiagnosisReads, ALostReplyDropsTheLinkAndKeepsTheRowsRead) {
  LinkFixture f(1);
  ASSERT_TRUE(f.settle());
  showDiagnosisPage(f);
  ASSERT_TRUE(f.tickUntil(
      [&] { return f.k.link.linkPhase == LinkPhase::ReadDiagnostics && f.k.link.diagRow == 2; }));
  f.drive.setFault(sim::Fault::Silent);
  ASSERT_TRUE(f.tickUntil([&] { return f.k.link.linkPhase == LinkPhase::StartSearch; }, 10));
  EXPECT_EQ(std::string(f.k.diagnostics.diagnosticRows[1].data(), 8), "+0000241");
}

}  // namespace
}  // namespace kinexa::test
