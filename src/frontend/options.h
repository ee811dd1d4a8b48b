// The options both front ends take. kinexa reads them with parseOptions; kinexa-cli reads
// them, with its commands, through CLI11 in src/cli/main.cpp.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/status.h"
#include "state/records.h"

namespace kinexa::frontend {

struct Options {
  // From --com N=PATH (N from 1 to 9); empty = default mapping.
  std::array<std::string, kComPortCount> comDevices;
  std::string simulate;  // MODEL[@BAUD], or empty
  std::string settingsFile;
  std::string portsFile;  // the ports file; empty = kinexa/ports in the configuration folder
  std::string logFile;
  bool help = false;
  bool version = false;
  std::string file;     // the desktop program's parameter file to show at start, or empty
  std::string command;  // "identify", ...
  std::vector<std::string> arguments;
};

// Fills `options`; a usage error comes back as a failure with the reason. With
// `wantsCommand` the first word that is not an option starts the command and its arguments;
// without, it is the one FILE of the desktop program ("--" ends the options, for a name that
// starts with "-").
Status parseOptions(int argc, char** argv, bool wantsCommand, Options& options);
// The first --com PATH that names no port the tool can search (an unknown address scheme, a
// path that is no serial device), as "--com N=PATH: reason"; success when every one can be.
Status checkGivenPorts(const Options& options);
// The usage text of the desktop program.
const char* desktopUsageText();

}  // namespace kinexa::frontend
