// A display-list picture painted onto a PDF page: its lines as vector lines, its texts in the
// page's standard fonts.
#pragma once

#include "report/pdf_writer.h"
#include "ui/picture.h"

namespace kinexa {

// Paints `picture` with its top left corner at (left, top), `scale` points to a pixel (pen
// widths and font sizes too), clipped to the picture's rectangle.
void paintPicture(PdfPage& page, const Picture& picture, double left, double top, double scale);

}  // namespace kinexa
