/*
 * Takes the default device list from the serial ports found in `system`.
 */
#include "platform/port_table.h"

#include "platform/serial_ports.h"

namespace kinexa {

std::vector<std::string> defaultComDevices(const SystemTree& system) {
  return listSerialDevices(system);
}

}  // namespace kinexa
