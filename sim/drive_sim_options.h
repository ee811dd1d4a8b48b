// The command line of kinexa-drive-sim:
//
//   kinexa-drive-sim MODEL[@BAUD][/BUS] [--bus BUS] [--fault NAME[=N|=CMD]]
//                    [--dialect NAME] [--log FILE] [--listen [ADDR:]PORT]
//
// MODEL[@BAUD][/BUS] as parseSimulateSpec reads it; --bus names the bus of a QM18 on its
// own (EIP or EPN); --dialect names how the drive words its replies (see sim/dialect.h); a
// later --fault, --dialect or --bus replaces an earlier one. --listen serves the
// drive on a TCP port (telnet with the COM-PORT-OPTION) instead of a pseudo-terminal: on
// 127.0.0.1 unless ADDR is given ("[::1]:PORT" for an IPv6 address), port 0 for any free one.
#pragma once

#include <string>
#include <vector>

#include "sim/simulated_drive.h"

namespace kinexa::sim {

struct DriveSimOptions {
  DriveChoice drive;
  Fault fault = Fault::None;
  int faultCount = 0;
  std::string faultCommand;
  Dialect dialect;
  std::string logPath;  // empty: no log
  bool listen = false;  // on a TCP port instead of a pseudo-terminal
  std::string listenAddress;
  int listenPort = 0;
};

// Reads "[ADDR:]PORT" ("5000", "0.0.0.0:5000", "[::1]:5000", "localhost:0"); the address
// stays `address` when none is given. False for a port outside 0..65535, an empty address or
// an IPv6 address without brackets.
bool parseListenEndpoint(const std::string& text, std::string& address, int& port);

// Reads the arguments after the program's name; false with the reason in `error` for a
// command line that cannot be followed.
bool parseDriveSimArguments(const std::vector<std::string>& args, DriveSimOptions& options,
                            std::string& error);

// The usage text, ending in a newline.
std::string driveSimUsage();

}  // namespace kinexa::sim
