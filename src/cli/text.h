// The tool keeps texts as Windows-1252 bytes; a terminal wants UTF-8.
#pragma once

#include <string>

namespace kinexa::cli {

// For a terminal: control bytes (but TAB) and undefined bytes become '?'.
std::string toTerminal(const std::string& windows1252);
// Every byte as the character it stands for, control bytes included, so that the result is
// always valid UTF-8; the five undefined bytes become U+FFFD.
std::string toUtf8(const std::string& windows1252);

}  // namespace kinexa::cli
