#include <windows.h>

#include "platform/user_folders.h"

namespace kinexa {

namespace {

// An environment variable naming a folder, as UTF-8 (the files module takes UTF-8 paths);
// "." when it is not set.
std::string folderVariable(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(name, folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return ".";
  const int size = WideCharToMultiByte(CP_UTF8, 0, folder, static_cast<int>(length), nullptr, 0,
                                       nullptr, nullptr);
  std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, folder, static_cast<int>(length), text.data(), size, nullptr,
                      nullptr);
  return text.empty() ? std::string(".") : text;
}

}  // namespace

// The roaming application data folder.
std::string userConfigFolder() {
  return folderVariable(L"APPDATA");
}

// The local (not roaming) application data folder: a cache stays on this machine.
std::string userCacheFolder() {
  return folderVariable(L"LOCALAPPDATA");
}

}  // namespace kinexa
