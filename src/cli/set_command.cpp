// Changing one parameter from the command line, through the window's own write handler.
#include <cstdio>

#include "app/operator_actions.h"
#include "app/window_design.h"
#include "cli/commands.h"
#include "cli/messages.h"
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
  // One letter and one to three digits: "g025" passes, while "e" and "g0025" are refused.
  if (name.size() < 2 || name.size() > 4 || (name[0] != 'e' && name[0] != 'g')) return false;
  long value = 0;
  // The digit check comes first because parseWholeNumber() also takes a sign, so "e+3" and "e-3"
  // would get through without it.
  if (name.find_first_not_of("0123456789", 1) != std::string::npos ||
      !parseWholeNumber(name.substr(1), value))
    return false;
  family = name[0] == 'e' ? Family::E : Family::G;
  number = static_cast<int>(value);
  // Rows count from 0, so the row count itself is already out of range. The outputs are written
  // even when this returns false; use them only after true.
  return number < (family == Family::E ? kERows : kGRows);
}

// The values the control takes, and how to name them in a refusal.
FieldRange valueRange(const WindowModel& w, const ParameterControl& control, bool eFamily,
                      const std::string& name, std::string& what) {
  switch (control.kind) {
    case ParameterControl::Kind::SetButton:
      what = "VALUE must be a number";
      // The entry's maximum length narrows what the wire allows. An E field of 5 characters takes
      // -9999 to 99999, because the minus sign uses up one of them.
      return entryRange(eFamily, w.spec(control.entry).look.maxLength);
    case ParameterControl::Kind::List:
      what = name + " is a list: VALUE must be an item number";
      // Items count from 0, so a list of four takes 0 to 3. An empty list gives 0 to -1, which
      // refuses every value.
      return {0, static_cast<long>(w.state(control.control).items.size()) - 1};
    case ParameterControl::Kind::BitField:
      what = name + " is a bit field: VALUE must be a number (bit k for list k)";
      // One bit for each list: three lists give 1 << 3 = 8, so 0 to 7.
      return {0, (1L << control.lists.size()) - 1};
  }
  return {0, 0};
}

std::string showRow(const Kinexa& k, Family family, int number) {
  const int model = k.link.modelCode;
  char line[160];
  // snprintf cuts a long label to fit the buffer and still ends it with a null.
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
  return said({"%1 (Bus %2)", "%1 (bus %2)"}, {modelName(model), toTerminal(bus)});
}

// A bit field's bit that the window does not let the operator change on this drive.
int refuseLockedBit(const Kinexa& k, const std::string& name, long wanted,
                    const BitFieldChange& change) {
  const long bit = 1L << change.bit;
  const long possible = (wanted & ~change.lockedBits) | (change.held & change.lockedBits);
  const bool held = (change.held & bit) != 0;
  tell(
      {"set %1 %2: Bit %3 von %4 ist an diesem %5 nicht zu \xE4ndern, das Fenster bietet keine "
       "Liste daf\xFCr; Bit %3 bleibt %6 (z. B. set %4 %7); nichts gesendet",
       "set %1 %2: bit %3 of %4 cannot be changed on this %5, the window offers no list for "
       "it; bit %3 stays %6 (e.g. set %4 %7); nothing sent"},
      {name, std::to_string(wanted), std::to_string(change.bit), name, driveName(k),
       held ? said({"gesetzt", "set"}) : said({"gel\xF6scht", "clear"}), std::to_string(possible)});
  return kExitUsage;
}

// What became of the write, watched through the link's phases: the write phase sends the
// set command and takes the drive's 2-byte answer; the phase after it re-reads the family.
enum class Outcome { Taken, Refused, LostBeforeSending, LostUnanswered, LostInReRead, TimedOut };

