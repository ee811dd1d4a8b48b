/*
 * Builds candidate paths for a sans font from the Windows folder, in order of preference and
 * without checking that the files exist.
 */
#include <windows.h>

#include "platform/font_files.h"

namespace kinexa {

namespace {

// The system's fonts folder as UTF-8 (the files module takes UTF-8 paths).
std::string fontsFolder() {
  wchar_t folder[MAX_PATH];
  const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
  // On success the length excludes the terminator; a value of MAX_PATH or more means the buffer
  // was too small.
  if (length == 0 || length >= MAX_PATH) return "C:\\Windows\\Fonts\\";
  const int size = WideCharToMultiByte(CP_UTF8, 0, folder, static_cast<int>(length), nullptr, 0,
                                       nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, folder, static_cast<int>(length), text.data(), size, nullptr,
                      nullptr);
  return text + "\\Fonts\\";
}

}  // namespace

std::vector<std::string> sansFontFiles(bool bold) {
  const std::string folder = fontsFolder();
  // The regular face comes last, as a fallback where neither bold file can be used.
  if (bold) return {folder + "tahomabd.ttf", folder + "arialbd.ttf", folder + "tahoma.ttf"};
  return {folder + "tahoma.ttf", folder + "arial.ttf"};
}

}  // namespace kinexa
