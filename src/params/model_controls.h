// Which controls each drive model offers.
#pragma once

namespace kinexa {

struct Kinexa;

void applyModelControls(Kinexa& k);

}  // namespace kinexa
