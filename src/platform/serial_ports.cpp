/*
 * Scans /dev once per name prefix, sorts each batch in natural order and appends it, so the
 * sequence of prefixes fixes the order of the kinds. The ttyS names must also pass a test against
 * sysfs before they are listed.
 */
#include "platform/serial_ports.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace kinexa {

namespace {

namespace fs = std::filesystem;

// "ttyUSB10" sorts after "ttyUSB9".
bool naturalLess(const std::string& a, const std::string& b) {
  // Pairs compare by stem, then by number: ttyUSB9 gives ("ttyUSB", 9), which is less than
  // ("ttyUSB", 10). A name without digits gets -1 and so sorts before the same stem with 0.
  const auto split = [](const std::string& s) {
    const std::size_t digits = s.find_last_not_of("0123456789") + 1;
    const std::string number = s.substr(digits);
    return std::make_pair(s.substr(0, digits), number.empty() ? -1L : std::stol(number));
  };
  return split(a) < split(b);
}

std::vector<std::string> devicesWithPrefix(const std::string& prefix) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/dev", error)) {
    const std::string name = entry.path().filename().string();
    // The bare prefix itself is left out.
    if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size()) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), naturalLess);
  return names;
}

// The kernel lists 8250 ports whether or not a UART is fitted; only a known type is real.
bool hasUart(const std::string& name) {
  std::ifstream type("/sys/class/tty/" + name + "/type");
  int value = 0;
  return type >> value && value != 0;
}

}  // namespace

std::vector<std::string> listSerialDevices() {
  std::vector<std::string> paths;
  for (const char* prefix : {"ttyUSB", "ttyACM"})
    for (const std::string& name : devicesWithPrefix(prefix)) paths.push_back("/dev/" + name);
  for (const std::string& name : devicesWithPrefix("ttyS"))
    if (hasUart(name)) paths.push_back("/dev/" + name);
  return paths;
}

}  // namespace kinexa
