// Text at the Win32 boundary: paths to the wide strings the W functions take, and the
// system's error codes in words.
#pragma once

#include <windows.h>

#include <string>

namespace kinexa {

// `text` as a wide string: read as UTF-8, or in the system's code page when it is not valid
// UTF-8 (a path typed on a console that passes it so).
std::wstring toWide(const std::string& text);

// `error` (GetLastError()) in words: the common ones as on Linux ("No such file or
// directory", "Permission denied", "No space left on device"), others as the system says.
std::string win32ErrorText(DWORD error);

}  // namespace kinexa
