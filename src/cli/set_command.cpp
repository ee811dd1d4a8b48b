// Changing one parameter from the command line, through the window's own write handler.
#include <cstdio>

#include "app/operator_actions.h"
#include "app/window_design.h"
#include "cli/commands.h"
#include "cli/runner.h"
#include "cli/text.h"
#include "cli/values.h"
#include "cli/window_scope.h"
#include "link/drive_link.h"
#include "params/catalogue.h"
#include "params/write_handlers.h"
#include "profile/drive_profile.h"
#include "ui/window_rules.h"

namespace kinexa::cli {

namespace {

// "e3", "g25", "g025": the family and number; false for anything else.
bool parseParameterName(const std::string& name, Family& family, int& number) {
  if (name.size() < 2 || name.size() > 4 || (name[0] != 'e' && name[0] != 'g')) return false;
  long value = 0;
  if (name.find_first_not_of("0123456789", 1) != std::string::npos ||
      !parseWholeNumber(name.substr(1), value))
    return false;
  family = name[0] == 'e' ? Family::E : Family::G;
  number = static_cast<int>(value);
  return number < (family == Family::E ? kERows : kGRows);
}

// The values the control takes, and how to name them in a refusal.
FieldRange valueRange(const WindowModel& w, const ParameterControl& control, bool eFamily,
                      const std::string& name, std::string& what) {
  switch (control.kind) {
    case ParameterControl::Kind::SetButton:
      what = "VALUE must be a number";
      return entryRange(eFamily, w.spec(control.entry).look.maxLength);
    case ParameterControl::Kind::List:
      what = name + " is a list: VALUE must be an item number";
      return {0, static_cast<long>(w.state(control.control).items.size()) - 1};
    case ParameterControl::Kind::BitField:
      what = name + " is a bit field: VALUE must be a number (bit k for list k)";
      return {0, (1L << control.lists.size()) - 1};
  }
  return {0, 0};
}

std::string showRow(const Kinexa& k, Family family, int number) {
  const int model = k.link.modelCode;
  char line[160];
  std::snprintf(line, sizeof line, "%-5s %-9s %s",
                parameterCommand(model, family == Family::E ? 'e' : 'g', number).c_str(),
                toTerminal(rowText(k.params, family, number)).c_str(),
                toTerminal(parameterLabel(family, number, model, 0)).c_str());
  return line;
}

// The model's name, and for a drive that reports a field bus, the bus as it reports it.
std::string driveName(const Kinexa& k) {
  const int model = k.link.modelCode;
  std::string bus = identityRowText(k, driveProfile(model).busTypeRow);
  const std::size_t last = bus.find_last_not_of(' ');
  bus.erase(last == std::string::npos ? 0 : last + 1);
  if (bus.empty()) return modelName(model);
  return std::string(modelName(model)) + " (bus " + toTerminal(bus) + ")";
}

// A bit field's bit that the window does not let the operator change on this drive.
int refuseLockedBit(const Kinexa& k, const std::string& name, long wanted,
                    const BitFieldChange& change) {
  const long bit = 1L << change.bit;
  const long possible = (wanted & ~change.lockedBits) | (change.held & change.lockedBits);
  std::fprintf(stderr,
               "kinexa-cli: set %s %ld: bit %d of %s cannot be changed on this %s, the window "
               "offers no list for it; bit %d stays %s (e.g. set %s %ld); nothing sent\n",
               name.c_str(), wanted, change.bit, name.c_str(), driveName(k).c_str(), change.bit,
               (change.held & bit) != 0 ? "set" : "clear", name.c_str(), possible);
  return kExitUsage;
}

// What became of the write, watched through the link's phases: the write phase sends the
// set command and takes the drive's 2-byte answer; the phase after it re-reads the family.
enum class Outcome { Taken, Refused, LostBeforeSending, LostUnanswered, LostInReRead, TimedOut };

Outcome awaitWrite(Runner& runner, double timeoutSeconds, std::string& reply) {
  Kinexa& k = runner.k();
  const LinkPhase writePhase = k.link.pendingRequest;
  bool sending = false;
  bool answered = false;
  const bool finished = runner.tickUntil(
      [&] {
        if (k.link.linkPhase == writePhase) {
          sending = true;
        } else if (sending && !answered && k.link.linkPhase >= LinkPhase::Identify) {
          answered = true;
          reply.assign(k.exchange.replyBuffer.data(), 2);
        }
        return answered && k.link.linkPhase == LinkPhase::Poll &&
               k.link.pendingRequest == kNoRequest;
      },
      timeoutSeconds);
  if (finished) return reply[0] == '?' ? Outcome::Refused : Outcome::Taken;
  if (runner.losses() == 0) return Outcome::TimedOut;
  if (!sending) return Outcome::LostBeforeSending;
  return answered ? Outcome::LostInReRead : Outcome::LostUnanswered;
}

// The parameter and the value asked for, checked before the drive is looked for.
struct SetRequest {
  std::string name;   // as typed: "g25"
  std::string value;  // as typed
  Family family = Family::E;
  int number = 0;
  long wanted = 0;
};

Ending parseSetRequest(const std::string& name, const std::string& value, SetRequest& request) {
  request.name = name;
  request.value = value;
  if (!parseParameterName(name, request.family, request.number))
    return usageError(
        "set wants NAME VALUE with NAME as the drive numbers it, e.g. e3 or g25, "
        "not \"" +
        name + "\"");
  if (!parseWholeNumber(value, request.wanted))
    return usageError("set " + name + ": VALUE must be a number, not \"" + value + "\"");
  return std::nullopt;
}

// The control the operator would change the parameter with, as the drive's model shows it;
// the command ends when there is none within reach.
Ending findControl(const Kinexa& k, const SetRequest& request, ParameterControl& control) {
  const int model = k.link.modelCode;
  const char* name = request.name.c_str();
  const bool found = findParameterControl(k, request.family, request.number, control);
  // The operator gets to it through the pages the model shows, and can act on it there.
  if (found && withinReach(k.window, control.control) && k.window.reachable(control.control))
    return std::nullopt;
  if (found) {
    std::fprintf(stderr,
                 "kinexa-cli: %s does not offer %s: its control sits on a page the model "
                 "hides; it cannot be changed here\n",
                 modelName(model), name);
    return kExitUsage;
  }
  if (k.live.controlsLocked == 0) {
    std::fprintf(stderr, "kinexa-cli: %s has no control for %s; it cannot be changed here\n",
                 modelName(model), name);
    return kExitUsage;
  }
  std::fprintf(stderr, "kinexa-cli: the drive moves; parameters can be changed at rest\n");
  return kExitFailed;
}

// Changes the control as the operator would, which leaves the write in the link's request
// slot; the command ends when the value is not one the control takes, or no write came of it.
Ending changeControl(Kinexa& k, const SetRequest& request, const ParameterControl& control) {
  std::string what;
  const FieldRange range =
      valueRange(k.window, control, request.family == Family::E, request.name, what);
  if (request.wanted < range.low || request.wanted > range.high)
    return usageError("set " + request.name + ": " + what + " from " + rangeText(range) + ", not " +
                      request.value);
  if (control.kind == ParameterControl::Kind::BitField) {
    // The whole field in one write: the drive never holds a value on the way to it.
    const BitFieldChange change = setBitField(k, request.number, request.wanted);
    if (change.outcome == BitFieldChange::Outcome::BitLocked)
      return refuseLockedBit(k, request.name, request.wanted, change);
  } else {
    setParameter(k, request.family, request.number, request.wanted);
  }
  if (k.link.pendingRequest != kNoRequest) return std::nullopt;
  std::fprintf(stderr, "kinexa-cli: the window of %s takes no change of %s to %s\n",
               modelName(k.link.modelCode), request.name.c_str(), request.value.c_str());
  return kExitFailed;
}

// Says what became of the write and returns the exit status: 0 only when the drive holds
// the value asked for.
int reportWrite(const Runner& runner, const SetRequest& request, Outcome outcome,
                const std::string& reply, double timeoutSeconds) {
  const Kinexa& k = runner.k();
  const char* name = request.name.c_str();
  const char* value = request.value.c_str();
  switch (outcome) {
    case Outcome::Taken:
      std::printf("%s\n", showRow(k, request.family, request.number).c_str());
      if (rowValue(k.params, request.family, request.number) == request.wanted) return kExitOk;
      // An acknowledgement says little: the value read back is what the drive holds.
      std::fprintf(stderr, "kinexa-cli: the drive acknowledged %s %s but holds %s\n", name, value,
                   toTerminal(rowText(k.params, request.family, request.number)).c_str());
      return kExitFailed;
    case Outcome::Refused:
      std::printf("refused by the drive: set %s %s (reply %s); it holds:\n%s\n", name, value,
                  toTerminal(reply).c_str(), showRow(k, request.family, request.number).c_str());
      return kExitFailed;
    case Outcome::LostBeforeSending:
      std::fprintf(stderr, "kinexa-cli: %s before the change of %s was sent\n",
                   runner.lostText().c_str(), name);
      return kExitFailed;
    case Outcome::LostUnanswered:
      std::fprintf(stderr,
                   "kinexa-cli: the drive did not answer the change of %s; %s (whether it "
                   "took the change is unknown)\n",
                   name, runner.lostText().c_str());
      return kExitFailed;
    case Outcome::LostInReRead:
      std::fprintf(stderr,
                   "kinexa-cli: the drive acknowledged the change of %s, then %s before its "
                   "value was read back\n",
                   name, runner.lostText().c_str());
      return kExitFailed;
    case Outcome::TimedOut:
      break;
  }
  std::fprintf(stderr, "kinexa-cli: the drive did not confirm the change of %s within %g s\n", name,
               timeoutSeconds);
  return kExitFailed;
}

}  // namespace

int runSet(Kinexa& k, double timeoutSeconds, const std::string& name, const std::string& value) {
  SetRequest request;
  if (const Ending end = parseSetRequest(name, value, request)) return *end;

  WindowScope window(k);
  Runner runner(k);
  if (const Ending end = runner.readOutPastStartPanel(timeoutSeconds)) return *end;
  if (const Ending end =
          runner.atRest(timeoutSeconds, "set " + name + " is not possible now: the drive moves"))
    return *end;
  ParameterControl control{};
  if (const Ending end = findControl(k, request, control)) return *end;
  if (const Ending end = changeControl(k, request, control)) return *end;

  std::string reply;
  const Outcome outcome = awaitWrite(runner, timeoutSeconds, reply);
  window.close();
  if (interrupted != 0) return kExitInterrupted;
  return reportWrite(runner, request, outcome, reply, timeoutSeconds);
}

}  // namespace kinexa::cli
