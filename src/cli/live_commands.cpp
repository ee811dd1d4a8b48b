// Watching the drive and commanding it from the command line, through the same handlers
// and request phases as the window's buttons.
#include <cstdio>
#include <cstdlib>
#include <map>

#include "app/window_design.h"
#include "cli/commands.h"
#include "cli/runner.h"
#include "cli/text.h"
#include "link/drive_link.h"
#include "link/link_view.h"
#include "profile/drive_profile.h"

namespace kinexa::cli {

namespace {

using C = ControlId;

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// One operator action of the window: a button to click, or a radio item to choose.
struct Action {
  const char* help;
  C control;
  int item;  // radio groups: the item to choose; -1 for a button
};

const std::map<std::string, Action>& actions() {
  static const std::map<std::string, Action> table = {
      {"start", {"start a move to the target", C::Button3, -1}},
      {"stop", {"stop", C::Button4, -1}},
      {"fast-stop", {"stop at once", C::Button5, -1}},
      {"release", {"release the motor", C::Button32, -1}},
      {"reset-failure", {"reset the failure", C::Button33, -1}},
      {"clear-failure-memory", {"clear the failure memory", C::Button34, -1}},
      {"reset-all", {"set all parameters to their basic state", C::Button35, -1}},
      {"reset-standard", {"set the standard parameters to their basic state", C::Button36, -1}},
      {"reset-controller", {"set the controller parameters to their basic state", C::Button37, -1}},
      {"reset-display", {"set the display parameters to their basic state", C::Button38, -1}},
      {"calibrate", {"calibrate the drive", C::Button39, -1}},
      {"software-reset", {"restart the drive's software", C::Button40, -1}},
      {"direction cw", {"direction i (+)", C::RadioGroup3, 0}},
      {"direction ccw", {"direction e (-)", C::RadioGroup3, 1}},
      {"mode position", {"positioning mode", C::RadioGroup1, 0}},
      {"mode speed", {"speed mode", C::RadioGroup1, 1}},
      {"positioning-type direct", {"direct positioning", C::RadioGroup2, 0}},
      {"positioning-type loop-positive", {"loop positioning, positive", C::RadioGroup2, 1}},
      {"positioning-type loop-negative", {"loop positioning, negative", C::RadioGroup2, 2}},
  };
  return table;
}

std::string actionList() {
  std::string text = "  target VALUE";
  for (const auto& [name, action] : actions()) text += "\n  " + name;
  return text;
}

}  // namespace

int runMonitor(Kinexa& k, const std::vector<std::string>& arguments) {
  double timeoutSeconds = 60;
  std::vector<std::string> rest;
  if (!takeTimeout(arguments, timeoutSeconds, rest)) return kExitUsage;
  long ticks = -1;
  bool csv = false;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char* end = nullptr;
    if (rest[i] == "--csv") {
      csv = true;
    } else if (rest[i] == "--ticks" && i + 1 < rest.size() &&
               (ticks = std::strtol(rest[i + 1].c_str(), &end, 10)) > 0 && *end == '\0') {
      ++i;
    } else {
      return usageError("monitor takes [--ticks N] [--csv] [--timeout SECONDS]");
    }
  }

  createMainWindow(k);
  Runner runner(k);
  if (!runner.readOut(timeoutSeconds)) {
    closeMainWindow(k);
    return runner.failureStatus(timeoutSeconds);
  }
  if (csv) std::printf("time_s,position,speed_rpm,current_ma,voltage_v,status,mode\n");
  const std::int64_t startUs = k.clock.nowUs();
  long shown = 0;
  int status = kExitOk;
  while (ticks < 0 || shown < ticks) {
    const bool polling = k.link.linkPhase == LinkPhase::Poll;
    if (!runner.tick()) break;
    if (!polling) {
      // A lost drive is searched for and read out again, for as long as the time-out allows.
      if (k.link.linkPhase < LinkPhase::ReadE && !runner.readOut(timeoutSeconds)) {
        status = runner.failureStatus(timeoutSeconds);
        break;
      }
      continue;
    }
    const double seconds = static_cast<double>(k.clock.nowUs() - startUs) / 1e6;
    const std::string position = toTerminal(trimmed(positionText(k)));
    const char* mode = k.live.speedMode != 0 ? "speed" : "position";
    std::printf(csv ? "%.3f,%s,%d,%d,%.1f,%04X,%s\n"
                    : "%8.3f s  pos %12s  %+6d rpm  %6d mA  %6.1f V  status %04X  %s\n",
                seconds, position.c_str(), k.live.liveSpeed, k.live.liveCurrent,
                k.live.liveVoltage * 0.1, k.live.statusWord & 0xFFFF, mode);
    std::fflush(stdout);
    ++shown;
  }
  closeMainWindow(k);
  return interrupted != 0 ? kExitOk : status;
}

