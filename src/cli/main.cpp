// kinexa-cli: the tool's core driven from a terminal or a script, with a window model
// that has no widgets.
#include <CLI/CLI.hpp>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/texts.h"
#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/rate_cache.h"
#include "cli/runner.h"
#include "cli/shell_command.h"
#include "frontend/options.h"
#include "frontend/ports_file.h"
#include "frontend/session.h"
#include "kinexa_version.h"
#include "platform/network_port.h"
#include "platform/shown_text.h"
#include "platform/system_serial.h"
#include "protocol/serial_port.h"

namespace {

using namespace kinexa;

// "N=PATH" with N from 1 to 9; CLI11 takes an empty text for "valid".
std::string checkComMapping(std::string& mapping) {
  if (mapping.size() < 3 || mapping[1] != '=' || mapping[0] < '1' || mapping[0] > '9')
    return cli::said({"N=PFAD mit N von 1 bis 9 erwartet, nicht \"%1\"",
                      "N=PATH with N from 1 to 9 wanted, not \"%1\""},
                     {escapeControls(mapping)});
  return {};
}

// An empty value would pass for an option not given.
std::string checkNotEmpty(std::string& text) {
  return text.empty() ? cli::said({"ein Wert erwartet, kein leerer Text",
                                   "a value wanted, not an empty text"})
                      : std::string();
}

std::string checkBaud(std::string& text) {
  char* end = nullptr;
  const long rate = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || rate > 115200 || !cli::isSearchRate(static_cast<int>(rate)))
    return cli::said({"eine der Baudraten 9600, 19200, 38400, 57600 oder 115200 erwartet, nicht "
                      "\"%1\"",
                      "one of the rates 9600, 19200, 38400, 57600 or 115200 wanted, not \"%1\""},
                     {escapeControls(text)});
  return {};
}

std::string checkTimeout(std::string& text) {
  char* end = nullptr;
  const double seconds = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(seconds > 0) || seconds > 1e6)
    return cli::said({"eine Zahl von Sekunden \xFC"
                      "ber 0 (bis 1000000) erwartet, nicht \"%1\"",
                      "a number of seconds above 0 (up to 1000000) wanted, not \"%1\""},
                     {escapeControls(text)});
  return {};
}

// Every option of the program, also after the command (CLI11's fall-through).
struct CommandLine {
  frontend::Options options;
  std::vector<std::string> comMappings;
  double timeoutSeconds = 0;  // 0: the command's own default
  int baud = 0;               // 0: the rate last found on the port, then the search's order
  bool version = false;
  cli::ParamsOptions params;
  std::string language = "de";
  std::string name;
  std::string value;
  cli::MonitorOptions monitor;
  std::vector<std::string> action;
  bool doJson = false;
  cli::FileOptions files;
  cli::DiagOptions diag;
  cli::FailuresOptions failures;
  cli::CycleOptions cycle;
  cli::PortsOptions ports;
  cli::ReportCommandOptions report;
  cli::PictureOptions picture;
  cli::MachineOptions machine;
  cli::ShellOptions shell;
};

