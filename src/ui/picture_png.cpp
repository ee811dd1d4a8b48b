/*
 * Turns a picture's display list into RGB pixels, and those into PNG bytes or a PNG file.
 * paintPicture starts from a white image and replays the operations in order, so a later one
 * covers an earlier one; it keeps the pen's colour, width and position between them and hands the
 * shapes to a Painter. Lines, outlines, gradients and letters all end in the painter's blend,
 * which drops points outside the image. encodePng reports a failure as an empty result, which
 * writePicturePng turns into a failed status before it touches the file.
 */
#include "ui/picture_png.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "base/cp1252.h"
#include "platform/files.h"
#include "stb_easy_font.h"
#include "stb_image_write.h"
#include "stb_truetype.h"
#include "ui/font_face.h"

namespace kinexa {

namespace {

// The character a Windows-1252 byte stands for.
int codepointOf(unsigned char byte) {
  return cp1252ToUnicode(byte);
}

// Draws into an image it does not own: the image must outlive the painter. It keeps no pen between
// calls, so colour and width come with each one.
class Painter {
 public:
  Painter(RgbImage& image, PictureFont font) : image_(image), font_(font) {}

  // Covers one pixel with `color` at `alpha` (0 to 255) over what is there.
  void blend(int x, int y, std::uint32_t color, int alpha) {
    if (x < 0 || y < 0 || x >= image_.width || y >= image_.height || alpha <= 0) return;
    std::uint8_t* p = &image_.pixels[(static_cast<std::size_t>(y) * image_.width + x) * 3];
    const int channels[3] = {static_cast<int>((color >> 16) & 0xFF),
                             static_cast<int>((color >> 8) & 0xFF), static_cast<int>(color & 0xFF)};
    // Adding 127 before the division rounds to the nearest value: black at alpha 128 over white
    // gives (255 * 127 + 127) / 255 = 127. At alpha 255 the old value drops out entirely.
    for (int c = 0; c < 3; ++c)
      p[c] = static_cast<std::uint8_t>((channels[c] * alpha + p[c] * (255 - alpha) + 127) / 255);
  }

  void fill(int x, int y, int x2, int y2, std::uint32_t color) {
    // Clipping before the loops keeps a rectangle far larger than the image cheap; one that is
    // empty or lies outside runs no loop at all.
    x = std::max(x, 0);
    y = std::max(y, 0);
    x2 = std::min(x2, image_.width);
    y2 = std::min(y2, image_.height);
    for (int row = y; row < y2; ++row)
      for (int col = x; col < x2; ++col) blend(col, row, color, 255);
  }

  void gradient(int x, int y, int x2, int y2, std::uint32_t top, std::uint32_t bottom) {
    // One less than the number of rows, so that the last row gets exactly the bottom colour; at
    // least 1, or a single row would divide by zero. From 232 to 112 over 49 rows, row 24 gets 232
    // - 120 * 24 / 48 = 172.
    const int rows = std::max(y2 - y - 1, 1);
    for (int row = y; row < y2; ++row) {
      std::uint32_t color = 0;
      for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((top >> shift) & 0xFF);
        const int b = static_cast<int>((bottom >> shift) & 0xFF);
        color |= static_cast<std::uint32_t>(a + (b - a) * (row - y) / rows) << shift;
      }
      fill(x, row, x2, row + 1, color);
    }
  }

