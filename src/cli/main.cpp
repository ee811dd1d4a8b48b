// kinexa-cli: the tool's core driven from a terminal or a script, with a window model
// that has no widgets.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "app/kinexa.h"
#include "app/main_window.h"
#include "app/window_design.h"
#include "frontend/options.h"
#include "frontend/session.h"
#include "cli/text.h"
#include "link/drive_link.h"

namespace {

using namespace kinexa;

constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;
constexpr int kExitNoDrive = 3;
constexpr int kExitInterrupted = 130;

volatile std::sig_atomic_t interrupted = 0;

void onSignal(int) {
  interrupted = 1;
}

int usageError(const std::string& reason) {
  std::fprintf(stderr, "kinexa-cli: %s\n%s", reason.c_str(), frontend::usageText());
  return kExitUsage;
}

// Tells the operator about each port that cannot be opened, once per reason.
struct OpenFailureReport {
  std::set<std::string> told;
  void update(const SerialPort& port) {
    if (port.lastOpenResult == 0) return;
    const std::string message = port.lastOpenPath + ": " + port.lastOpenError;
    if (told.insert(message).second)
      std::fprintf(stderr, "kinexa-cli: cannot open %s; still searching\n", message.c_str());
  }
};

struct StatusReport {
  std::string shown;
  void update(const Kinexa& k) {
    const std::string& text = k.window.panelText(ControlId::StatusBar1, 0);
    if (text == shown) return;
    shown = text;
    if (!text.empty()) std::fprintf(stderr, "%s\n", cli::toTerminal(text).c_str());
  }
};

bool driveIdentified(const Kinexa& k) {
  return k.link.modelCode != 0 && k.link.linkPhase >= kPhaseReadE;
}

int runIdentify(Kinexa& k, const std::vector<std::string>& arguments) {
  double timeoutSeconds = 30;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--timeout" && i + 1 < arguments.size()) {
      char* end = nullptr;
      timeoutSeconds = std::strtod(arguments[++i].c_str(), &end);
      if (*end != '\0' || !(timeoutSeconds > 0) || timeoutSeconds > 1e6)
        return usageError("--timeout wants a number of seconds above 0");
    } else {
      return usageError("identify does not take \"" + arguments[i] + "\"");
    }
  }

  createMainWindow(k);
  const std::int64_t deadlineUs = k.clock.nowUs() + static_cast<std::int64_t>(timeoutSeconds * 1e6);
  TimerSchedule schedule;
  StatusReport status;
  OpenFailureReport failures;
  while (interrupted == 0 && !driveIdentified(k) && k.clock.nowUs() < deadlineUs) {
    if (!runNextTick(k, schedule)) break;
    status.update(k);
    failures.update(k.port);
  }
  const bool found = driveIdentified(k);
  closeMainWindow(k);
  if (interrupted != 0) return kExitInterrupted;
  if (!found) {
    const std::string& path = k.port.comDevices[k.settings.comPortIndex];
    std::fprintf(stderr, "kinexa-cli: no drive answered on %s (%s) within %g s\n",
                 comPortName(k.settings.comPortIndex).c_str(),
                 path.empty() ? "no device" : path.c_str(), timeoutSeconds);
    return kExitNoDrive;
  }
  std::printf("%s\n%s\n", cli::toTerminal(k.window.panelText(ControlId::StatusBar1, 1)).c_str(),
              modelName(k.link.modelCode));
  return kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
  frontend::Options options;
  std::string error;
  if (!frontend::parseOptions(argc, argv, true, options, error)) return usageError(error);
  if (options.help) {
    std::fputs(frontend::usageText(), stdout);
    return kExitOk;
  }
  if (options.version) {
    std::puts("kinexa-cli 1.18");
    return kExitOk;
  }
  if (options.command != "identify") return usageError("unknown command " + options.command);

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::signal(SIGPIPE, SIG_IGN);

  frontend::Session session;
  if (!frontend::openSession(options, session, error)) return usageError(error);
  Kinexa& k = *session.k;
  // The command line works on "COM 1" and leaves the window's settings file alone.
  k.settingsPath.clear();
  return runIdentify(k, options.arguments);
}
