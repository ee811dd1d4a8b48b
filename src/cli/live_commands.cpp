// Watching the drive and commanding it from the command line, through the same handlers
// and request phases as the window's buttons.
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>

#include "app/operator_actions.h"
#include "app/window_design.h"
#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/messages.h"
#include "cli/runner.h"
#include "cli/text.h"
#include "cli/values.h"
#include "cli/window_scope.h"
#include "diag/status_word.h"
#include "link/drive_link.h"
#include "link/link_view.h"
#include "platform/shown_text.h"
#include "profile/drive_profile.h"
#include "protocol/reply_shape.h"

namespace kinexa::cli {

namespace {

// One operator action of the window: a button that leaves a request, or a mode to choose.
struct Action {
  const char* help;
  LinkPhase request;  // the button's request; kNoRequest for a mode
  ModeGroup group;    // modes: the group and the item to choose (-1 for a button)
  int item;
  // The window locks its button while the drive moves or a cycle runs.
  bool motionLocked = false;
};

constexpr auto kButton = ModeGroup::DriveMode;  // unused for buttons (item -1)
using P = LinkPhase;
using G = ModeGroup;

const std::map<std::string, Action>& actions() {
  static const std::map<std::string, Action> table = {
      {"start", {"start a move to the target", P::Start, kButton, -1}},
      {"stop", {"stop", P::Stop, kButton, -1}},
      {"fast-stop", {"stop at once", P::FastStop, kButton, -1}},
      {"release", {"release the motor", P::ReleaseMotor, kButton, -1}},
      {"reset-failure", {"reset the failure", P::ResetFailure, kButton, -1}},
      {"clear-failure-memory", {"clear the failure memory", P::ClearFailureMemory, kButton, -1}},
      {"reset-all",
       {"set all parameters to their basic state", P::ResetAllParameters, kButton, -1, true}},
      {"reset-standard",
       {"set the standard parameters to their basic state", P::ResetStandardParameters, kButton, -1,
        true}},
      {"reset-controller",
       {"set the controller parameters to their basic state", P::ResetControllerParameters, kButton,
        -1, true}},
      {"reset-display",
       {"set the display parameters to their basic state", P::ResetDisplayParameters, kButton, -1,
        true}},
      {"calibrate", {"calibrate the drive", P::Calibrate, kButton, -1, true}},
      {"software-reset", {"restart the drive's software", P::SoftwareReset, kButton, -1}},
      {"direction cw", {"direction i (+)", kNoRequest, G::Direction, 0}},
      {"direction ccw", {"direction e (-)", kNoRequest, G::Direction, 1}},
      {"mode position", {"positioning mode", kNoRequest, G::DriveMode, 0}},
      {"mode speed", {"speed mode", kNoRequest, G::DriveMode, 1}},
      {"positioning-type direct", {"direct positioning", kNoRequest, G::PositioningType, 0}},
      {"positioning-type loop-positive",
       {"loop positioning, positive", kNoRequest, G::PositioningType, 1}},
      {"positioning-type loop-negative",
       {"loop positioning, negative", kNoRequest, G::PositioningType, 2}},
  };
  return table;
}

}  // namespace

std::string doActionList() {
  constexpr std::size_t kColumn = 34;
  std::string text = "  target VALUE";
  text.append(kColumn - text.size(), ' ');
  text += "send VALUE as the new target and read it back";
  for (const auto& [name, action] : actions()) {
    text += "\n  " + name;
    text.append(kColumn - 2 - name.size(), ' ');
    text += action.help;
  }
  return text;
}

namespace {

// A moment as ISO 8601 in UTC, to the millisecond: "2027-01-05T09:30:00.250Z".
std::string isoTime(std::chrono::system_clock::time_point when) {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch());
  const std::time_t seconds = static_cast<std::time_t>(ms.count() / 1000);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &seconds);
#else
  gmtime_r(&seconds, &utc);
#endif
  char text[40];
  const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
  std::snprintf(text + n, sizeof text - n, ".%03dZ", static_cast<int>(ms.count() % 1000));
  return text;
}

