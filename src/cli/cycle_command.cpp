// kinexa-cli cycle: the window's cycle program without the window. The positions and delays
// come from the command line or the window's settings file (read, never written); the
// program starts as "Start" with "Ein / Aus" ticked starts it, and one line is printed per
// change of its progress.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cstdio>
#include <sstream>

#include "app/operator_actions.h"
#include "app/settings.h"
#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/runner.h"
#include "cli/text.h"
#include "cli/window_scope.h"
#include "platform/files.h"
#include "platform/shown_text.h"
#include "protocol/reply_shape.h"
#include "record/cycle_program.h"
#include "state/kinexa.h"

namespace kinexa::cli {

namespace {

constexpr int kPositions = 5;

std::vector<std::string> splitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) parts.push_back(part);
  if (!text.empty() && text.back() == ',') parts.push_back("");
  return parts;
}

// A whole number that the target field takes, else a reason.
std::string parsePosition(const std::string& text, std::int32_t& position) {
  char* end = nullptr;
  const long long value = std::strtoll(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0')
    return std::string("a position is a whole number, not \"").append(text).append("\"");
  if (value < -kCyclePositionLimit || value > kCyclePositionLimit)
    return std::string("position ").append(text).append(" is outside -9999999 to 9999999");
  position = static_cast<std::int32_t>(value);
  return {};
}

// A delay as its list names it ("10", "10s", "10 s"; "off" for delays 3 to 5): the list
// index, or a reason.
std::string parseDelay(const std::string& typed, int n, std::int32_t& index) {
  std::string text;
  for (char c : typed)
    if (c != ' ') text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!text.empty() && text.back() == 's') text.pop_back();
  static const char* const kSeconds[] = {"1", "5", "10", "20", "30", "60"};
  for (int i = 0; i < 6; ++i)
    if (text == kSeconds[i]) {
      index = n <= 2 ? i : i + 1;
      return {};
    }
  if (n > 2 && text == "off") {
    index = 0;
    return {};
  }
  return std::string("delay ")
      .append(std::to_string(n))
      .append(" is one of 1, 5, 10, 20, 30, 60 seconds")
      .append(n > 2 ? " or off" : "")
      .append(", not \"")
      .append(typed)
      .append("\"");
}

// Where a value of the program came from, as the printed program names it.
enum class Source { None, Option, SettingsFile, Default };

const char* sourceName(Source source, bool position) {
  switch (source) {
    case Source::Option:
      return position ? "--positions" : "--delays";
    case Source::SettingsFile:
      return "settings file";
    case Source::Default:
      return "default";
    case Source::None:
      break;
  }
  return "";
}

// The seconds a position waits when --positions gives it and --delays does not.
constexpr int kDefaultDelaySeconds = 10;
// The window's list index of a delay of `seconds` for position n; -1 for none.
std::int32_t delayIndexOf(int n, int seconds) {
  static constexpr int kSeconds[] = {1, 5, 10, 20, 30, 60};
  for (int i = 0; i < 6; ++i)
    if (kSeconds[i] == seconds) return n <= 2 ? i : i + 1;
  return -1;
}

// The program the command runs: each value and where it came from.
struct CycleProgram {
  int count = 0;  // positions that run, 2 to 5
  std::array<std::int32_t, kPositions> positions{};
  std::array<std::int32_t, kPositions> delayIndices{};  // numbered as the cycle page's lists
  std::array<Source, kPositions> positionFrom{};
  std::array<Source, kPositions> delayFrom{};
  std::string settingsFile;  // when the program came from it
};

// The settings file's positions and delays as the window would start with them; a reason
// when there is no file, it cannot be read, or it ends before its cycle program.
std::string readCycleSettings(const std::string& path, AppSettings& read) {
  if (path.empty()) return "no settings file is named";
  std::vector<std::uint8_t> bytes;
  const Status status = readFileStart(path, kSettingsSize, bytes);
  const std::string shown = escapeControls(path);
  if (status.code == StatusCode::Absent) return "there is no settings file " + shown;
  if (!status.ok()) return "the settings file " + shown + " cannot be read: " + status.text;
  // Positions at bytes 60 to 79, delays at 80 to 99: a shorter file would leave zeros that
  // nobody chose.
  constexpr std::size_t kCycleEnd = 100;
  if (bytes.size() < kCycleEnd)
    return "the settings file " + shown + " holds no cycle program (" +
           std::to_string(bytes.size()) + " bytes; it lies at bytes 60 to 99)";
  decodeSettings(bytes.data(), bytes.size(), read);
  return {};
}

