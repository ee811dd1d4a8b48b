// How the search and identification behave on a real pseudo-terminal against the
// simulated drive: the tool's CPU time per second of wall time (waits must sleep, not
// poll), and the time from the first probe to the identity line against the time the
// tick schedule itself takes (the same run on a virtual clock).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/kinexa.h"
#include "app/main_window.h"
#include "app/window_design.h"
#include "platform/clock.h"
#include "platform/posix_serial.h"
#include "sim/sim_serial_device.h"
#include "sim/simulated_drive.h"

// Spawns the drive simulator as a child process, reads the path of its pseudo-terminal from the
// first line it prints, and runs identify() on that path with the real clock. The same function
// then runs against a simulated drive inside this process on a virtual clock, and main prints the
// real figures with the virtual run as the yardstick. identify() wraps the device it is given in
// FirstWriteClock, ticks the tool until the drive is known and returns its measurements in a Run.
// The child must have printed its path before the first run starts, and is stopped once that run
// is over.
extern char** environ;

namespace {

using namespace kinexa;

// Counts the CPU time of the whole process, so time spent asleep does not add to it; 1 s and
// 250000000 ns give 1.25.
double processCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Remembers when the first byte went out, so the measurement starts at the first probe.
class FirstWriteClock final : public SerialDevice {
 public:
  FirstWriteClock(SerialDevice& inner, Clock& clock) : inner_(inner), clock_(clock) {}
  int open(const std::string& p, const LineSettings& s) override { return inner_.open(p, s); }
  void close() override { inner_.close(); }
  bool isOpen() const override { return inner_.isOpen(); }
  void discardInput() override { inner_.discardInput(); }
  void discardOutput() override { inner_.discardOutput(); }
  int queuedCount() override { return inner_.queuedCount(); }
  int read(std::uint8_t* d, int n) override { return inner_.read(d, n); }
  int write(const std::uint8_t* d, int n) override {
    // The negative start value marks that nothing was sent yet, so later writes leave the time
    // alone. The clock is read before the write, which puts the write's own duration inside the
    // measurement.
    if (firstWriteUs < 0) firstWriteUs = clock_.nowUs();
    return inner_.write(d, n);
  }
  void setRts(bool on) override { inner_.setRts(on); }
  void setDtr(bool on) override { inner_.setDtr(on); }
  bool waitForBytes(int c, std::int64_t t) override { return inner_.waitForBytes(c, t); }
  std::string lastError() const override { return inner_.lastError(); }
  std::int64_t firstWriteUs = -1;

 private:
  SerialDevice& inner_;
  Clock& clock_;
};

struct Run {
  bool identified = false;
  double probeToIdentityMs = 0;
  // Measured on the clock passed to identify(), so for the virtual run this is simulated time,
  // while cpuSeconds stays real.
  double wallSeconds = 0;
  double cpuSeconds = 0;
  int ticks = 0;
};

Run identify(SerialDevice& device, Clock& clock, const std::string& path) {
  FirstWriteClock timed(device, clock);
  WindowModel window(windowDesign());
  Kinexa k(timed, clock, window);
  k.port.comDevices[0] = path;
  createMainWindow(k);
  TimerSchedule schedule;
  Run run;
  const std::int64_t startUs = clock.nowUs();
  const double cpuStart = processCpuSeconds();
  // A model code alone does not end the run; the link must also have reached the read-out phase.
  // The limit of 2000 ticks ends a run in which no drive answers.
  while (run.ticks < 2000 && !(k.link.modelCode != 0 && k.link.linkPhase >= kPhaseReadE)) {
    runNextTick(k, schedule);
    ++run.ticks;
  }
  run.identified = k.link.modelCode != 0;
  // Both times are taken before closeMainWindow, so the closing is not measured.
  run.cpuSeconds = processCpuSeconds() - cpuStart;
  run.wallSeconds = (clock.nowUs() - startUs) / 1e6;
  // With the first write at 250000 us and the end at 1450000 us this gives 1200.0 ms.
  run.probeToIdentityMs = (clock.nowUs() - timed.firstWriteUs) / 1e3;
  closeMainWindow(k);
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string spec = argc > 1 ? argv[1] : "QM11@115200";
  int modelCode = 0, baudRate = 0;
  if (!sim::parseSimulateSpec(spec, modelCode, baudRate)) {
    std::fprintf(stderr, "usage: kinexa-bench [MODEL@BAUD]\n");
    return 2;
  }

  // The drive runs in a process of its own, so this process's CPU time is the tool's.
  int out[2];
  if (pipe(out) != 0) return 1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string program = KINEXA_DRIVE_SIM_PATH;
  // posix_spawn wants a null-terminated array of mutable pointers; program and spec own the
  // characters and outlive the call.
  std::vector<char*> args = {program.data(), const_cast<char*>(spec.c_str()), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, args.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", program.c_str());
    return 1;
  }
  // The parent's copy of the write end must go, or the read loop below would never see the end of
  // the pipe if the child exited without printing a newline.
  close(out[1]);
  std::string path;
  char c = 0;
  while (read(out[0], &c, 1) == 1 && c != '\n') path += c;

  RealClock realClock;
  PosixSerialDevice posix(realClock);
  const Run real = identify(posix, realClock, path);
  kill(pid, SIGTERM);
  // Reaps the child, which would otherwise stay a zombie during the second run.
  waitpid(pid, nullptr, 0);

  VirtualClock virtualClock;
  sim::SimulatedDrive drive(modelCode, baudRate);
  sim::SimSerialDevice simulated(virtualClock, drive, "sim");
  const Run schedule = identify(simulated, virtualClock, "sim");

  if (!real.identified || !schedule.identified) {
    std::printf("%s: the drive was not identified (pty %s)\n", spec.c_str(), path.c_str());
    return 1;
  }
  std::printf("search and identification of %s through %s\n", spec.c_str(), path.c_str());
  std::printf("  ticks                      %d\n", real.ticks);
  std::printf("  wall time                  %.3f s\n", real.wallSeconds);
  std::printf("  tool CPU time              %.1f ms = %.2f %% of one core\n", real.cpuSeconds * 1e3,
              100.0 * real.cpuSeconds / real.wallSeconds);
  std::printf("  first probe to identity    %.1f ms\n", real.probeToIdentityMs);
  std::printf("  tick schedule minimum      %.1f ms (%d ticks on a virtual clock)\n",
              schedule.probeToIdentityMs, schedule.ticks);
  // A ratio of 1 means the real run took just what the schedule needs; 1260 ms against 1200 ms
  // gives 1.050.
  std::printf("  ratio                      %.3f\n",
              real.probeToIdentityMs / schedule.probeToIdentityMs);
  return 0;
}
