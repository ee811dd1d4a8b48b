// The raw terminal: while it is on, each timer tick serves it instead of the link.
#pragma once

namespace kinexa {

struct Kinexa;

void terminalStep(Kinexa& k);

}  // namespace kinexa