  // A line of `width` pixels: a square of that size at every point of the one-pixel line.
  void line(int x0, int y0, int x1, int y1, std::uint32_t color, int width) {
    // Points far outside (a curve that left the picture) are brought near it first, keeping
    // the line's direction, so that the walk stays short.
    const int limit = 4 * std::max(image_.width, image_.height) + 64;
    // For an 81-pixel picture the limit is 388, and longer lines are cut to the square from -194
    // to 388. The margin around the picture keeps the cut ends out of sight.
    if (std::abs(x0) > limit || std::abs(y0) > limit || std::abs(x1) > limit ||
        std::abs(y1) > limit) {
      if (!clipToBox(x0, y0, x1, y1, -limit / 2, limit)) return;
    }
    width = std::max(width, 1);
    // An even width cannot be centred and leans right and down: width 2 covers x0 and x0 + 1,
    // width 3 covers x0 - 1 to x0 + 1.
    const int before = (width - 1) / 2;
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    // Bresenham's walk with dy kept negative, so one error term serves all directions. A step may
    // move x, y or both: (0, 0) to (2, 1) paints (0, 0), (1, 1) and (2, 1).
    int error = dx + dy;
    for (;;) {
      if (width == 1) {
        blend(x0, y0, color, 255);
      } else {
        fill(x0 - before, y0 - before, x0 - before + width, y0 - before + width, color);
      }
      if (x0 == x1 && y0 == y1) break;
      const int twice = 2 * error;
      if (twice >= dy) {
        error += dy;
        x0 += sx;
      }
      if (twice <= dx) {
        error += dx;
        y0 += sy;
      }
    }
  }

  void outline(int x, int y, int x2, int y2, int radius, std::uint32_t color, int width) {
    // At most half the shorter side, so that the straight sides never run past each other: an
    // outline 10 by 6 gets a radius of 3 at most.
    radius = std::clamp(radius, 0, std::min(x2 - x, y2 - y) / 2);
    line(x + radius, y, x2 - radius, y, color, width);
    line(x2, y + radius, x2, y2 - radius, color, width);
    line(x2 - radius, y2, x + radius, y2, color, width);
    line(x, y2 - radius, x, y + radius, color, width);
    if (radius == 0) return;
    // Quarter circles, each as short lines.
    const struct {
      int cx, cy, sx, sy;
    } corners[] = {{x + radius, y + radius, -1, -1},
                   {x2 - radius, y + radius, 1, -1},
                   {x2 - radius, y2 - radius, 1, 1},
                   {x + radius, y2 - radius, -1, 1}};
    // More steps for larger corners keep the arcs smooth: radius 4 takes 8. Each arc starts where
    // a vertical side ends and closes at a horizontal one; sx and sy point from its centre towards
    // the corner.
    const int steps = std::max(4, radius * 2);
    for (const auto& c : corners) {
      int px = c.cx + c.sx * radius;
      int py = c.cy;
      for (int i = 1; i <= steps; ++i) {
        const double angle = 1.5707963267948966 * i / steps;
        const int nx = c.cx + c.sx * static_cast<int>(std::lround(radius * std::cos(angle)));
        const int ny = c.cy + c.sy * static_cast<int>(std::lround(radius * std::sin(angle)));
        line(px, py, nx, ny, color, width);
        px = nx;
        py = ny;
      }
    }
  }

  void text(const PictureOp& op, const std::string& text) {
    const stbtt_fontinfo* face = font_ == PictureFont::System ? sansFace(op.bold) : nullptr;
    if (face == nullptr) {
      pixelFontText(op, text);
      return;
    }
    const float scale = stbtt_ScaleForMappingEmToPixels(face, static_cast<float>(op.size));
    float width = 0;
    // The width must come from the same advance(), kerning included, that moves the pen below, or
    // centred and right-aligned texts would be off.
    for (std::size_t i = 0; i < text.size(); ++i) width += advance(*face, scale, text, i);
    float pen = static_cast<float>(op.x) - anchorShift(op.anchor, width);
    std::vector<std::uint8_t> glyph;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const int codepoint = codepointOf(static_cast<unsigned char>(text[i]));
      // The pen keeps its fraction, and the glyph is rasterised with it: at 10.25 the shift is
      // 0.25 and the bitmap is placed from column 10. Rounding the pen instead would make the
      // letter spacing uneven.
      const float shift = pen - std::floor(pen);
      int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
      stbtt_GetCodepointBitmapBoxSubpixel(face, codepoint, scale, scale, shift, 0, &x0, &y0, &x1,
                                          &y1);
      const int w = x1 - x0;
      const int h = y1 - y0;
      // A space has an empty box: nothing is painted, but the pen still advances.
      if (w > 0 && h > 0) {
        glyph.assign(static_cast<std::size_t>(w) * h, 0);
        stbtt_MakeCodepointBitmapSubpixel(face, glyph.data(), w, h, w, scale, scale, shift, 0,
                                          codepoint);
        const int left = static_cast<int>(std::floor(pen)) + x0;
        for (int row = 0; row < h; ++row)
          for (int col = 0; col < w; ++col)
            blend(left + col, op.y + y0 + row, op.color,
                  glyph[static_cast<std::size_t>(row) * w + col]);
      }
      pen += advance(*face, scale, text, i);
    }
  }

