#include "cli/runner.h"

#include <cstdio>
#include <cstdlib>

#include "app/window_design.h"
#include "cli/text.h"
#include "frontend/options.h"
#include "link/drive_link.h"
#include "protocol/serial_port.h"

namespace kinexa::cli {

volatile std::sig_atomic_t interrupted = 0;

namespace {
void onSignal(int) {
  interrupted = 1;
}
}  // namespace

void catchSignals() {
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::signal(SIGPIPE, SIG_IGN);
}

int usageError(const std::string& reason) {
  std::fprintf(stderr, "kinexa-cli: %s\n%s", reason.c_str(), frontend::usageText());
  return kExitUsage;
}

void Runner::report() {
  const std::string& text = k_.link.statusText;
  if (text != shownStatus_) {
    shownStatus_ = text;
    // A blank status means "nothing to say"; the search texts are worth a line each.
    if (text.find_first_not_of(' ') != std::string::npos)
      std::fprintf(stderr, "%s\n", toTerminal(text).c_str());
  }
  const SerialPort& port = k_.port;
  if (port.lastOpenResult != 0) {
    const std::string message = port.lastOpenPath + ": " + port.lastOpenError;
    if (toldFailures_.insert(message).second)
      std::fprintf(stderr, "kinexa-cli: cannot open %s; still searching\n", message.c_str());
  }
}

bool Runner::tick() {
  if (interrupted != 0 || !runNextTick(k_, schedule_)) return false;
  report();
  return true;
}

bool Runner::tickUntil(const std::function<bool()>& done, double timeoutSeconds) {
  const std::int64_t deadlineUs =
      k_.clock.nowUs() + static_cast<std::int64_t>(timeoutSeconds * 1e6);
  while (!done()) {
    if (k_.clock.nowUs() >= deadlineUs || !tick()) return false;
  }
  return true;
}

bool Runner::identify(double timeoutSeconds) {
  return tickUntil(
      [this] { return k_.link.modelCode != 0 && k_.link.linkPhase >= LinkPhase::ReadE; },
      timeoutSeconds);
}

bool Runner::readOut(double timeoutSeconds) {
  return tickUntil(
      [this] { return k_.link.modelCode != 0 && k_.link.linkPhase == LinkPhase::Poll; },
      timeoutSeconds);
}

int Runner::failureStatus(double timeoutSeconds) const {
  if (interrupted != 0) return kExitInterrupted;
  const int index = k_.settings.comPortIndex;
  const std::string& path = k_.port.comDevices[index];
  std::fprintf(stderr, "kinexa-cli: no drive answered on %s (%s) within %g s\n",
               comPortName(index).c_str(), path.empty() ? "no device" : path.c_str(),
               timeoutSeconds);
  return kExitNoDrive;
}

bool takeTimeout(const std::vector<std::string>& arguments, double& timeoutSeconds,
                 std::vector<std::string>& rest) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] != "--timeout") {
      rest.push_back(arguments[i]);
      continue;
    }
    char* end = nullptr;
    const char* text = i + 1 < arguments.size() ? arguments[++i].c_str() : "";
    timeoutSeconds = std::strtod(text, &end);
    if (*text == '\0' || *end != '\0' || !(timeoutSeconds > 0) || timeoutSeconds > 1e6) {
      usageError("--timeout wants a number of seconds above 0");
      return false;
    }
  }
  return true;
}

}  // namespace kinexa::cli
