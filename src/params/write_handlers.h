// The parameter write handlers: every "Set" button and parameter choice list.
#pragma once

namespace kinexa {

struct Kinexa;

// Binds every handler to its control; called once by window creation.
void bindParameterHandlers(Kinexa& k);

}  // namespace kinexa
