// Windows-1252, the tool's 8-bit text, to and from UTF-16 code units, one character at a time:
// every front end converts its toolkit's strings with these. Bytes 0x80 to 0x9F follow the
// code page; the five it leaves free keep their C1 code points, so every byte survives a round
// trip.
#pragma once

#include <array>
#include <cstddef>

namespace kinexa {

inline constexpr std::array<char16_t, 32> kCp1252HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t cp1252ToUnicode(unsigned char byte) {
  return (byte >= 0x80 && byte < 0xA0) ? kCp1252HighControls[byte - 0x80] : char16_t{byte};
}

// The byte of a UTF-16 code unit; '?' for a character the code page lacks.
constexpr char unicodeToCp1252(char16_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  for (std::size_t i = 0; i < kCp1252HighControls.size(); ++i)
    if (kCp1252HighControls[i] == code) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace kinexa
