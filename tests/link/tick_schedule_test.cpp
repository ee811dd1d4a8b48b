// Timer1's schedule: the due times a front end arms its one-shot timer for, and the ticks
// that reach the drive on the virtual clock.
#include "state/tick_schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/link_fixture.h"

namespace kinexa {
namespace {

constexpr std::int64_t kMs = 1000;

// One step a front end takes: follow Timer1 outside a tick, or finish a tick, at `nowMs`.
struct Step {
  enum { Follow, Done } kind;
  bool enabled;
  int intervalMs;
  std::int64_t nowMs;
  std::int64_t dueMs;  // the due time afterwards; -1: nothing due
};

struct ScheduleCase {
  const char* name;
  std::vector<Step> steps;
};

TEST(TickSchedule, DueTimesFollowTheTimerAndNeverBurstAfterAStall) {
  const std::int64_t off = -1;
  const std::vector<ScheduleCase> cases = {
      {"normal ticks keep the cadence, whatever a tick takes",
       {{Step::Follow, true, 100, 0, 100},
        {Step::Done, true, 100, 100, 200},
        {Step::Done, true, 100, 237, 300},
        {Step::Done, true, 100, 399, 400}}},
      {"an interval changed during a tick counts from the due time",
       {{Step::Follow, true, 100, 0, 100},
        {Step::Done, true, 20, 104, 120},
        {Step::Done, true, 20, 121, 140},
        {Step::Done, true, 100, 141, 240}}},
      {"an interval changed between ticks leaves the armed due time",
       {{Step::Follow, true, 100, 0, 100},
        {Step::Follow, true, 20, 50, 100},
        {Step::Done, true, 20, 100, 120}}},
      {"a stall is followed by one tick at once, then the cadence counts anew",
       {{Step::Follow, true, 100, 0, 100},
        {Step::Done, true, 100, 1234, 1234},
        {Step::Done, true, 100, 1236, 1334},
        {Step::Done, true, 100, 1334, 1434}}},
      {"a tick that ends exactly on the next due time is not late",
       {{Step::Follow, true, 20, 0, 20}, {Step::Done, true, 20, 40, 40}}},
      {"stopped, nothing is due; started again, one interval from the start",
       {{Step::Follow, true, 100, 0, 100},
        {Step::Done, true, 100, 100, 200},
        {Step::Follow, false, 100, 150, off},
        {Step::Follow, true, 100, 5000, 5100},
        {Step::Done, true, 100, 5100, 5200}}},
      {"a tick that stops the timer leaves nothing due",
       {{Step::Follow, true, 100, 0, 100}, {Step::Done, false, 100, 100, off}}},
      {"an interval of 0 counts as stopped",
       {{Step::Follow, true, 0, 0, off}, {Step::Follow, true, 20, 10, 30}}},
      {"a tick run by hand with nothing due counts from its end",
       {{Step::Done, true, 100, 70, 170}}},
  };
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(c.name);
    TickSchedule schedule;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      if (s.kind == Step::Follow)
        followTimer(schedule, s.enabled, s.intervalMs, s.nowMs * kMs);
      else
        tickDone(schedule, s.enabled, s.intervalMs, s.nowMs * kMs);
      EXPECT_EQ(nextDueUs(schedule), s.dueMs < 0 ? TickSchedule::kNotDue : s.dueMs * kMs)
          << "step " << i;
    }
  }
}

TEST(TickSchedule, OneShotWaitsWholeMillisecondsNeverEarly) {
  TickSchedule schedule;
  EXPECT_EQ(msUntilDue(schedule, 0), -1);
  followTimer(schedule, true, 20, 1500);  // due at 21500 us
  EXPECT_EQ(msUntilDue(schedule, 1500), 20);
  EXPECT_EQ(msUntilDue(schedule, 1501), 20);
  EXPECT_EQ(msUntilDue(schedule, 20500), 1);
  EXPECT_EQ(msUntilDue(schedule, 21500), 0);
  EXPECT_EQ(msUntilDue(schedule, 90000), 0);
}

// Runs one tick through the schedule; when its first command reached the drive (a ms or two
// after the tick began, for the bytes on the wire), or -1 without a tick or a command.
std::int64_t tickTime(test::LinkFixture& f) {
  f.drive.clearLog();
  if (!runNextTick(f.k, f.schedule)) return -1;
  const auto& log = f.drive.commandLog();
  return log.empty() ? -1 : log.front().timeMs;
}

// Through the wire: the polls of a settled link after a stall and after a stop and start.
TEST(TickSchedule, PollsReachTheDriveOnTheSchedule) {
  constexpr std::int64_t kWireMs = 2;
  test::LinkFixture f(1);
  ASSERT_TRUE(f.settle());
  ASSERT_EQ(f.window.state(ControlId::Timer1).interval, kSearchIntervalMs);
  const std::int64_t first = tickTime(f);
  ASSERT_GE(first, 0);
  EXPECT_EQ(tickTime(f), first + kSearchIntervalMs);

  // A stall of a second (a blocking dialog, a suspended machine): the late poll and one more
  // at once, then the cadence again; no burst of the ten polls missed meanwhile.
  f.clock.sleepMs(1000);
  const std::int64_t stallEnd = f.clock.nowMs();
  std::vector<std::int64_t> times;
  for (int i = 0; i < 4; ++i) times.push_back(tickTime(f));
  EXPECT_NEAR(times[0], stallEnd, kWireMs);
  EXPECT_LT(times[1], stallEnd + kSearchIntervalMs);  // right after the late one
  for (std::size_t i = 2; i < times.size(); ++i)
    EXPECT_NEAR(times[i], times[i - 1] + kSearchIntervalMs, kWireMs) << "poll " << i;

  // Stopped, no tick runs; started again, the first poll waits one interval from the start.
  f.window.setTimer(ControlId::Timer1, false, kSearchIntervalMs);
  EXPECT_EQ(tickTime(f), -1);
  EXPECT_TRUE(f.drive.commandLog().empty());
  f.clock.sleepMs(700);
  f.window.setTimer(ControlId::Timer1, true, kSearchIntervalMs);
  const std::int64_t startMs = f.clock.nowMs();
  EXPECT_NEAR(tickTime(f), startMs + kSearchIntervalMs, kWireMs);
}

}  // namespace
}  // namespace kinexa