// A status bar text without the blanks that set it off in the window.
std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

// The target the drive read back last, as the target field shows it.
std::string heldTarget(const Kinexa& k) {
  const auto& target = k.params.targetReadBack;
  return std::string(target.data(), std::find(target.begin(), target.end(), '\0'));
}

// One line per change of the program's state: target sent, in position, seconds left; with
// `json`, one JSON object a line.
class ProgressPrinter {
 public:
  ProgressPrinter(Kinexa& k, bool json) : k_(k), json_(json) {}
  void show() {
    const int step = k_.cycle.cycleStep;
    const Progress progress{k_.cycle.positionShown, k_.cycle.delaySecondsShown};
    if (step == step_ && progress == progress_) return;
    const int n = (step % 15) / 3 + 1;
    if (json_) {
      showJson(step, n, progress);
    } else if (step != step_ && step % 3 == 1) {
      std::printf("cycle %d  position %d: target %s sent, the drive holds %s\n",
                  k_.cycle.cycleCount, n,
                  cycleTargetText(k_.settings.cyclePositions[n - 1]).c_str(),
                  heldTarget(k_).substr(0, 8).c_str());
    } else if (step != step_ && step % 3 == 2) {
      std::printf("cycle %d  position %d: in position at %d\n", k_.cycle.cycleCount, n,
                  static_cast<int>(k_.live.livePosition));
    } else if (step % 3 == 2 && progress != progress_) {
      std::printf("cycle %d  position %d: delay %d s left\n", k_.cycle.cycleCount, n,
                  progress.delaySeconds);
    }
    step_ = step;
    progress_ = progress;
  }

 private:
  // What the progress field shows: the position gone to, or the seconds of delay left.
  struct Progress {
    int position = 0;
    int delaySeconds = -1;
    bool operator==(const Progress&) const = default;
  };

  void showJson(int step, int n, const Progress& progress) const {
    const bool sent = step != step_ && step % 3 == 1;
    const bool reached = step != step_ && step % 3 == 2;
    const bool waiting = !sent && !reached && step % 3 == 2 && progress != progress_;
    if (!sent && !reached && !waiting) return;
    Json line = {{"event", sent      ? "target_sent"
                           : reached ? "in_position"
                                     : "delay"},
                 {"cycle", k_.cycle.cycleCount},
                 {"position", n}};
    if (sent) {
      line["target"] = k_.settings.cyclePositions[static_cast<std::size_t>(n - 1)];
      line["held"] = toUtf8(heldTarget(k_).substr(0, 8));
    } else if (reached) {
      line["at"] = k_.live.livePosition;
    } else {
      line["seconds_left"] = progress.delaySeconds;
    }
    printJsonLine(line);
  }

  Kinexa& k_;
  bool json_;
  int step_ = 0;
  Progress progress_;
};

// Stops the drive through the window's "Stop" and waits for the drive's acknowledgement;
// false with the reason in `why` when it did not come.
bool stopDrive(Runner& runner, std::string& why) {
  constexpr double kStopSeconds = 5;  // the stop, and on some models a failure reset after it
  Kinexa& k = runner.k();
  pressButton(k, LinkPhase::Stop);
  std::string reply;
  if (!runner.awaitRequest(kStopSeconds, reply)) {
    why = runner.losses() > 0 ? runner.lostText()
                              : "the drive did not answer the stop within " +
                                    std::to_string(static_cast<int>(kStopSeconds)) + " s";
    return false;
  }
  if (isAcknowledgement(reply)) return true;
  why = std::string(isErrorReply(reply) ? "the drive refused the stop"
                                        : "the drive did not "
                                          "acknowledge the stop") +
        " (it answered " + toTerminal(reply) + ")";
  return false;
}

}  // namespace