void describe(CLI::App& app, CommandLine& c) {
  app.fallthrough();
  app.require_subcommand(0, 1);
  app.add_option("--com", c.comMappings, "use device PATH as port \"COM N\" (N = 1..9)")
      ->type_name("N=PATH")
      ->check(CLI::Validator(checkComMapping, ""))
      ->allow_extra_args(false);
  app.add_option("--simulate", c.options.simulate,
                 "put a simulated drive (QM11 .. QM18) on COM 1, at 9600 baud unless BAUD; "
                 "a QM18 with bus EIP or EPN")
      ->type_name("MODEL[@BAUD][/BUS]")
      ->check(CLI::Validator(checkNotEmpty, ""));
  app.add_option(
         "--settings", c.options.settingsFile,
         "the window's settings file; kinexa-cli never writes it (cycle reads its program there)")
      ->type_name("FILE");
  app.add_option("--log", c.options.logFile, "append a communication log of the serial line")
      ->type_name("FILE")
      ->check(CLI::Validator(checkNotEmpty, ""));
  app.add_option("--timeout", c.timeoutSeconds,
                 "give up when the drive has not answered in time (identify: 30, else 60)")
      ->type_name("SECONDS")
      ->check(CLI::Validator(checkTimeout, ""));
  app.add_option("--baud", c.baud,
                 "search at RATE first on every port (else at the rate last found there)")
      ->type_name("RATE")
      ->check(CLI::Validator(checkBaud, ""));
  app.add_flag("--version", c.version, "print the version and end");
  app.add_option("--lang", c.language,
                 "language of the tool's messages and the drive's labels (default: the "
                 "system's language for the messages, German for the labels)")
      ->check(CLI::IsMember({"de", "en"}));
  app.footer(
      "Every command first finds the drive on COM 1 (9600 to 115200 baud).\n"
      "Exit status: 0 done, 1 refused or lost, 2 bad usage, 3 no drive answered in time.");

  // What a technician runs first: which port is the drive's.
  cli::describePortsCommand(app, c.ports);
  app.add_subcommand("identify", "find the drive, print its identity line and model name");

  CLI::App* params = app.add_subcommand("params", "read out every parameter the drive has");
  params->add_flag("--json", c.params.json, "print JSON");
  params->add_option("--lang", c.language, "language of the labels")
      ->check(CLI::IsMember({"de", "en"}));

  CLI::App* set = app.add_subcommand(
      "set", "change one parameter through its control and print the value the drive reports");
  set->add_option("NAME", c.name, "the parameter as the drive numbers it: e3, g25, g025")
      ->required();
  set->add_option("VALUE", c.value,
                  "a whole number; for a list its item number, for a bit field the bits")
      ->required();

  CLI::App* monitor = app.add_subcommand("monitor", "print the live values at every poll tick");
  monitor->add_option("--ticks", c.monitor.ticks, "stop after N lines")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  monitor->add_flag("--csv", c.monitor.csv,
                    "print comma-separated values with a heading; each line's time also as "
                    "UTC in ISO 8601");
  monitor->add_flag("--status-lines", c.monitor.statusLines,
                    "also print the status word's lines as the window shows them");
  monitor->add_flag("--reconnect", c.monitor.reconnect,
                    "search a lost drive again and go on (each loss and recovery on stderr)");

  CLI::App* doCommand = app.add_subcommand("do", "send a drive command through its button");
  doCommand->add_option("ACTION", c.action, "one of the actions below")->required()->expected(1, 2);
  doCommand->add_flag("--json", c.doJson, "print the outcome as JSON");
  doCommand->footer("Actions:\n" + cli::doActionList());

  cli::describeFileCommands(app, c.files);
  cli::describeCycleCommand(app, c.cycle);
  cli::describeReportCommand(app, c.report);
  cli::describePictureCommand(app, c.picture);
  cli::describeMachineCommands(app, c.machine);
  cli::describeShellCommand(app, c.shell);

  CLI::App* diag = app.add_subcommand("diag", "read the diagnostic values once and print them");
  diag->add_flag("--json", c.diag.json, "print JSON");
  diag->add_option("--lang", c.language, "language of the labels")
      ->check(CLI::IsMember({"de", "en"}));
  CLI::App* failures =
      app.add_subcommand("failures", "read the failure memory and print its ten entries");
  failures->add_option("--lang", c.language, "language of the texts")
      ->check(CLI::IsMember({"de", "en"}));
  failures->add_option("--export", c.failures.exportPath, "also write the failure memory file")
      ->type_name("FILE");
  failures->add_flag("--json", c.failures.json, "print JSON");
  app.add_subcommand("terminal",
                     "talk to the drive directly: typed bytes go out at once, its answers come "
                     "back; Ctrl-] or the end of the input ends it");
  cli::addExitStatusFooters(app);
}

int run(const std::string& command, CommandLine& c, frontend::Session& session);

// The language of a well-formed --lang anywhere on the command line, looked for before the
// parse; nothing when there is none.
std::optional<int> languageTyped(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    std::string_view value;
    if (word == "--lang" && i + 1 < argc) {
      value = argv[i + 1];
    } else if (word.starts_with("--lang=")) {
      value = word.substr(7);
    } else {
      continue;
    }
    if (value == "de") return cli::kGerman;
    if (value == "en") return cli::kEnglish;
  }
  return std::nullopt;
}

