// The main window's lifecycle as the core sees it: creation, the timer tick entry
// point, and close. Both front ends drive the tool only through these.
#pragma once

#include <cstdint>

namespace kinexa {

struct Kinexa;

void createMainWindow(Kinexa& k);
// Timer1's tick: one step of the link.
void timerTick(Kinexa& k);
// Closes the port and saves the settings: 0, or -1 when the settings could not be saved
// (k.settingsError says why).
int closeMainWindow(Kinexa& k);

// When the next tick of Timer1 is due, on the aggregate's clock.
struct TimerSchedule {
  std::int64_t nextDueUs = -1;
};
// Sleeps until Timer1's next tick is due and runs it; false when the timer is off.
// A tick that overran its interval is followed at once by the next, never by a burst.
bool runNextTick(Kinexa& k, TimerSchedule& schedule);
// Runs `count` ticks of Timer1 (tests and scripted runs).
void runTicks(Kinexa& k, int count);

}  // namespace kinexa
