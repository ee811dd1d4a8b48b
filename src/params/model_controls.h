// Which controls each drive model offers.
#pragma once

namespace kinexa {

struct Kinexa;

// Enables the parameter, diagnosis and reset controls the model in modelCode has and
// disables the others, and shows or hides the optional parameter pages; for model 8 the
// Ethernet service switches follow the bus type of identification row 3. Touches nothing
// else and gives the same window whatever the controls' state before, so it also ends the
// motion lock of the poll.
void applyModelControls(Kinexa& k);

}  // namespace kinexa
