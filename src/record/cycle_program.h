// The cycle program: moves the drive between up to five stored positions with their dwell
// times. The poll runs one step of it per tick while a cycle runs in positioning mode; the
// page "Zyklus" keeps the positions and delays.
#pragma once

#include <cstdint>
#include <string>

namespace kinexa {

struct Kinexa;

// Positions the eight-character target field takes: a sign and seven digits.
constexpr std::int32_t kCyclePositionLimit = 9999999;

// Shows the stored positions, repairs delay indices a settings file left out of range, sets
// the delay lists and enables the rows that are switched on.
void refreshCyclePage(Kinexa& k);
// "Set" of position `n` (1 to 5): the entry field's number becomes the position; a number
// beyond what the target field takes is refused and named in the status bar.
void setCyclePosition(Kinexa& k, int n);
// Delay list of position `n` (1 to 5) changed by the operator.
void chooseCycleDelay(Kinexa& k, int n);

// The entry fields' number: leading blanks skipped, an optional sign, the digits up to the
// first other character; no digits give 0. Returns false (value untouched) for no text.
std::int64_t parseCycleNumber(const std::string& text);
// A position as the drive's target field takes it: a sign and seven digits ("-0012345").
std::string cycleTargetText(std::int32_t position);

// One step of the program. A target goes on to the start ("m") only when the drive
// acknowledged it and reads back exactly it; a refused target or start, a read-back that
// differs, or no "in position" within cycle.settleLimitMs (when set) stops the program with
// its reason (cycle.stopReason) named in the status bar. Returns false when the drive lost
// the target's read-back: the link was dropped then, and the tick must end here.
bool stepCycle(Kinexa& k);

// Why the program stopped itself, in the language of `languageIndex` (1 English, else
// German), with the position, the target and the drive's answer; empty when it did not.
std::string cycleStopText(const Kinexa& k, int languageIndex);

// The delay after position `n` (1 to 5) in seconds; 0 when its delay is "OFF".
int cycleDelaySeconds(const Kinexa& k, int n);

// Keeps what the operator types into the entry fields of the cycle rows; called once by
// window creation.
void bindCycleEntries(Kinexa& k);

}  // namespace kinexa
