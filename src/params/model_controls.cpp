#include "params/model_controls.h"

#include "app/kinexa.h"

namespace kinexa {

// The parameter pages are not built yet, so there is nothing to enable or disable.
void applyModelControls(Kinexa&) {}

}  // namespace kinexa
