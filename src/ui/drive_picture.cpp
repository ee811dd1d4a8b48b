#include "ui/drive_picture.h"

namespace kinexa {

namespace {

constexpr std::uint32_t kMetalTop = 0xE8ECF0;
constexpr std::uint32_t kMetalBottom = 0x707888;
constexpr std::uint32_t kEdge = 0x303848;
constexpr std::uint32_t kDisplay = 0x102040;
constexpr std::uint32_t kNameColour = 0x000080;

// A shaded part with its edge; the shading keeps one pixel inside the rounded corners.
void part(Picture& p, int x, int y, int x2, int y2, int cornerRadius) {
  const int inset = cornerRadius > 0 ? 1 : 0;
  fillGradient(p, x + inset, y + inset, x2 + 1 - inset, y2 + 1 - inset, kMetalTop, kMetalBottom);
  outlineRect(p, x, y, x2, y2, cornerRadius);
}

}  // namespace

void drawDrivePicture(Picture& p, const std::string& name) {
  clearPicture(p, kDrivePictureSize, kDrivePictureSize);
  setPen(p, kEdge, 1);
  part(p, 6, 14, 58, 64, 4);   // housing
  part(p, 58, 22, 66, 56, 0);  // flange
  part(p, 66, 34, 76, 44, 0);  // shaft
  // The display, dark and empty: a picture never shows a value that could be taken as live.
  fillRect(p, 12, 22, 53, 39, kDisplay);
  outlineRect(p, 12, 22, 52, 38);
  drawText(p, kDrivePictureSize / 2, 77, name, kNameColour, 10, true, TextAnchor::Middle);
}

}  // namespace kinexa
