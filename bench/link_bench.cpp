// How the link behaves on a real pseudo-terminal against the simulated drive:
// - search and identification: the tool's CPU time per second of wall time (waits must
//   sleep, not poll), and the time from the first probe to the identity line against the
//   time the tick schedule itself takes (the same run on a virtual clock);
// - cyclic poll at 9600 and 115200 baud: poll ticks per second against the nominal 10, and
//   the tool's CPU time per second of polling.
// With --com PORT (a device or a network port's URL, e.g. a drive behind ser2net) the same
// figures are taken through that port, of the drive MODEL@BAUD said to answer there.
#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/window_design.h"
#include "drive_process.h"
#include "platform/clock.h"
#include "platform/network_port.h"
#include "platform/posix/posix_serial.h"
#include "platform/system_serial.h"
#include "sim/sim_serial_device.h"
#include "sim/simulated_drive.h"
#include "soak.h"
#include "state/kinexa.h"

namespace {

using namespace kinexa;
using kinexa::bench::DriveProcess;

double processCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Remembers when the first byte went out, so the measurement starts at the first probe.
class FirstWriteClock final : public SerialDevice {
 public:
  FirstWriteClock(SerialDevice& inner, Clock& clock) : inner_(inner), clock_(clock) {}
  Status open(const std::string& p, const LineSettings& s) override { return inner_.open(p, s); }
  void close() override { inner_.close(); }
  bool isOpen() const override { return inner_.isOpen(); }
  void discardInput() override { inner_.discardInput(); }
  void discardOutput() override { inner_.discardOutput(); }
  int queuedCount() override { return inner_.queuedCount(); }
  int read(std::uint8_t* d, int n) override { return inner_.read(d, n); }
  int write(const std::uint8_t* d, int n) override {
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
  double wallSeconds = 0;
  double cpuSeconds = 0;
  int ticks = 0;
};

// Opens the tool's window on the given port and runs its ticks one after another until the drive
// is identified or the tick limit is reached. The caller keeps ownership of device and clock, and
// the device can be used again afterwards.
Run identify(SerialDevice& device, Clock& clock, const std::string& path) {
  FirstWriteClock timed(device, clock);
  WindowModel window(windowDesign());
  Kinexa k(timed, clock, window);
  k.port.comDevices[0] = path;
  createMainWindow(k);
  TickSchedule schedule;
  Run run;
  const std::int64_t startUs = clock.nowUs();
  const double cpuStart = processCpuSeconds();
  // The phase comparison relies on the order of the LinkPhase enumerators: ReadE and whatever
  // follows it count as identified once a model code is set.
  while (run.ticks < 2000 && !(k.link.modelCode != 0 && k.link.linkPhase >= LinkPhase::ReadE)) {
    runNextTick(k, schedule);
    ++run.ticks;
  }
  run.identified = k.link.modelCode != 0;
  run.cpuSeconds = processCpuSeconds() - cpuStart;
  run.wallSeconds = (clock.nowUs() - startUs) / 1e6;
  run.probeToIdentityMs = (clock.nowUs() - timed.firstWriteUs) / 1e3;
  closeMainWindow(k);
  return run;
}

// Polls the drive `spec` on `path` for `seconds` after the read-out; prints ticks per second
// and CPU per second.
bool benchPollAt(const std::string& spec, const std::string& path, double seconds) {
  RealClock clock;
  auto device = makeSystemSerialDevice(clock);
  WindowModel window(windowDesign());
  Kinexa k(*device, clock, window);
  k.port.comDevices[0] = path;
  createMainWindow(k);
  TickSchedule schedule;
  auto tickUntil = [&](const auto& done, std::int64_t limitUs) {
    while (!done() && clock.nowUs() < limitUs) runNextTick(k, schedule);
    return done();
  };
  if (!tickUntil([&] { return k.link.modelCode != 0 && k.link.linkPhase == LinkPhase::Poll; },
                 clock.nowUs() + 60000000))
    return false;
  // Let the first poll ticks settle the mode groups (their handlers send requests).
  tickUntil([] { return false; }, clock.nowUs() + 2000000);

  const std::int64_t startUs = clock.nowUs();
  const double cpuStart = processCpuSeconds();
  int pollTicks = 0;
  while (clock.nowUs() - startUs < static_cast<std::int64_t>(seconds * 1e6)) {
    const bool polling = k.link.linkPhase == LinkPhase::Poll;
    runNextTick(k, schedule);
    pollTicks += polling ? 1 : 0;
  }
  const double wall = (clock.nowUs() - startUs) / 1e6;
  const double cpu = processCpuSeconds() - cpuStart;
  closeMainWindow(k);
  std::printf("cyclic poll of %s through %s for %.1f s\n", spec.c_str(),
              shownPortPath(path).c_str(), wall);
  std::printf("  poll ticks per second      %.2f (nominal 10, ratio %.3f)\n", pollTicks / wall,
              pollTicks / wall / 10.0);
  std::printf("  tool CPU time              %.1f ms = %.2f %% of one core\n", cpu * 1e3,
              100.0 * cpu / wall);
  return true;
}

bool benchPoll(const std::string& spec, double seconds) {
  DriveProcess drive(spec);
  return !drive.path.empty() && benchPollAt(spec, drive.path, seconds);
}

}  // namespace

namespace kinexa::bench {
int recorderMain(int argc, char** argv);  // bench/recorder_bench.cpp
int machineMain(int argc, char** argv);   // bench/machine_bench.cpp
int cliMain(int argc, char** argv);       // bench/cli_bench.cpp
}  // namespace kinexa::bench

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "soak") == 0)
    return kinexa::bench::soakMain(argc - 1, argv + 1);
  if (argc > 1 && std::strcmp(argv[1], "recorder") == 0)
    return kinexa::bench::recorderMain(argc - 1, argv + 1);
  if (argc > 1 && std::strcmp(argv[1], "machine") == 0)
    return kinexa::bench::machineMain(argc - 1, argv + 1);
  if (argc > 1 && std::strcmp(argv[1], "cli") == 0)
    return kinexa::bench::cliMain(argc - 1, argv + 1);
  std::string target;  // --com: the port the drive answers on, instead of a pty of our own
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--com") == 0) {
    target = argv[2];
    first = 3;
  }
  const std::string spec = argc > first ? argv[first] : "QM11@115200";
  int modelCode = 0, baudRate = 0;
  if (!sim::parseSimulateSpec(spec, modelCode, baudRate) || argc > first + 1) {
    std::fprintf(stderr,
                 "usage: kinexa-bench [--com PORT] [MODEL@BAUD]\n       kinexa-bench soak "
                 "[--minutes N] [--drive MODEL@BAUD] [--seed N]\n");
    return 2;
  }

  RealClock realClock;
  Run real;
  std::string path = target;
  if (target.empty()) {
    PosixSerialDevice posix(realClock);
    DriveProcess drive(spec);
    path = drive.path;
    real = identify(posix, realClock, path);
  } else {
    auto device = makeSystemSerialDevice(realClock);
    real = identify(*device, realClock, path);
  }

  VirtualClock virtualClock;
  sim::SimulatedDrive drive(modelCode, baudRate);
  sim::SimSerialDevice simulated(virtualClock, drive, "sim");
  const Run schedule = identify(simulated, virtualClock, "sim");

  if (!real.identified || !schedule.identified) {
    std::printf("%s: the drive was not identified (%s)\n", spec.c_str(),
                shownPortPath(path).c_str());
    return 1;
  }
  std::printf("search and identification of %s through %s\n", spec.c_str(),
              shownPortPath(path).c_str());
  std::printf("  ticks                      %d\n", real.ticks);
  std::printf("  wall time                  %.3f s\n", real.wallSeconds);
  std::printf("  tool CPU time              %.1f ms = %.2f %% of one core\n", real.cpuSeconds * 1e3,
              100.0 * real.cpuSeconds / real.wallSeconds);
  std::printf("  first probe to identity    %.1f ms\n", real.probeToIdentityMs);
  std::printf("  tick schedule minimum      %.1f ms (%d ticks on a virtual clock)\n",
              schedule.probeToIdentityMs, schedule.ticks);
  std::printf("  ratio                      %.3f\n",
              real.probeToIdentityMs / schedule.probeToIdentityMs);

  // A drive on a given port keeps its rate.
  if (!target.empty()) return benchPollAt(spec, target, 10.0) ? 0 : 1;
  const std::string model = sim::modelName(modelCode);
  for (const char* baud : {"9600", "115200"})
    if (!benchPoll(model + "@" + baud, 10.0)) return 1;
  return 0;
}
