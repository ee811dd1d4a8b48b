/*
 * Makes text fit to show on one line: control bytes become visible escapes, end blanks go, and a
 * failure names its path once. Paths are escaped before they are put into a message, so the prefix
 * test works on the escaped form.
 */
#include "platform/shown_text.h"

#include <cstdint>

namespace kinexa {

namespace {

void appendHex(std::string& out, std::uint8_t byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0f];
}

}  // namespace

std::string escapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte == '\n') {
      out += "\\n";
    } else if (byte == '\r') {
      out += "\\r";
    } else if (byte == '\t') {
      out += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      appendHex(out, byte);
    } else if (byte == 0xc2 && i + 1 < text.size() &&
               static_cast<std::uint8_t>(text[i + 1]) >= 0x80 &&
               static_cast<std::uint8_t>(text[i + 1]) <= 0x9f) {
      // Both bytes are consumed here: C2 9B becomes \xc2\x9b, while C2 A0, a printable character's
      // encoding, passes unchanged.
      appendHex(out, byte);
      appendHex(out, static_cast<std::uint8_t>(text[++i]));
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string pathFailure(const std::string& path, const std::string& error) {
  const std::string shown = escapeControls(path);
  // The colon and blank count in the match, so "/dev/ttyS1: busy" isn't taken as already naming
  // "/dev/ttyS".
  if (error.compare(0, shown.size() + 2, shown + ": ") == 0) return error;
  return shown + ": " + error;
}

std::string trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

}  // namespace kinexa
