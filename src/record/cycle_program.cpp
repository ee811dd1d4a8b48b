#include "record/cycle_program.h"

namespace kinexa {

void stepCycle(Kinexa&) {}

}  // namespace kinexa
