// Operator requests and drive commands (phases 120 to 145): each sends one command that
// an operator handler left in pendingRequest, then returns to the cyclic poll.
#pragma once

namespace kinexa {

struct Kinexa;

void requestStep(Kinexa& k);

}  // namespace kinexa
