/*
 * Reads the program's words into an Options record in one pass from left to right, and keeps the
 * desktop usage text beside it. parseOptions judges only the form of the words: a --com path is
 * stored as written, and whether it can name a port is left to checkGivenPorts, a separate call.
 * The first mistake ends the pass and leaves whatever was stored before it, so `options` is
 * complete only after a success.
 */
#include "frontend/options.h"

#include <cstring>

#include "frontend/ports_file.h"
#include "platform/network_port.h"
#include "platform/shown_text.h"

namespace kinexa::frontend {

// Where the settings are kept when --settings names no file (app/settings.cpp).
#ifdef _WIN32
#define KINEXA_DEFAULT_SETTINGS "%APPDATA%\\kinexa\\vtkx.ini"
#else
#define KINEXA_DEFAULT_SETTINGS "~/.config/kinexa/vtkx.ini"
#endif

// An empty entry is a COM number without a device and is skipped. Index i stands for COM i + 1, so
// a refused path at index 2 is reported as "--com 3=...".
Status checkGivenPorts(const Options& options) {
  for (std::size_t i = 0; i < options.comDevices.size(); ++i) {
    const std::string& path = options.comDevices[i];
    if (path.empty()) continue;
    if (Status refused = checkPortPath(path); !refused.ok())
      return failed("--com " + std::to_string(i + 1) + "=" + escapeControls(shownPortPath(path)) +
                    ": " + refused.text);
  }
  return okStatus();
}

const char* desktopUsageText() {
  return "usage: kinexa [--com N=PATH]... [--simulate MODEL[@BAUD][/BUS]] [--settings FILE]\n"
         "              [--log FILE] [FILE]\n"
         "\n"
         "  FILE                          a parameter file (.Q11 .. .Q18) to show at start; it is\n"
         "                                only shown, nothing is sent, until a drive is found\n"
         "  --com N=PATH                  use device PATH as port \"COM N\" (N = 1..9)\n"
         "  --simulate MODEL[@BAUD][/BUS] put a simulated drive (QM11 .. QM18; a QM18 with bus\n"
         "                                EIP or EPN) on COM 1\n"
         "  --settings FILE               settings file (default " KINEXA_DEFAULT_SETTINGS
         ")\n"
         "  --log FILE                    write a communication log of the serial line\n"
         "  --help, --version\n";
}

Status parseOptions(int argc, char** argv, bool wantsCommand, Options& options) {
  // `i` is taken by reference so that the loop steps over the value. The next word is taken
  // whatever it looks like: "--log --help" names a log file "--help".
  auto value = [&](int& i, const char* name, std::string& out) {
    if (i + 1 >= argc) {
      return failed(std::string(name) + " needs a value");
    }
    out = argv[++i];
    // An empty value would pass for an option not given.
    if (out.empty()) return failed(std::string(name) + " needs a value, not an empty text");
    return okStatus();
  };
  bool optionsEnded = false;
  // The desktop program's one file; a second word is a mistake, not a second file.
  auto takeFile = [&](const std::string& arg) {
    if (!options.file.empty())
      return failed("one file at most, not also \"" + escapeControls(arg) + "\"");
    // An empty name would pass for no file given.
    if (arg.empty()) return failed("the file name is empty");
    options.file = arg;
    return okStatus();
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Tested first, so that every word after the command belongs to it, even one spelled like an
    // option. Options for the program itself must stand before the command.
    if (!options.command.empty()) {
      options.arguments.push_back(arg);
    } else if (optionsEnded) {
      if (Status taken = takeFile(arg); !taken.ok()) return taken;
    } else if (arg == "--" && !wantsCommand) {
      optionsEnded = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--com") {
      std::string mapping;
      if (Status given = value(i, "--com", mapping); !given.ok()) return given;
      const std::size_t equals = mapping.find('=');
      // The '=' must be the second character, so N is one digit: "12=/dev/x" fails, and so does a
      // text without '='. "3=" fails on its length, as it has no path. "3=/dev/ttyS0" passes and
      // goes to index '3' - '1' = 2; a later --com with the same N replaces it.
      if (equals != 1 || mapping[0] < '1' || mapping[0] > '9' || mapping.size() < 3) {
        return failed("--com wants N=PATH with N from 1 to 9, not \"" + escapeControls(mapping) +
                      "\"");
      }
      options.comDevices[mapping[0] - '1'] = mapping.substr(2);
    } else if (arg == "--simulate") {
      if (Status given = value(i, "--simulate", options.simulate); !given.ok()) return given;
    } else if (arg == "--settings") {
      if (Status given = value(i, "--settings", options.settingsFile); !given.ok()) return given;
    } else if (arg == "--log") {
      if (Status given = value(i, "--log", options.logFile); !given.ok()) return given;
    } else if (arg.rfind("-", 0) == 0) {
      // A lone "-" ends here too, and so does "--" when a command is wanted.
      return failed("unknown option " + escapeControls(arg));
    } else if (wantsCommand) {
      options.command = arg;
    } else if (Status taken = takeFile(arg); !taken.ok()) {
      return taken;
    }
  }
  if (wantsCommand && options.command.empty() && !options.help && !options.version) {
    return failed("no command given");
  }
  return okStatus();
}

}  // namespace kinexa::frontend
