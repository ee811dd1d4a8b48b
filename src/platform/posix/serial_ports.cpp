#include "platform/serial_ports.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <tuple>

#include "platform/system_tree.h"

namespace kinexa {

namespace {

// "ttyUSB10" sorts after "ttyUSB9": the trailing digits compare as a number (by length first,
// so that no number is too long to compare), the rest as text.
bool naturalLess(const std::string& a, const std::string& b) {
  const auto split = [](const std::string& s) {
    std::string_view digits(s);
    digits.remove_prefix(s.find_last_not_of("0123456789") + 1);
    while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
    return std::make_tuple(std::string_view(s).substr(0, s.size() - digits.size()), digits.size(),
                           digits);
  };
  return split(a) < split(b);
}

std::vector<std::string> devicesWithPrefix(const std::vector<std::string>& dev,
                                           const std::string& prefix) {
  std::vector<std::string> names;
  for (const std::string& name : dev)
    if (name.rfind(prefix, 0) == 0 && name.size() > prefix.size()) names.push_back(name);
  std::sort(names.begin(), names.end(), naturalLess);
  return names;
}

// The kernel lists 8250 ports whether or not a UART is fitted; only a known type is real.
bool hasUart(const SystemTree& tree, const std::string& name) {
  const std::optional<std::string> text = tree.readText("/sys/class/tty/" + name + "/type");
  if (!text) return false;
  const std::size_t start = text->find_first_not_of(" \t\n");
  if (start == std::string::npos) return false;
  int value = 0;
  const auto [end, error] =
      std::from_chars(text->data() + start, text->data() + text->size(), value);
  return error == std::errc() && value != 0;
}

}  // namespace

std::vector<std::string> listSerialDevices(const SystemTree& tree) {
  const std::vector<std::string> dev = tree.listDirectory("/dev");
  std::vector<std::string> paths;
  for (const char* prefix : {"ttyUSB", "ttyACM"})
    for (const std::string& name : devicesWithPrefix(dev, prefix)) paths.push_back("/dev/" + name);
  for (const std::string& name : devicesWithPrefix(dev, "ttyS"))
    if (hasUart(tree, name)) paths.push_back("/dev/" + name);
  return paths;
}

std::vector<std::string> listSerialDevices() {
  return listSerialDevices(realSystemTree());
}

}  // namespace kinexa
