// The serial devices of this machine, in the order the port list offers them.
#pragma once

#include <string>
#include <vector>

namespace kinexa {

class SystemTree;

// USB and ACM adapters first (what a technician plugs in), then the machine's own
// UARTs that have hardware behind them; each kind in natural order (ttyUSB2 before ttyUSB10).
std::vector<std::string> listSerialDevices(const SystemTree& tree);
// The same on the running machine.
std::vector<std::string> listSerialDevices();

}  // namespace kinexa
