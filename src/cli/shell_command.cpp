// kinexa-cli shell: the drive is found once, then each typed line runs one of the command
// line's commands through the same code as its single-command form. The window stays open
// for the whole session (WindowScope::keepForCommands), so the commands neither search nor
// close the port; between them the link is polled with reads only.
#include "cli/shell_command.h"

#include <CLI/CLI.hpp>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "cli/messages.h"
#include "cli/runner.h"
#include "cli/window_scope.h"
#include "state/control_ids.h"
#include "state/tick_schedule.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <editline/readline.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace kinexa::cli {

void describeShellCommand(CLI::App& app, ShellOptions& options) {
  CLI::App* shell = app.add_subcommand(
      "shell",
      "find the drive once, then take commands line by line with the link kept (Ctrl-D ends)");
  shell->add_flag("--json", options.json, "answer each command with one JSON line of its outcome");
  shell->footer(
      "Commands: params, set NAME VALUE, do ACTION [VALUE], stop, fast-stop, diag,\n"
      "failures [--export FILE], save FILE, load FILE [--yes], monitor [--ticks N] [--csv]\n"
      "(until a key), jog + N, jog - N (N poll ticks held), help, exit; params, diag,\n"
      "failures, do, stop and fast-stop take --json as on their own.\n"
      "Ctrl-C stops a running command and the drive.");
}

bool splitShellLine(const std::string& line, std::vector<std::string>& words) {
  words.clear();
  std::string word;
  bool inWord = false;
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
      inWord = true;
    } else if (!quoted && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      if (inWord) words.push_back(word);
      word.clear();
      inWord = false;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) words.push_back(word);
  return !quoted;
}

namespace {

constexpr const char* kShellCommands[] = {"params", "set",      "do",   "stop", "fast-stop",
                                          "diag",   "failures", "save", "load", "monitor",
                                          "jog",    "help",     "exit", "quit"};

constexpr const char* kHelp =
    "params [--json]            read out every parameter\n"
    "set NAME VALUE             change one parameter\n"
    "do ACTION [VALUE] [--json] a drive command (kinexa-cli do --help lists them)\n"
    "stop, fast-stop [--json]   stop the drive, at once\n"
    "diag [--json]              the diagnostic values\n"
    "failures [--export FILE] [--json]  the failure memory\n"
    "save FILE, load FILE [--yes]  the parameter file\n"
    "monitor [--ticks N] [--csv]   the live values until a key\n"
    "jog + N, jog - N           hold the jog button for N poll ticks\n"
    "exit (or Ctrl-D)           end the session\n";

// A line the shell cannot run: said with its usage, and the session goes on.
int shellUsage(const std::string& reason, const char* usage) {
  std::fprintf(stderr, "kinexa-cli: %s\n%s %s\n", reason.c_str(),
               said({"Aufruf:", "usage:"}).c_str(), usage);
  return kExitUsage;
}

// The options a command of the shell takes: flags, and options with one value.
struct Flags {
  std::vector<std::string> positional;
  std::vector<std::string> given;  // flags given, and options given with their value after
};

// Splits `words` (after the command) by the flags and valued options it takes; false for one
// it does not take, or a value missing.
bool readFlags(const std::vector<std::string>& words, const std::vector<std::string>& flags,
               const std::vector<std::string>& valued, Flags& out, std::string& bad) {
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& w = words[i];
    const auto in = [&](const std::vector<std::string>& list) {
      for (const std::string& f : list)
        if (f == w) return true;
      return false;
    };
    if (in(flags)) {
      out.given.push_back(w);
    } else if (in(valued)) {
      if (i + 1 >= words.size()) {
        bad = w + " wants a value";
        return false;
      }
      out.given.push_back(w);
      out.given.push_back(words[++i]);
    } else if (w.size() > 1 && w[0] == '-' && w != "-" &&
               !std::isdigit(static_cast<unsigned char>(w[1]))) {
      bad = "unknown option " + w;
      return false;
    } else {
      out.positional.push_back(w);
    }
  }
  return true;
}

