// The parameter read-out after identification (phases 30 to 32).
#pragma once

namespace kinexa {

struct Kinexa;

void readOutStep(Kinexa& k);
// Sending a parameter write and re-reading its family (phases 210, 211, 220, 221, 222).
void parameterWriteStep(Kinexa& k);
// Ends the read-out: the cyclic poll takes over at the normal tick rate.
void finishReadOut(Kinexa& k);

}  // namespace kinexa