 private:
  static float anchorShift(TextAnchor anchor, float width) {
    return anchor == TextAnchor::Middle ? width / 2 : anchor == TextAnchor::End ? width : 0;
  }

  // The step from character i to the next in pixels, with the kerning of the pair; the last
  // character has no partner and gets its plain advance.
  static float advance(const stbtt_fontinfo& face, float scale, const std::string& text,
                       std::size_t i) {
    const int codepoint = codepointOf(static_cast<unsigned char>(text[i]));
    int advanceWidth = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&face, codepoint, &advanceWidth, &bearing);
    if (i + 1 < text.size())
      advanceWidth += stbtt_GetCodepointKernAdvance(
          &face, codepoint, codepointOf(static_cast<unsigned char>(text[i + 1])));
    return static_cast<float>(advanceWidth) * scale;
  }

  // Without a font file: stb's pixel font, whose letters stand 7 units above the baseline,
  // scaled to the size. ASCII only; other bytes show as '?'.
  void pixelFontText(const PictureOp& op, const std::string& text) {
    std::string ascii(text);
    for (char& c : ascii)
      if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) c = '?';
    // Never below the font's own size, where thin strokes could vanish: size 20 gives unit 2 and a
    // top 14 pixels above the baseline, while sizes under 10 all give unit 1. Bold has no effect
    // here.
    const float unit = std::max(1.0f, static_cast<float>(op.size) / 10.0f);
    const float width = static_cast<float>(stb_easy_font_width(ascii.data())) * unit;
    const float left = static_cast<float>(op.x) - anchorShift(op.anchor, width);
    const float top = static_cast<float>(op.y) - 7 * unit;
    // 4 vertices of 16 bytes a quad; a letter takes at most a few quads.
    std::vector<unsigned char> vertices(ascii.size() * 16 * 4 * 16 + 64);
    unsigned char rgba[4] = {255, 255, 255, 255};
    const int quads = stb_easy_font_print(0, 0, ascii.data(), rgba, vertices.data(),
                                          static_cast<int>(vertices.size()));
    for (int q = 0; q < quads; ++q) {
      // Only x and y of each vertex are used, and corners 0 and 2 lie opposite each other, which
      // is enough for a rectangle. The colour comes from the operation, not from the vertices.
      float corner[4][2];
      for (int v = 0; v < 4; ++v)
        std::memcpy(corner[v], &vertices[(static_cast<std::size_t>(q) * 4 + v) * 16],
                    sizeof corner[v]);
      const auto at = [](float origin, float value, float scale) {
        return static_cast<int>(std::lround(origin + value * scale));
      };
      fill(at(left, corner[0][0], unit), at(top, corner[0][1], unit), at(left, corner[2][0], unit),
           at(top, corner[2][1], unit), op.color);
    }
  }

  // Cohen-Sutherland against the square [low, high]: false when the line misses it.
  static bool clipToBox(int& x0, int& y0, int& x1, int& y1, int low, int high) {
    // Worked in doubles, and the arguments are written back only on success. With the square -194
    // to 388, a line from (0, 0) to (1000, 500) is cut first to (776, 388), then to (388, 194),
    // keeping its slope.
    double ax = x0, ay = y0, bx = x1, by = y1;
    const auto code = [&](double x, double y) {
      return (x < low ? 1 : 0) | (x > high ? 2 : 0) | (y < low ? 4 : 0) | (y > high ? 8 : 0);
    };
    int ca = code(ax, ay), cb = code(bx, by);
    while (ca | cb) {
      // Both ends lie beyond the same side. Past this test the ends differ on the side being cut,
      // so the divisions below never divide by zero.
      if (ca & cb) return false;
      const int out = ca ? ca : cb;
      double x = 0, y = 0;
      if (out & 8) {
        x = ax + (bx - ax) * (high - ay) / (by - ay);
        y = high;
      } else if (out & 4) {
        x = ax + (bx - ax) * (low - ay) / (by - ay);
        y = low;
      } else if (out & 2) {
        y = ay + (by - ay) * (high - ax) / (bx - ax);
        x = high;
      } else {
        y = ay + (by - ay) * (low - ax) / (bx - ax);
        x = low;
      }
      if (out == ca) {
        ax = x;
        ay = y;
        ca = code(ax, ay);
      } else {
        bx = x;
        by = y;
        cb = code(bx, by);
      }
    }
    x0 = static_cast<int>(std::lround(ax));
    y0 = static_cast<int>(std::lround(ay));
    x1 = static_cast<int>(std::lround(bx));
    y1 = static_cast<int>(std::lround(by));
    return true;
  }

  RgbImage& image_;
  PictureFont font_;
};

