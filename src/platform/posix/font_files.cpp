#include "platform/font_files.h"

namespace kinexa {

std::vector<std::string> sansFontFiles(bool bold) {
  const std::string file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  // Debian and Ubuntu, Fedora, Arch, then a local installation.
  std::vector<std::string> files;
  for (const char* folder :
       {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/dejavu-sans-fonts/",
        "/usr/share/fonts/dejavu/", "/usr/share/fonts/TTF/", "/usr/local/share/fonts/"})
    files.push_back(folder + file);
  return files;
}

}  // namespace kinexa
