// Paints a picture's display list (ui/picture.h) with Qt.
#pragma once

#include <QPainter>

#include "ui/picture.h"

namespace kinexa::gui {

// Runs the operations in order on `painter`, in the picture's pixels (scale the painter for
// another size); consecutive lines of one pen go out as one polyline, so a diagram of
// thousands of segments paints quickly. Texts are in the window's sans-serif family.
void paintPicture(QPainter& painter, const Picture& picture);

}  // namespace kinexa::gui
