// The command line of kinexa-drive-sim:
//
//   kinexa-drive-sim MODEL[@BAUD][/BUS] [--bus BUS] [--fault NAME[=N|=CMD]] [--log FILE]
//
// MODEL[@BAUD][/BUS] as parseSimulateSpec reads it; --bus names the bus of a QM18 on its
// own (EIP or EPN); a later --fault or --bus replaces an earlier one.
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
  std::string logPath;  // empty: no log
};

// Reads the arguments after the program's name; false with the reason in `error` for a
// command line that cannot be followed.
bool parseDriveSimArguments(const std::vector<std::string>& args, DriveSimOptions& options,
                            std::string& error);

// The usage text, ending in a newline.
std::string driveSimUsage();

}  // namespace kinexa::sim
