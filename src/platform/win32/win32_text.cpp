/*
 * Converts between the program's byte strings and what Win32 takes and reports. Paths are widened
 * in two attempts, strict UTF-8 first and the system code page second; error codes become fixed
 * phrases or, failing that, the system's own message.
 */
#include "platform/win32/win32_text.h"

namespace kinexa {

namespace {

std::wstring convert(UINT codePage, DWORD flags, const std::string& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // The first call only measures, the second fills a string of exactly that length.
  const int length = MultiByteToWideChar(codePage, flags, text.data(), size, nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), size, wide.data(), length);
  return wide;
}

}  // namespace

std::wstring toWide(const std::string& text) {
  std::wstring wide = convert(CP_UTF8, MB_ERR_INVALID_CHARS, text);
  // MB_ERR_INVALID_CHARS makes bad UTF-8 fail instead of being replaced, so an empty result for
  // non-empty text is the sign to try the code page.
  if (wide.empty() && !text.empty()) wide = convert(CP_ACP, 0, text);
  return wide;
}

std::string win32ErrorText(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
      return "No such file or directory";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
      return "Permission denied";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "in use by another program";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "No space left on device";
    case ERROR_FILENAME_EXCED_RANGE:
      return "File name too long";
    case ERROR_INVALID_NAME:
      return "Invalid file name";
    default:
      break;
  }
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string words = length > 0 && text != nullptr ? std::string(text, length) : std::string();
  // The system allocated this buffer; on failure the pointer is still null, which LocalFree
  // accepts.
  LocalFree(text);
  // System messages usually end in a full stop and a line break, which would disturb a sentence
  // built around them.
  while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' ||
                            words.back() == '.'))
    words.pop_back();
  if (words.empty()) words = "system error " + std::to_string(error);
  return words;
}

}  // namespace kinexa
