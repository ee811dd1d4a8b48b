// When Timer1's next tick is due: one schedule for every front end (the Qt window, a native
// window, kinexa-cli) and for the tests on the virtual clock.
//
// The contract. A front end
//   1. calls followTimer() with Timer1's state (enabled, interval) whenever that state may
//      have changed outside a tick: after the window's creation and after each operator
//      action; never from inside a tick;
//   2. arms one one-shot timer for nextDueUs() (on the same clock it passes as nowUs), or
//      none while nextDueUs() is kNotDue;
//   3. when that timer fires, runs exactly one tick (timerTick()) and then calls tickDone()
//      with Timer1's state after the tick, and arms again;
//   4. never runs a tick from inside another (a handler that waits in a nested event loop
//      must not let the timer fire meanwhile: arm only after tickDone()).
// It may rely on:
//   - the first tick after the timer is switched on is due one interval later;
//   - after a tick that kept to its interval the next is due one interval after the previous
//     due time, so the cadence does not drift with the time a tick takes;
//   - an interval changed during a tick applies from the next due time on; one changed
//     between ticks applies once the tick already due has run;
//   - overrun rule: a tick that ends after the next due time (a blocking handler, a slow
//     machine, a suspended process) is followed by one tick at once, never by a burst of
//     catch-up ticks; from that late tick on the cadence counts anew. A technician's tool
//     only needs the drive's state now, not the reads it missed while it stood still;
//   - the times are microseconds of the clock the front end passes (Kinexa::clock).
#pragma once

#include <cstdint>

namespace kinexa {

struct TickSchedule {
  static constexpr std::int64_t kNotDue = -1;
  std::int64_t nextDueUs = kNotDue;  // the next tick's due time; kNotDue while the timer is off
};

// Takes over Timer1's state seen outside a tick: switched off, nothing is due; switched on
// (from off), the first tick is due one interval from now. A running timer keeps its due time.
void followTimer(TickSchedule& schedule, bool enabled, int intervalMs, std::int64_t nowUs);

// After a tick ran at or after its due time: the next due time from Timer1's state after the
// tick, by the overrun rule above.
void tickDone(TickSchedule& schedule, bool enabled, int intervalMs, std::int64_t nowUs);

// The due time to arm the one-shot timer for; kNotDue while the timer is off.
std::int64_t nextDueUs(const TickSchedule& schedule);

// How long a one-shot timer waits from nowUs for the due time, in whole milliseconds rounded
// up (never early), 0 when already due; -1 while nothing is due.
int msUntilDue(const TickSchedule& schedule, std::int64_t nowUs);

}  // namespace kinexa
