// The wall-clock time of the machine, for texts that name when something was made.
#pragma once

#include <string>

namespace kinexa {

// Local time now as "2026-12-15 19:40".
std::string localDateTimeText();

}  // namespace kinexa
