// The headless window painted as one picture (ui/picture.h): every control on show as a plain
// classic Windows window draws it (grey face, white fields with sunken edges, raised buttons,
// navy bold text), the page on show of each page control with its tab strip, and the Image
// controls' own pictures stretched to their places. The core writes the picture as PNG.
#pragma once

#include "frontend/headless/operator_input.h"
#include "frontend/headless/shown_window.h"
#include "ui/picture.h"

namespace kinexa::headless {

// The colours of the window's face.
constexpr std::uint32_t kFace = 0xD4D0C8;
constexpr std::uint32_t kHighlight = 0xFFFFFF;
constexpr std::uint32_t kShadow = 0x808080;
constexpr std::uint32_t kDarkShadow = 0x404040;
constexpr std::uint32_t kFieldBackground = 0xFFFFFF;
constexpr std::uint32_t kGreyText = 0x808080;
constexpr std::uint32_t kTrough = 0xECE9E4;
constexpr std::uint32_t kSelection = 0x0A246A;  // a chosen item in a dropped list

// The window at its client area's size (the Form's geometry), with a list dropped open over
// it.
Picture renderWindow(const ShownWindow& shown, const OperatorInput& input);
// One control and what lies in it, at its own size, as if its page were on show.
Picture renderControl(const ShownWindow& shown, const OperatorInput& input, ControlId id);

// The colour a control's text is painted in: its own, else the window's navy; grey while it
// takes no input.
std::uint32_t shownTextColor(const ShownWindow& shown, ControlId id);

}  // namespace kinexa::headless
