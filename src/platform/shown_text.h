// Paths and drive texts as the console, a log or a message shows them: a control byte in a
// path (a newline from a command line, an escape sequence) could forge a log line or steer
// the terminal, so it is shown escaped and the rest stays as it is.
#pragma once

#include <string>
#include <string_view>

namespace kinexa {

// Control bytes (00h to 1Fh, 7Fh) as \n, \r, \t or \xNN, the C1 controls of UTF-8 (C2h 80h to
// C2h 9Fh) as \xc2\xNN; every other byte, a backslash and UTF-8 letters included, as is.
std::string escapeControls(std::string_view text);

// `text` without the blanks at its ends, as a drive's fixed-width fields are shown alone.
std::string trimmed(std::string_view text);

// A failure to write or read `path` as a message names it: "PATH: reason", the path escaped
// and named once whether or not `error` already starts with it.
std::string pathFailure(const std::string& path, const std::string& error);

}  // namespace kinexa
