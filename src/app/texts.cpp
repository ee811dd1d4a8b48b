#include "app/texts.h"

#include "app/kinexa.h"

namespace kinexa {

// The text tables are not built yet: the window keeps its design texts.
void applyLanguage(Kinexa&) {}

}  // namespace kinexa
