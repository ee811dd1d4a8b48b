// The serial devices of this machine, in the order the port list offers them.
#pragma once

#include <string>
#include <vector>

namespace kinexa {

// USB and ACM adapters first (what a technician plugs in), then the machine's own
// UARTs that have hardware behind them.
std::vector<std::string> listSerialDevices();

}  // namespace kinexa
