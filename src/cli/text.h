// The tool keeps texts as Windows-1252 bytes; a terminal wants UTF-8.
#pragma once

#include <string>

namespace kinexa::cli {

std::string toTerminal(const std::string& windows1252);

}  // namespace kinexa::cli
