// Command line of kinexa-cli: the options every front end takes, then one command.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace kinexa::cli {

struct Options {
  std::array<std::string, 9> comDevices;  // from --com N=PATH; empty = default mapping
  std::string simulate;                   // MODEL[@BAUD], or empty
  std::string settingsFile;
  std::string logFile;
  bool help = false;
  bool version = false;
  std::string command;  // "identify", ...
  std::vector<std::string> arguments;
};

// Fills `options`; on a usage error returns false with the reason in `error`.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);
const char* usageText();

}  // namespace kinexa::cli
