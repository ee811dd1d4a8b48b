// The tool keeps texts as Windows-1252 bytes; terminals and HTML files want UTF-8.
#pragma once

#include <string>

namespace kinexa {

// For a terminal: control bytes (but TAB) and undefined bytes become '?'.
std::string toTerminal(const std::string& windows1252);
// Every byte as the character it stands for, control bytes included, so that the result is
// always valid UTF-8; the five undefined bytes become U+FFFD.
std::string toUtf8(const std::string& windows1252);
// UTF-8 text (a path, a name the system gave) as Windows-1252: characters it cannot hold
// become '?'; bytes that are no UTF-8 are taken as Windows-1252 bytes already.
std::string fromUtf8(const std::string& utf8);

}  // namespace kinexa
