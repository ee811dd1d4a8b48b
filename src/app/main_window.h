// The main window's lifecycle as the core sees it: creation, the timer tick entry
// point, and close. Both front ends drive the tool only through these.
#pragma once

#include "base/status.h"
#include "state/tick_schedule.h"

namespace kinexa {

struct Kinexa;

void createMainWindow(Kinexa& k);
// Timer1's tick: one step of the link.
void timerTick(Kinexa& k);
// Closes the port and saves the settings; a failure says why the settings could not be saved
// (k.settingsError keeps it for the front end's last words).
Status closeMainWindow(Kinexa& k);

// A front end on the aggregate's clock alone (kinexa-cli, the tests): sleeps until Timer1's
// next tick is due by `schedule` and runs it; false when the timer is off.
bool runNextTick(Kinexa& k, TickSchedule& schedule);
// Runs `count` ticks of Timer1 (tests and scripted runs).
void runTicks(Kinexa& k, int count);

}  // namespace kinexa
