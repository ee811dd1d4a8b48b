// The serial device of the system the tool runs on (termios on POSIX, the comm API on
// Windows) and the checks made on a port's path before it is opened. Front ends reach the
// system's device through these only, so they build unchanged on every system.
#pragma once

#include <memory>
#include <string>

#include "base/status.h"
#include "platform/clock.h"
#include "platform/serial_device.h"

namespace kinexa {

// A closed device of this system; `clock` measures the deadlines of its waits.
std::unique_ptr<SerialDevice> makeSystemSerialDevice(Clock& clock);

// Whether `path` can be a serial device, told without opening it: Ok for a serial device, or
// for a path that names nothing yet (an adapter not plugged in); otherwise IsFolder ("is a
// directory") or NotSerial ("not a serial device": a regular file, a FIFO, /dev/null) with the
// reason; a network port's URL as parseNetworkPort tells it.
Status describeSerialPath(const std::string& path);

// One name for the paths that lead to one local device, so that two ports naming it can be
// told apart from two devices: POSIX resolves links and ".." (/dev/serial/by-id/... and
// /dev/ttyUSB0 are one); Windows takes COM3, com3 and \\.\COM3 as one. A path that cannot be
// resolved stays as it is.
std::string localDeviceIdentity(const std::string& path);

// Why opening `path` failed with `errnoValue`, in words an operator can act on.
std::string openErrorText(int errnoValue, const std::string& path);
// The failure of an open of `path` that the system refused with `errnoValue`: Absent (no such
// device), InUse, NoPermission, NotSerial, IsFolder or Failed, with openErrorText's words.
Status openFailure(int errnoValue, const std::string& path);

// What the operator can do about a port of `path` this user may not open, in this system's
// terms (POSIX: join the group that owns it); empty where there is nothing to do.
std::string permissionAdvice(const std::string& path);

}  // namespace kinexa
