// The main window's lifecycle as the core sees it: creation, the timer tick entry point, and
// close. A window's front end does not call these itself: WindowHost (app/window_host.h) runs
// them for it, in order and on the tick schedule. kinexa-cli and the tests, which run the core
// on its own clock without a window, use them directly.
#pragma once

#include "base/status.h"
#include "state/tick_schedule.h"

namespace kinexa {

struct Kinexa;
class WindowModel;

void createMainWindow(Kinexa& k);
// The start panel as the operator meets it in a window on a screen: a wall over the whole
// window until its "OK" (the window model's cover: no key or click reaches a control behind
// it; the keyboard starts on "OK", and Enter or Space there dismisses it). Every desktop
// window calls it right after createMainWindow; kinexa-cli, whose operator never sees the
// panel, does not.
void coverWithStartPanel(WindowModel& w);
// Timer1's tick: one step of the link.
void timerTick(Kinexa& k);
// Closes the port and saves the settings; a failure says why the settings could not be saved
// (k.settingsError keeps it too). With no settings file named there is nothing to save and
// nothing to say. A front end calls it through WindowHost::close (app/window_host.h), which runs
// it once and words the last message.
Status closeMainWindow(Kinexa& k);

// A front end on the aggregate's clock alone (kinexa-cli, the tests): sleeps until Timer1's
// next tick is due by `schedule` and runs it; false when the timer is off.
bool runNextTick(Kinexa& k, TickSchedule& schedule);
// Runs `count` ticks of Timer1 (tests and scripted runs).
void runTicks(Kinexa& k, int count);

}  // namespace kinexa