// The status lines that mean something for the model and mode, in bit order, as one field:
// "; " between them, for CSV in quotes with a quote doubled.
std::string statusLinesField(const Kinexa& k, bool csv) {
  std::string joined;
  for (const std::string& line : statusLineTexts(k)) {
    const std::string text = trimmed(line);
    if (text.empty() || text == kStatusLineUnused || text == kStatusLineUnknown) continue;
    joined += (joined.empty() ? "" : "; ") + toTerminal(text);
  }
  if (!csv) return joined;
  std::string quoted = "\"";
  for (char c : joined) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

// One line of the live values the last poll read: as columns, or as comma-separated values,
// `seconds` after the first and at `when`.
void printLiveLine(const Kinexa& k, const MonitorOptions& options, double seconds,
                   std::chrono::system_clock::time_point when) {
  const LiveValues& live = k.live;
  const std::string unknown = options.csv ? "" : "?";
  // A value the drive refused with an error reply is shown as "?" (empty in CSV), never
  // as the 0 the window shows for it.
  const auto field = [&](unsigned value, const char* format, auto number) {
    if ((live.refusedReads & value) != 0) return unknown;
    char text[32];
    std::snprintf(text, sizeof text, format, number);
    return std::string(text);
  };
  const std::string position =
      (live.refusedReads & kRefusedPosition) != 0 ? unknown : toTerminal(trimmed(positionText(k)));
  const std::string speed = field(kRefusedSpeed, "%+d", live.liveSpeed);
  const std::string current = field(kRefusedCurrent, "%d", live.liveCurrent);
  const std::string voltage = field(kRefusedVoltage, "%.1f", live.liveVoltage * 0.1);
  const std::string status = field(kRefusedStatus, "%04X", live.statusWord & 0xFFFF);
  // The mode is unknown until two reads in a row have said the same.
  const bool modeUnknown = (live.refusedReads & kRefusedMode) != 0 || live.modeText[0] == '\0';
  const std::string mode = modeUnknown ? unknown : live.speedMode != 0 ? "speed" : "position";
  if (options.csv) {
    std::printf("%.3f,%s,%s,%s,%s,%s,%s,%s", seconds, isoTime(when).c_str(), position.c_str(),
                speed.c_str(), current.c_str(), voltage.c_str(), status.c_str(), mode.c_str());
  } else {
    std::printf("%8.3f s  pos %12s  %6s rpm  %6s mA  %6s V  status %4s  %s", seconds,
                position.c_str(), speed.c_str(), current.c_str(), voltage.c_str(), status.c_str(),
                mode.c_str());
  }
  if (options.statusLines)
    std::printf("%s%s", options.csv ? "," : "  | ", statusLinesField(k, options.csv).c_str());
  std::printf("\n");
}

}  // namespace

int runMonitor(Kinexa& k, double timeoutSeconds, const MonitorOptions& options) {
  WindowScope window(k);
  Runner runner(k, DriveAccess::ReadOnly);
  runner.searchAfterLoss(options.reconnect);
  if (!runner.readOut(timeoutSeconds)) return runner.failureStatus(timeoutSeconds);
  if (options.csv)
    std::printf("time_s,time,position,speed_rpm,current_ma,voltage_v,status,mode%s\n",
                options.statusLines ? ",status_lines" : "");
  bool outputOpen = flushOutput();
  const std::int64_t startUs = k.clock.nowUs();
  // The wall clock at the start; each line's moment is it plus the line's own time, so that
  // both times of a line agree.
  const std::chrono::system_clock::time_point startedAt = std::chrono::system_clock::now();
  long shown = 0;
  int status = kExitOk;
  while (outputOpen && (options.ticks < 0 || shown < options.ticks)) {
    const bool polling = k.link.linkPhase == LinkPhase::Poll;
    const int losses = runner.losses();
    if (!runner.tick()) {
      // Ctrl-C ends the watch as asked; a lost link ends it as a failure.
      if (runner.losses() != losses) {
        tell({"%1", "%1"}, {runner.lostText()});
        status = kExitFailed;
      }
      break;
    }
    if (runner.losses() != losses) {
      // --reconnect: the drive is searched for and read out again, for as long as the
      // time-out allows each time.
      tell({"%1; neue Suche", "%1; searching again"}, {runner.lostText()});
      if (!runner.readOut(timeoutSeconds)) {
        status = runner.failureStatus(timeoutSeconds);
        break;
      }
      tell({"der Antrieb antwortet wieder", "the drive answers again"});
      continue;
    }
    // Only a poll tick that read every value gives a line; a request's tick reads none.
    if (!polling) continue;
    const std::int64_t sinceUs = k.clock.nowUs() - startUs;
    printLiveLine(k, options, static_cast<double>(sinceUs) / 1e6,
                  startedAt + std::chrono::microseconds(sinceUs));
    outputOpen = flushOutput();
    ++shown;
  }
  window.close();
  // A closed output ends the watch: whoever read it has seen enough.
  if (interrupted != 0 || !outputOpen) return kExitOk;
  return status;
}

