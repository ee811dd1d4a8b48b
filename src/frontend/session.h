// Everything a front end sets up before the main window exists: the clock, the serial
// device (a real port, or a simulated drive on "COM 1"), the communication log, the port
// table, the window model and the state aggregate.
#pragma once

#include <memory>
#include <string>

#include "base/status.h"
#include "frontend/options.h"
#include "platform/clock.h"
#include "platform/logging_serial.h"
#include "platform/serial_device.h"
#include "platform/system_tree.h"
#include "sim/sim_serial_device.h"
#include "sim/simulated_drive.h"
#include "state/kinexa.h"
#include "ui/window_model.h"

namespace kinexa::frontend {

struct Session {
  Session() = default;
  // Everything in it refers to the clock: it stays where it was built.
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const char* programName = "kinexa";  // names the program in what goes to stderr
  RealClock realClock;
  // The clock everything runs on: the machine's, unless the caller points it at a clock of its
  // own (a virtual clock for a headless window's tests) before openSession.
  Clock* clock = &realClock;
  std::unique_ptr<SerialDevice> systemDevice;  // the real port: termios or the comm API
  std::unique_ptr<sim::SimulatedDrive> drive;
  std::unique_ptr<sim::SimSerialDevice> simDevice;
  std::unique_ptr<LoggingSerialDevice> logger;
  std::unique_ptr<WindowModel> window;
  std::unique_ptr<Kinexa> k;
};

// Builds the session from the options; a failure says why when an option cannot be followed (a bad
// --simulate, a log file that cannot be written). A write past the file size limit fails from here
// on instead of ending the program (ignoreFileSizeSignal), and a log line that cannot be written is
// said on stderr at once.
Status openSession(const Options& options, Session& session);
// The same, with the ports found and described in `system` instead of the running machine.
Status openSession(const Options& options, Session& session, const SystemTree& system);

// The parameter file the options name, shown once the main window exists. WindowHost::start
// does this for a window (HostStart::startFile), before the start panel covers it; this stays
// only until every front end starts through the host.
bool showStartFile(Kinexa& k, const Options& options);

}  // namespace kinexa::frontend
