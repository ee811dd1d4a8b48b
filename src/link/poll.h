// The cyclic poll (phase 100): one round of live reads per timer tick.
#pragma once

namespace kinexa {

struct Kinexa;

void pollTick(Kinexa& k);

}  // namespace kinexa
