// Every named fault of the simulated drive in every phase family of the link: the search,
// the identification, the parameter read-out, the cyclic poll, the operator requests, the
// parameter writes and the diagnosis reads. Each cell arms the fault once the link has
// reached its family and asserts what the link must do: keep the drive, or drop it within
// the tick limit of the exchange and find it again once the fault is gone; never hang, and
// never send a drive command twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "link/link_fixture.h"

namespace kinexa::test {
namespace {

using C = ControlId;
using sim::Fault;

constexpr int kDiagnosisPage = 3;              // PageControl1's " Diagnose / Fehler "
constexpr std::int64_t kPollReadWaitMs = 100;  // the longest a poll read waits for its reply

LinkPhase phaseOf(const Kinexa& k) {
  return k.link.linkPhase;
}

enum class Family { Search, Identify, ReadOut, Poll, Start, SetPoint, EWrite, GWrite, Diagnosis };

const char* familyName(Family family) {
  switch (family) {
    case Family::Search:
      return "Search";
    case Family::Identify:
      return "Identify";
    case Family::ReadOut:
      return "ReadOut";
    case Family::Poll:
      return "Poll";
    case Family::Start:
      return "Start";
    case Family::SetPoint:
      return "SetPoint";
    case Family::EWrite:
      return "EWrite";
    case Family::GWrite:
      return "GWrite";
    case Family::Diagnosis:
      return "Diagnosis";
  }
  return nullptr;
}

constexpr Family kFamilies[] = {Family::Search, Family::Identify, Family::ReadOut,
                                Family::Poll,   Family::Start,    Family::SetPoint,
                                Family::EWrite, Family::GWrite,   Family::Diagnosis};

// Every fault has a name here; a fault added to the drive without one is a -Wswitch warning,
// and the coverage test below then asks for its rows.
const char* faultName(Fault fault) {
  switch (fault) {
    case Fault::None:
      return "None";
    case Fault::Silent:
      return "Silent";
    case Fault::SilentAfterCommands:
      return "SilentAfterCommands";
    case Fault::ErrorReplyFor:
      return "ErrorReplyFor";
    case Fault::ShortErrorReplyFor:
      return "ShortErrorReplyFor";
    case Fault::SlowReplies:
      return "SlowReplies";
    case Fault::SplitReplies:
      return "SplitReplies";
    case Fault::GarbageBytes:
      return "GarbageBytes";
    case Fault::Disconnect:
      return "Disconnect";
  }
  return nullptr;
}

// The faults of the drive, None excepted, in the order of their declaration.
std::vector<Fault> allFaults() {
  std::vector<Fault> faults;
  for (int value = 1; faultName(static_cast<Fault>(value)) != nullptr; ++value)
    faults.push_back(static_cast<Fault>(value));
  return faults;
}

enum class Expect {
  Keeps,       // the link keeps the drive and the family's work completes
  Drops,       // the link closes the port and searches again within the tick limit
  NeverFinds,  // (search only) the drive is never identified while the fault is on
  // Drops, but for model 2, whose only diagnosis read is its failure letters: they are shown
  // as they come, so junk ahead of them cannot be told from them, and the link keeps.
  DropsUnlessLettersOnly,
};

struct Row {
  Family family;
  Fault fault;
  int count;
  const char* command;
  Expect expect;
};

// Slow replies within every limit (a poll read waits 100 ms, a timer exchange at least
// 120 ms) and far beyond them (also beyond the 600 ms of a tick limit at 100 ms ticks).
constexpr int kSlowWithinMs = 40;
constexpr int kSlowBeyondMs = 900;
constexpr int kSplitPauseMs = 30;

// The command-count faults are armed at the family's first exchange and counted from there,
// so that the drive falls silent or vanishes inside the family.
constexpr Row kRows[] = {
    // The search: the fault is on from the first tick.
    {Family::Search, Fault::Silent, 0, "", Expect::NeverFinds},
    // Answers the probe and row 0, then nothing: every later probe times out.
    {Family::Search, Fault::SilentAfterCommands, 2, "", Expect::NeverFinds},
    // "?ERR" names no model: the search starts again.
    {Family::Search, Fault::ErrorReplyFor, 0, "a0", Expect::NeverFinds},
    {Family::Search, Fault::ShortErrorReplyFor, 0, "a0", Expect::NeverFinds},
    {Family::Search, Fault::SlowReplies, kSlowWithinMs, "", Expect::Keeps},
    {Family::Search, Fault::SlowReplies, kSlowBeyondMs, "", Expect::NeverFinds},
    {Family::Search, Fault::SplitReplies, kSplitPauseMs, "", Expect::Keeps},
    {Family::Search, Fault::GarbageBytes, 3, "", Expect::Keeps},
    // Row 0 then begins with the junk and names no model.
    {Family::Search, Fault::GarbageBytes, 3, "before", Expect::NeverFinds},
    {Family::Search, Fault::Disconnect, 0, "", Expect::NeverFinds},  // no device to open

    // The identification rows (phase 10).
    {Family::Identify, Fault::Silent, 0, "", Expect::Drops},
    {Family::Identify, Fault::SilentAfterCommands, 2, "", Expect::Drops},
    {Family::Identify, Fault::ErrorReplyFor, 0, "a2", Expect::Keeps},  // stored as received
    {Family::Identify, Fault::ShortErrorReplyFor, 0, "a2", Expect::Drops},
    {Family::Identify, Fault::SlowReplies, kSlowWithinMs, "", Expect::Keeps},
    {Family::Identify, Fault::SlowReplies, kSlowBeyondMs, "", Expect::Drops},
    {Family::Identify, Fault::SplitReplies, kSplitPauseMs, "", Expect::Keeps},
    {Family::Identify, Fault::GarbageBytes, 3, "", Expect::Keeps},
    // The rows are free text, stored shifted by the junk; the read-out after them takes no
    // shifted parameter reply and drops the link.
    {Family::Identify, Fault::GarbageBytes, 3, "before", Expect::Drops},
    {Family::Identify, Fault::Disconnect, 2, "", Expect::Drops},

    // The parameter read-out (phases 30 to 32).
    {Family::ReadOut, Fault::Silent, 0, "", Expect::Drops},
    {Family::ReadOut, Fault::SilentAfterCommands, 3, "", Expect::Drops},
    {Family::ReadOut, Fault::ErrorReplyFor, 0, "g0", Expect::Keeps},
    {Family::ReadOut, Fault::ShortErrorReplyFor, 0, "g0", Expect::Drops},
    {Family::ReadOut, Fault::SlowReplies, kSlowWithinMs, "", Expect::Keeps},
    {Family::ReadOut, Fault::SlowReplies, kSlowBeyondMs, "", Expect::Drops},
    {Family::ReadOut, Fault::SplitReplies, kSplitPauseMs, "", Expect::Keeps},
    {Family::ReadOut, Fault::GarbageBytes, 3, "", Expect::Keeps},
    // A reply shifted by junk is no reply: the read-out ends as on a time-out.
    {Family::ReadOut, Fault::GarbageBytes, 3, "before", Expect::Drops},
    {Family::ReadOut, Fault::Disconnect, 3, "", Expect::Drops},

    // The cyclic poll (phase 100): blocking reads of at most 100 ms each.
    {Family::Poll, Fault::Silent, 0, "", Expect::Drops},
    {Family::Poll, Fault::SilentAfterCommands, 2, "", Expect::Drops},
    // A refused value is unknown until read again; a refused mode read changes no group.
    {Family::Poll, Fault::ErrorReplyFor, 0, "z", Expect::Keeps},
    {Family::Poll, Fault::ErrorReplyFor, 0, "q", Expect::Keeps},
    {Family::Poll, Fault::ErrorReplyFor, 0, "r", Expect::Keeps},
    {Family::Poll, Fault::ShortErrorReplyFor, 0, "z", Expect::Drops},
    {Family::Poll, Fault::SlowReplies, kSlowWithinMs, "", Expect::Keeps},
    {Family::Poll, Fault::SlowReplies, kSlowBeyondMs, "", Expect::Drops},
    {Family::Poll, Fault::SplitReplies, kSplitPauseMs, "", Expect::Keeps},
    // A poll read takes the first bytes and does not purge after itself: the junk still on
    // the wire runs into the next read, which then takes shifted bytes. A read that is not
    // the drive's reply leaves its value unknown; no read waits in vain, so the link stays.
    {Family::Poll, Fault::GarbageBytes, 3, "", Expect::Keeps},
    {Family::Poll, Fault::GarbageBytes, 3, "before", Expect::Keeps},
    {Family::Poll, Fault::Disconnect, 2, "", Expect::Drops},

    // Start (phase 121, "m" with a 2-byte acknowledgement).
    {Family::Start, Fault::Silent, 0, "", Expect::Drops},
    // "m" is acknowledged, then the poll after it goes unanswered.
    {Family::Start, Fault::SilentAfterCommands, 1, "", Expect::Drops},
    {Family::Start, Fault::ErrorReplyFor, 0, "m", Expect::Keeps},  // counts as acknowledged
    // Even the bare "?ERR" is longer than the acknowledgement it stands for.
    {Family::Start, Fault::ShortErrorReplyFor, 0, "m", Expect::Keeps},
    {Family::Start, Fault::SlowReplies, kSlowWithinMs, "", Expect::Keeps},
    {Family::Start, Fault::SlowReplies, kSlowBeyondMs, "", Expect::Drops},
    {Family::Start, Fault::SplitReplies, kSplitPauseMs, "", Expect::Keeps},
    {Family::Start, Fault::GarbageBytes, 3, "", Expect::Keeps},
    // Junk ahead of the answer: any two bytes but a refusal are the drive's answer, and the
    // poll after the start reads the drive's state again.
    {Family::Start, Fault::GarbageBytes, 3, "before", Expect::Keeps},
    {Family::Start, Fault::Disconnect, 1, "", Expect::Drops},

    // A new set-point (phase 120, then the read-back in 145).
    {Family::SetPoint, Fault::Silent, 0, "", Expect::Drops},
    {Family::SetPoint, Fault::SilentAfterCommands, 1, "", Expect::Drops},  // in 145
    {Family::SetPoint, Fault::ErrorReplyFor, 0, "f0", Expect::Keeps},
    {Family::SetPoint, Fault::ShortErrorReplyFor, 0, "f0", Expect::Keeps},
    {Family::SetPoint, Fault::ErrorReplyFor, 0, "e0", Expect::Keeps},
    {Family::SetPoint, Fault::ShortErrorReplyFor, 0, "e0", Expect::Drops},
    {Family::SetPoint, Fault::SlowReplies, kSlowWithinMs, "", Expect::Keeps},
    {Family::SetPoint, Fault::SlowReplies, kSlowBeyondMs, "", Expect::Drops},
    {Family::SetPoint, Fault::SplitReplies, kSplitPauseMs, "", Expect::Keeps},
    {Family::SetPoint, Fault::GarbageBytes, 3, "", Expect::Keeps},
    {Family::SetPoint, Fault::GarbageBytes, 3, "before", Expect::Drops},
    {Family::SetPoint, Fault::Disconnect, 1, "", Expect::Drops},

    // An e-parameter write (phase 210, then the re-read in 211).
    {Family::EWrite, Fault::Silent, 0, "", Expect::Drops},
    {Family::EWrite, Fault::SilentAfterCommands, 1, "", Expect::Drops},  // in 211
    {Family::EWrite, Fault::ErrorReplyFor, 0, "f", Expect::Keeps},
    {Family::EWrite, Fault::ShortErrorReplyFor, 0, "f", Expect::Keeps},
    {Family::EWrite, Fault::ErrorReplyFor, 0, "e", Expect::Keeps},
    {Family::EWrite, Fault::ShortErrorReplyFor, 0, "e", Expect::Drops},
    {Family::EWrite, Fault::SlowReplies, kSlowWithinMs, "", Expect::Keeps},
    {Family::EWrite, Fault::SlowReplies, kSlowBeyondMs, "", Expect::Drops},
    {Family::EWrite, Fault::SplitReplies, kSplitPauseMs, "", Expect::Keeps},
    {Family::EWrite, Fault::GarbageBytes, 3, "", Expect::Keeps},
    {Family::EWrite, Fault::GarbageBytes, 3, "before", Expect::Drops},
    {Family::EWrite, Fault::Disconnect, 1, "", Expect::Drops},

    // A g-parameter write (phase 220, then the re-read in 221, model 8 in 222).
    {Family::GWrite, Fault::Silent, 0, "", Expect::Drops},
    {Family::GWrite, Fault::SilentAfterCommands, 2, "", Expect::Drops},  // in 221/222
    {Family::GWrite, Fault::ErrorReplyFor, 0, "h", Expect::Keeps},
    {Family::GWrite, Fault::ShortErrorReplyFor, 0, "h", Expect::Keeps},
    {Family::GWrite, Fault::ErrorReplyFor, 0, "g", Expect::Keeps},
    {Family::GWrite, Fault::ShortErrorReplyFor, 0, "g", Expect::Drops},
    {Family::GWrite, Fault::SlowReplies, kSlowWithinMs, "", Expect::Keeps},
    {Family::GWrite, Fault::SlowReplies, kSlowBeyondMs, "", Expect::Drops},
    {Family::GWrite, Fault::SplitReplies, kSplitPauseMs, "", Expect::Keeps},
    {Family::GWrite, Fault::GarbageBytes, 3, "", Expect::Keeps},
    {Family::GWrite, Fault::GarbageBytes, 3, "before", Expect::Drops},
    {Family::GWrite, Fault::Disconnect, 2, "", Expect::Drops},

    // The diagnosis and failure-memory reads (phases 150 to 155), "j" in every model's.
    {Family::Diagnosis, Fault::Silent, 0, "", Expect::Drops},
    {Family::Diagnosis, Fault::SilentAfterCommands, 2, "", Expect::Drops},
    {Family::Diagnosis, Fault::ErrorReplyFor, 0, "j", Expect::Keeps},
    {Family::Diagnosis, Fault::ShortErrorReplyFor, 0, "j", Expect::Drops},
    {Family::Diagnosis, Fault::SlowReplies, kSlowWithinMs, "", Expect::Keeps},
    // Model 8's diagnosis rows may take 10 ticks and wait for them; its failure memory
    // (tick limit 5) then drops the link.
    {Family::Diagnosis, Fault::SlowReplies, kSlowBeyondMs, "", Expect::Drops},
    {Family::Diagnosis, Fault::SplitReplies, kSplitPauseMs, "", Expect::Keeps},
    {Family::Diagnosis, Fault::GarbageBytes, 3, "", Expect::Keeps},
    {Family::Diagnosis, Fault::GarbageBytes, 3, "before", Expect::DropsUnlessLettersOnly},
    {Family::Diagnosis, Fault::Disconnect, 2, "", Expect::Drops},
};

struct Cell {
  Row row;
  int model;
  const char* dialect = "default";  // how the drive words its replies (sim/dialect.h)
};

std::vector<Cell> allCells(const char* dialect = "default") {
  std::vector<Cell> cells;
  for (const Row& row : kRows)
    for (int model = 1; model <= 8; ++model) cells.push_back({row, model, dialect});
  return cells;
}

std::string cellName(const testing::TestParamInfo<Cell>& info) {
  const Row& row = info.param.row;
  std::string name = std::string(familyName(row.family)) + "_" + faultName(row.fault);
  if (row.fault == Fault::SlowReplies || row.fault == Fault::SplitReplies)
    name += std::to_string(row.count) + "ms";
  std::string command;
  for (const char* ch = row.command; *ch != '\0'; ++ch)
    if (std::isalnum(static_cast<unsigned char>(*ch))) command += *ch;
  if (!command.empty()) name += "_" + command;
  name += "_Model" + std::to_string(info.param.model);
  return name;
}

bool inSearch(const Kinexa& k) {
  return phaseOf(k) >= LinkPhase::StartSearch && phaseOf(k) <= LinkPhase::RestartSearch;
}

bool isDiagnosisPhase(LinkPhase phase) {
  return phase >= LinkPhase::ReadDiagnostics && phase <= LinkPhase::ReadDiagnosticsModel8;
}

// Reads of the drive; every other command changes something in it.
bool isRead(const std::string& command) {
  return !command.empty() && std::string("asegbjzrqv").find(command[0]) != std::string::npos;
}

// Runs the ticks of one cell one by one and watches each: that the timer goes on, how long
// a tick keeps the thread, how many ticks pass without the drive hearing anything, and the
// first time the link falls back from a found drive to the search.
struct Watch {
  explicit Watch(LinkFixture& fixture) : f(fixture) {}

