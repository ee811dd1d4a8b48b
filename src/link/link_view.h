// What the link shows of its values: the model picture, the identity line and the live
// values of the poll. Each text is built from the aggregate's values, so front ends without
// a window (kinexa-cli) can print the same text.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "state/control_ids.h"
#include "state/link_phase.h"
#include "state/records.h"

namespace kinexa {

struct Kinexa;

// Shows the identified model's picture and hides the others (all hidden for no model).
void showModelPicture(Kinexa& k);
void showIdentityLine(Kinexa& k);

// Why the port of the search could not be opened, e.g. "  cannot open /dev/ttyUSB0:
// permission denied: ...; still searching"; empty while the last open succeeded.
std::string openFailureText(const Kinexa& k);
// The port list: "COM 1" to "COM 9", and on to the highest port that a device is mapped to or
// that `chosen` (a port index, 0 = COM 1) names, so that an item's index stays its port's
// number less one, as the settings keep it.
void offerComPorts(Kinexa& k, int chosen);
// The device behind each "COM N", one line each ("COM 1 = /dev/ttyUSB0", then its stable name
// and adapter where known; above COM 9 only the ports mapped), the devices found that no
// "COM N" leads to with the ports file's line that offers them, and below them the reason the
// chosen port could not be opened, if it could not.
std::string comPortsText(const Kinexa& k);
// Shows the outcome of the last open: a failure in status panel 1 (the search goes on in
// panel 0) and in the port list's tooltip; a later open that succeeds takes it away again.
void showPortState(Kinexa& k);

// What an operator's request is called in the status bar ("Start", "Sollwert", ...).
std::string requestName(LinkPhase request, int languageIndex);
// "  Start waits for its turn": the note that an operator's request was taken and waits
// until the link hands it over, in the operator's language.
std::string requestNoteText(const Kinexa& k, LinkPhase request);
// The text of a note on a request, in the operator's language: "  Start waits for its turn",
// "  Start dropped: Stop goes first", "  Set-point f0+5000000 refused by the drive: ?ERR".
std::string requestNoteText(const Kinexa& k, const RequestNote& note);
// A reply as a note shows it: printable, without its line end; "-" for none.
std::string replyText(std::string_view reply);
// Shows a new note on a request in status panel 1: a waiting note stays while its request
// waits, the others stay a few seconds. Then it takes the note away, showing the next waiting
// request's note or the identity line. Runs after every tick and every request left.
void showRequestNote(Kinexa& k);

// The live position with the decimals the drive's parameters ask for, e.g. " +12.34  ".
std::string positionText(const Kinexa& k);
void showPosition(Kinexa& k);
void showSpeed(Kinexa& k);
void showCurrent(Kinexa& k);
void showVoltage(Kinexa& k);

// The fields that show what the drive reports as it runs: position, speed, current target,
// the status lines and the diagnostic values.
std::span<const ControlId> liveValueFields();
// Whether those fields show the drive's state: false from a lost link (and before the first
// answer) until the drive answered and was identified again, and while the terminal has the
// line.
bool liveValuesCurrent(const Kinexa& k);
// Greys the live fields (disables them) while they are not current, so that a value left
// from before a lost link is never taken for the drive's state; once the drive is
// identified they show live again, the diagnostic values as the model offers them. Runs
// after every tick.
void showLiveness(Kinexa& k);
// Greys the fields of the poll values whose last read failed (LiveValues::refusedReads).
void showUnknownValues(Kinexa& k);

}  // namespace kinexa
