/*
 * Converts text between Windows-1252 and UTF-8, going through the code point of each character.
 * Both encodings agree on ASCII, and 0xA0 to 0xFF equal their code points, so only 0x80 to 0x9F
 * need the table, read by index one way and searched the other.
 */
#include "state/windows1252.h"

#include <cstdint>

namespace kinexa {

namespace {

// Code points of 0x80..0x9F; 0 marks the five bytes Windows-1252 leaves undefined.
constexpr std::uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes are enough, as the callers pass nothing above 0xFFFD. Example: 0xFC gives 0xC3 0xBC.
void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string toUtf8(const std::string& windows1252) {
  std::string out;
  for (char c : windows1252) {
    // A plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
    // miss the table.
    const auto byte = static_cast<unsigned char>(c);
    std::uint32_t cp = byte;
    if (byte >= 0x80 && byte < 0xA0) cp = kHighControls[byte - 0x80];
    appendUtf8(out, cp == 0 ? 0xFFFD : cp);
  }
  return out;
}

std::string toTerminal(const std::string& windows1252) {
  std::string out;
  for (char c : windows1252) {
    const auto byte = static_cast<unsigned char>(c);
    std::uint32_t cp = byte;
    if (byte >= 0x80 && byte < 0xA0) cp = kHighControls[byte - 0x80];
    if (cp == 0 || (cp < 0x20 && byte != '\t')) cp = '?';  // never pass control bytes through
    appendUtf8(out, cp);
  }
  return out;
}

std::string fromUtf8(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // 0xC0 and 0xC1 could only begin overlong forms, so they get length 1 and count as invalid.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    std::uint32_t cp = lead;
    bool valid = lead < 0x80 || (length > 1 && lead < 0xF5 && i + length <= utf8.size());
    if (valid && length > 1) {
      // Masks off the length bits. For 0xE2 0x82 0xAC this leaves 2, and the loop makes it 0x82,
      // then 0x20AC, which the table search turns into byte 0x80.
      cp = lead & (0x7F >> length);
      for (std::size_t n = 1; n < length && valid; ++n) {
        const auto next = static_cast<unsigned char>(utf8[i + n]);
        valid = (next & 0xC0) == 0x80;
        cp = (cp << 6) | (next & 0x3F);
      }
    }
    if (!valid) {  // a byte of another encoding: kept as it is
      // Only one byte is consumed, so the bytes after it are examined afresh and a valid character
      // there is still found.
      out += utf8[i++];
      continue;
    }
    i += length;
    char byte = '?';
    if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100)) {
      byte = static_cast<char>(cp);
    } else {
      for (std::uint32_t b = 0; b < 32; ++b)
        if (kHighControls[b] == cp && cp != 0) byte = static_cast<char>(0x80 + b);
    }
    out += byte;
  }
  return out;
}

}  // namespace kinexa