bool hasFlag(const Flags& f, const std::string& name) {
  for (const std::string& g : f.given)
    if (g == name) return true;
  return false;
}

std::string valueOf(const Flags& f, const std::string& name) {
  for (std::size_t i = 0; i + 1 < f.given.size(); ++i)
    if (f.given[i] == name) return f.given[i + 1];
  return {};
}

std::string jsonEscaped(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

class Shell {
 public:
  Shell(Kinexa& k, double timeoutSeconds, const ShellOptions& options)
      : k_(k), timeoutSeconds_(timeoutSeconds), options_(options) {}

  // One typed line; false when it ends the session.
  bool runLine(const std::string& line);
  // One poll tick between the commands, only reads; says so once the link is lost.
  void idleTick();
  // How long until the next idle tick is due, in ms; -1 when none is.
  int msUntilIdleTick();
  // Around a notice told between the commands: the line editor moves off its prompt before
  // it and shows a fresh prompt after it.
  void aroundNotices(std::function<void()> before, std::function<void()> after) {
    beforeNotice_ = std::move(before);
    afterNotice_ = std::move(after);
  }
  void noteConnected() {
    connected_ = k_.link.modelCode != 0 && k_.link.linkPhase >= LinkPhase::Identify;
  }

 private:
  int runCommand(const std::vector<std::string>& words);
  int runMonitorUntilKey(const MonitorOptions& monitor);
  int jog(const std::vector<std::string>& words);
  // After Ctrl-C: the drive is stopped as the window's stop button does.
  void stopAfterInterrupt();

  Kinexa& k_;
  double timeoutSeconds_;
  ShellOptions options_;
  TickSchedule schedule_;
  bool connected_ = false;
  std::function<void()> beforeNotice_;
  std::function<void()> afterNotice_;
};

int Shell::msUntilIdleTick() {
  const ControlState& timer = k_.window.state(ControlId::Timer1);
  followTimer(schedule_, timer.enabled, timer.interval, k_.clock.nowUs());
  return msUntilDue(schedule_, k_.clock.nowUs());
}

void Shell::idleTick() {
  // A poll with no request waiting shows the drive's modes; between commands nothing of
  // that goes back to the drive.
  k_.link.readOnly = true;
  if (!runNextTick(k_, schedule_)) return;
  const bool wasConnected = connected_;
  noteConnected();
  if (!wasConnected || connected_) return;
  if (beforeNotice_) beforeNotice_();
  tell({"die Verbindung zum Antrieb an %1 ist verloren; der n\xE4"
        "chste Befehl sucht ihn erneut",
        "the link to the drive on %1 was lost; the next command searches again"},
       {portText(k_)});
  if (afterNotice_) afterNotice_();
}

void Shell::stopAfterInterrupt() {
  interrupted.store(0);
  tell({"abgebrochen; der Antrieb wird gestoppt", "interrupted; stopping the drive"});
  runDo(k_, 5, {"stop"});
  interrupted.store(0);
}

int Shell::jog(const std::vector<std::string>& words) {
  static constexpr const char* kUsage = "jog + N | jog - N  (N poll ticks, 1 to 10000)";
  long ticks = 0;
  char* end = nullptr;
  if (words.size() != 3 || (words[1] != "+" && words[1] != "-"))
    return shellUsage("jog wants a direction and a number of ticks", kUsage);
  ticks = std::strtol(words[2].c_str(), &end, 10);
  if (words[2].empty() || *end != '\0' || ticks < 1 || ticks > 10000)
    return shellUsage("jog: \"" + words[2] + "\" is no number of ticks from 1 to 10000", kUsage);
  WindowScope window(k_);
  // Only the held button's bytes go out: the poll's mode reads are not sent back to the
  // drive, as they would be by a window whose mode groups follow them.
  Runner runner(k_, DriveAccess::ReadOnly);
  if (const Ending end = runner.readOutPastStartPanel(timeoutSeconds_)) return *end;
  const ControlId button = words[1] == "+" ? kJogPlusButton : kJogMinusButton;
  if (!k_.window.state(button).enabled || !k_.window.state(button).visible) {
    tell({"das Fenster bietet jetzt kein Tippen an", "the window offers no jog now"});
    return kExitFailed;
  }
  // Held as the mouse holds it: each poll tick sends one jog byte, the release ends them.
  k_.window.mouseDown(button);
  long done = 0;
  bool lasted = true;
  while (done < ticks) {
    const bool polling = k_.link.linkPhase == LinkPhase::Poll;
    if (!runner.tick()) {
      lasted = false;
      break;
    }
    // Every poll tick sends the held button's jog byte.
    if (polling) ++done;
  }
  k_.window.mouseUp(button);
  if (!lasted) return runner.failureStatus(timeoutSeconds_);
  std::printf("jog %s: %ld ticks\n", words[1].c_str(), done);
  return kExitOk;
}

int Shell::runMonitorUntilKey(const MonitorOptions& monitor) {
#ifdef _WIN32
  return runMonitor(k_, timeoutSeconds_, monitor);
#else
  if (isatty(0) == 0) return runMonitor(k_, timeoutSeconds_, monitor);
  // A key ends the watch: the terminal hands each key over at once, Ctrl-C still stops.
  termios saved{};
  tcgetattr(0, &saved);
  termios keys = saved;
  keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  tcsetattr(0, TCSANOW, &keys);
  std::atomic<bool> done{false};
  std::atomic<bool> keyEnded{false};
  std::thread watcher([&] {
    while (!done.load()) {
      pollfd input{0, POLLIN, 0};
      if (poll(&input, 1, 20) > 0) {
        char key = 0;
        if (read(0, &key, 1) <= 0) break;
        keyEnded.store(true);
        interrupted.store(1);
        break;
      }
    }
  });
  const int status = runMonitor(k_, timeoutSeconds_, monitor);
  done.store(true);
  watcher.join();
  tcsetattr(0, TCSANOW, &saved);
  // The key asked for the end of the watch, not for a stop of the drive.
  if (keyEnded.load()) interrupted.store(0);
  return status;
#endif
}

int Shell::runCommand(const std::vector<std::string>& words) {
  const std::string& command = words[0];
  Flags flags;
  std::string bad;
  const auto usage = [&](const char* text) { return shellUsage(command + ": " + bad, text); };
  if (command == "params" || command == "diag") {
    const char* text = command == "params" ? "params [--json]" : "diag [--json]";
    if (!readFlags(words, {"--json"}, {}, flags, bad)) return usage(text);
    if (!flags.positional.empty()) return shellUsage(command + " takes no arguments", text);
    const bool json = hasFlag(flags, "--json");
    if (command == "params") return runParams(k_, timeoutSeconds_, {json, options_.languageIndex});
    return runDiag(k_, timeoutSeconds_, {json, options_.languageIndex});
  }
  if (command == "failures") {
    static constexpr const char* kUsage = "failures [--export FILE] [--json]";
    if (!readFlags(words, {"--json"}, {"--export"}, flags, bad)) return usage(kUsage);
    if (!flags.positional.empty()) return shellUsage("failures takes no arguments", kUsage);
    return runFailures(
        k_, timeoutSeconds_,
        {options_.languageIndex, valueOf(flags, "--export"), hasFlag(flags, "--json")});
  }
  if (command == "set") {
    static constexpr const char* kUsage = "set NAME VALUE";
    if (!readFlags(words, {}, {}, flags, bad)) return usage(kUsage);
    if (flags.positional.size() != 2) return shellUsage("set wants NAME and VALUE", kUsage);
    return runSet(k_, timeoutSeconds_, flags.positional[0], flags.positional[1]);
  }
  if (command == "do") {
    static constexpr const char* kUsage = "do ACTION [VALUE] [--json]";
    if (!readFlags(words, {"--json"}, {}, flags, bad)) return usage(kUsage);
    if (flags.positional.empty() || flags.positional.size() > 2)
      return shellUsage("do wants an action", kUsage);
    return runDo(k_, timeoutSeconds_, flags.positional, hasFlag(flags, "--json"));
  }
  if (command == "stop" || command == "fast-stop") {
    static constexpr const char* kUsage = "stop [--json] | fast-stop [--json]";
    if (!readFlags(words, {"--json"}, {}, flags, bad)) return usage(kUsage);
    if (!flags.positional.empty()) return shellUsage(command + " takes no arguments", kUsage);
    return runDo(k_, timeoutSeconds_, {command}, hasFlag(flags, "--json"));
  }
  if (command == "save" || command == "load") {
    const char* text = command == "save" ? "save FILE" : "load FILE [--yes]";
    FileOptions files;
    files.language = options_.language;
    const std::vector<std::string> takes =
        command == "load" ? std::vector<std::string>{"--yes"} : std::vector<std::string>{};
    if (!readFlags(words, takes, {}, flags, bad)) return usage(text);
    if (flags.positional.size() != 1) return shellUsage(command + " wants one FILE", text);
    files.files = flags.positional;
    files.yes = hasFlag(flags, "--yes");
    return runFileCommand(k_, command, timeoutSeconds_, files);
  }
  if (command == "monitor") {
    static constexpr const char* kUsage = "monitor [--ticks N] [--csv]";
    if (!readFlags(words, {"--csv"}, {"--ticks"}, flags, bad)) return usage(kUsage);
    if (!flags.positional.empty()) return shellUsage("monitor takes no arguments", kUsage);
    MonitorOptions monitor;
    monitor.csv = hasFlag(flags, "--csv");
    if (hasFlag(flags, "--ticks")) {
      const std::string ticks = valueOf(flags, "--ticks");
      char* end = nullptr;
      monitor.ticks = std::strtol(ticks.c_str(), &end, 10);
      if (ticks.empty() || *end != '\0' || monitor.ticks < 1)
        return shellUsage("monitor: --ticks wants a number above 0, not \"" + ticks + "\"", kUsage);
    }
    return runMonitorUntilKey(monitor);
  }
  if (command == "jog") return jog(words);
  if (command == "help") {
    std::fputs(kHelp, stdout);
    return kExitOk;
  }
  return shellUsage(said({"unbekannter Befehl \"%1\"", "unknown command \"%1\""}, {command}),
                    "help");
}

bool Shell::runLine(const std::string& line) {
  std::vector<std::string> words;
  if (!splitShellLine(line, words)) {
    shellUsage(said({"ein Anf\xFChrungszeichen ist offen", "a quote is left open"}), "help");
    return true;
  }
  if (words.empty()) return true;
  if (words[0] == "exit" || words[0] == "quit") return false;
  interrupted.store(0);
  const int status = runCommand(words);
  // Ctrl-C ended the command: the drive stops, as the window's stop button stops it.
  if (interrupted.load() != 0) stopAfterInterrupt();
  noteConnected();
  if (options_.json)
    std::printf("{\"command\":\"%s\",\"exit\":%d}\n", jsonEscaped(line).c_str(), status);
  flushOutput();
  std::fflush(stderr);
  return true;
}

#ifndef _WIN32

// The line the editor handed over, and whether the input ended (Ctrl-D).
std::string editedLine;
bool lineReady = false;
bool inputEnded = false;

void onEditedLine(char* line) {
  if (line == nullptr) {
    inputEnded = true;
  } else {
    editedLine = line;
    lineReady = true;
    if (*line != '\0') add_history(line);
    std::free(line);
  }
}

char* commandName(const char* text, int state) {
  static std::size_t next = 0;
  if (state == 0) next = 0;
  const std::size_t length = std::strlen(text);
  while (next < std::size(kShellCommands)) {
    const char* name = kShellCommands[next++];
    if (std::strncmp(name, text, length) == 0) return strdup(name);
  }
  return nullptr;
}

char** completeCommand(const char* text, int start, int) {
  rl_attempted_completion_over = 1;
  if (start != 0) return nullptr;
  return rl_completion_matches(text, commandName);
}

constexpr const char* kPrompt = "kinexa> ";

// Waits for the next key or the next poll tick, whichever comes first; runs what came.
// Returns false once the input ended.
template <typename OnInput>
bool waitForInput(Shell& shell, OnInput onInput) {
  const int ms = shell.msUntilIdleTick();
  pollfd input{0, POLLIN, 0};
  const int ready = poll(&input, 1, ms);
  if (ready < 0) {
    if (errno != EINTR) return false;
    return true;
  }
  if (ready == 0) {
    shell.idleTick();
    return true;
  }
  return onInput();
}

int editedSession(Shell& shell) {
  rl_readline_name = "kinexa-cli";
  rl_attempted_completion_function = completeCommand;
  using_history();
  shell.aroundNotices(
      [] {
        std::fputs("\n", stdout);
        std::fflush(stdout);
      },
      // The prompt anew; libedit's redisplay of a line cut by other output is not reliable.
      [] {
        rl_callback_handler_remove();
        rl_callback_handler_install(kPrompt, onEditedLine);
      });
  rl_callback_handler_install(kPrompt, onEditedLine);
  while (!inputEnded) {
    const bool goOn = waitForInput(shell, [] {
      rl_callback_read_char();
      return true;
    });
    if (!goOn) break;
    if (interrupted.load() != 0) {
      // Ctrl-C at the prompt drops the line typed so far.
      interrupted.store(0);
      rl_callback_handler_remove();
      std::fputs("\n", stdout);
      rl_callback_handler_install(kPrompt, onEditedLine);
      continue;
    }
    if (!lineReady) continue;
    lineReady = false;
    rl_callback_handler_remove();
    const bool more = shell.runLine(editedLine);
    if (!more) return kExitOk;
    rl_callback_handler_install(kPrompt, onEditedLine);
  }
  rl_callback_handler_remove();
  std::fputs("\n", stdout);
  return kExitOk;
}

// Lines from a pipe or a file: each one runs once it is complete; the link is polled while
// none is.
int pipedSession(Shell& shell) {
  std::string pending;
  bool ended = false;
  while (!ended) {
    const bool goOn = waitForInput(shell, [&] {
      char bytes[512];
      const ssize_t got = read(0, bytes, sizeof bytes);
      if (got <= 0) {
        ended = true;
      } else {
        pending.append(bytes, static_cast<std::size_t>(got));
      }
      return true;
    });
    if (!goOn) break;
    interrupted.store(0);
    for (std::size_t newline; (newline = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, newline);
      pending.erase(0, newline + 1);
      if (!shell.runLine(line)) return kExitOk;
    }
  }
  if (!pending.empty()) shell.runLine(pending);
  return kExitOk;
}

#endif

}  // namespace

