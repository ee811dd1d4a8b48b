// The cyclic poll (phase 100): one round of live reads per timer tick, then the hand-over
// to a pending request, a parameter write or the diagnosis reads.
#pragma once

#include <array>

namespace kinexa {

struct Kinexa;
enum class ControlId : int;

constexpr int kLiveReplyWaitMs = 100;   // a poll read waits this long for its full reply
constexpr int kJogByteWaitMs = 20;      // pause after a jog byte on models 6 and 7
constexpr int kDiagnosisPageIndex = 3;  // " Diagnose / Fehler " while all pages are shown

// Models 6 and 7 read one of their slower values per tick, chosen by pollStep.
bool isRotatingModel(int modelCode);
// Models 2, 6 and 7 answer "r", "q" and "v" without the two leading characters.
bool isShortReplyModel(int modelCode);

// The 59 parameter controls locked while the drive moves or a cycle runs.
extern const std::array<ControlId, 59> kMotionLockedControls;

void pollTick(Kinexa& k);
// The diagnosis and failure-memory reads (phases 150, 151, 152, 154, 155).
void diagnosisStep(Kinexa& k);

}  // namespace kinexa
