/*
 * Paints a picture's list of operations with GDI, scaled to a given pixel area, and picks the font
 * family the window's texts use. The painter walks the operations in order and keeps a current
 * pen, a current position and a collected path, which it draws when another kind of operation
 * follows. Pens, brushes and fonts come from shared caches, so the painter does not delete what it
 * selects. The caller's drawing context is saved before the changes and restored after them.
 */
#include "frontend/win32/gdi_canvas.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frontend/win32/text_codec.h"
#include "ui/window_rules.h"

namespace kinexa::win32 {

namespace {

// Picture colours hold red in the high byte and a COLORREF holds it in the low one: 0x112233
// becomes 0x332211.
COLORREF toColorRef(std::uint32_t rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The picture's coordinates in the area's pixels.
struct Scale {
  // A picture 200 wide painted over 300 pixels has x = 1.5, so position 5 lands on pixel 8 (7.5
  // rounded).
  double x = 1;
  double y = 1;
  int px(int v) const { return static_cast<int>(std::lround(v * x)); }
  int py(int v) const { return static_cast<int>(std::lround(v * y)); }
  // Lengths that are not bound to an axis: pen widths, font sizes, corner radii.
  int size(int v) const { return std::max(1, static_cast<int>(std::lround(v * std::min(x, y)))); }
};

// The pens, brushes and fonts of the pictures, made once: the diagram is painted at every
// poll, with the same few of each. Kept for the program's life; a bound keeps a picture of
// ever new colours from growing them without end.
template <typename Key>
HGDIOBJ cached(std::map<Key, HGDIOBJ>& objects, const Key& key, HGDIOBJ (*make)(const Key&)) {
  // `make` is a plain function pointer and cannot capture anything, so the key must hold all that
  // tells one object from another.
  const auto found = objects.find(key);
  if (found != objects.end()) return found->second;
  if (objects.size() >= 64) {
    for (auto& [unused, object] : objects) DeleteObject(object);
    objects.clear();
  }
  return objects[key] = make(key);
}

HBRUSH brushOf(COLORREF color) {
  static std::map<COLORREF, HGDIOBJ> brushes;
  return static_cast<HBRUSH>(cached<COLORREF>(
      brushes, color, [](const COLORREF& c) { return static_cast<HGDIOBJ>(CreateSolidBrush(c)); }));
}

HPEN penOf(int width, COLORREF color) {
  static std::map<std::pair<int, COLORREF>, HGDIOBJ> pens;
  return static_cast<HPEN>(
      cached<std::pair<int, COLORREF>>(pens, {width, color}, [](const std::pair<int, COLORREF>& p) {
        return static_cast<HGDIOBJ>(CreatePen(PS_SOLID, p.first, p.second));
      }));
}

HFONT fontOf(int pixels, bool bold) {
  static std::map<std::pair<int, bool>, HGDIOBJ> fonts;
  return static_cast<HFONT>(
      cached<std::pair<int, bool>>(fonts, {pixels, bold}, [](const std::pair<int, bool>& f) {
        // A negative height asks for the size of the characters themselves, without the extra
        // space above them.
        return static_cast<HGDIOBJ>(
            CreateFontW(-f.first, 0, 0, 0, f.second ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                        DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                        DEFAULT_PITCH | FF_SWISS, windowFontFamily(false).c_str()));
      }));
}

void fillArea(HDC dc, const RECT& area, COLORREF color) {
  FillRect(dc, &area, brushOf(color));
}

void fillGradient(HDC dc, const RECT& area, std::uint32_t top, std::uint32_t bottom) {
  TRIVERTEX vertices[2] = {};
  vertices[0].x = area.left;
  vertices[0].y = area.top;
  // Gradient channels have 16 bits with the colour in the upper eight: 0x80 becomes 0x8000.
  vertices[0].Red = static_cast<COLOR16>(((top >> 16) & 0xFF) << 8);
  vertices[0].Green = static_cast<COLOR16>(((top >> 8) & 0xFF) << 8);
  vertices[0].Blue = static_cast<COLOR16>((top & 0xFF) << 8);
  vertices[1].x = area.right;
  vertices[1].y = area.bottom;
  vertices[1].Red = static_cast<COLOR16>(((bottom >> 16) & 0xFF) << 8);
  vertices[1].Green = static_cast<COLOR16>(((bottom >> 8) & 0xFF) << 8);
  vertices[1].Blue = static_cast<COLOR16>((bottom & 0xFF) << 8);
  GRADIENT_RECT rect = {0, 1};
  GradientFill(dc, vertices, 2, &rect, 1, GRADIENT_FILL_RECT_V);
}

// The first of the families the look names that this system has (the last when none).
std::wstring availableFamily(const std::vector<std::string>& families) {
  HDC screen = GetDC(nullptr);
  std::wstring chosen;
  for (const std::string& family : families) {
    LOGFONTW wanted = {};
    wanted.lfCharSet = DEFAULT_CHARSET;
    const std::wstring name = fromCp1252(family);
    lstrcpynW(wanted.lfFaceName, name.c_str(), LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExW(
        screen, &wanted,
        [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM data) -> int {
          *reinterpret_cast<bool*>(data) = true;
          // Returning 0 ends the enumeration, since one match is enough to know the family exists.
          return 0;
        },
        reinterpret_cast<LPARAM>(&found), 0);
    // Set before the test, so the last name tried remains when none is found; an empty list gives
    // an empty name.
    chosen = name;
    if (found) break;
  }
  ReleaseDC(nullptr, screen);
  return chosen;
}

}  // namespace

const std::wstring& windowFontFamily(bool monospace) {
  // Looked up at the first call and kept, so a later change of the look's families has no effect.
  static const std::wstring proportional = availableFamily(windowLook().fontFamilies);
  static const std::wstring fixed = availableFamily(windowLook().monospaceFamilies);
  return monospace ? fixed : proportional;
}

void paintPicture(HDC dc, const Picture& picture, int width, int height) {
  const RECT whole = {0, 0, width, height};
  // The picture contract: painted on its background, every line covering its end point.
  fillArea(dc, whole, toColorRef(kPictureBackground));
  // The area has been filled by now, so a picture without a size still clears it, and the
  // divisions below are kept from a zero divisor.
  if (picture.width <= 0 || picture.height <= 0) return;
  const Scale scale{static_cast<double>(width) / picture.width,
                    static_cast<double>(height) / picture.height};
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, 0, 0, width, height);
  SetBkMode(dc, TRANSPARENT);
  // Without a brush the rectangles below are outlines and leave what they enclose as it was.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  HGDIOBJ originalPen = SelectObject(dc, penOf(1, RGB(0, 0, 0)));
  HGDIOBJ originalFont = GetCurrentObject(dc, OBJ_FONT);
  std::vector<POINT> line;  // the pen's path since its last move
  POINT at = {0, 0};
  const auto flush = [&] {
    if (line.size() > 1 && kLineEndPixelDrawn) {
      // GDI leaves a line's last pixel out; the picture's lines end on it.
      const POINT end = line.back();
      const POINT before = line[line.size() - 2];
      // The extra segment starts on the end point, and its own left-out pixel is the neighbour: a
      // line arriving at (10, 5) from the left gets one from (10, 5) to (11, 5).
      const POINT tip[2] = {end, {end.x + (end.x >= before.x ? 1 : -1), end.y}};
      Polyline(dc, tip, 2);
    }
    if (line.size() > 1) Polyline(dc, line.data(), static_cast<int>(line.size()));
    line.clear();
  };
  for (const PictureOp& op : picture.ops) {
    // The path has to be drawn before a Pen operation changes the pen it was collected under, and
    // before later shapes cover it.
    if (op.kind != PictureOpKind::LineTo) flush();
    const RECT area = {scale.px(op.x), scale.py(op.y), scale.px(op.x2), scale.py(op.y2)};
    switch (op.kind) {
      case PictureOpKind::Pen:
        SelectObject(dc, penOf(scale.size(op.size), toColorRef(op.color)));
        break;
      case PictureOpKind::FillRect:
        fillArea(dc, area, toColorRef(op.color));
        break;
      case PictureOpKind::MoveTo:
        at = {scale.px(op.x), scale.py(op.y)};
        break;
      case PictureOpKind::LineTo:
        // After a flush the path begins again at the last position, so a line goes on across a
        // change of pen.
        if (line.empty()) line.push_back(at);
        at = {scale.px(op.x), scale.py(op.y)};
        line.push_back(at);
        break;
      case PictureOpKind::Rect: {
        const int corner = op.size > 0 ? 2 * scale.size(op.size) : 0;
        // RoundRect leaves out the right and bottom edge, hence the + 1. It takes the corner
        // ellipse's full width, hence twice the radius.
        RoundRect(dc, area.left, area.top, area.right + 1, area.bottom + 1, corner, corner);
        break;
      }
      case PictureOpKind::Gradient:
        fillGradient(dc, area, op.color, op.color2);
        break;
      case PictureOpKind::Text: {
        // A text index beyond the table skips the operation.
        if (op.text >= picture.texts.size()) break;
        SelectObject(dc, fontOf(scale.size(op.size), op.bold));
        const UINT anchor = op.anchor == TextAnchor::Middle ? TA_CENTER
                            : op.anchor == TextAnchor::End  ? TA_RIGHT
                                                            : TA_LEFT;
        SetTextAlign(dc, TA_BASELINE | anchor | TA_NOUPDATECP);
        SetTextColor(dc, toColorRef(op.color));
        const std::wstring text = fromCp1252(picture.texts[op.text]);
        TextOutW(dc, scale.px(op.x), scale.py(op.y), text.c_str(), static_cast<int>(text.size()));
        break;
      }
    }
  }
  // A path at the end of the list has no later operation to draw it.
  flush();
  SelectObject(dc, originalPen);
  SelectObject(dc, originalFont);
  RestoreDC(dc, saved);
}

}  // namespace kinexa::win32
