// The state aggregate: everything the main window owns for the whole run, plus the
// platform objects it talks through. Modules are free functions over it.
#pragma once

#include <string>

#include "app/settings.h"
#include "link/drive_link.h"
#include "link/exchange.h"
#include "link/serial_port.h"
#include "params/store.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/serial_device.h"
#include "platform/window_model.h"

namespace kinexa {

// What the cyclic poll and the cycle program share with the search.
struct LiveValues {
  int driveMoving = 0;
  int statusWord = 0;  // last status word read, bits 0 to 15
  int speedMode = 0;   // 1 while the drive reports speed mode, 0 in positioning mode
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
  Dialogs* dialogs = &noDialogs;  // a front end with a screen puts its own here

  AppSettings settings;
  std::string settingsPath;   // empty: the settings are neither read nor written
  std::string settingsError;  // why the last save failed
  SerialPort port;
  Exchange exchange;
  LinkState link;
  ParameterStore params;
  LiveValues live;
  CycleProgram cycle;

 private:
  NoDialogs noDialogs;
};

}  // namespace kinexa
