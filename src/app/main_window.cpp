#include "app/main_window.h"

#include <algorithm>

#include "app/kinexa.h"
#include "app/window_design.h"
#include "link/drive_link.h"
#include "link/serial_port.h"

namespace kinexa {

void createMainWindow(Kinexa& k) {
  k.window.setTimer(ControlId::Timer1, true, k.window.state(ControlId::Timer1).interval);
}

void timerTick(Kinexa& k) {
  driveLinkTick(k);
}

void closeMainWindow(Kinexa& k) {
  purgeReceive(k.port);
  closePort(k.port);
}

bool runNextTick(Kinexa& k, TimerSchedule& schedule) {
  const ControlState& timer = k.window.state(ControlId::Timer1);
  if (!timer.enabled || timer.interval <= 0) return false;
  const std::int64_t intervalUs = std::int64_t{timer.interval} * 1000;
  if (schedule.nextDueUs < 0) schedule.nextDueUs = k.clock.nowUs() + intervalUs;
  k.clock.sleepUntilUs(schedule.nextDueUs);
  timerTick(k);
  // The interval may have changed during the tick; the next tick follows the new one.
  const std::int64_t nextIntervalUs =
      std::int64_t{std::max(k.window.state(ControlId::Timer1).interval, 1)} * 1000;
  schedule.nextDueUs = std::max(schedule.nextDueUs + nextIntervalUs, k.clock.nowUs());
  return true;
}

void runTicks(Kinexa& k, int count) {
  TimerSchedule schedule;
  for (int i = 0; i < count; ++i)
    if (!runNextTick(k, schedule)) return;
}

}  // namespace kinexa
