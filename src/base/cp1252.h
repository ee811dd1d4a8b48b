// Windows-1252, the tool's 8-bit text (the drive's, the window's, the files'), and the one table
// of it in the tree: every front end converts its toolkit's strings with cp1252ToUnicode and
// unicodeToCp1252, and every writer of UTF-8 (reports, terminals, JSON) with the functions below.
//
// Bytes 0x80 to 0x9F follow the code page. The five bytes it leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) stand for the C1 control characters of the same value (U+0081, ...), as the
// system's own conversion of the code page has them: every byte survives a round trip through
// a toolkit's string, and they are control characters wherever text is shown (a terminal shows
// '?' for them as for every control byte).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kinexa {

inline constexpr std::array<char16_t, 32> kCp1252HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t cp1252ToUnicode(unsigned char byte) {
  return (byte >= 0x80 && byte < 0xA0) ? kCp1252HighControls[byte - 0x80] : char16_t{byte};
}

// The byte of a character (a UTF-16 code unit or a code point); '?' for one the code page lacks.
constexpr char unicodeToCp1252(char32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<char>(code);
  for (std::size_t i = 0; i < kCp1252HighControls.size(); ++i)
    if (kCp1252HighControls[i] == code) return static_cast<char>(0x80 + i);
  return '?';
}

namespace cp1252_detail {

inline void appendUtf8(std::string& out, std::uint32_t cp) {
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

}  // namespace cp1252_detail

// Every byte as the character it stands for, control bytes included, so that the result is
// always valid UTF-8 (for files and JSON).
inline std::string toUtf8(std::string_view windows1252) {
  std::string out;
  out.reserve(windows1252.size());
  for (char c : windows1252)
    cp1252_detail::appendUtf8(out, cp1252ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

// For a terminal: control characters (C0 but TAB, DEL and C1, the five undefined bytes among
// them) become '?', so that no byte of a drive's text can steer the terminal.
inline std::string toTerminal(std::string_view windows1252) {
  std::string out;
  out.reserve(windows1252.size());
  for (char c : windows1252) {
    std::uint32_t cp = cp1252ToUnicode(static_cast<unsigned char>(c));
    if ((cp < 0x20 && cp != '\t') || (cp >= 0x7F && cp < 0xA0)) cp = '?';
    cp1252_detail::appendUtf8(out, cp);
  }
  return out;
}

// UTF-8 text (a path, a name the system gave) as Windows-1252: characters it cannot hold
// become '?'; bytes that are no UTF-8 are taken as Windows-1252 bytes already.
inline std::string fromUtf8(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 1;
    std::uint32_t cp = lead;
    bool valid = lead < 0x80 || (length > 1 && lead < 0xF5 && i + length <= utf8.size());
    if (valid && length > 1) {
      cp = lead & (0x7F >> length);
      for (std::size_t n = 1; n < length && valid; ++n) {
        const auto next = static_cast<unsigned char>(utf8[i + n]);
        valid = (next & 0xC0) == 0x80;
        cp = (cp << 6) | (next & 0x3F);
      }
    }
    if (!valid) {  // a byte of another encoding: kept as it is
      out += utf8[i++];
      continue;
    }
    i += length;
    out += unicodeToCp1252(static_cast<char32_t>(cp));
  }
  return out;
}

}  // namespace kinexa
