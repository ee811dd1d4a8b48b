#include "link/poll.h"

#include "app/kinexa.h"

namespace kinexa {

// Live reads are not built yet: an identified drive rests in phase 100.
void pollTick(Kinexa&) {}

}  // namespace kinexa
