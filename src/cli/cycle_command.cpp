// kinexa-cli cycle: the window's cycle program without the window. The positions and delays
// come from the command line or the window's settings file (read, never written); the
// program starts as "Start" with "Ein / Aus" ticked starts it, and one line is printed per
// change of its progress.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <sstream>

#include "app/operator_actions.h"
#include "app/settings.h"
#include "cli/commands.h"
#include "cli/runner.h"
#include "cli/text.h"
#include "platform/files.h"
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

// Takes the cycle values of the settings file; no file or one that cannot be read leaves
// the defaults.
void readCycleSettings(Kinexa& k, const std::string& path) {
  if (path.empty()) return;
  std::vector<std::uint8_t> bytes;
  if (!readFileStart(path, kSettingsSize, bytes).ok()) return;
  AppSettings read = k.settings;
  decodeSettings(bytes.data(), bytes.size(), read);
  k.settings.cyclePositions = read.cyclePositions;
  k.settings.cycleDelayIndices = read.cycleDelayIndices;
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

// One line per change of the program's state: target sent, in position, seconds left.
class ProgressPrinter {
 public:
  explicit ProgressPrinter(Kinexa& k) : k_(k) {}
  void show() {
    const int step = k_.cycle.cycleStep;
    const Progress progress{k_.cycle.positionShown, k_.cycle.delaySecondsShown};
    if (step == step_ && progress == progress_) return;
    const int n = (step % 15) / 3 + 1;
    if (step != step_ && step % 3 == 1) {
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
  Kinexa& k_;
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
                   "positions 1 to N (up to 5), whole numbers from -9999999 to 9999999; "
                   "default: the window's settings")
      ->type_name("P1,...");
  cycle
      ->add_option("--delays", options.delays,
                   "delays 1 to N in seconds (1, 5, 10, 20, 30, 60; delays 3 to 5 also off, "
                   "which ends the cycle before that position); default: the window's settings")
      ->type_name("D1,...");
  cycle->add_option("--cycles", options.cycles, "stop the drive after N cycles (default: Ctrl-C)")
      ->type_name("N")
      ->check(CLI::PositiveNumber);
  cycle->footer(
      "A target the drive does not take (or does not read back as sent) is never started, and "
      "a position not reached within --timeout seconds (default 60) ends the program; both "
      "exit 1 with the reason.");
}

int runCycle(Kinexa& k, double timeoutSeconds, const CycleOptions& options) {
  createMainWindow(k);
  readCycleSettings(k, options.settingsFile);
  AppSettings& s = k.settings;
  // Everything typed is checked before the drive is looked for.
  std::vector<std::string> positions = splitCommas(options.positions);
  if (positions.size() > kPositions) return usageError("--positions: at most 5 positions");
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const std::string reason = parsePosition(positions[i], s.cyclePositions[i]);
    if (!reason.empty()) return usageError(std::string("--positions: ").append(reason));
  }
  const std::vector<std::string> delays = splitCommas(options.delays);
  if (delays.size() > kPositions) return usageError("--delays: at most 5 delays");
  for (std::size_t i = 0; i < delays.size(); ++i) {
    const std::string reason =
        parseDelay(delays[i], static_cast<int>(i) + 1, s.cycleDelayIndices[i]);
    if (!reason.empty()) return usageError(std::string("--delays: ").append(reason));
  }
  // Positions beyond those given run only when their delays are named too.
  if (!positions.empty())
    for (std::size_t i = std::max<std::size_t>(positions.size(), 2); i < kPositions; ++i)
      if (i >= delays.size()) s.cycleDelayIndices[i] = 0;
  refreshCyclePage(k);

  Runner runner(k);
  // The first poll shows the drive's mode in the mode group, which sends it back once; a
  // mode change ends a cycle, so the program starts after that.
  const auto settled = [&k] {
    return k.link.linkPhase == LinkPhase::Poll && k.link.pendingRequest == kNoRequest &&
           modeChoice(k, ModeGroup::DriveMode) >= 0;
  };
  if (!runner.readOut(timeoutSeconds) || !runner.tickUntil(settled, timeoutSeconds)) {
    closeMainWindow(k);
    return runner.failureStatus(timeoutSeconds);
  }
  if (k.live.speedMode != 0) {
    std::fprintf(stderr,
                 "kinexa-cli: the drive is in speed mode; the cycle program runs in positioning "
                 "mode (kinexa-cli do mode position)\n");
    closeMainWindow(k);
    return kExitFailed;
  }
  // A step whose target is never reached ends after --timeout (default 60 s) instead of
  // waiting on; nobody watches the window here to press Stop.
  k.cycle.settleLimitMs = static_cast<std::int64_t>(timeoutSeconds * 1000);
  switchCycleProgram(k, true);
  pressButton(k, LinkPhase::Start);
  // Position n runs when its delay is on (delays 1 and 2 always are).
  std::printf("cycle program:");
  for (int n = 1; n <= kPositions; ++n) {
    const int seconds = cycleDelaySeconds(k, n);
    if (n > 2 && seconds == 0) break;
    std::printf(" %d (%d s)", s.cyclePositions[n - 1], seconds);
  }
  std::printf("\n");
  flushOutput();

  ProgressPrinter printer(k);
  int status = kExitOk;
  bool started = false;
  while (true) {
    const int losses = runner.losses();
    if (!runner.tick()) {
      if (runner.losses() != losses) {
        // The search that follows a lost link has ended the program; nothing more is sent.
        std::fprintf(stderr, "kinexa-cli: %s\n", runner.lostText().c_str());
        closeMainWindow(k);
        return kExitFailed;
      }
      break;  // Ctrl-C
    }
    printer.show();
    if (!flushOutput()) break;
    if (k.cycle.cycleStep != 0) started = true;
    if (k.cycle.cycleRunning == 0) {
      if (k.cycle.stopReason != CycleStop::None)
        std::fprintf(stderr, "kinexa-cli: %s\n", trimmed(cycleStopText(k, 1)).c_str());
      else
        std::fprintf(stderr, "kinexa-cli: the drive ended the cycle program (status word %04X)\n",
                     static_cast<unsigned>(k.live.statusWord & 0xFFFF));
      status = kExitFailed;
      break;
    }
    // Back at the first target after the last delay: the cycle is complete.
    if (options.cycles > 0 && started && k.cycle.cycleStep == 0 &&
        k.cycle.cycleCount >= options.cycles)
      break;
  }
  const bool wasInterrupted = interrupted != 0;
  interrupted = 0;  // the stop must still go out
  std::string why;
  const bool stopped = stopDrive(runner, why);
  std::printf("%d cycle%s started; drive %s\n", k.cycle.cycleCount,
              k.cycle.cycleCount == 1 ? "" : "s", stopped ? "stopped" : "NOT stopped");
  flushOutput();
  closeMainWindow(k);
  if (!stopped) {
    std::fprintf(stderr, "kinexa-cli: %s\n", why.c_str());
    return kExitFailed;
  }
  return wasInterrupted ? kExitInterrupted : status;
}

}  // namespace kinexa::cli
