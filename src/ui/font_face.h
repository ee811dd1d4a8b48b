// The window's sans-serif TrueType face, as the core paints and measures texts with it: the
// first file of platform/font_files.h's list that loads, read once per run and kept.
#pragma once

struct stbtt_fontinfo;

namespace kinexa {

// The bold face, or the regular one where the system has no bold one; nullptr where the system
// has neither (the callers then use their built-in pixel font or character widths).
const stbtt_fontinfo* sansFace(bool bold);

}  // namespace kinexa
