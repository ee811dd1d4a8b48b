// A picture as a display list: the core draws every picture of the tool into one (the trend
// diagram, the drive picture, the report's and the export's diagram); a front end only paints
// the list, and the core writes the same list as PNG, SVG and PDF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kinexa {

enum class PictureOpKind : std::uint8_t {
  Pen,       // line colour `color` and width `size` for the lines and outlines that follow
  FillRect,  // fills (x, y) to (x2, y2), right and bottom edge excluded, with `color`
  MoveTo,    // the pen to (x, y)
  LineTo,    // a line from the pen to (x, y); the pen stays there (a polyline until a move)
  Rect,      // outlines (x, y) to (x2, y2) with the pen, corners rounded by `size` pixels
  Gradient,  // fills (x, y) to (x2, y2) from `color` at the top to `color2` at the bottom
  Text,      // texts[text] in `color`, `size` pixels, at (x, y) on its baseline; see anchor
};

// Where a text's x lies: at its start, its middle or its end.
enum class TextAnchor : std::uint8_t { Start, Middle, End };

struct PictureOp {
  PictureOpKind kind = PictureOpKind::MoveTo;
  TextAnchor anchor = TextAnchor::Start;
  bool bold = false;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t x2 = 0;
  std::int32_t y2 = 0;
  std::uint32_t color = 0;   // 0xRRGGBB
  std::uint32_t color2 = 0;  // gradients: the bottom colour
  std::int32_t size = 1;     // pen width, corner radius or font size, by kind
  std::uint32_t text = 0;    // index into Picture::texts
};

// Coordinates are the picture's pixels from its top left corner; points may lie outside it (a
// curve that leaves the picture is clipped when painted). Texts are Windows-1252, in the one
// sans-serif family of the window.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<PictureOp> ops;
  std::vector<std::string> texts;
};

// Empties the list for a new drawing of that size, keeping its capacity: redrawing a picture of
// the same size allocates nothing.
void clearPicture(Picture& p, int width, int height);
void setPen(Picture& p, std::uint32_t color, int width);
void fillRect(Picture& p, int x, int y, int x2, int y2, std::uint32_t color);
void moveTo(Picture& p, int x, int y);
void lineTo(Picture& p, int x, int y);
void outlineRect(Picture& p, int x, int y, int x2, int y2, int cornerRadius = 0);
void fillGradient(Picture& p, int x, int y, int x2, int y2, std::uint32_t top,
                  std::uint32_t bottom);
void drawText(Picture& p, int x, int baseline, const std::string& text, std::uint32_t color,
              int fontSize, bool bold = false, TextAnchor anchor = TextAnchor::Start);

// The width in pixels a text takes at least room for, for laying out labels without a font
// at hand: generous character widths of the window's sans-serif family (DejaVu Sans is the
// widest of those that stand in for it).
int textWidth(const std::string& text, int fontSize, bool bold);

inline bool operator==(const PictureOp& a, const PictureOp& b) {
  return a.kind == b.kind && a.anchor == b.anchor && a.bold == b.bold && a.x == b.x && a.y == b.y &&
         a.x2 == b.x2 && a.y2 == b.y2 && a.color == b.color && a.color2 == b.color2 &&
         a.size == b.size && a.text == b.text;
}

}  // namespace kinexa
