// How much room the headless window's texts take: the same TrueType face the core's picture
// painter uses (platform/font_files.h), measured with its advances and kerning, so that what
// is laid out is what is painted. Without a font file on the system, the core's generous
// character widths (ui/picture.h) stand in.
#pragma once

#include <string>
#include <vector>

#include "ui/window_layout.h"

namespace kinexa::headless {

struct FontSpec {
  int pixels = 11;
  bool bold = true;
};

int textWidth(const std::string& text, FontSpec font);
// The height of one line, and where the baseline lies below a line's top.
int lineHeight(FontSpec font);
int ascent(FontSpec font);

// The family name of the face the texts of that font are painted in ("DejaVu Sans"); empty
// when no font file was found and the core's pixel font stands in.
std::string fontFamily(FontSpec font);

// A text's lines at the line feeds (a CR before one is dropped), each wrapped at `width`
// pixels between words when `wrap` (a word longer than the width stands on a line of its own).
std::vector<std::string> textLines(const std::string& text, FontSpec font, bool wrap, int width);

// The room a label's text takes: single lines by their width, wrapping ones at `wrapWidth`.
TextExtent measureText(const std::string& text, FontSpec font, int wrapWidth);

}  // namespace kinexa::headless