  void tick() {
    const std::int64_t startUs = std::max(f.clock.nowUs(), f.schedule.nextDueUs);
    const bool linked = !inSearch(f.k);
    ASSERT_TRUE(runNextTick(f.k, f.schedule)) << "the timer stopped";
    ++ticks;
    const std::int64_t tickMs = (f.clock.nowUs() - startUs) / 1000;
    longestTickMs = std::max(longestTickMs, tickMs);
    const auto& log = f.drive.commandLog();
    if (log.size() != heard) {
      heard = log.size();
      quietTicks = 0;
      lastHeardMs = log.back().timeMs;
    } else {
      ++quietTicks;
    }
    if (linked && inSearch(f.k)) ++drops;
    if (drops == 1 && dropTick < 0) {
      dropTick = ticks;
      dropPhase = phaseOf(f.k);
      dropPortOpen = f.k.port.portOpen;
      quietTicksAtDrop = quietTicks;
      // From the failed read's send: the last command heard, unless the drive vanished
      // before it heard the one of this tick.
      msSinceSendAtDrop = std::min(f.clock.nowMs() - lastHeardMs, tickMs);
      heardBeforeDrop = heard;
    }
    if (phaseOf(f.k) == LinkPhase::Probe9600 && previousPhase != LinkPhase::Probe9600)
      ++searchRounds;
    highestPhase = std::max(highestPhase, phaseOf(f.k));
    previousPhase = phaseOf(f.k);
  }

