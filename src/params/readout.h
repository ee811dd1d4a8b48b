// The parameter read-outs: the whole set after identification (phases ReadE, ReadG and
// ReadGModel8), and the write of one parameter followed by the re-read of its family
// (phases SendEWrite to ReReadGModel8). Each tick runs one step of one exchange; which
// numbers a model reads is in its drive profile.
#pragma once

namespace kinexa {

struct Kinexa;

// Phases ReadE, ReadG and ReadGModel8.
void readOutStep(Kinexa& k);
// Phases SendEWrite, ReReadE, SendGWrite, ReReadG and ReReadGModel8.
void parameterWriteStep(Kinexa& k);

}  // namespace kinexa
