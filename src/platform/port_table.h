// What the port table's "COM 1" to "COM 9" open when no --com names another device.
#pragma once

#include <string>
#include <vector>

#include "platform/system_tree.h"

namespace kinexa {

// The devices of "COM 1", "COM 2", ... in order (at most nine; fewer leave the rest empty).
// POSIX: the serial devices found, USB and ACM adapters first (listSerialDevices()). Windows:
// the system's own COM1 to COM9, so that "COM 3" is what the Device Manager calls COM3.
std::vector<std::string> defaultComDevices(const SystemTree& system);

}  // namespace kinexa
