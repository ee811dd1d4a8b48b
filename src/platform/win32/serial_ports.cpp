/*
 * Turns the port names of a system tree into device paths, sorted by number and without repeats.
 */
#include <algorithm>
#include <charconv>

#include "platform/serial_ports.h"
#include "platform/system_tree.h"

namespace kinexa {

std::vector<std::string> listSerialDevices(const SystemTree& tree) {
  // The serial device map's ports (the tree's /dev on Windows), COM2 before COM10.
  std::vector<std::string> names = tree.listDirectory("/dev");
  // The number after a three-letter prefix: COM10 gives 10, a name without digits there gives 0.
  const auto number = [](const std::string& name) {
    int value = 0;
    if (name.size() > 3) std::from_chars(name.data() + 3, name.data() + name.size(), value);
    return value;
  };
  std::sort(names.begin(), names.end(),
            [&](const std::string& a, const std::string& b) { return number(a) < number(b); });
  names.erase(std::unique(names.begin(), names.end()), names.end());
  std::vector<std::string> paths;
  // Windows opens ports above COM9 only with this device prefix.
  for (const std::string& name : names) paths.push_back("\\\\.\\" + name);
  return paths;
}

std::vector<std::string> listSerialDevices() {
  return listSerialDevices(realSystemTree());
}

}  // namespace kinexa
