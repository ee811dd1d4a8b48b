// The state aggregate: everything the main window owns for the whole run, plus the
// platform objects it talks through. Modules are free functions over it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/settings.h"
#include "diag/diagnostics.h"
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
  int inPosition = 0;  // status bit 3
  int pollStep = 0;    // rotation of the slow reads on models 6 and 7: 1, 2, 3, 4, 0, ...
  std::int32_t livePosition = 0;   // drive position units
  std::int32_t liveSpeed = 0;      // rpm
  std::int32_t liveCurrent = 0;    // mA
  std::int32_t liveVoltage = 0;    // power stage, 0.1 V
  std::array<char, 3> modeText{};  // the two hex digits of the last mode-flags reply
  int controlsLocked = 0;  // parameter controls locked while the drive moves or a cycle runs
  int diagLiveStep = 0;    // extra diagnostic value read next while moving: 0, 1, 2
  int jogMinusHeld = 0;    // "Tipp e" held down
  int jogPlusHeld = 0;     // "Tipp i" held down
};
struct CycleProgram {
  int cycleRunning = 0;
  int cycleStep = 0;
  int cycleCount = 0;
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
  Diagnostics diagnostics;

 private:
  NoDialogs noDialogs;
};

}  // namespace kinexa