namespace {

// The action asked for, checked before the drive is looked for: a new target, or one of
// actions().
struct DoRequest {
  std::string name;                // as typed, its words joined by blanks
  const Action* chosen = nullptr;  // nullptr for a new target
  long targetValue = 0;
  bool json = false;  // the outcome as one JSON object on stdout
  bool isMode() const { return chosen != nullptr && chosen->item >= 0; }
  // A new target and the commands that move or stop the drive or clear its failure need the
  // drive's state, not its parameters: they go out without the read-out.
  bool needsNoReadOut() const {
    if (chosen == nullptr) return true;
    switch (chosen->request) {
      case LinkPhase::Start:
      case LinkPhase::Stop:
      case LinkPhase::FastStop:
      case LinkPhase::ReleaseMotor:
      case LinkPhase::ResetFailure:
        return true;
      default:
        return false;
    }
  }
};

// While it lives, a drive found anew is identified and polled, not read out; the link's own
// choice comes back with its end, so that a session's next command reads out as ever.
class ReadOutSkipped {
 public:
  ReadOutSkipped(Kinexa& k, bool skip) : k_(k), before_(k.link.skipReadOut) {
    k.link.skipReadOut = skip;
  }
  ~ReadOutSkipped() { k_.link.skipReadOut = before_; }
  ReadOutSkipped(const ReadOutSkipped&) = delete;
  ReadOutSkipped& operator=(const ReadOutSkipped&) = delete;

 private:
  Kinexa& k_;
  bool before_;
};

// The outcome for scripts: the action as typed, the drive's model and what came of it
// (acknowledged, refused, sent, already, done; lost, not_finished, not_acknowledged), with the
// drive's reply where it gave one.
void printDoJson(const Kinexa& k, const std::string& action, const char* outcome,
                 const std::string& reply) {
  Json line = {{"action", action}, {"model", modelName(k.link.modelCode)}, {"outcome", outcome}};
  if (!reply.empty()) line["reply"] = toUtf8(reply);
  printJson(line);
}

Ending parseDoRequest(const Kinexa& k, const std::vector<std::string>& words, DoRequest& request) {
  for (const std::string& word : words) request.name += (request.name.empty() ? "" : " ") + word;
  const bool target = words.size() == 2 && words[0] == "target";
  const auto action = actions().find(request.name);
  if (!target && action == actions().end())
    return usageError(said({"do will eine dieser Aktionen, nicht \"%1\":",
                            "do wants one of these actions, not \"%1\":"},
                           {request.name}) +
                      "\n" + doActionList());
  if (!target) {
    request.chosen = &action->second;
    return std::nullopt;
  }
  // The new target goes out as typed into the target field of the window, so it takes
  // what that field takes.
  const FieldRange range = entryRange(true, k.window.spec(kSetPointField).look.maxLength);
  if (!parseWholeNumber(words[1], request.targetValue) || request.targetValue < range.low ||
      request.targetValue > range.high)
    return usageError(said({"do target: WERT muss eine Zahl von %1 sein, nicht \"%2\"",
                            "do target: VALUE must be a number from %1, not \"%2\""},
                           {rangeText(range), words[1]}));
  return std::nullopt;
}

// Whether the window lets the operator do it now; the command ends when it does not, or when
// the mode asked for is the drive's already.
Ending checkPossible(Runner& runner, const DoRequest& request, double timeoutSeconds) {
  const Kinexa& k = runner.k();
  const Action* chosen = request.chosen;
  const char* name = request.name.c_str();
  if (chosen != nullptr && chosen->motionLocked) {
    if (const Ending end =
            runner.atRest(timeoutSeconds, said({"%1 geht jetzt nicht: der Antrieb f\xE4hrt",
                                                "%1 is not possible now: the drive moves"},
                                               {request.name})))
      return end;
  }
  const bool available = chosen == nullptr  ? canPress(k, LinkPhase::SendSetPoint)
                         : request.isMode() ? canChooseMode(k, chosen->group)
                                            : canPress(k, chosen->request);
  if (!available) {
    tell({"%1 geht jetzt nicht (der Antrieb f\xE4hrt, oder das Modell hat diesen Befehl nicht)",
          "%1 is not possible now (the drive moves, or the model has no such command)"},
         {name});
    return kExitFailed;
  }
  if (request.json && request.isMode() && modeChoice(k, chosen->group) == chosen->item) {
    printDoJson(k, request.name, "already", {});
    return kExitOk;
  }
  if (request.isMode() && modeChoice(k, chosen->group) == chosen->item) {
    std::printf("%s\n", said({"schon so: %1", "already so: %1"}, {chosen->help}).c_str());
    return kExitOk;
  }
  return std::nullopt;
}

// Does it as the operator would: types the target, chooses the mode or presses the button.
void act(Kinexa& k, const DoRequest& request) {
  if (request.chosen == nullptr) {
    setSetPoint(k, std::to_string(request.targetValue));
  } else if (request.isMode()) {
    chooseMode(k, request.chosen->group, request.chosen->item);
  } else {
    pressButton(k, request.chosen->request);
  }
}

// Says what the drive answered and returns the exit status: 0 only for its acknowledgement
// (a software reset gets none).
int reportAnswer(const Runner& runner, const std::string& name, bool finished,
                 const std::string& reply, double timeoutSeconds, bool json) {
  if (json) {
    const bool refused = finished && isErrorReply(reply);
    const bool taken = finished && (name == "software-reset" || isAcknowledgement(reply));
    const char* outcome = refused                             ? "refused"
                          : taken && name == "software-reset" ? "sent"
                          : taken                             ? "acknowledged"
                          : !finished && runner.losses() > 0  ? "lost"
                          : !finished                         ? "not_finished"
                                                              : "not_acknowledged";
    printDoJson(runner.k(), name, outcome, finished ? reply : std::string());
    // What is no acknowledgement is told on stderr as well, below.
    if (refused || taken) return refused ? kExitFailed : kExitOk;
  }
  if (!finished && runner.losses() > 0) {
    tell({"der Antrieb hat %1 nicht best\xE4tigt; %2", "the drive did not acknowledge %1; %2"},
         {name, runner.lostText()});
    return kExitFailed;
  }
  if (!finished) {
    tell({"der Antrieb hat %1 nicht in %2 s abgeschlossen",
          "the drive did not finish %1 within %2 s"},
         {name, secondsText(timeoutSeconds)});
    return kExitFailed;
  }
  if (isErrorReply(reply)) {
    std::printf("%s\n", said({"vom Antrieb abgelehnt: %1 (Antwort %2)",
                              "refused by the drive: %1 (reply %2)"},
                             {name, toTerminal(reply)})
                            .c_str());
    return kExitFailed;
  }
  // Only the drive's own acknowledgement says it took the command; "K" gets none.
  if (name != "software-reset" && !isAcknowledgement(reply)) {
    tell({"der Antrieb hat %1 nicht best\xE4tigt (er antwortete %2)",
          "the drive did not acknowledge %1 (it answered %2)"},
         {name, toTerminal(reply)});
    return kExitFailed;
  }
  if (name == "software-reset") {
    std::printf("%s\n",
                said({"gesendet: %1 (der Antrieb startet neu und sendet keine Best\xE4tigung)",
                      "sent: %1 (the drive restarts and sends no acknowledgement)"},
                     {name})
                    .c_str());
  } else {
    std::printf("%s\n", said({"best\xE4tigt: %1", "acknowledged: %1"}, {name}).c_str());
  }
  return kExitOk;
}

}  // namespace