Outcome awaitWrite(Runner& runner, double timeoutSeconds, std::string& reply) {
  Kinexa& k = runner.k();
  // The waiting request names the phase to watch for, so this must be read before the first tick
  // and with a request in the slot.
  const LinkPhase writePhase = k.link.pendingRequest;
  bool sending = false;
  bool answered = false;
  const bool finished = runner.tickUntil(
      [&] {
        if (k.link.linkPhase == writePhase) {
          sending = true;
        } else if (sending && !answered && k.link.linkPhase >= LinkPhase::Identify) {
          // Only a phase from Identify on counts as an answer; a fall back to the search means the
          // link was lost. The reply is copied once, at the first sight of the next phase, because
          // the re-read's exchanges use the same buffer.
          answered = true;
          reply.assign(k.exchange.replyBuffer.data(), 2);
        }
        return answered && k.link.linkPhase == LinkPhase::Poll &&
               k.link.pendingRequest == kNoRequest;
      },
      timeoutSeconds);
  // Finishing implies `answered`, so reply holds two bytes here and reply[0] exists.
  if (finished) return reply[0] == '?' ? Outcome::Refused : Outcome::Taken;
  // An earlier loss would have ended runSet() before the write, so a loss counted here belongs to
  // this wait. Ctrl-C also lands in TimedOut; the caller tests for it first.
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
    return usageError(said({"set will NAME WERT, NAME wie der Antrieb ihn z\xE4hlt, z. B. e3 oder "
                            "g25, nicht \"%1\"",
                            "set wants NAME VALUE with NAME as the drive numbers it, e.g. e3 or "
                            "g25, not \"%1\""},
                           {name}));
  if (!parseWholeNumber(value, request.wanted))
    return usageError(said({"set %1: WERT muss eine Zahl sein, nicht \"%2\"",
                            "set %1: VALUE must be a number, not \"%2\""},
                           {name, value}));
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
    tell({"%1 bietet %2 nicht an: sein Bedienelement liegt auf einer Seite, die das Modell "
          "verbirgt; hier ist es nicht zu \xE4ndern",
          "%1 does not offer %2: its control sits on a page the model hides; it cannot be "
          "changed here"},
         {modelName(model), name});
    return kExitUsage;
  }
  if (k.live.controlsLocked == 0) {
    tell({"%1 hat kein Bedienelement f\xFCr %2; hier ist es nicht zu \xE4ndern",
          "%1 has no control for %2; it cannot be changed here"},
         {modelName(model), name});
    return kExitUsage;
  }
  tell({"der Antrieb f\xE4hrt; Parameter sind im Stillstand zu \xE4ndern",
        "the drive moves; parameters can be changed at rest"});
  return kExitFailed;
}

// Changes the control as the operator would, which leaves the write in the link's request
// slot; the command ends when the value is not one the control takes, or no write came of it.
Ending changeControl(Kinexa& k, const SetRequest& request, const ParameterControl& control) {
  std::string what;
  const FieldRange range =
      valueRange(k.window, control, request.family == Family::E, request.name, what);
  if (request.wanted < range.low || request.wanted > range.high)
    return usageError(said({"set %1: %2 von %3, nicht %4", "set %1: %2 from %3, not %4"},
                           {request.name, what, rangeText(range), request.value}));
  if (control.kind == ParameterControl::Kind::BitField) {
    // The whole field in one write: the drive never holds a value on the way to it.
    const BitFieldChange change = setBitField(k, request.number, request.wanted);
    if (change.outcome == BitFieldChange::Outcome::BitLocked)
      return refuseLockedBit(k, request.name, request.wanted, change);
  } else {
    setParameter(k, request.family, request.number, request.wanted);
  }
  if (k.link.pendingRequest != kNoRequest) return std::nullopt;
  tell({"das Fenster von %1 nimmt keine \xC4nderung von %2 auf %3 an",
        "the window of %1 takes no change of %2 to %3"},
       {modelName(k.link.modelCode), request.name, request.value});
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
      tell({"der Antrieb hat %1 %2 best\xE4tigt, h\xE4lt aber %3",
            "the drive acknowledged %1 %2 but holds %3"},
           {name, value, toTerminal(rowText(k.params, request.family, request.number))});
      return kExitFailed;
    case Outcome::Refused:
      std::printf("%s\n%s\n",
                  said({"vom Antrieb abgelehnt: set %1 %2 (Antwort %3); er h\xE4lt:",
                        "refused by the drive: set %1 %2 (reply %3); it holds:"},
                       {name, value, toTerminal(reply)})
                      .c_str(),
                  showRow(k, request.family, request.number).c_str());
      return kExitFailed;
    case Outcome::LostBeforeSending:
      tell({"%1, bevor die \xC4nderung von %2 gesendet war", "%1 before the change of %2 was sent"},
           {runner.lostText(), name});
      return kExitFailed;
    case Outcome::LostUnanswered:
      tell({"der Antrieb hat auf die \xC4nderung von %1 nicht geantwortet; %2 (ob er sie "
            "\xFC"
            "bernommen hat, ist unbekannt)",
            "the drive did not answer the change of %1; %2 (whether it took the change is "
            "unknown)"},
           {name, runner.lostText()});
      return kExitFailed;
    case Outcome::LostInReRead:
      tell({"der Antrieb hat die \xC4nderung von %1 best\xE4tigt, dann: %2, bevor der Wert "
            "zur\xFC"
            "ckgelesen war",
            "the drive acknowledged the change of %1, then %2 before its value was read back"},
           {name, runner.lostText()});
      return kExitFailed;
    case Outcome::TimedOut:
      break;
  }
  tell({"der Antrieb hat die \xC4nderung von %1 nicht in %2 s best\xE4tigt",
        "the drive did not confirm the change of %1 within %2 s"},
       {name, secondsText(timeoutSeconds)});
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
          runner.atRest(timeoutSeconds, said({"set %1 geht jetzt nicht: der Antrieb f\xE4hrt",
                                              "set %1 is not possible now: the drive moves"},
                                             {name})))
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
