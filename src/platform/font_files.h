// Where this system keeps the font files of the window's sans-serif family.
#pragma once

#include <string>
#include <vector>

namespace kinexa {

// The TrueType files to try for the window's sans-serif font, best first; `bold` asks for
// the bold face. Windows: Tahoma, then Arial, in the system's fonts folder; elsewhere DejaVu
// Sans where the distributions put it. Any of them may be missing.
std::vector<std::string> sansFontFiles(bool bold);

}  // namespace kinexa