// The language given with --lang, before or after the command; nothing when none was.
std::optional<std::string> languageGiven(const CLI::App& app, const CLI::App& command) {
  for (const CLI::App* scope : {&command, &app}) {
    const CLI::Option* option = scope->get_option_no_throw("--lang");
    if (option != nullptr && option->count() > 0) return option->as<std::string>();
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{
      "Finds a positioning drive on a serial port, then identifies, reads, changes, "
      "watches or commands it.",
      "kinexa-cli"};
  CommandLine c;
  describe(app, c);
  // The parse's own errors already speak the language typed, else the system's.
  cli::chooseMessageLanguage(languageTyped(argc, argv).value_or(cli::systemLanguage()));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) return app.exit(e);  // --help
    // CLI11's messages begin with a capital; the program's own do not.
    std::string reason = e.what();
    if (reason.size() > 1 && std::isupper(static_cast<unsigned char>(reason[0])) != 0 &&
        std::islower(static_cast<unsigned char>(reason[1])) != 0)
      reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
    return cli::usageError(reason);
  }
  if (c.version) {
    std::puts("kinexa-cli " KINEXA_VERSION);
    return cli::kExitOk;
  }
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  if (chosen.empty())
    return cli::usageError(cli::said({"kein Befehl angegeben", "no command given"}));
  const std::string command = chosen.front()->get_name();
  if (const std::optional<std::string> language = languageGiven(app, *chosen.front())) {
    cli::chooseMessageLanguage(*language == "en" ? cli::kEnglish : cli::kGerman);
    c.language = *language;
    c.files.language = *language;
    c.report.language = *language;
    c.picture.language = *language;
    c.machine.language = *language;
  }
  for (const std::string& mapping : c.comMappings)
    c.options.comDevices[mapping[0] - '1'] = mapping.substr(2);
  const bool languageChosen = languageGiven(app, *chosen.front()).has_value();
  c.params.languageIndex = c.language == "en" ? 1 : 0;
  c.diag.languageIndex = c.params.languageIndex;
  c.failures.languageIndex = c.params.languageIndex;
  c.shell.languageIndex = c.params.languageIndex;
  c.shell.language = c.language;

  cli::giveSearchRate(c.baud);
  cli::catchSignals();
  frontend::Session session;
  session.programName = "kinexa-cli";
  // A picture of the window on a simulated drive needs no waiting: its time is virtual.
  VirtualClock pictureClock;
  if (command == "screenshot" && !c.options.simulate.empty()) session.clock = &pictureClock;
  // The commands for a whole machine log each port in a file of its own.
  frontend::Options sessionOptions = c.options;
  if (cli::isMachineCommand(command)) sessionOptions.logFile.clear();
  if (Status opened = frontend::openSession(sessionOptions, session); !opened.ok())
    return cli::usageError(opened.text);
  // The window's status texts, echoed on stderr, speak the language asked for.
  if (languageChosen) {
    session.k->settings.languageIndex = c.params.languageIndex;
    applyLanguage(*session.k);
  }
  const int status = run(command, c, session);
  // The log was asked for: a command that could not write it did not do all it was asked.
  if (status == cli::kExitOk && session.logger && session.logger->logFailed())
    return cli::kExitFailed;
  return status;
}

namespace {

int run(const std::string& command, CommandLine& c, frontend::Session& session) {
  Kinexa& k = *session.k;
  // Listing the ports needs no drive, and a port that cannot be opened is what it reports.
  if (command == "ports") {
    c.ports.simulatedCom1 = !c.options.simulate.empty();
    return cli::runPorts(k, c.ports);
  }
  // Looking at files needs no port.
  if (cli::isFileCommand(command) && !cli::needsDrive(command, c.files))
    return cli::runFileCommand(k, command, 0, c.files);
  if (command == "compare") return cli::runCompare(c.machine);
  // A port that names no serial device would only be searched until the time-out.
  for (const std::string& mapping : c.comMappings) {
    if (Status refused = frontend::checkPortPath(mapping.substr(2)); !refused.ok())
      return cli::usageError("--com " + mapping.substr(0, 2) +
                             escapeControls(shownPortPath(mapping.substr(2))) + ": " +
                             refused.text);
  }
  // Every port at once, each in a session of its own; this one only told what they lead to.
  if (cli::isMachineCommand(command))
    return cli::runMachineCommand(command, c.options, k.port.comDevices, c.timeoutSeconds,
                                  c.machine);
  const std::string& searched = k.port.comDevices[k.settings.comPortIndex];
  if (c.options.simulate.empty()) {
    if (Status refused = frontend::checkPortPath(searched); !refused.ok())
      return cli::usageError(comPortName(k.settings.comPortIndex) + " (" +
                             escapeControls(shownPortPath(searched)) + "): " + refused.text);
  }
  // The command line works on "COM 1" and leaves the window's settings file alone; the
  // cycle program only reads its positions and delays.
  c.cycle.settingsFile = k.settingsPath;
  k.settingsPath.clear();
  const auto timeout = [&](double fallback) {
    return c.timeoutSeconds > 0 ? c.timeoutSeconds : fallback;
  };
  if (command == "identify") return cli::runIdentify(k, timeout(30));
  if (command == "params") return cli::runParams(k, timeout(60), c.params);
  if (command == "set") return cli::runSet(k, timeout(60), c.name, c.value);
  if (command == "monitor") return cli::runMonitor(k, timeout(60), c.monitor);
  if (cli::isFileCommand(command)) return cli::runFileCommand(k, command, timeout(60), c.files);
  if (command == "diag") return cli::runDiag(k, timeout(60), c.diag);
  if (command == "failures") return cli::runFailures(k, timeout(60), c.failures);
  if (command == "terminal") return cli::runTerminal(k, timeout(60));
  if (command == "cycle") return cli::runCycle(k, timeout(60), c.cycle);
  if (command == "report") return cli::runReport(k, timeout(60), c.report);
  if (command == "shell") return cli::runShell(k, timeout(60), c.shell);
  if (command == "screenshot") return cli::runPicture(k, timeout(30), c.picture);
  return cli::runDo(k, timeout(60), c.action, c.doJson);
}

}  // namespace
