/*
 * Maps text between Windows-1252 bytes and Qt's UTF-16 one unit at a time, in order.
 */
#include "frontend/qt/text_codec.h"

#include "base/cp1252.h"

namespace kinexa::gui {

QString fromCp1252(const std::string& bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (char c : bytes) {
    // Where char is signed, a byte from 0x80 up would otherwise be negative.
    const auto byte = static_cast<unsigned char>(c);
    text += QChar(cp1252ToUnicode(byte));
  }
  return text;
}

std::string toCp1252(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (QChar ch : text) {
    if (ch.isLowSurrogate()) continue;  // a pair stands for one character
    bytes += unicodeToCp1252(ch.unicode());
  }
  return bytes;
}

}  // namespace kinexa::gui
