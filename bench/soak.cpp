// The soak: the tool polls a simulated drive for a long time (an hour by default) on the
// virtual clock, while the drive's named faults go on and off at random. It reports the
// resident memory at the start and the end, the link's losses and recoveries, and the timer
// ticks whose own computing (wall time) overran the 100 ms tick. It fails when the memory grew
// beyond a small tolerance or a loss was not recovered soon after its fault was gone; overruns
// are reported only, as a busy machine makes them too.
#include "soak.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>

#include "app/main_window.h"
#include "app/window_design.h"
#include "platform/clock.h"
#include "sim/sim_serial_device.h"
#include "sim/simulated_drive.h"
#include "state/kinexa.h"
#include "ui/window_model.h"

namespace kinexa::bench {

namespace {

using sim::Fault;

constexpr double kTickBudgetMs = 100.0;               // Timer1's interval while polling
constexpr std::int64_t kMemoryToleranceKiB = 1024;    // heap noise, not a leak
constexpr std::int64_t kQuietEndMs = 3 * 60 * 1000;   // no new fault at the end: all recover
constexpr std::int64_t kRecoveryLimitMs = 60 * 1000;  // from the fault's end to the poll

// Resident memory from /proc/self/statm (its second field, in pages).
std::int64_t residentKiB() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A fault of the drive as the soak switches it on: the named faults with the settings that
// make each do something in the poll (the poll's reads are "z", "s" and "b" ones).
struct FaultChoice {
  const char* name;
  Fault fault;
  int count;
  const char* command;
};

constexpr FaultChoice kFaults[] = {
    {"silent", Fault::Silent, 0, ""},
    {"silent-after=3", Fault::SilentAfterCommands, 3, ""},
    {"error-for=z", Fault::ErrorReplyFor, 0, "z"},
    {"short-error-for=z", Fault::ShortErrorReplyFor, 0, "z"},
    {"slow=40", Fault::SlowReplies, 40, ""},
    {"slow=900", Fault::SlowReplies, 900, ""},
    {"split=30", Fault::SplitReplies, 30, ""},
    {"garbage", Fault::GarbageBytes, 3, ""},
    {"garbage=before", Fault::GarbageBytes, 3, "before"},
    {"disconnect-after=5", Fault::Disconnect, 5, ""},
};

bool inSearch(const Kinexa& k) {
  return k.link.linkPhase >= LinkPhase::StartSearch && k.link.linkPhase <= LinkPhase::RestartSearch;
}

int usage() {
  std::fprintf(stderr, "usage: kinexa-bench soak [--minutes N] [--drive MODEL@BAUD] [--seed N]\n");
  return 2;
}

}  // namespace

int soakMain(int argc, char** argv) {
  double minutes = 60;
  std::string spec = "QM11@115200";
  unsigned seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 >= argc) return usage();
    const char* value = argv[++i];
    if (option == "--minutes") {
      minutes = std::atof(value);
    } else if (option == "--drive") {
      spec = value;
    } else if (option == "--seed") {
      seed = static_cast<unsigned>(std::strtoul(value, nullptr, 10));
    } else {
      return usage();
    }
  }
  int modelCode = 0, baudRate = 0;
  if (minutes <= 0 || !sim::parseSimulateSpec(spec, modelCode, baudRate)) return usage();
  const auto durationMs = static_cast<std::int64_t>(minutes * 60 * 1000);

  VirtualClock clock;
  sim::SimulatedDrive drive(modelCode, baudRate);
  sim::SimSerialDevice device(clock, drive, "sim");
  WindowModel window(windowDesign());
  Kinexa k(device, clock, window);
  k.port.comDevices[0] = "sim";
  createMainWindow(k);
  TickSchedule schedule;
  std::mt19937 random(seed);

  const auto polling = [&] {
    return k.link.linkPhase == LinkPhase::Poll && k.link.modelCode == modelCode;
  };
  // The first read-out fills the parameter store and the window: memory counts from the
  // first poll on.
  while (!polling() && clock.nowMs() < durationMs) {
    runNextTick(k, schedule);
    drive.clearLog();
  }
  if (!polling()) {
    std::printf("soak of %s: the drive was never polled\n", spec.c_str());
    return 1;
  }
  const std::int64_t startKiB = residentKiB();
  const std::int64_t startMs = clock.nowMs();

  long ticks = 0, overruns = 0;
  double longestTickMs = 0, wallMs = 0;
  int losses = 0, recoveries = 0;
  std::int64_t longestRecoveryMs = 0;  // from the end of the fault to the poll
  bool lostLate = false;               // a recovery that took longer than its limit
  std::map<std::string, int> faultsOn;

  bool faultOn = false;
  bool lost = false;
  std::int64_t nextSwitchMs = startMs + 10'000;
  std::int64_t faultEndedMs = startMs;
  while (clock.nowMs() < durationMs) {
    // Faults on for 1 to 30 s, off for 10 to 120 s; none in the last minutes.
    if (clock.nowMs() >= nextSwitchMs) {
      if (faultOn) {
        drive.setFault(Fault::None);
        faultOn = false;
        faultEndedMs = clock.nowMs();
        nextSwitchMs = clock.nowMs() + std::uniform_int_distribution<int>(10'000, 120'000)(random);
      } else if (clock.nowMs() < durationMs - kQuietEndMs) {
        const FaultChoice& choice =
            kFaults[std::uniform_int_distribution<std::size_t>(0, std::size(kFaults) - 1)(random)];
        drive.setFault(choice.fault, choice.count, choice.command);
        ++faultsOn[choice.name];
        faultOn = true;
        nextSwitchMs = clock.nowMs() + std::uniform_int_distribution<int>(1'000, 30'000)(random);
      } else {
        nextSwitchMs = durationMs;
      }
    }

    const auto before = std::chrono::steady_clock::now();
    runNextTick(k, schedule);
    const double tickMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before)
            .count();
    drive.clearLog();  // the drive's record of commands is for tests, not for an hour
    ++ticks;
    wallMs += tickMs;
    longestTickMs = std::max(longestTickMs, tickMs);
    if (tickMs > kTickBudgetMs) ++overruns;

    if (!lost && inSearch(k)) {
      lost = true;
      ++losses;
    } else if (lost && polling()) {
      lost = false;
      ++recoveries;
      if (!faultOn) {
        const std::int64_t afterFaultMs = clock.nowMs() - faultEndedMs;
        longestRecoveryMs = std::max(longestRecoveryMs, afterFaultMs);
        lostLate = lostLate || afterFaultMs > kRecoveryLimitMs;
      }
    }
  }
  const std::int64_t endKiB = residentKiB();

  const bool memoryOk = endKiB - startKiB <= kMemoryToleranceKiB;
  const bool recoveredAll = !lost && losses == recoveries && !lostLate;
  std::printf("soak of %s for %.1f simulated minutes (seed %u)\n", spec.c_str(),
              (clock.nowMs() - startMs) / 60000.0, seed);
  std::printf("  timer ticks                %ld in %.2f s of wall time\n", ticks, wallMs / 1000);
  std::printf("  longest tick               %.2f ms of wall time; over %.0f ms: %ld\n",
              longestTickMs, kTickBudgetMs, overruns);
  std::string faultList;
  int faultCount = 0;
  for (const auto& [name, count] : faultsOn) {
    faultList += (faultList.empty() ? "" : ", ") + name + " " + std::to_string(count);
    faultCount += count;
  }
  std::printf("  faults switched on         %d (%s)\n", faultCount, faultList.c_str());
  std::printf(
      "  link losses                %d, recovered %d; longest recovery %.1f s after its "
      "fault ended (limit %.0f s)\n",
      losses, recoveries, longestRecoveryMs / 1000.0, kRecoveryLimitMs / 1000.0);
  std::printf(
      "  resident memory            %lld KiB at the start, %lld KiB at the end (%+lld "
      "KiB, tolerance %lld KiB)\n",
      static_cast<long long>(startKiB), static_cast<long long>(endKiB),
      static_cast<long long>(endKiB - startKiB), static_cast<long long>(kMemoryToleranceKiB));
  const bool ok = memoryOk && recoveredAll;
  std::printf("  result                     %s\n",
              ok          ? "ok"
              : !memoryOk ? "FAILED: the memory grew"
                          : "FAILED: a lost link was not recovered in time");
  return ok ? 0 : 1;
}

}  // namespace kinexa::bench
