#include "app/window_design.h"

namespace kinexa {

std::span<const ControlSpec> servicePagesDesign() { return {}; }

}  // namespace kinexa
