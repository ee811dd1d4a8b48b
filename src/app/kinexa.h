// The state aggregate: everything the main window owns for the whole run, plus the
// platform objects it talks through. Modules are free functions over it.
#pragma once

#include "link/drive_link.h"
#include "link/exchange.h"
#include "link/serial_port.h"
#include "platform/clock.h"
#include "platform/serial_device.h"
#include "platform/window_model.h"

namespace kinexa {

struct AppSettings {
  int comPortIndex = 0;   // 0 = "COM 1"
  int languageIndex = 0;  // 0 German, 1 English
};

// What the cyclic poll and the cycle program share with the search.
struct LiveValues {
  int driveMoving = 0;
};
struct CycleProgram {
  int cycleRunning = 0;
};

struct Kinexa {
  Kinexa(SerialDevice& serialDevice, Clock& clock, WindowModel& window);
  Kinexa(const Kinexa&) = delete;
  Kinexa& operator=(const Kinexa&) = delete;

  Clock& clock;
  WindowModel& window;

  AppSettings settings;
  SerialPort port;
  Exchange exchange;
  LinkState link;
  LiveValues live;
  CycleProgram cycle;
};

}  // namespace kinexa
