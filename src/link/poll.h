// The cyclic poll (phase Poll): one round of live reads per timer tick, then the hand-over
// to a pending request, a parameter write or the diagnosis reads. Which values a model
// answers, and in what rotation, is in its drive profile.
#pragma once

#include <array>

#include "state/control_ids.h"

namespace kinexa {

struct Kinexa;

constexpr int kJogByteWaitMs = 20;  // pause after a jog byte on the rotating models

// The 59 parameter controls locked while the drive moves or a cycle runs.
extern const std::array<ControlId, 59> kMotionLockedControls;

void pollTick(Kinexa& k);

}  // namespace kinexa
