/*
 * Records drawing calls as entries in Picture::ops, in call order; nothing is painted here. Order
 * matters, because outlines and lines use the pen set before them, and a line starts where the
 * last move or line ended.
 */
#include "ui/picture.h"

namespace kinexa {

void clearPicture(Picture& p, int width, int height) {
  p.width = width;
  p.height = height;
  // Pen entries go too, so a new drawing sets its pen again. Both lists are emptied together
  // because text entries refer to texts by index.
  p.ops.clear();
  p.texts.clear();
}

void setPen(Picture& p, std::uint32_t color, int width) {
  PictureOp op;
  op.kind = PictureOpKind::Pen;
  op.color = color;
  op.size = width;
  p.ops.push_back(op);
}

void fillRect(Picture& p, int x, int y, int x2, int y2, std::uint32_t color) {
  PictureOp op;
  op.kind = PictureOpKind::FillRect;
  op.x = x;
  op.y = y;
  op.x2 = x2;
  op.y2 = y2;
  op.color = color;
  p.ops.push_back(op);
}

void moveTo(Picture& p, int x, int y) {
  PictureOp op;
  op.kind = PictureOpKind::MoveTo;
  op.x = x;
  op.y = y;
  p.ops.push_back(op);
}

void lineTo(Picture& p, int x, int y) {
  PictureOp op;
  op.kind = PictureOpKind::LineTo;
  op.x = x;
  op.y = y;
  p.ops.push_back(op);
}

// The far corner belongs to the outline but not to a fill: an outline to 52, 38 matches a fillRect
// to 53, 39.
void outlineRect(Picture& p, int x, int y, int x2, int y2, int cornerRadius) {
  PictureOp op;
  op.kind = PictureOpKind::Rect;
  op.x = x;
  op.y = y;
  op.x2 = x2;
  op.y2 = y2;
  op.size = cornerRadius;
  p.ops.push_back(op);
}

void fillGradient(Picture& p, int x, int y, int x2, int y2, std::uint32_t top,
                  std::uint32_t bottom) {
  PictureOp op;
  op.kind = PictureOpKind::Gradient;
  op.x = x;
  op.y = y;
  op.x2 = x2;
  op.y2 = y2;
  op.color = top;
  op.color2 = bottom;
  p.ops.push_back(op);
}

void drawText(Picture& p, int x, int baseline, const std::string& text, std::uint32_t color,
              int fontSize, bool bold, TextAnchor anchor) {
  PictureOp op;
  op.kind = PictureOpKind::Text;
  op.x = x;
  op.y = baseline;
  op.color = color;
  op.size = fontSize;
  op.bold = bold;
  op.anchor = anchor;
  // Taken before the push, so it is the index the new text is about to get.
  op.text = static_cast<std::uint32_t>(p.texts.size());
  p.texts.push_back(text);
  p.ops.push_back(op);
}

// Example: "12.5" at size 10 adds up to 2240 and gives 23 pixels; in bold 2464, hence 25.
int textWidth(const std::string& text, int fontSize, bool bold) {
  // Advances in thousandths of the font size.
  int total = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      total += 640;
    } else if (c == '.' || c == ',' || c == ' ' || c == ':' || c == 'i' || c == 'l') {
      total += 320;
    } else if (c == '-' || c == '(' || c == ')') {
      total += 400;
    } else if (c == '+' || c == '=' || c == 'M' || c == 'W' || c == 'm' || c == 'w') {
      total += 840;
    } else {
      total += 720;
    }
  }
  if (bold) total = total * 11 / 10;
  // Adding 999 rounds up, so a fraction of a pixel still gets a whole one.
  return (total * fontSize + 999) / 1000;
}

}  // namespace kinexa
