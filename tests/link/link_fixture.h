// A tool wired to one simulated drive on the virtual clock, as the tests of the link use it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/window_design.h"
#include "profile/drive_profile.h"
#include "protocol/exchange.h"
#include "protocol/serial_port.h"
#include "sim/sim_serial_device.h"
#include "sim/simulated_drive.h"
#include "state/kinexa.h"

namespace kinexa {

// Phases print as their numbers in test failures.
inline std::ostream& operator<<(std::ostream& out, LinkPhase phase) {
  return out << phaseNumber(phase);
}

}  // namespace kinexa

namespace kinexa::test {

struct LinkFixture {
  explicit LinkFixture(int modelCode, int baudRate = 9600)
      : drive(modelCode, baudRate),
        device(clock, drive, "sim"),
        window(windowDesign()),
        k(device, clock, window) {
    k.port.comDevices[0] = "sim";
    createMainWindow(k);
  }

  // Runs timer ticks until `done` holds or `maxTicks` passed; records each new status text.
  template <typename Done>
  bool tickUntil(Done done, int maxTicks = 2000) {
    for (int i = 0; i < maxTicks; ++i) {
      if (done()) return true;
      runNextTick(k, schedule);
      const std::string& text = statusText();
      if (statusTexts.empty() || statusTexts.back() != text) statusTexts.push_back(text);
    }
    return done();
  }

  bool identify(int maxTicks = 2000) {
    return tickUntil([&] { return k.link.linkPhase >= LinkPhase::ReadE && k.link.modelCode != 0; },
                     maxTicks);
  }

  // Identified, read out, the mode groups showing the drive's state and no request left.
  bool settle(int maxTicks = 2000) {
    return identify(maxTicks) && tickUntil(
                                     [&] {
                                       return k.link.linkPhase == LinkPhase::Poll &&
                                              k.link.pendingRequest == kNoRequest &&
                                              window.state(ControlId::RadioGroup1).itemIndex >= 0 &&
                                              window.state(ControlId::RadioGroup2).itemIndex >= 0;
                                     },
                                     maxTicks);
  }

  // The commands one tick sends, joined by blanks.
  std::string tickCommands() {
    drive.clearLog();
    runNextTick(k, schedule);
    std::string joined;
    for (const std::string& text : drive.commandTexts())
      joined += (joined.empty() ? "" : " ") + text;
    return joined;
  }

  const std::string& statusText() const { return window.panelText(ControlId::StatusBar1, 0); }
  const std::string& identityLine() const { return window.panelText(ControlId::StatusBar1, 1); }

  VirtualClock clock;
  sim::SimulatedDrive drive;
  sim::SimSerialDevice device;
  WindowModel window;
  Kinexa k;
  TickSchedule schedule;
  std::vector<std::string> statusTexts;
};

}  // namespace kinexa::test
