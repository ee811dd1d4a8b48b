// Running the tool's tick from the command line: the timer loop, the status texts on
// stderr, and the reports of ports that cannot be opened.
#pragma once

#include <csignal>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "state/kinexa.h"

namespace kinexa::cli {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoDrive = 3;
constexpr int kExitInterrupted = 130;

// Set by SIGINT and SIGTERM; every wait of the command line ends on it.
extern volatile std::sig_atomic_t interrupted;
void catchSignals();

int usageError(const std::string& reason);

class Runner {
 public:
  explicit Runner(Kinexa& k) : k_(k) {}
  // Runs one timer tick; false after Ctrl-C or when the timer is off.
  bool tick();
  // Runs timer ticks until `done` holds (true), or the time-out passes or Ctrl-C (false).
  bool tickUntil(const std::function<bool()>& done, double timeoutSeconds);
  // Identifies the drive and reads out its parameters; false (after saying why) when no
  // drive answered in time.
  bool readOut(double timeoutSeconds);
  bool identify(double timeoutSeconds);
  // What went wrong, for the exit status: interrupted or no drive.
  int failureStatus(double timeoutSeconds) const;
  Kinexa& k() { return k_; }

 private:
  void report();
  Kinexa& k_;
  TimerSchedule schedule_;
  std::string shownStatus_;
  std::set<std::string> toldFailures_;
};

// "--timeout SECONDS" among a command's arguments; the other arguments are left in `rest`.
// False (after a usage message) on a bad value.
bool takeTimeout(const std::vector<std::string>& arguments, double& timeoutSeconds,
                 std::vector<std::string>& rest);

}  // namespace kinexa::cli
