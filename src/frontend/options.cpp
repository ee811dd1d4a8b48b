#include "frontend/options.h"

#include <cstring>

#include "platform/shown_text.h"

namespace kinexa::frontend {

// Where the settings are kept when --settings names no file (app/settings.cpp).
#ifdef _WIN32
#define KINEXA_DEFAULT_SETTINGS "%APPDATA%\\kinexa\\vtkx.ini"
#else
#define KINEXA_DEFAULT_SETTINGS "~/.config/kinexa/vtkx.ini"
#endif

const char* desktopUsageText() {
  return "usage: kinexa [--com N=PATH]... [--simulate MODEL[@BAUD][/BUS]] [--settings FILE]\n"
         "              [--log FILE]\n"
         "\n"
         "  --com N=PATH                  use device PATH as port \"COM N\" (N = 1..9)\n"
         "  --simulate MODEL[@BAUD][/BUS] put a simulated drive (QM11 .. QM18; a QM18 with bus\n"
         "                                EIP or EPN) on COM 1\n"
         "  --settings FILE               settings file (default " KINEXA_DEFAULT_SETTINGS
         ")\n"
         "  --log FILE                    write a communication log of the serial line\n"
         "  --help, --version\n";
}

bool parseOptions(int argc, char** argv, bool wantsCommand, Options& options, std::string& error) {
  auto value = [&](int& i, const char* name, std::string& out) {
    if (i + 1 >= argc) {
      error = std::string(name) + " needs a value";
      return false;
    }
    out = argv[++i];
    // An empty value would pass for an option not given.
    if (out.empty()) {
      error = std::string(name) + " needs a value, not an empty text";
      return false;
    }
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
        error = "--com wants N=PATH with N from 1 to 9, not \"" + escapeControls(mapping) + "\"";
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
      error = "unknown option " + escapeControls(arg);
      return false;
    } else if (wantsCommand) {
      options.command = arg;
    } else {
      error = "unexpected argument " + escapeControls(arg);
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
