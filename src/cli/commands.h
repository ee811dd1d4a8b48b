// The commands of kinexa-cli, with their command-line values already parsed. Each returns
// the program's exit status.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "frontend/options.h"

namespace kinexa {
struct Kinexa;
}
namespace CLI {
class App;
}

namespace kinexa::cli {

int runIdentify(Kinexa& k, double timeoutSeconds);

struct ParamsOptions {
  bool json = false;
  int languageIndex = 0;  // 0 German, 1 English
};
int runParams(Kinexa& k, double timeoutSeconds, const ParamsOptions& options);

// NAME and VALUE as typed; both are checked here.
int runSet(Kinexa& k, double timeoutSeconds, const std::string& name, const std::string& value);

struct MonitorOptions {
  long ticks = -1;  // lines to print; -1: until Ctrl-C
  bool csv = false;
  bool reconnect = false;    // search a lost drive again instead of ending
  bool statusLines = false;  // also the status word's lines as the window decodes them
};
int runMonitor(Kinexa& k, double timeoutSeconds, const MonitorOptions& options);

struct DiagOptions {
  bool json = false;
  int languageIndex = 0;  // 0 German, 1 English: the labels
};
// The diagnostic values as the page " Diagnose / Fehler " shows them after one read-out.
int runDiag(Kinexa& k, double timeoutSeconds, const DiagOptions& options);

struct FailuresOptions {
  int languageIndex = 0;
  std::string exportPath;  // empty: no file
  bool json = false;
};
// The failure memory as the page shows it, and optionally its file.
int runFailures(Kinexa& k, double timeoutSeconds, const FailuresOptions& options);

// A raw console to the drive through the window's terminal, until Ctrl-] or the input ends.
int runTerminal(Kinexa& k, double timeoutSeconds);

// The words of the action, e.g. {"direction", "cw"} or {"target", "2500"}.
// With `json`, the outcome as one JSON object.
int runDo(Kinexa& k, double timeoutSeconds, const std::vector<std::string>& words,
          bool json = false);
// Every action of `do`, one a line, for its help.
std::string doActionList();

// The cycle program, headless: one line per change of its progress, until N cycles are done
// or Ctrl-C; then the drive is stopped.
struct CycleOptions {
  std::string positions;     // "P1,...,P5" as typed; empty: the settings file's
  std::string delays;        // "D1,...,D5" in seconds or "off"; empty: the settings file's
  long cycles = -1;          // -1: until Ctrl-C
  std::string settingsFile;  // read for the positions and delays, never written
  bool json = false;         // one JSON object a line
};
void describeCycleCommand(CLI::App& app, CycleOptions& options);
int runCycle(Kinexa& k, double timeoutSeconds, const CycleOptions& options);

// The parameter file commands: save FILE, load FILE [--yes], show FILE [--json], diff A [B].
struct FileOptions {
  std::vector<std::string> files;
  bool yes = false;
  bool json = false;
  std::string language = "de";
};
void describeFileCommands(CLI::App& app, FileOptions& options);
bool isFileCommand(const std::string& command);
// show and a diff of two files work without a drive.
bool needsDrive(const std::string& command, const FileOptions& options);
int runFileCommand(Kinexa& k, const std::string& command, double timeoutSeconds,
                   const FileOptions& options);

// ports [--json]: the serial ports behind COM 1 to COM 9 and those no COM N offers, with what
// the system tells of each. Needs no drive.
struct PortsOptions {
  bool json = false;
  bool simulatedCom1 = false;  // set from --simulate: COM 1 is a simulated drive
};
void describePortsCommand(CLI::App& app, PortsOptions& options);
int runPorts(const Kinexa& k, const PortsOptions& options);

// report FILE [--compare FILE] [--lang de|en] [--technician, --customer, --machine, --note
// TEXT]: the service report as one PDF file, or HTML for a name ending in .html or .htm.
struct ReportCommandOptions {
  std::string path;
  std::string comparePath;  // empty: no comparison
  std::string language = "de";
  // The visit as typed (UTF-8); empty: not shown.
  std::string technician;
  std::string customer;
  std::string machine;
  std::string note;
};
void describeReportCommand(CLI::App& app, ReportCommandOptions& options);
int runReport(Kinexa& k, double timeoutSeconds, const ReportCommandOptions& options);

// screenshot FILE [--page NAME] [--lang de|en]: a picture of the window as PNG, of the page
// named, once the drive is polled; reads only.
struct PictureOptions {
  std::string path;
  std::string page;  // empty: the page the window starts on
  std::string language = "de";
};
void describePictureCommand(CLI::App& app, PictureOptions& options);
int runPicture(Kinexa& k, double timeoutSeconds, const PictureOptions& options);

// The commands for a whole machine, every port at once: scan [--json], backup DIR [--lang],
// compare DIR1 DIR2 [--lang]. Each port gets a session of its own from `options`.
struct MachineOptions {
  bool json = false;
  std::vector<std::string> folders;  // backup: one; compare: two
  std::string language = "de";
};
void describeMachineCommands(CLI::App& app, MachineOptions& options);
bool isMachineCommand(const std::string& command);
// `devices`: what COM 1 to COM 9 lead to; `timeoutSeconds` 0: the command's own default.
int runMachineCommand(const std::string& command, const frontend::Options& options,
                      const std::array<std::string, kComPortCount>& devices, double timeoutSeconds,
                      const MachineOptions& machine);
// compare DIR1 DIR2: exit 0 when nothing changed, 1 when something did, 2 for a folder that
// holds no backup.
int runCompare(const MachineOptions& machine);

// Puts each command's exit statuses under its --help, after its own footer.
void addExitStatusFooters(CLI::App& app);

}  // namespace kinexa::cli
