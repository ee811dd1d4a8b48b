#include "diag/terminal.h"

#include "state/kinexa.h"

namespace kinexa {

// The terminal page is not built yet; a tick in terminal mode does nothing.
void terminalStep(Kinexa&) {}

}  // namespace kinexa
