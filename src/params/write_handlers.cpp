#include "params/write_handlers.h"

#include "app/kinexa.h"

namespace kinexa {

// The write handlers are not built yet.
void bindParameterHandlers(Kinexa&) {}

}  // namespace kinexa
