// A parameter file load as phases of the link: the operator's confirmed click prepares it,
// then each tick sends one write (LoadWrite) and, when the operator asks for it once the
// writes have ended, reads one value back (LoadReadBack). The poll and every other phase
// pause meanwhile and go on where they were after it.
#pragma once

namespace kinexa {

struct Kinexa;

// Prepares the load of the store's set-up (the commands of loadCommands) for the ticks to
// send; an exchange the link has open is ended (its phase asks again after the load). With
// `offerReadBack` the operator is asked after the writes whether to read the drive back.
// False, with nothing prepared, while a load runs or when the store holds a row that is no
// value.
bool startParameterLoad(Kinexa& k, bool offerReadBack);

// Whether a load's writes or its read-back run.
bool parameterLoadRunning(const Kinexa& k);

// Ends a load's writes at once, between two writes: the rest is not sent, the operator is
// told what was, and the link goes back to the phase the load interrupted. Nothing while no
// writes run.
void stopParameterLoad(Kinexa& k);

// One step of LoadWrite or LoadReadBack.
void parameterLoadStep(Kinexa& k);

}  // namespace kinexa