// The write callback for stb_image_write, with the target vector as context. It appends, so the
// data may arrive in several pieces.
void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

RgbImage paintPicture(const Picture& picture, PictureFont font) {
  RgbImage image;
  image.width = std::max(picture.width, 0);
  image.height = std::max(picture.height, 0);
  // Three bytes a pixel, rows without padding, as blend and encodePng both count on. A negative
  // size has become 0 and leaves no pixels, so every blend is dropped.
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height * 3, 0xFF);
  Painter painter(image, font);
  std::uint32_t penColor = 0;
  int penWidth = 1;
  int penX = 0, penY = 0;
  for (const PictureOp& op : picture.ops) {
    switch (op.kind) {
      case PictureOpKind::Pen:
        penColor = op.color;
        penWidth = op.size;
        break;
      case PictureOpKind::FillRect:
        painter.fill(op.x, op.y, op.x2, op.y2, op.color);
        break;
      case PictureOpKind::MoveTo:
        penX = op.x;
        penY = op.y;
        break;
      case PictureOpKind::LineTo:
        // Until a Pen operation comes, lines are black and one pixel wide. The end point becomes
        // the next start, which makes successive LineTo operations a polyline.
        painter.line(penX, penY, op.x, op.y, penColor, penWidth);
        penX = op.x;
        penY = op.y;
        break;
      case PictureOpKind::Rect:
        painter.outline(op.x, op.y, op.x2, op.y2, op.size, penColor, penWidth);
        break;
      case PictureOpKind::Gradient:
        painter.gradient(op.x, op.y, op.x2, op.y2, op.color, op.color2);
        break;
      case PictureOpKind::Text:
        if (op.text < picture.texts.size()) painter.text(op, picture.texts[op.text]);
        break;
    }
  }
  return image;
}

// Empty for an image without pixels and when the encoder fails; bytes already collected are then
// cleared, so a partial PNG never reaches the caller.
std::vector<std::uint8_t> encodePng(const RgbImage& image) {
  std::vector<std::uint8_t> png;
  if (image.width <= 0 || image.height <= 0) return png;
  if (stbi_write_png_to_func(appendBytes, &png, image.width, image.height, 3, image.pixels.data(),
                             image.width * 3) == 0)
    png.clear();
  return png;
}

Status writePicturePng(const Picture& picture, const std::string& path) {
  const std::vector<std::uint8_t> png = encodePng(paintPicture(picture));
  // Returning here leaves a file already at the path as it was.
  if (png.empty()) return failed("the picture could not be encoded");
  return writeFileAtomically(path, png);
}

}  // namespace kinexa
