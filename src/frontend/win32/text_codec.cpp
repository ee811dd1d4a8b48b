/*
 * Recodes text between Windows-1252 bytes, UTF-16 and UTF-8; windowText reads UTF-16 and passes it
 * through toCp1252, so it loses the same characters.
 */
#include "frontend/win32/text_codec.h"

#include "base/cp1252.h"

namespace kinexa::win32 {

std::wstring fromCp1252(const std::string& bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    // A plain char may be signed: without the cast 0xF6 would arrive as -10.
    const auto byte = static_cast<unsigned char>(c);
    text += static_cast<wchar_t>(cp1252ToUnicode(byte));
  }
  return text;
}

std::string toCp1252(const std::wstring& text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (wchar_t code : text) {
    if (code >= 0xDC00 && code <= 0xDFFF) continue;  // a pair stands for one character
    bytes += unicodeToCp1252(static_cast<char16_t>(code));
  }
  return bytes;
}

std::string windowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // GetWindowTextW counts the terminating zero in its limit, hence one element more than the
  // length.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int copied = GetWindowTextW(window, text.data(), length + 1);
  // Cutting to the copied count drops that zero; an empty title or a failed call gives an empty
  // string.
  text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  return toCp1252(text);
}

std::string toUtf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

}  // namespace kinexa::win32
