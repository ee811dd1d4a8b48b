#include "link/requests.h"

#include "app/kinexa.h"

namespace kinexa {

// The drive commands are not built yet.
void requestStep(Kinexa& k) { unknownPhase(k); }

}  // namespace kinexa
