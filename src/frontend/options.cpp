#include "frontend/options.h"

#include <cstring>

namespace kinexa::frontend {

const char* usageText() {
  return "usage: kinexa-cli [--com N=PATH]... [--simulate MODEL[@BAUD]] [--settings FILE]\n"
         "                  [--log FILE] COMMAND [ARGS]\n"
         "\n"
         "commands:\n"
         "  identify [--timeout SECONDS]  find the drive on COM 1, print its identity line\n"
         "                                and model name (default time-out 30 s)\n"
         "  params [--json] [--lang de|en] read out every parameter the drive has\n"
         "  set NAME VALUE                change one parameter (e.g. set e3 1234, set g25 2)\n"
         "                                and print the value the drive then reports\n"
         "  monitor [--ticks N] [--csv]   print the live values at every poll tick\n"
         "  do ACTION                     send a drive command (do --help lists them)\n"
         "\n"
         "options:\n"
         "  --com N=PATH            use device PATH as port \"COM N\" (N = 1..9)\n"
         "  --simulate MODEL[@BAUD] put a simulated drive (QM11 .. QM18) on COM 1\n"
         "  --settings FILE         taken for the window's sake; kinexa-cli works on COM 1 and\n"
         "                          neither reads nor writes the settings file\n"
         "  --log FILE              write a communication log of the serial line\n"
         "  --help, --version\n"
         "\n"
         "exit status: 0 done, 1 refused or lost, 2 bad usage, 3 no drive found\n";
}

const char* desktopUsageText() {
  return "usage: kinexa [--com N=PATH]... [--simulate MODEL[@BAUD]] [--settings FILE] [--log FILE]\n"
         "\n"
         "  --com N=PATH            use device PATH as port \"COM N\" (N = 1..9)\n"
         "  --simulate MODEL[@BAUD] put a simulated drive (QM11 .. QM18) on COM 1\n"
         "  --settings FILE         settings file to use (default ~/.config/kinexa/vtkx.ini)\n"
         "  --log FILE              write a communication log of the serial line\n"
         "  --help, --version\n";
}

bool parseOptions(int argc, char** argv, bool wantsCommand, Options& options, std::string& error) {
  auto value = [&](int& i, const char* name, std::string& out) {
    if (i + 1 >= argc) {
      error = std::string(name) + " needs a value";
      return false;
    }
    out = argv[++i];
    return true;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!options.command.empty()) {
      options.arguments.push_back(arg);
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--com") {
      std::string mapping;
      if (!value(i, "--com", mapping)) return false;
      const std::size_t equals = mapping.find('=');
      if (equals != 1 || mapping[0] < '1' || mapping[0] > '9' || mapping.size() < 3) {
        error = "--com wants N=PATH with N from 1 to 9, not \"" + mapping + "\"";
        return false;
      }
      options.comDevices[mapping[0] - '1'] = mapping.substr(2);
    } else if (arg == "--simulate") {
      if (!value(i, "--simulate", options.simulate)) return false;
    } else if (arg == "--settings") {
      if (!value(i, "--settings", options.settingsFile)) return false;
    } else if (arg == "--log") {
      if (!value(i, "--log", options.logFile)) return false;
    } else if (arg.rfind("-", 0) == 0) {
      error = "unknown option " + arg;
      return false;
    } else if (wantsCommand) {
      options.command = arg;
    } else {
      error = "unexpected argument " + arg;
      return false;
    }
  }
  if (wantsCommand && options.command.empty() && !options.help && !options.version) {
    error = "no command given";
    return false;
  }
  return true;
}

}  // namespace kinexa::frontend
