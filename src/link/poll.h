// The cyclic poll (phase Poll): one round of live reads per timer tick, then the hand-over
// to a pending request, a parameter write or the diagnosis reads. Which values a model
// answers, and in what rotation, is in its drive profile.
#pragma once

namespace kinexa {

struct Kinexa;

constexpr int kJogByteWaitMs = 20;  // pause after a jog byte on the rotating models

void pollTick(Kinexa& k);

// Runs before every step of the link. A step that is neither a poll tick nor a diagnosis read
// (a request, a parameter write, a load, the terminal, the search) may change the drive's
// mode: the mode read before it confirms no read after it.
void beforeLinkStep(Kinexa& k);

}  // namespace kinexa
