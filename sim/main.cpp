// kinexa-drive-sim: serves one simulated drive on a pseudo-terminal, or with --listen on a
// TCP port (telnet with the COM-PORT-OPTION), until SIGINT/SIGTERM (Ctrl-C or Ctrl-Break
// on Windows). The first line on stdout is the device path to open, or the rfc2217://
// address listened on. Windows has no pseudo-terminals: there it serves with --listen only.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kinexa_version.h"
#include "sim/drive_sim_options.h"
#include "sim/rfc2217_host.h"
#ifndef _WIN32
#include "sim/posix/pty_host.h"
#endif
#include "sim/simulated_drive.h"

namespace {

volatile std::sig_atomic_t gStopSignal = 0;

void onStopSignal(int) {
  gStopSignal = 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      std::fputs(kinexa::sim::driveSimUsage().c_str(), stdout);
      return 0;
    }
    if (arg == "--version") {
      std::puts("kinexa-drive-sim " KINEXA_VERSION);
      return 0;
    }
  }
  kinexa::sim::DriveSimOptions options;
  std::string error;
  if (!kinexa::sim::parseDriveSimArguments(args, options, error)) {
    std::fprintf(stderr, "kinexa-drive-sim: %s\n%s", error.c_str(),
                 kinexa::sim::driveSimUsage().c_str());
    return 2;
  }
  kinexa::sim::SimulatedDrive drive(options.drive);
  drive.setFault(options.fault, options.faultCount, options.faultCommand);
  drive.setDialect(options.dialect);

#ifdef _WIN32
  if (!options.listen) {
    std::fprintf(stderr,
                 "kinexa-drive-sim: Windows has no pseudo-terminals: serve the drive with "
                 "--listen PORT and open rfc2217://127.0.0.1:PORT\n");
    return 2;
  }
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);
  std::signal(SIGBREAK, onStopSignal);
#else
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // A notice to a stderr nobody reads any more must not end the drive.
  std::signal(SIGPIPE, SIG_IGN);
#endif

  if (options.listen) {
    kinexa::sim::Rfc2217Host host(drive);
    if (const kinexa::Status listening = host.listen(options.listenAddress, options.listenPort);
        !listening.ok()) {
      std::fprintf(stderr, "kinexa-drive-sim: %s\n", listening.text.c_str());
      return 1;
    }
    if (!options.logPath.empty()) {
      if (const kinexa::Status logged = host.openLog(options.logPath); !logged.ok()) {
        std::fprintf(stderr, "kinexa-drive-sim: cannot write the log: %s\n", logged.text.c_str());
        return 1;
      }
    }
    std::printf("%s\n", host.url().c_str());
    std::fflush(stdout);
    host.serve([] { return gStopSignal == 0; });
    return 0;
  }

#ifndef _WIN32
  kinexa::sim::PtyHost host(drive);
  if (const kinexa::Status opened = host.open(); !opened.ok()) {
    std::fprintf(stderr, "kinexa-drive-sim: cannot create a pseudo-terminal: %s\n",
                 opened.text.c_str());
    return 1;
  }
  if (!options.logPath.empty()) {
    if (const kinexa::Status logged = host.openLog(options.logPath); !logged.ok()) {
      std::fprintf(stderr, "kinexa-drive-sim: cannot write the log: %s\n", logged.text.c_str());
      return 1;
    }
  }
  std::printf("%s\n", host.path().c_str());
  std::fflush(stdout);
  host.serve([] { return gStopSignal == 0; });
  return 0;
#endif
}
