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

// The window at its client area's size (the Form's geometry).
Picture renderWindow(const ShownWindow& shown, const OperatorInput& input);

}  // namespace kinexa::headless