int runDo(Kinexa& k, const std::vector<std::string>& arguments) {
  double timeoutSeconds = 60;
  std::vector<std::string> rest;
  if (!takeTimeout(arguments, timeoutSeconds, rest)) return kExitUsage;
  std::string name;
  for (const std::string& word : rest) name += (name.empty() ? "" : " ") + word;
  const bool target = rest.size() == 2 && rest[0] == "target";
  const auto action = actions().find(name);
  if (!target && action == actions().end()) return usageError("do wants one of:\n" + actionList());

  createMainWindow(k);
  Runner runner(k);
  if (!runner.readOut(timeoutSeconds)) {
    closeMainWindow(k);
    return runner.failureStatus(timeoutSeconds);
  }
  k.window.click(C::Button53);  // past the start panel, as an operator would be
  const C control = target ? C::Button2 : action->second.control;
  if (!k.window.state(control).enabled) {
    std::fprintf(stderr,
                 "kinexa-cli: %s is not possible now (the drive moves, or the model "
                 "has no such command)\n",
                 name.c_str());
    closeMainWindow(k);
    return kExitFailed;
  }
  if (!target && action->second.item >= 0 &&
      k.window.state(control).itemIndex == action->second.item) {
    std::printf("already so: %s\n", action->second.help);
    closeMainWindow(k);
    return kExitOk;
  }

  if (target) {
    k.window.typeText(C::Memo52, rest[1]);
    k.window.click(C::Button2);
  } else if (action->second.item >= 0) {
    k.window.choose(control, action->second.item);
  } else {
    k.window.click(control);
  }
  const LinkPhase request = k.link.pendingRequest;
  if (request == kNoRequest) {
    // The Start button with the cycle program switched on starts the cycle instead.
    std::printf("done: %s\n", name.c_str());
    closeMainWindow(k);
    return kExitOk;
  }
  // The request phase sends the command; the phase after it shows whether it was answered.
  bool sent = false;
  bool left = false;
  bool lost = false;
  std::string reply;
  const bool finished = runner.tickUntil(
      [&] {
        if (k.link.linkPhase == request) {
          sent = true;
        } else if (sent && !left) {
          left = true;
          lost = k.link.linkPhase < LinkPhase::ReadE;
          reply.assign(k.exchange.replyBuffer.data(), 2);
        }
        return left && (lost || (k.link.pendingRequest == kNoRequest &&
                                 k.link.linkPhase == LinkPhase::Poll));
      },
      timeoutSeconds);
  closeMainWindow(k);
  if (!finished || lost) {
    std::fprintf(stderr, "kinexa-cli: the drive did not acknowledge %s; the link was lost\n",
                 name.c_str());
    return interrupted != 0 ? kExitInterrupted : kExitFailed;
  }
  if (reply[0] == '?') {
    std::printf("refused by the drive: %s (reply %s)\n", name.c_str(), toTerminal(reply).c_str());
    return kExitFailed;
  }
  if (name == "software-reset") {
    std::printf("sent: %s (the drive restarts and sends no acknowledgement)\n", name.c_str());
  } else {
    std::printf("acknowledged: %s\n", name.c_str());
  }
  return kExitOk;
}

}  // namespace kinexa::cli
