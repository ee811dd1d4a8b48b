// The link state machine: one step per timer tick. It searches the drive over the baud
// rates, identifies its model, reads its identification rows and hands over to the
// parameter read-out and the cyclic poll; any lost reply sends it back to the search.
#pragma once

#include <string>

#include "state/link_phase.h"

namespace kinexa {

struct Kinexa;

constexpr int kSearchTickLimit = 5;

// The rate a probe phase opens at: 9600 for Probe9600 .. 115200 for Probe115200 and
// RestartSearch; 9600 for any other phase.
int searchBaudRate(LinkPhase phase);

// The tick: the only entry into the state machine.
void driveLinkTick(Kinexa& k);

// The text of identification row `row`, up to its first zero byte.
std::string identityRowText(const Kinexa& k, int row);
// The identity line of the identified model, built from its identification rows.
std::string buildIdentityLine(const Kinexa& k);
// The serial number the identified drive reports (the identity line's "SN" field, without
// blanks), or empty for a model whose identity has none.
std::string driveSerialNumber(const Kinexa& k);

}  // namespace kinexa
