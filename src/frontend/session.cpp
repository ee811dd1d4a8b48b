/*
 * Prepares what a front end needs before its main window exists, from the bottom up: port names,
 * serial device, optional log, window model, then the state object built on all of them. A local
 * device pointer starts at the system device and is moved to the simulated one and then to the
 * logging wrapper, so the state object talks to the outermost layer asked for. The early returns
 * all come before `session.k` is made, so callers may use it once the status is ok. showing the
 * start file is a separate, later step.
 */
#include "frontend/session.h"

#include <algorithm>
#include <cstdio>

#include "app/operator_actions.h"
#include "app/settings.h"
#include "app/window_design.h"
#include "base/bilingual_text.h"
#include "files/file_handlers.h"
#include "frontend/port_report.h"
#include "frontend/ports_file.h"
#include "platform/files.h"
#include "platform/port_table.h"
#include "platform/serial_ports.h"
#include "platform/system_serial.h"
#include "state/kinexa.h"

namespace kinexa::frontend {

namespace {

constexpr BilingualText<96> kLogFailed = {
    "  Das Kommunikationsprotokoll kann nicht geschrieben werden, es endet hier: %1",
    "  The communication log cannot be written, it ends here: %1"};

}  // namespace

Status openSession(const Options& options, Session& session) {
  return openSession(options, session, realSystemTree());
}

Status openSession(const Options& options, Session& session, const SystemTree& system) {
  ignoreFileSizeSignal();
  std::array<std::string, kComPortCount> comDevices{};
  const std::vector<std::string> found = defaultComDevices(system);
  // Found devices fill COM 1 to COM 9 only: a port above them is the ports file's to name.
  for (std::size_t i = 0; i < found.size() && i < kAlwaysOfferedComPorts; ++i)
    comDevices[i] = found[i];
  // The ports file names ports the system does not list (a serial device server's); --com
  // goes before both.
  const std::string portsFile =
      options.portsFile.empty() ? defaultPortsFilePath() : options.portsFile;
  std::string portsNote;
  if (Status read = readPortsFile(portsFile, comDevices, portsNote); !read.ok()) return read;
  if (!portsNote.empty()) std::fprintf(stderr, "%s: %s\n", session.programName, portsNote.c_str());
  // Runs after the ports file so that an option wins slot by slot; an empty option leaves the name
  // already there.
  for (std::size_t i = 0; i < comDevices.size(); ++i)
    if (!options.comDevices[i].empty()) comDevices[i] = options.comDevices[i];

  session.systemDevice = makeSystemSerialDevice(*session.clock);
  SerialDevice* device = session.systemDevice.get();
  if (!options.simulate.empty()) {
    sim::DriveChoice choice;
    if (!sim::parseSimulateSpec(options.simulate, choice)) {
      return failed(
          "--simulate wants MODEL[@BAUD][/BUS], e.g. QM11, QM18@57600 or QM18@57600/EIP "
          "(BUS: EIP or EPN, on a QM18 only)");
    }
    const std::string path = "simulated " + sim::modelName(choice.modelCode);
    session.drive = std::make_unique<sim::SimulatedDrive>(choice);
    session.simDevice =
        std::make_unique<sim::SimSerialDevice>(*session.clock, *session.drive, path);
    device = session.simDevice.get();
    // Takes the first slot even from a --com name, under the same path the simulated device was
    // built with.
    comDevices[0] = path;
  }
  if (!options.logFile.empty()) {
    session.logger = std::make_unique<LoggingSerialDevice>(*device, *session.clock);
    if (Status logged = session.logger->openLog(options.logFile); !logged.ok())
      return failed("cannot write the log file: " + logged.text);
    const char* program = session.programName;
    // The callback outlives this call, so it keeps a plain pointer: the session must stay at its
    // address. It tests `k` when it runs, because a log can fail before the state object is built.
    Session* open = &session;
    session.logger->onLogFailure([program, open](const std::string& reason) {
      std::fprintf(stderr, "%s: the communication log cannot be written, it ends here: %s\n",
                   program, reason.c_str());
      // The window says it too, where the operator looks.
      if (open->k)
        showMessage(*open->k, fillText(kLogFailed, open->k->settings.languageIndex, {reason}));
    });
    device = session.logger.get();
  }

  session.window = std::make_unique<WindowModel>(windowDesign());
  session.k = std::make_unique<Kinexa>(*device, *session.clock, *session.window);
  session.k->port.comDevices = comDevices;
  if (session.drive) session.k->port.simulatedDrive = sim::modelName(session.drive->modelCode());
  // Read once here: the tooltip shows them on every poll tick.
  session.k->port.comDescriptions =
      comPortDescriptions(system, comDevices, !options.simulate.empty());
  // Keeps the listed devices that got no slot, such as a tenth one found when the ports file and
  // --com do not name it.
  for (const std::string& device : listSerialDevices(system))
    if (std::find(comDevices.begin(), comDevices.end(), device) == comDevices.end())
      session.k->port.unofferedDevices.push_back(device);
  session.k->settingsPath =
      options.settingsFile.empty() ? defaultSettingsPath() : options.settingsFile;
  return okStatus();
}

bool showStartFile(Kinexa& k, const Options& options) {
  // The page is turned only after the file could be shown; without a file name nothing is tried.
  if (options.file.empty() || !viewParameterFile(k, options.file)) return false;
  showPage(k, MainPage::MotorParameters);
  return true;
}

}  // namespace kinexa::frontend
