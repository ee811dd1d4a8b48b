#include "ui/font_face.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/font_files.h"
#include "stb_truetype.h"

namespace kinexa {

namespace {

// A font file is a few hundred kilobytes; anything far larger is no font to read whole.
constexpr std::size_t kMaxFontBytes = 32u << 20;

// A face and the bytes it reads from; `ok` is false when no file of the list could be used.
struct Face {
  std::vector<std::uint8_t> data;
  stbtt_fontinfo info{};
  bool ok = false;
};

Face loadFace(bool bold) {
  Face face;
  for (const std::string& path : sansFontFiles(bold)) {
    if (!readFileStart(path, kMaxFontBytes, face.data).ok() || face.data.empty()) continue;
    const int offset = stbtt_GetFontOffsetForIndex(face.data.data(), 0);
    if (offset >= 0 && stbtt_InitFont(&face.info, face.data.data(), offset) != 0) {
      face.ok = true;
      return face;
    }
  }
  face.data.clear();
  return face;
}

}  // namespace

const stbtt_fontinfo* sansFace(bool bold) {
  static const Face regular = loadFace(false);
  static const Face boldFace = loadFace(true);
  if (bold && boldFace.ok) return &boldFace.info;
  return regular.ok ? &regular.info : nullptr;
}

}  // namespace kinexa