int runDo(Kinexa& k, double timeoutSeconds, const std::vector<std::string>& words, bool json) {
  DoRequest request;
  request.json = json;
  if (const Ending end = parseDoRequest(k, words, request)) return *end;

  WindowScope window(k);
  Runner runner(k);
  const bool linked = k.link.modelCode != 0 && k.link.linkPhase == LinkPhase::Poll;
  const bool skip = !linked && request.needsNoReadOut();
  {
    const ReadOutSkipped skipped(k, skip);
    if (const Ending end = runner.readOutPastStartPanel(timeoutSeconds)) return *end;
  }
  // Without the read-out the drive's state comes from one status poll, read only.
  if (skip && !runner.awaitStatusPoll(timeoutSeconds)) return runner.failureStatus(timeoutSeconds);
  if (const Ending end = checkPossible(runner, request, timeoutSeconds)) return *end;
  act(k, request);
  if (json && k.link.pendingRequest == kNoRequest) {
    printDoJson(k, request.name, "done", {});
    return kExitOk;
  }
  if (k.link.pendingRequest == kNoRequest) {
    // The Start button with the cycle program switched on starts the cycle instead.
    std::printf("done: %s\n", request.name.c_str());
    return kExitOk;
  }
  std::string reply;
  const bool finished = runner.awaitRequest(timeoutSeconds, reply);
  window.close();
  if (interrupted != 0) return kExitInterrupted;
  return reportAnswer(runner, request.name, finished, reply, timeoutSeconds, json);
}

}  // namespace kinexa::cli
