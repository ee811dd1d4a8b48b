/*
 * Walks a picture's op list in order and turns each op into PDF operators on the page, mapping
 * pixels to points with px and py. Consecutive lines are gathered in path and written as one
 * stroke once another kind of op or the end of the list comes. Everything is painted between
 * pdfBeginClip and pdfEndClip, so the clip and the pens set here end with the picture.
 */
#include "report/pdf_picture.h"

#include <algorithm>
#include <vector>

namespace kinexa {

namespace {

// Mixes each colour channel on its own, rounding to the nearest step: from 00h to FFh at a share
// of 0.5 gives 127.5 + 0.5 = 128, so 80h. A share outside 0 to 1 could spill into the neighbouring
// channel.
std::uint32_t blend(std::uint32_t top, std::uint32_t bottom, double share) {
  std::uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const double a = (top >> shift) & 0xFF;
    const double b = (bottom >> shift) & 0xFF;
    out |= static_cast<std::uint32_t>(a + (b - a) * share + 0.5) << shift;
  }
  return out;
}

}  // namespace

void paintPicture(PdfPage& page, const Picture& picture, double left, double top, double scale) {
  if (picture.width <= 0 || picture.height <= 0) return;
  const auto px = [&](double x) { return left + x * scale; };
  const auto py = [&](double y) { return top + y * scale; };
  pdfBeginClip(page, left, top, picture.width * scale, picture.height * scale);
  pdfStroke(page, 0, scale);
  // A polyline is stroked as one path, so that its joins are drawn as joins.
  std::vector<double> path;
  const auto strokePath = [&] {
    pdfPolyline(page, path);
    path.clear();
  };
  for (const PictureOp& op : picture.ops) {
    // PDF strokes with the pen in force at that moment, so the gathered line has to go out before
    // a Pen op changes it. Four numbers make two points; a lone move stays in path, and a Pen
    // between a move and its line keeps the start.
    if (op.kind != PictureOpKind::LineTo && path.size() >= 4) strokePath();
    switch (op.kind) {
      case PictureOpKind::Pen:
        pdfStroke(page, op.color, std::max(op.size, 1) * scale);
        break;
      case PictureOpKind::FillRect:
        pdfFillRect(page, px(op.x), py(op.y), (op.x2 - op.x) * scale, (op.y2 - op.y) * scale,
                    op.color);
        break;
      case PictureOpKind::MoveTo:
        path = {px(op.x), py(op.y)};
        break;
      case PictureOpKind::LineTo:
        // A line with no move before it starts where the picture's pen starts: its corner.
        if (path.empty()) path = {px(0), py(0)};
        path.push_back(px(op.x));
        path.push_back(py(op.y));
        break;
      case PictureOpKind::Rect:
        pdfOutlineRect(page, px(op.x), py(op.y), (op.x2 - op.x) * scale, (op.y2 - op.y) * scale,
                       op.size * scale);
        break;
      case PictureOpKind::Gradient: {
        // Bands of a pixel each (at most 64): smooth on paper, few operators.
        const int height = op.y2 - op.y;
        const int bands = std::clamp(height, 1, 64);
        for (int band = 0; band < bands; ++band) {
          const double y0 = op.y + static_cast<double>(height) * band / bands;
          const double y1 = op.y + static_cast<double>(height) * (band + 1) / bands;
          // Dividing by bands - 1 gives the first band exactly color and the last exactly color2;
          // a single band would divide by zero and takes color.
          pdfFillRect(page, px(op.x), py(y0), (op.x2 - op.x) * scale, (y1 - y0) * scale,
                      blend(op.color, op.color2, bands > 1 ? band / (bands - 1.0) : 0));
        }
        break;
      }
      case PictureOpKind::Text: {
        if (op.text >= picture.texts.size()) break;
        const std::string& text = picture.texts[op.text];
        const double size = op.size * scale;
        const double width = pdfTextWidth(text, op.bold, size);
        double x = px(op.x);
        if (op.anchor == TextAnchor::Middle) x -= width / 2;
        if (op.anchor == TextAnchor::End) x -= width;
        pdfText(page, x, py(op.y), text, op.bold, size, op.color);
        break;
      }
    }
  }
  if (path.size() >= 4) strokePath();
  pdfEndClip(page);
}

}  // namespace kinexa