  template <typename Done>
  bool runUntil(Done done, int maxTicks) {
    for (int i = 0; i < maxTicks; ++i) {
      if (done()) return true;
      tick();
      if (testing::Test::HasFatalFailure()) return false;
    }
    return done();
  }

  void run(int count) {
    runUntil([] { return false; }, count);
  }

  LinkFixture& f;
  int ticks = 0;
  std::int64_t longestTickMs = 0;
  std::size_t heard = 0;
  int quietTicks = 0;
  std::int64_t lastHeardMs = 0;
  int drops = 0;
  int dropTick = -1;
  LinkPhase dropPhase = LinkPhase::Poll;  // until the link drops
  int dropPortOpen = -1;
  int quietTicksAtDrop = -1;
  std::int64_t msSinceSendAtDrop = -1;
  std::size_t heardBeforeDrop = 0;
  int searchRounds = 0;
  LinkPhase highestPhase = LinkPhase::StartSearch;
  LinkPhase previousPhase = LinkPhase::Poll;
};

// Runs the link up to the first tick of the family and leaves the operator's command of the
// family in `operatorCommand` (empty when the family has none).
void enterFamily(LinkFixture& f, Family family, std::string& operatorCommand) {
  const auto until = [&](LinkPhase phase) {
    ASSERT_TRUE(f.tickUntil([&] { return phaseOf(f.k) == phase; }, 1000)) << phase;
  };
  switch (family) {
    case Family::Search:
      return;
    case Family::Identify:
      return until(LinkPhase::Identify);
    case Family::ReadOut:
      return until(LinkPhase::ReadE);
    case Family::Poll:
      // Modes that a misread "00" would change: speed mode, direction e, loop positive.
      f.drive.setModeFlags(0x13);
      ASSERT_TRUE(f.settle());
      return;
    case Family::Start:
      ASSERT_TRUE(f.settle());
      f.window.click(C::Button3);
      operatorCommand = "m";
      return until(LinkPhase::Start);
    case Family::SetPoint:
      ASSERT_TRUE(f.settle());
      f.window.typeText(C::Memo52, "1500");
      f.window.click(C::Button2);
      operatorCommand = f.k.exchange.commandBuffer.data();
      return until(LinkPhase::SendSetPoint);
    case Family::EWrite:
      ASSERT_TRUE(f.settle());
      f.window.typeText(C::Memo56, "1234");  // calibration value, e3
      f.window.click(C::Button10);
      operatorCommand = f.k.exchange.commandBuffer.data();
      return until(LinkPhase::SendEWrite);
    case Family::GWrite:
      ASSERT_TRUE(f.settle());
      f.window.typeText(C::Memo64, "120");  // controller P, g0
      f.window.click(C::Button18);
      operatorCommand = f.k.exchange.commandBuffer.data();
      return until(LinkPhase::SendGWrite);
    case Family::Diagnosis:
      ASSERT_TRUE(f.settle());
      f.window.choose(C::PageControl1, kDiagnosisPage);
      ASSERT_TRUE(f.tickUntil([&] { return isDiagnosisPhase(phaseOf(f.k)); }, 10));
      return;
  }
}

// Families entered from the cyclic poll, after it has shown the drive's modes.
bool entersFromThePoll(Family family) {
  return family != Family::Search && family != Family::Identify && family != Family::ReadOut;
}

// Whether the family's work is done with the fault on.
bool familyDone(const Watch& w, Family family) {
  if (family == Family::Poll) return w.ticks >= 20;
  return phaseOf(w.f.k) == LinkPhase::Poll;
}

// The most ticks an exchange of the family may wait after its command went out; the drop
// comes at the tick after. A vanished drive no longer logs the command it missed, so the
// count starts up to two ticks earlier there (the reply taken, the next command sent).
int quietTicksAllowed(const Cell& c) {
  const int tickLimit = c.row.family == Family::Diagnosis && c.model == 8 ? 10 : 5;
  return tickLimit + 1 + (c.row.fault == Fault::Disconnect ? 2 : 0);
}

constexpr int kFamilyTickBudget = 1000;
constexpr int kDropTickBudget = 400;
constexpr int kRecoveryTickBudget = 1500;
constexpr int kNeverFindsTicks = 150;          // at least two rounds of the search
constexpr std::int64_t kLongestTickMs = 1000;  // no tick keeps the thread longer

class FaultMatrix : public testing::TestWithParam<Cell> {};

TEST_P(FaultMatrix, Cell) {
  const Cell& c = GetParam();
  LinkFixture f(c.model);
  sim::Dialect dialect;
  ASSERT_TRUE(sim::dialectNamed(c.dialect, dialect)) << c.dialect;
  f.drive.setDialect(dialect);
  std::string operatorCommand;
  ASSERT_NO_FATAL_FAILURE(enterFamily(f, c.row.family, operatorCommand));
  f.drive.clearLog();
  f.drive.setFault(c.row.fault, c.row.count, c.row.command);
  Watch w(f);

  Expect expect = c.row.expect;
  if (expect == Expect::DropsUnlessLettersOnly)
    expect = c.model == 2 ? Expect::Keeps : Expect::Drops;
  switch (expect) {
    case Expect::DropsUnlessLettersOnly:
    case Expect::Keeps:
      ASSERT_TRUE(w.runUntil([&] { return familyDone(w, c.row.family); }, kFamilyTickBudget))
          << "phase " << phaseOf(f.k);
      w.run(5);  // and the poll goes on
      EXPECT_EQ(w.drops, 0) << "lost at tick " << w.dropTick;
      break;
    case Expect::Drops:
      ASSERT_TRUE(w.runUntil([&] { return w.drops > 0; }, kDropTickBudget))
          << "phase " << phaseOf(f.k);
      EXPECT_EQ(w.dropPhase, LinkPhase::StartSearch);
      EXPECT_EQ(w.dropPortOpen, 0);
      EXPECT_LE(w.quietTicksAtDrop, quietTicksAllowed(c));
      if (c.row.family == Family::Poll) {
        // The read that failed waited its 100 ms, then the port closed.
        EXPECT_LE(w.msSinceSendAtDrop, kPollReadWaitMs + kClosePauseMs + 30);
      }
      w.run(1);
      EXPECT_EQ(f.k.link.pendingRequest, kNoRequest);  // the restart drops a request
      break;
    case Expect::NeverFinds:
      w.run(kNeverFindsTicks);
      EXPECT_LT(w.highestPhase, LinkPhase::ReadE);
      EXPECT_GE(w.searchRounds, 2);
      break;
  }
  EXPECT_LE(w.longestTickMs, kLongestTickMs);

  // The fault is gone: the drive is found (again) and polled, and a few poll ticks show
  // whether anything left over is sent.
  f.drive.setFault(Fault::None);
  ASSERT_TRUE(
      w.runUntil([&] { return phaseOf(f.k) == LinkPhase::Poll && f.k.link.modelCode == c.model; },
                 kRecoveryTickBudget))
      << "phase " << phaseOf(f.k);
  w.run(5);
  EXPECT_LE(w.longestTickMs, kLongestTickMs);

  // Nothing that changes the drive goes out twice, and the operator's own command at most
  // once: never again after the link was lost. Once the poll has shown the drive's modes,
  // the operator's command is the only change sent at all; before, the first poll sends the
  // modes it shows back once.
  const std::vector<std::string> log = f.drive.commandTexts();
  std::vector<std::string> changes;
  for (const std::string& command : log)
    if (!isRead(command)) changes.push_back(command);
  for (const std::string& command : std::set<std::string>(changes.begin(), changes.end())) {
    EXPECT_EQ(std::count(changes.begin(), changes.end(), command), 1) << command;
    if (entersFromThePoll(c.row.family)) {
      EXPECT_EQ(command, operatorCommand) << "sent without the operator";
    }
  }
  if (!operatorCommand.empty()) {
    const auto heardTimes = std::count(log.begin(), log.end(), operatorCommand);
    const bool reachable = !(c.row.fault == Fault::Disconnect && c.row.count == 0);
    EXPECT_EQ(heardTimes, reachable ? 1 : 0) << operatorCommand;
    if (w.drops > 0) {
      EXPECT_EQ(std::count(log.begin() + static_cast<std::ptrdiff_t>(w.heardBeforeDrop), log.end(),
                           operatorCommand),
                0)
          << operatorCommand << " sent again after the link was lost";
    }
  }
}

void PrintTo(const Cell& c, std::ostream* out) {
  *out << familyName(c.row.family) << " " << faultName(c.row.fault) << " " << c.row.count << " \""
       << c.row.command << "\" model " << c.model << " dialect " << c.dialect;
}

INSTANTIATE_TEST_SUITE_P(FaultMatrix, FaultMatrix, testing::ValuesIn(allCells()), cellName);
// Once more on a drive far from the default in every byte the command set leaves to it: the
// link must keep or lose it exactly as it does the default one.
INSTANTIATE_TEST_SUITE_P(FarDialect, FaultMatrix, testing::ValuesIn(allCells("far")), cellName);

// Junk on the line during the cyclic poll shifts the bytes its reads take: a read takes the
// first bytes waiting and does not purge after itself, so the junk around one reply runs
// into the next read. Read as a value, the mode flags would become "00", the poll would show
// "Direkt" in RadioGroup2, and the group's handler would send "L0" to the drive: only the
// drive's own reply may set the groups.
TEST(FaultMatrixFindings, JunkDuringThePollNeverChangesTheDrive) {
  for (const char* where : {"", "before"}) {
    for (int model = 1; model <= 8; ++model) {
      SCOPED_TRACE(testing::Message() << "junk " << (*where != '\0' ? where : "after")
                                      << " every reply, model " << model);
      LinkFixture f(model);
      f.drive.setModeFlags(0x03);  // "Drehrichtung e (-)" and "Schleife positiv"
      ASSERT_TRUE(f.settle());
      f.drive.clearLog();
      f.drive.setFault(Fault::GarbageBytes, 3, where);
      f.tickUntil([] { return false; }, 40);
      std::string changes;
      for (const std::string& command : f.drive.commandTexts())
        if (!isRead(command)) changes += command + " ";
      EXPECT_EQ(changes, "");
      EXPECT_EQ(f.drive.modeFlags(), 0x03);
    }
  }
}

// The cycle program steps on "in position" from the status word: a status read that is not
// the drive's reply ("STzz08" would read as 0x0008, in position and at rest) must not send
// the next target while the drive is still on its way to this one, and neither may the
// reading from before the target was sent.
TEST(FaultMatrixFindings, AStatusReadWrongNeverStepsTheCycle) {
  for (const char* reply : {"STzz08\r\n", "?ERR  \r\n", "#ST0008\r"}) {
    SCOPED_TRACE(reply);
    LinkFixture f(1);
    ASSERT_TRUE(f.settle());
    f.k.settings.cyclePositions[0] = 300000;  // 100 s away: not reached within the test
    f.k.settings.cyclePositions[1] = 0;
    f.window.click(C::CheckBox1);
    ASSERT_EQ(f.k.live.inPosition, 1);
    f.drive.clearLog();
    f.drive.setReplyOverride("r", reply);
    f.window.click(C::Button3);
    f.tickUntil([] { return false; }, 60);
    std::string targets;
    for (const std::string& command : f.drive.commandTexts())
      if (command.rfind("F0", 0) == 0 || command == "m") targets += command + " ";
    EXPECT_EQ(targets, "F0+0300000 m ");
    EXPECT_TRUE(f.drive.moving());
    EXPECT_EQ(f.window.state(C::Memo89).caption, " --> POS 1");  // no delay counted down
  }
}

// Every fault of the drive has a row in every family.
TEST(FaultMatrixRows, CoverEveryFaultInEveryFamily) {
  const std::vector<Fault> faults = allFaults();
  ASSERT_FALSE(faults.empty());
  for (Family family : kFamilies) {
    for (Fault fault : faults) {
      const bool covered = std::any_of(std::begin(kRows), std::end(kRows), [&](const Row& row) {
        return row.family == family && row.fault == fault;
      });
      EXPECT_TRUE(covered) << familyName(family) << " " << faultName(fault);
    }
  }
}

}  // namespace
}  // namespace kinexa::test
