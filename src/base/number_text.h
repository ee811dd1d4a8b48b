// Numbers as text whatever the process locale: a decimal point always, as the window's fields,
// the PDF content stream and the files expect ("23.9", never "23,9"). The printf family and
// strtod follow LC_NUMERIC, which a desktop session sets to the user's language;
// std::to_chars and std::from_chars never do. With them, the ASCII classes the parsers use.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <system_error>

namespace kinexa {

// `value` with exactly `decimals` digits after the point (0 to 17), rounded as printf's "%.Nf"
// rounds; "nan" and "inf" as printf writes them.
inline std::string formatFixed(double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 17) decimals = 17;
  std::array<char, 400> text{};  // the widest double, 309 digits, with its point and decimals
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value,
                                          std::chars_format::fixed, decimals);
  if (error != std::errc()) return std::isnan(value) ? "nan" : "inf";
  return std::string(text.data(), end);
}

// printf's "%+W.Pf" (`sign`: a plus before a value that is not negative): right aligned in
// `width` characters, never cut.
inline std::string formatFixedField(double value, int width, int decimals, bool sign = false) {
  std::string digits = formatFixed(value, decimals);
  if (sign && digits.front() != '-') digits.insert(digits.begin(), '+');
  if (static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
  return digits;
}

// `pattern` with its one conversion filled with `value`, for the fixed field patterns of the
// window: the literal text around it, "%%" for a percent sign, and one conversion of the
// form "%[+][width][.precision]f" (the precision 6 when none is given) or "%[+][width]d" (the
// value's whole part). Any other conversion is copied as it stands.
inline std::string formatNumber(std::string_view pattern, double value) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      out += pattern[i];
      continue;
    }
    const std::size_t start = i++;
    if (i < pattern.size() && pattern[i] == '%') {
      out += '%';
      continue;
    }
    bool sign = false;
    if (i < pattern.size() && pattern[i] == '+') {
      sign = true;
      ++i;
    }
    int width = 0;
    for (; i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9'; ++i)
      width = std::min(width * 10 + (pattern[i] - '0'), 100);
    int precision = -1;
    if (i < pattern.size() && pattern[i] == '.') {
      precision = 0;
      for (++i; i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9'; ++i)
        precision = std::min(precision * 10 + (pattern[i] - '0'), 17);
    }
    const char conversion = i < pattern.size() ? pattern[i] : '\0';
    if (conversion == 'f') {
      out += formatFixedField(value, width, precision < 0 ? 6 : precision, sign);
    } else if (conversion == 'd') {
      out += formatFixedField(std::isfinite(value) ? std::trunc(value) + 0.0 : 0.0, width, 0, sign);
    } else {
      out.append(pattern.substr(start, i + 1 - start));
    }
  }
  return out;
}

// The ASCII character classes and cases, never the locale's: in a single-byte locale the C
// functions take Windows-1252 letters and the no-break space for letters and blanks.
constexpr bool isAsciiSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr char asciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char asciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr bool isAsciiHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr bool isAsciiPrintable(char c) {
  return c >= ' ' && c <= '~';
}

}  // namespace kinexa
