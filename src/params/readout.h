// The parameter read-outs: the whole set after identification (phases 30 to 32), and the
// write of one parameter followed by the re-read of its family (phases 210 to 222). Each
// tick runs one step of one exchange.
#pragma once

namespace kinexa {

struct Kinexa;

constexpr int kPhaseSendEWrite = 210;
constexpr int kPhaseReReadE = 211;
constexpr int kPhaseSendGWrite = 220;
constexpr int kPhaseReReadG = 221;
constexpr int kPhaseReReadGModel8 = 222;

// The first read-out after identification, or the re-read after a parameter write.
// Models 4 and 5 read g44 only in the first pass.
enum class GPass { First, ReRead };

// The last e- and g-number a model reads.
int lastENumber(int modelCode);
int lastGNumber(int modelCode);
// The e- or g-number read after `n`; beyond the model's last number when `n` was the last.
int nextENumber(int modelCode, int n);
int nextGNumber(int modelCode, int n, GPass pass);

// Phases 30, 31 and 32.
void readOutStep(Kinexa& k);
// Phases 210, 211, 220, 221 and 222.
void parameterWriteStep(Kinexa& k);

}  // namespace kinexa
