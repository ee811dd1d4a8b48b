// What the link shows of its values: the model picture, the identity line and the live
// values of the poll. Each text is built from the aggregate's values, so front ends without
// a window (kinexa-cli) can print the same text.
#pragma once

#include <string>

namespace kinexa {

struct Kinexa;

// Shows the identified model's picture and hides the others (all hidden for no model).
void showModelPicture(Kinexa& k);
void showIdentityLine(Kinexa& k);

// The live position with the decimals the drive's parameters ask for, e.g. " +12.34  ".
std::string positionText(const Kinexa& k);
void showPosition(Kinexa& k);
void showSpeed(Kinexa& k);
void showCurrent(Kinexa& k);
void showVoltage(Kinexa& k);

}  // namespace kinexa
