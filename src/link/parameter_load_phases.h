// A parameter file load as phases of the link: the operator's confirmed click prepares it
// (startParameterLoad in files/parameter_load.h), then each tick sends one write (LoadWrite)
// and, when the operator asks for it once the writes have ended, reads one value back
// (LoadReadBack). The poll and every other phase
// pause meanwhile and go on where they were after it.
#pragma once

namespace kinexa {

struct Kinexa;

// Ends a load's writes at once, between two writes: the rest is not sent, the operator is
// told what was, and the link goes back to the phase the load interrupted. Nothing while no
// writes run.
void stopParameterLoad(Kinexa& k);

// One step of LoadWrite or LoadReadBack.
void parameterLoadStep(Kinexa& k);

}  // namespace kinexa
