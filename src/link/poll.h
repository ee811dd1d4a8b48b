// The cyclic poll (phase Poll): one round of live reads per timer tick, then the hand-over
// to a pending request, a parameter write or the diagnosis reads. Which values a model
// answers, and in what rotation, is in its drive profile.
#pragma once

namespace kinexa {

struct Kinexa;

constexpr int kJogByteWaitMs = 20;  // pause after a jog byte on the rotating models

void pollTick(Kinexa& k);

}  // namespace kinexa
