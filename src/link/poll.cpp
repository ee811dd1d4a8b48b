#include "link/poll.h"

#include "app/kinexa.h"

namespace kinexa {

// Live reads are not built yet: an identified drive rests in phase 100 and hands over
// to a waiting parameter write.
void pollTick(Kinexa& k) {
  const int request = k.link.pendingRequest;
  if ((request >= 120 && request <= 145) || request == 210 || request == 211 || request == 220 ||
      request == 221)
    k.link.linkPhase = request;
  k.exchange.exchangeOpen = 0;
}

// The diagnosis reads are not built yet.
void diagnosisStep(Kinexa& k) { unknownPhase(k); }

}  // namespace kinexa
