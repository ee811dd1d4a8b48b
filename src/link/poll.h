// The cyclic poll (phase 100): one round of live reads per timer tick, then the hand-over
// to a pending request, a parameter write or the diagnosis reads.
#pragma once

namespace kinexa {

struct Kinexa;

void pollTick(Kinexa& k);
// The diagnosis and failure-memory reads (phases 150, 151, 152, 154, 155).
void diagnosisStep(Kinexa& k);

}  // namespace kinexa