void describeCycleCommand(CLI::App& app, CycleOptions& options) {
  CLI::App* cycle = app.add_subcommand(
      "cycle", "run the cycle program: move between the stored positions with their delays");
  cycle
      ->add_option("--positions", options.positions,
                   "the program's positions, 2 to 5 whole numbers from -9999999 to 9999999; "
                   "without it the program of the window's settings file (--settings FILE, else the "
                   "window's own; read, never written)")
      ->type_name("P1,...");
  cycle
      ->add_option("--delays", options.delays,
                   "the delay after each position in seconds (1, 5, 10, 20, 30, 60); a "
                   "position of --positions without one waits 10 s; over a settings file's "
                   "program delays 3 to 5 may be off, which ends it before that position")
      ->type_name("D1,...");
  cycle->add_option("--cycles", options.cycles, "stop the drive after N cycles (default: Ctrl-C)")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  cycle->add_flag("--json", options.json,
                  "print one JSON object a line: the program, each step, the end");
  cycle->footer(
      "Before the drive is looked for, prints the program it runs: each position and delay "
      "and where it came from (--positions, --delays, settings file or default). Without "
      "--positions and without a settings file that holds a cycle program, nothing is sent "
      "(exit 2); a position given is never left out. A target the drive does not take (or "
      "does not read back as sent) is never started, and a position not reached within "
      "--timeout seconds (default 60) ends the program; both exit 1 with the reason.");
}

namespace {

// The program asked for: --positions with their --delays (a position without one waits the
// default), or, without --positions, the settings file's with any --delays over its own.
// A reason (nothing sent) when there is no program or a position given would not run.
std::string planProgram(const CycleOptions& options, CycleProgram& program) {
  const std::vector<std::string> positions = splitCommas(options.positions);
  if (positions.size() > kPositions) return "--positions: at most 5 positions";
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const std::string reason = parsePosition(positions[i], program.positions[i]);
    if (!reason.empty()) return "--positions: " + reason;
    program.positionFrom[i] = Source::Option;
  }
  const std::vector<std::string> delays = splitCommas(options.delays);
  if (delays.size() > kPositions) return "--delays: at most 5 delays";
  for (std::size_t i = 0; i < delays.size(); ++i) {
    const std::string reason =
        parseDelay(delays[i], static_cast<int>(i) + 1, program.delayIndices[i]);
    if (!reason.empty()) return "--delays: " + reason;
    program.delayFrom[i] = Source::Option;
  }

  if (!positions.empty()) {
    // The program is exactly the positions given.
    const int count = static_cast<int>(positions.size());
    if (count < 2)
      return "--positions: the cycle program runs at least positions 1 and 2, not 1 position";
    if (delays.size() > positions.size())
      return "--delays: " + std::to_string(delays.size()) + " delays for " + std::to_string(count) +
             " positions; give one delay a position";
    for (int n = 1; n <= kPositions; ++n) {
      const auto i = static_cast<std::size_t>(n - 1);
      if (n > count) {
        program.delayIndices[i] = 0;  // "OFF": the program ends before it
      } else if (i >= delays.size()) {
        program.delayIndices[i] = delayIndexOf(n, kDefaultDelaySeconds);
        program.delayFrom[i] = Source::Default;
      } else if (program.delayIndices[i] == 0 && n > 2) {
        return "--delays: delay " + std::to_string(n) + " is off, which would drop position " +
               std::to_string(n) + (n < count ? " and those after it" : "") +
               " of --positions; give it a delay in seconds, or leave the position out";
      }
    }
    program.count = count;
    return {};
  }

  AppSettings stored{};
  if (std::string reason = readCycleSettings(options.settingsFile, stored); !reason.empty())
    return "no cycle program to run: " + reason +
           "; give --positions P1,P2[,...] (and --delays D1,...) or --settings FILE";
  program.settingsFile = options.settingsFile;
  for (std::size_t i = 0; i < kPositions; ++i) {
    program.positions[i] = stored.cyclePositions[i];
    program.positionFrom[i] = Source::SettingsFile;
    if (i >= delays.size()) {
      program.delayIndices[i] = stored.cycleDelayIndices[i];
      program.delayFrom[i] = Source::SettingsFile;
    }
  }
  return {};
}

