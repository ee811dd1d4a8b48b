// The terminal from the command line: a raw console to the drive through the window's own
// terminal, so that the drive is stopped and the link suspended exactly as there.
#include <cstdio>
#include <string>

#include "app/operator_actions.h"
#include "app/window_design.h"
#include "cli/commands.h"
#include "cli/runner.h"
#include "cli/window_scope.h"
#include "diag/diagnosis_reads.h"
#include "diag/terminal.h"
#include "platform/console.h"
#include "profile/drive_profile.h"
#include "protocol/serial_port.h"

namespace kinexa::cli {

namespace {

using C = ControlId;

constexpr char kEndKey = 0x1D;                // Ctrl-]
constexpr char kConsoleErase = 0x7F;          // a console's Backspace key
constexpr char kBackspace = 0x08;             // Backspace as the window's field sends it
constexpr std::int64_t kQuietUs = 500'000;    // after the input ended: the drive's last words
constexpr std::int64_t kDrainUs = 5'000'000;  // ... but no longer than this

// Writes what the drive sent since the last look and takes it out of the terminal's text, so
// that the text never fills up here.
bool showReceived(Kinexa& k) {
  std::string& text = k.link.terminalText;
  if (text.empty()) return false;
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  text.clear();
  return true;
}

// Sends typed bytes through the terminal field's key handler; false once Ctrl-] was typed. From a
// console (`echo`), its Backspace key goes out as the window's field sends it.
bool sendTyped(Kinexa& k, const char* bytes, long count, bool echo) {
  for (long i = 0; i < count; ++i) {
    if (bytes[i] == kEndKey) return false;
    const char key = echo && bytes[i] == kConsoleErase ? kBackspace : bytes[i];
    typeTerminalKey(k, key);
    // A console shows what is typed, as Memo93 does in the window.
    if (!echo) continue;
    if (key == '\r') {
      std::fputs("\r\n", stdout);
    } else if (key == kBackspace) {
      std::fputs("\b \b", stdout);
    } else {
      std::fputc(key, stdout);
    }
  }
  if (echo) std::fflush(stdout);
  return true;
}

}  // namespace

int runTerminal(Kinexa& k, double timeoutSeconds) {
  WindowScope window(k);
  Runner runner(k);
  if (const Ending end = runner.readOutPastStartPanel(timeoutSeconds)) return *end;
  showPage(k, MainPage::Diagnosis);
  pressTerminalButton(k);
  if (k.link.terminalMode == 0) {
    std::fprintf(stderr, "kinexa-cli: the terminal cannot start now (the drive moves)\n");
    return kExitFailed;
  }
  // The link stops the drive while the terminal starts; then the terminal has the line.
  if (!runner.tickUntil([&] { return k.link.terminalMode == 1; }, timeoutSeconds)) {
    toggleTerminal(k);
    return runner.failureStatus(timeoutSeconds);
  }
  k.link.terminalText.clear();

  RawConsole console;
  std::fprintf(stderr, "kinexa-cli: terminal to the %s on %s; Ctrl-] ends it\n",
               modelName(k.link.modelCode), comPortName(k.settings.comPortIndex).c_str());
  // The ticks follow Timer1's schedule; typed bytes go out between them.
  TickSchedule schedule;
  auto followTimer1 = [&k, &schedule] {
    const ControlState& timer = k.window.state(C::Timer1);
    followTimer(schedule, timer.enabled, timer.interval, k.clock.nowUs());
  };
  followTimer1();
  bool inputOpen = true;
  std::int64_t inputEndedUs = 0;
  std::int64_t lastReceivedUs = 0;
  while (interrupted == 0 && nextDueUs(schedule) != TickSchedule::kNotDue) {
    // Typed bytes go out at once, between the ticks, as the window's key handler sends them.
    const int waitMs = msUntilDue(schedule, k.clock.nowUs());
    if (inputOpen && waitMs > 0 && console.waitForInput(waitMs)) {
      char bytes[256];
      const long count = console.read(bytes, sizeof bytes);
      if (count > 0 && !sendTyped(k, bytes, count, console.isTerminal())) break;
      followTimer1();
      if (count == 0) {
        inputOpen = false;  // the end of the input: the drive's answers still come
        inputEndedUs = k.clock.nowUs();
        lastReceivedUs = inputEndedUs;
      }
      continue;
    }
    if (!inputOpen) k.clock.sleepUntilUs(nextDueUs(schedule));
    if (k.clock.nowUs() < nextDueUs(schedule)) continue;
    timerTick(k);
    const ControlState& timer = k.window.state(C::Timer1);
    tickDone(schedule, timer.enabled, timer.interval, k.clock.nowUs());
    if (showReceived(k)) lastReceivedUs = k.clock.nowUs();
    if (!inputOpen && (k.clock.nowUs() - lastReceivedUs >= kQuietUs ||
                       k.clock.nowUs() - inputEndedUs >= kDrainUs))
      break;
  }
  toggleTerminal(k);
  window.close();
  if (interrupted != 0) return kExitInterrupted;
  return kExitOk;
}

}  // namespace kinexa::cli
