/*
 * Builds the nine fixed device paths \\.\COM1 to \\.\COM9 without consulting the system tree.
 */
#include "platform/port_table.h"

namespace kinexa {

std::vector<std::string> defaultComDevices(const SystemTree&) {
  std::vector<std::string> devices;
  for (char n = '1'; n <= '9'; ++n) devices.push_back(std::string("\\\\.\\COM") + n);
  return devices;
}

}  // namespace kinexa