// Puts the program on the cycle page: a settings file's values as the window starts with
// them, then what the command line gives as the operator types and chooses it there. The
// count of positions that run is then the page's.
void putOnCyclePage(Kinexa& k, CycleProgram& program) {
  AppSettings& s = k.settings;
  if (!program.settingsFile.empty()) {
    s.cyclePositions = program.positions;
    s.cycleDelayIndices = program.delayIndices;
  }
  refreshCyclePage(k);  // repairs delay indices out of range, as at the window's start
  for (int n = 1; n <= kPositions; ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    // In order, the delay first: a delay that is not "OFF" enables its row and the next
    // delay's list.
    if (program.settingsFile.empty() || program.delayFrom[i] == Source::Option)
      chooseCycleDelayItem(k, n, program.delayIndices[i]);
    if (program.positionFrom[i] == Source::Option)
      setCyclePositionText(k, n, std::to_string(program.positions[i]));
  }
  program.count = 2;
  while (program.count < kPositions && cycleDelaySeconds(k, program.count + 1) > 0)
    program.count += 1;
}

// The program as the cycle page holds it, each value with where it came from.
void printProgram(const Kinexa& k, const CycleProgram& program) {
  const AppSettings& s = k.settings;
  std::printf("cycle program%s%s: %d positions, then back to position 1\n",
              program.settingsFile.empty() ? "" : " from the settings file ",
              escapeControls(program.settingsFile).c_str(), program.count);
  for (int n = 1; n <= program.count; ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    std::printf("  position %d: %d (%s), delay %d s (%s)\n", n, s.cyclePositions[i],
                sourceName(program.positionFrom[i], true), cycleDelaySeconds(k, n),
                sourceName(program.delayFrom[i], false));
  }
  // Positions switched off, and which delay did it (a program of --positions has none).
  if (program.count < kPositions && !program.settingsFile.empty()) {
    const int off = program.count + 1;
    std::printf("  position%s %d%s: off (delay %d is off, %s)\n", off < kPositions ? "s" : "", off,
                off < kPositions ? " to 5" : "", off,
                sourceName(program.delayFrom[static_cast<std::size_t>(off - 1)], false));
  }
}

// The same as one JSON line: each position that runs with its delay and where each came
// from, and for a settings file's program the position switched off first and by what.
void printProgramJson(const Kinexa& k, const CycleProgram& program) {
  const AppSettings& s = k.settings;
  Json positions = Json::array();
  for (int n = 1; n <= program.count; ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    positions.push_back({{"position", n},
                         {"target", s.cyclePositions[i]},
                         {"target_from", sourceName(program.positionFrom[i], true)},
                         {"delay_s", cycleDelaySeconds(k, n)},
                         {"delay_from", sourceName(program.delayFrom[i], false)}});
  }
  Json line = {
      {"event", "program"},
      {"settings_file", program.settingsFile.empty() ? Json(nullptr) : Json(program.settingsFile)},
      {"positions", std::move(positions)}};
  if (program.count < kPositions && !program.settingsFile.empty()) {
    const int off = program.count + 1;
    line["off_from_position"] = off;
    line["off_by"] = sourceName(program.delayFrom[static_cast<std::size_t>(off - 1)], false);
  }
  printJsonLine(line);
}

// Puts the program on the cycle page and checks that the page took every position given, at
// the place and with the delay given; the command ends when it did not.
Ending putProgram(Kinexa& k, CycleProgram& program) {
  const CycleProgram asked = program;
  putOnCyclePage(k, program);
  for (std::size_t i = 0; i < kPositions; ++i) {
    const int n = static_cast<int>(i) + 1;
    const bool given = asked.positionFrom[i] == Source::Option;
    if (given && (n > program.count || k.settings.cyclePositions[i] != asked.positions[i] ||
                  k.settings.cycleDelayIndices[i] != asked.delayIndices[i])) {
      std::fprintf(stderr, "kinexa-cli: the cycle page did not take position %d as given\n", n);
      return kExitFailed;
    }
  }
  return std::nullopt;
}

