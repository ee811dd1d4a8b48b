// Every control of the main window that the tool names, as one enum checked at compile time.
// The names are listed per part of the window in state/controls/*.def; the window design
// (app/window_design.h) gives each its kind, place and look.
#pragma once

namespace kinexa {

enum class ControlId : int {
  None = -1,  // no control: a field or list a table row does not have
#define KINEXA_CONTROL(name) name,
#include "state/controls/parameter_controls.def"
#include "state/controls/positioning_controls.def"
#include "state/controls/service_controls.def"
#include "state/controls/shell_controls.def"
#undef KINEXA_CONTROL
  Count,  // keep last
};

constexpr int kControlCount = static_cast<int>(ControlId::Count);

}  // namespace kinexa
