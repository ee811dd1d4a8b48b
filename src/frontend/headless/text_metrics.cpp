/*
 * Measures text in pixels for layout and painting, from the advances, kerning and vertical metrics
 * of the face that sansFace() gives for the weight. The widths, ascent and line height each fetch
 * that face anew and have a substitute when it is null, so callers need not check for a font. Line
 * breaking rests on textWidth(), and the extent of a label on the broken lines times the line
 * height.
 */
#include "frontend/headless/text_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/cp1252.h"
#include "stb_truetype.h"
#include "ui/font_face.h"
#include "ui/picture.h"

namespace kinexa::headless {

namespace {

// Takes an unsigned char because a plain char may be signed: a byte such as 0x80 (the euro sign,
// U+20AC) would otherwise arrive as a negative number.
int codepointOf(unsigned char byte) {
  return static_cast<int>(cp1252ToUnicode(byte));
}

}  // namespace

int textWidth(const std::string& text, FontSpec font) {
  const stbtt_fontinfo* face = sansFace(font.bold);
  if (face == nullptr) return kinexa::textWidth(text, font.pixels, font.bold);
  const float scale = stbtt_ScaleForMappingEmToPixels(face, static_cast<float>(font.pixels));
  float width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int codepoint = codepointOf(static_cast<unsigned char>(text[i]));
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(face, codepoint, &advance, &bearing);
    if (i + 1 < text.size())
      advance += stbtt_GetCodepointKernAdvance(
          face, codepoint, codepointOf(static_cast<unsigned char>(text[i + 1])));
    // Fractions are kept until the final rounding up, so errors do not add up: ten advances of 6.3
    // pixels give 63, not 70.
    width += static_cast<float>(advance) * scale;
  }
  return static_cast<int>(std::ceil(width));
}

std::string fontFamily(FontSpec font) {
  const stbtt_fontinfo* face = sansFace(font.bold);
  if (face == nullptr) return {};
  // The name table's family (name 1): Windows' UTF-16 in US English, else the Mac's Roman.
  int length = 0;
  if (const char* name =
          stbtt_GetFontNameString(face, &length, STBTT_PLATFORM_ID_MICROSOFT,
                                  STBTT_MS_EID_UNICODE_BMP, STBTT_MS_LANG_ENGLISH, 1)) {
    std::string family;
    // Two bytes make one unit, high byte first; the test on i + 1 keeps an odd last byte from
    // reading past the name.
    for (int i = 0; i + 1 < length; i += 2) {
      const char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(name[i]) << 8 |
                                                  static_cast<unsigned char>(name[i + 1]));
      family += unicodeToCp1252(unit);
    }
    return family;
  }
  if (const char* name = stbtt_GetFontNameString(face, &length, STBTT_PLATFORM_ID_MAC,
                                                 STBTT_MAC_EID_ROMAN, STBTT_MAC_LANG_ENGLISH, 1))
    return std::string(name, static_cast<std::size_t>(length));
  return {};
}

int ascent(FontSpec font) {
  const stbtt_fontinfo* face = sansFace(font.bold);
  // Eight tenths of the size, rounded up: 11 pixels give 97 / 10 = 9.
  if (face == nullptr) return (font.pixels * 8 + 9) / 10;
  const float scale = stbtt_ScaleForMappingEmToPixels(face, static_cast<float>(font.pixels));
  int rise = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(face, &rise, &descent, &gap);
  return static_cast<int>(std::ceil(static_cast<float>(rise) * scale));
}

int lineHeight(FontSpec font) {
  const stbtt_fontinfo* face = sansFace(font.bold);
  // Twelve tenths of the size, rounded up: 11 pixels give 141 / 10 = 14.
  if (face == nullptr) return (font.pixels * 12 + 9) / 10;
  const float scale = stbtt_ScaleForMappingEmToPixels(face, static_cast<float>(font.pixels));
  int rise = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(face, &rise, &descent, &gap);
  // The face gives descent as a negative number below the baseline, so subtracting it adds to the
  // height.
  return static_cast<int>(std::ceil(static_cast<float>(rise - descent + gap) * scale));
}

std::vector<std::string> textLines(const std::string& text, FontSpec font, bool wrap, int width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? end : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!wrap || textWidth(line, font) <= width) {
      lines.push_back(line);
    } else {
      // Word by word: a line takes words while they fit.
      std::string current;
      std::size_t at = 0;
      while (at < line.size()) {
        std::size_t next = line.find(' ', at);
        if (next == std::string::npos) next = line.size();
        const std::string word = line.substr(at, next - at);
        const std::string longer = current.empty() ? word : current + " " + word;
        // The test for an empty line lets a word wider than the width in, instead of pushing an
        // empty line before it.
        if (!current.empty() && textWidth(longer, font) > width) {
          lines.push_back(current);
          current = word;
        } else {
          current = longer;
        }
        at = next + 1;
      }
      lines.push_back(current);
    }
    // The last piece is pushed before this test, so empty text gives one empty line and "a\n"
    // gives two lines.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

TextExtent measureText(const std::string& text, FontSpec font, int wrapWidth) {
  const bool wraps = labelWraps(text);
  const std::vector<std::string> lines = textLines(text, font, wraps, wrapWidth);
  TextExtent extent;
  for (const std::string& line : lines)
    extent.width = std::max(extent.width, textWidth(line, font));
  // Empty text still counts as one line, so its height is never zero lines.
  extent.height = lineHeight(font) * static_cast<int>(lines.size());
  return extent;
}

}  // namespace kinexa::headless
