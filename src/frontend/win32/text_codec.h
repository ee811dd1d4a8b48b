// The window's texts at the Win32 boundary: the model's Windows-1252 bytes to the UTF-16 the W
// functions take and back (paths go through platform/win32/win32_text.h instead).
#pragma once

#include <windows.h>

#include <string>

namespace kinexa::win32 {

std::wstring fromCp1252(const std::string& bytes);
// Characters Windows-1252 lacks become '?'.
std::string toCp1252(const std::wstring& text);

// A window's text (WM_GETTEXT) as Windows-1252.
std::string windowText(HWND window);

// UTF-16 to UTF-8 (command-line arguments and paths the system hands over).
std::string toUtf8(const std::wstring& text);

}  // namespace kinexa::win32