int runShell(Kinexa& k, double timeoutSeconds, const ShellOptions& options) {
  WindowScope window(k);
  window.keepForCommands();
  {
    Runner runner(k, DriveAccess::ReadOnly);
    if (!runner.readOut(timeoutSeconds)) return runner.failureStatus(timeoutSeconds);
  }
  Shell shell(k, timeoutSeconds, options);
  shell.noteConnected();
  tell({"der Antrieb an %1 antwortet; help nennt die Befehle, Strg-D beendet",
        "the drive on %1 answers; help lists the commands, Ctrl-D ends"},
       {portText(k)});
#ifdef _WIN32
  // The console edits the line itself: the link is polled until the first key of a line,
  // and waits while the rest of it is typed.
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  const bool console = GetConsoleMode(input, &mode) != 0;
  std::string line;
  for (;;) {
    if (console) {
      std::fputs("kinexa> ", stdout);
      std::fflush(stdout);
      for (;;) {
        const int ms = shell.msUntilIdleTick();
        if (WaitForSingleObject(input, ms < 0 ? INFINITE : static_cast<DWORD>(ms)) != WAIT_TIMEOUT)
          break;
        shell.idleTick();
      }
    }
    if (!std::getline(std::cin, line) || !shell.runLine(line)) break;
  }
  return kExitOk;
#else
  return isatty(0) != 0 ? editedSession(shell) : pipedSession(shell);
#endif
}

}  // namespace kinexa::cli
