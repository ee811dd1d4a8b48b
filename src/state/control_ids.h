// Every control of the main window that the tool names, as one enum checked at compile time.
// The names are listed per part of the window in state/controls/*.def; the window design
// (app/window_design.h) gives each its kind, place and look.
#pragma once

namespace kinexa {

// The order of the lists is the order of the window's rows: later controls lie above
// earlier ones (the start panel above the pages), so the lists must not be sorted.
enum class ControlId : int {
  None = -1,  // no control: a field or list a table row does not have
// clang-format off
#define KINEXA_CONTROL(name) name,
#include "state/controls/shell_controls.def"
#include "state/controls/positioning_controls.def"
#include "state/controls/parameter_controls.def"
#include "state/controls/service_controls.def"
#undef KINEXA_CONTROL
  // clang-format on
  Count,  // keep last
};

constexpr int kControlCount = static_cast<int>(ControlId::Count);

}  // namespace kinexa
