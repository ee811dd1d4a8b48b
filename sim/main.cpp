// kinexa-drive-sim: serves one simulated drive on a pseudo-terminal until SIGINT/SIGTERM.
// The first line on stdout is the device path to open.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/pty_host.h"
#include "sim/simulated_drive.h"

namespace {

volatile std::sig_atomic_t gStopSignal = 0;

void onStopSignal(int) {
  gStopSignal = 1;
}

void printUsage() {
  std::fprintf(stderr,
               "usage: kinexa-drive-sim MODEL[@BAUD] [--fault NAME[=N|=CMD]] [--log FILE]\n"
               "  faults: silent, silent-after=N, error-for=CMD, short-error-for=CMD, slow=MS,\n"
               "          split=MS, garbage, disconnect-after=N\n");
}

bool parseCount(const std::string& text, int& value) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  value = std::atoi(text.c_str());
  return true;
}

// Sets the fault named on the command line; false for an unknown name or a bad argument.
bool applyFault(kinexa::sim::SimulatedDrive& drive, const std::string& option) {
  using kinexa::sim::Fault;
  std::string name = option;
  std::string argument;
  bool hasArgument = false;
  if (auto eq = option.find('='); eq != std::string::npos) {
    name = option.substr(0, eq);
    argument = option.substr(eq + 1);
    hasArgument = true;
  }
  int n = 0;
  if (name == "silent" && !hasArgument) return drive.setFault(Fault::Silent), true;
  if (name == "garbage" && !hasArgument) return drive.setFault(Fault::GarbageBytes), true;
  if (name == "error-for" && !argument.empty())
    return drive.setFault(Fault::ErrorReplyFor, 0, argument), true;
  if (name == "short-error-for" && !argument.empty())
    return drive.setFault(Fault::ShortErrorReplyFor, 0, argument), true;
  if (!parseCount(argument, n)) return false;
  if (name == "silent-after") return drive.setFault(Fault::SilentAfterCommands, n), true;
  if (name == "slow") return drive.setFault(Fault::SlowReplies, n), true;
  if (name == "split") return drive.setFault(Fault::SplitReplies, n), true;
  if (name == "disconnect-after") return drive.setFault(Fault::Disconnect, n), true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    printUsage();
    return 2;
  }
  int modelCode = 0;
  int baudRate = 0;
  if (!kinexa::sim::parseSimulateSpec(argv[1], modelCode, baudRate)) {
    printUsage();
    return 2;
  }
  kinexa::sim::SimulatedDrive drive(modelCode, baudRate);
  std::string logPath;
  for (int i = 2; i < argc; ++i) {
    std::string option = argv[i];
    if (option == "--fault" && i + 1 < argc && applyFault(drive, argv[i + 1])) {
      ++i;
    } else if (option == "--log" && i + 1 < argc && logPath.empty() && argv[i + 1][0] != '\0') {
      logPath = argv[++i];
    } else {
      printUsage();
      return 2;
    }
  }

  struct sigaction action {};
  action.sa_handler = onStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);

  kinexa::sim::PtyHost host(drive);
  if (int rc = host.open(); rc != 0) {
    std::fprintf(stderr, "kinexa-drive-sim: cannot create a pseudo-terminal: %s\n",
                 std::strerror(-rc));
    return 1;
  }
  if (!logPath.empty() && !host.openLog(logPath)) {
    std::fprintf(stderr, "kinexa-drive-sim: cannot write %s: %s\n", logPath.c_str(),
                 std::strerror(errno));
    return 1;
  }
  std::printf("%s\n", host.path().c_str());
  std::fflush(stdout);
  host.serve([] { return gStopSignal == 0; });
  return 0;
}
