// The ports file in the configuration folder: one "COM N = DEVICE-OR-URL" a line, so that a
// serial device server's ports (or a fixed adapter) are offered by both programs without
// --com. N runs from 1 to 99: a port above COM 9 (a USB adapter on COM10 or above, as Windows
// often numbers them) is offered only through this file. Blank lines and lines starting with
// '#' are left alone.
#pragma once

#include <array>
#include <string>

#include "base/status.h"
#include "state/records.h"

namespace kinexa::frontend {

// Where both programs look for it: kinexa/ports in the user's configuration folder.
std::string defaultPortsFilePath();

// Whether a device or URL given to the tool (--com, a ports file line) may be searched: a serial
// device, a path that names nothing yet, or a network port with a valid address. A URL of
// another scheme ("telnet://...") is refused, as it would only be searched as a device path
// until the time-out.
Status checkPortPath(const std::string& path);

// Puts the ports that `text` names into `devices` (COM 1 at index 0). A line of another shape,
// or a path that is no serial device or network port, fails with its line number and reason;
// `devices` is then unchanged.
Status parsePortsFile(const std::string& text, std::array<std::string, kComPortCount>& devices);

// Reads the file at `path` into `devices`; an absent file changes nothing. A file over 64 KiB
// is refused whole, never cut. A failure names the path once. A folder on the way that this
// user may not search hides whether there is a file at all: nothing changes then either,
// and `note` says why no ports file was read (it is empty otherwise).
Status readPortsFile(const std::string& path, std::array<std::string, kComPortCount>& devices,
                     std::string& note);

}  // namespace kinexa::frontend
