// The ports file in the configuration folder: one "COM N = DEVICE-OR-URL" a line, so that a
// serial device server's ports (or a fixed adapter) are offered by both programs without
// --com. Blank lines and lines starting with '#' are left alone.
#pragma once

#include <array>
#include <string>

#include "base/status.h"
#include "state/records.h"

namespace kinexa::frontend {

// Where both programs look for it: kinexa/ports in the user's configuration folder.
std::string defaultPortsFilePath();

// Puts the ports that `text` names into `devices` (COM 1 at index 0). A line of another shape,
// or a path that is no serial device or network port, fails with its line number and reason;
// `devices` is then unchanged.
Status parsePortsFile(const std::string& text, std::array<std::string, kComPortCount>& devices);

// Reads the file at `path` into `devices`; an absent file changes nothing.
Status readPortsFile(const std::string& path, std::array<std::string, kComPortCount>& devices);

}  // namespace kinexa::frontend
