// The parameter write handlers: every "Set" button and parameter choice list.
#pragma once

#include <vector>

#include "params/store.h"

namespace kinexa {

struct Kinexa;
enum class ControlId : int;

// Binds every handler to its control; called once by window creation.
void bindParameterHandlers(Kinexa& k);

// How the operator changes one parameter in the window.
struct ParameterControl {
  enum class Kind { SetButton, List, BitField } kind;
  ControlId control;             // the "Set" button or the list
  ControlId entry;               // "Set" buttons: the entry field
  std::vector<ControlId> lists;  // bit fields: every list of the group, bit 0 first
};

// The control that changes parameter `number` of the family on the identified model and is
// enabled now; false when the model has none (or the motion lock holds it).
bool findParameterControl(const Kinexa& k, Family family, int number, ParameterControl& out);

}  // namespace kinexa
