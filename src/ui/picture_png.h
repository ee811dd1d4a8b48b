// A picture painted into pixels and written as PNG by the core, so that every front end
// exports the same picture and a test can look at it without a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"
#include "ui/picture.h"

namespace kinexa {

// Pixels of 3 bytes (red, green, blue), row by row from the top.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
};

// Where the letters of texts come from.
enum class PictureFont {
  System,   // the window's sans-serif font found on the system (platform/font_files.h), else
            // the built-in one
  BuiltIn,  // a plain pixel font: legible numbers on any system
};

// Paints the picture on white: lines with their pen's width, fills, outlines with rounded
// corners, gradients and texts.
RgbImage paintPicture(const Picture& picture, PictureFont font = PictureFont::System);

// The image as a PNG file's bytes; empty when it cannot be encoded (no pixels).
std::vector<std::uint8_t> encodePng(const RgbImage& image);

// Paints the picture and writes it as PNG to `path`, replaced atomically.
Status writePicturePng(const Picture& picture, const std::string& path);

}  // namespace kinexa
