// Paints a picture's display list from the window model with Qt.
#pragma once

#include <QPainter>
#include <span>

#include "ui/window_model.h"

namespace kinexa::gui {

// Runs the operations in order on `painter`; consecutive lines of one pen go out as one
// polyline, so a diagram of thousands of segments paints quickly.
void paintCanvas(QPainter& painter, std::span<const CanvasOp> ops);

}  // namespace kinexa::gui
