// The window design: every control of the main window, by name. One table is the
// single source of truth from which both the window model and the Qt widgets are built.
#pragma once

#include <span>

#include "platform/window_model.h"

namespace kinexa {

enum class ControlId : int {
  Form1,
  PageControl1,
  TabSheet1,
  TabSheet2,
  PageControl2,
  TabSheet14,
  StatusBar1,
  Image3,
  Image4,
  Image5,
  Image6,
  Image7,
  Image8,
  Image9,
  Image12,
  Timer1,
  Count,  // keep last
};

std::span<const ControlSpec> windowDesign();

}  // namespace kinexa