// Reads the drive out and waits for the poll to settle; the command ends when that did not
// happen or the drive is in speed mode. The first poll shows the drive's mode in the mode
// group, which sends it back once; a mode change ends a cycle, so the program starts after
// that.
Ending awaitReadyDrive(Runner& runner, double timeoutSeconds) {
  const Kinexa& k = runner.k();
  const auto settled = [&k] {
    return k.link.linkPhase == LinkPhase::Poll && k.link.pendingRequest == kNoRequest &&
           modeChoice(k, ModeGroup::DriveMode) >= 0;
  };
  if (!runner.readOut(timeoutSeconds) || !runner.tickUntil(settled, timeoutSeconds))
    return runner.failureStatus(timeoutSeconds);
  if (k.live.speedMode == 0) return std::nullopt;
  std::fprintf(stderr,
               "kinexa-cli: the drive is in speed mode; the cycle program runs in positioning "
               "mode (kinexa-cli do mode position)\n");
  return kExitFailed;
}

// Starts the program as "Start" with "Ein / Aus" ticked starts it. A step whose target is
// never reached ends after --timeout (default 60 s) instead of waiting on; nobody watches the
// window here to press Stop.
void startProgram(Kinexa& k, double timeoutSeconds) {
  k.cycle.settleLimitMs = static_cast<std::int64_t>(timeoutSeconds * 1000);
  switchCycleProgram(k, true);
  pressButton(k, LinkPhase::Start);
}

// Runs the ticks while the program runs, one line per change of its progress, until the
// cycles asked for are done, Ctrl-C, a closed output, or the program ended by itself (then
// `status` is 1, with the reason on stderr). The command ends at once when the link was lost:
// the search that follows has ended the program, and nothing more is sent.
Ending followProgram(Runner& runner, int cycles, bool json, int& status) {
  const Kinexa& k = runner.k();
  ProgressPrinter printer(runner.k(), json);
  status = kExitOk;
  bool started = false;
  while (true) {
    const int losses = runner.losses();
    if (!runner.tick()) {
      if (runner.losses() == losses) return std::nullopt;  // Ctrl-C
      std::fprintf(stderr, "kinexa-cli: %s\n", runner.lostText().c_str());
      return kExitFailed;
    }
    printer.show();
    if (!flushOutput()) return std::nullopt;
    if (k.cycle.cycleStep != 0) started = true;
    if (k.cycle.cycleRunning == 0) {
      if (k.cycle.stopReason != CycleStop::None)
        std::fprintf(stderr, "kinexa-cli: %s\n", trimmed(cycleStopText(k, 1)).c_str());
      else
        std::fprintf(stderr, "kinexa-cli: the drive ended the cycle program (status word %04X)\n",
                     static_cast<unsigned>(k.live.statusWord & 0xFFFF));
      status = kExitFailed;
      return std::nullopt;
    }
    // Back at the first target after the last delay: the cycle is complete.
    if (cycles > 0 && started && k.cycle.cycleStep == 0 && k.cycle.cycleCount >= cycles)
      return std::nullopt;
  }
}

}  // namespace

int runCycle(Kinexa& k, double timeoutSeconds, const CycleOptions& options) {
  // Everything typed, and the settings file, are checked before the drive is looked for.
  CycleProgram program;
  if (std::string reason = planProgram(options, program); !reason.empty())
    return usageError(reason);
  WindowScope window(k);
  dismissStartPanel(k);  // as an operator would be, before typing on the cycle page
  if (const Ending end = putProgram(k, program)) return *end;
  if (options.json)
    printProgramJson(k, program);
  else
    printProgram(k, program);
  flushOutput();

  Runner runner(k);
  if (const Ending end = awaitReadyDrive(runner, timeoutSeconds)) return *end;
  startProgram(k, timeoutSeconds);
  int status = kExitOk;
  if (const Ending end = followProgram(runner, options.cycles, options.json, status)) return *end;

  const bool wasInterrupted = interrupted != 0;
  interrupted = 0;  // the stop must still go out
  std::string why;
  const bool stopped = stopDrive(runner, why);
  if (options.json)
    printJsonLine({{"event", "end"}, {"cycles", k.cycle.cycleCount}, {"stopped", stopped}});
  else
    std::printf("%d cycle%s started; drive %s\n", k.cycle.cycleCount,
                k.cycle.cycleCount == 1 ? "" : "s", stopped ? "stopped" : "NOT stopped");
  flushOutput();
  window.close();
  if (!stopped) {
    std::fprintf(stderr, "kinexa-cli: %s\n", why.c_str());
    return kExitFailed;
  }
  return wasInterrupted ? kExitInterrupted : status;
}

}  // namespace kinexa::cli
