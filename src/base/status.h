// The outcome of a core function that can fail: a code and, on failure, the reason in words an
// operator can read. One enum names every code the core returns, grouped by the module that
// returns it; each function's header says which of them it gives. A caller decides by the code
// (never by the text) and shows or passes on the text; statusCodeText() gives a code's own
// words where a failure comes without a text of its own. No exceptions cross the core.
//
// Not a Status: the small integers the drive's exchange names (0 success, -1 nothing there or
// time-out, -2 port not open; the timer exchange 0 complete, 1 waiting, 2 timed out), and a
// plain yes/no (a bool).
#pragma once

#include <string>
#include <utility>

namespace kinexa {

enum class StatusCode {
  Ok,
  Failed,  // a failure no other code names: the text says why

  // Files (platform/files.h)
  Absent,  // nothing stands at the path, nor at a link's target; for a port: no such device
  Taken,   // a new file's name is in use (by anything, a link too): nothing was written

  // Serial ports (platform/serial_device.h, platform/system_serial.h)
  InUse,         // another program holds the port
  NoPermission,  // this user may not open it
  NotSerial,     // not a serial device (a regular file, a FIFO, /dev/null)
  IsFolder,      // a folder where a device was named
  LineRefused,   // the adapter or the port's server refused the line settings
  Connecting,    // a network port's open (or a connection) still under way: ask again

  // Network ports and sockets (platform/network_port.h, platform/sockets.h)
  BadAddress,    // not an address the tool takes (rfc2217://HOST:PORT or tcp://HOST:PORT)
  HostNotFound,  // the resolver does not know the name
  Refused,       // nothing listens at the address
  TimedOut,      // no answer within the time allowed
  Closed,        // the far end ended the connection
};

// A code's own words ("in use by another program"), for a failure whose text is empty and for
// logs; empty for Ok.
inline const char* statusCodeText(StatusCode code) {
  switch (code) {
    case StatusCode::Ok:
      return "";
    case StatusCode::Failed:
      return "failed";
    case StatusCode::Absent:
      return "no such file or device";
    case StatusCode::Taken:
      return "the name is in use";
    case StatusCode::InUse:
      return "in use by another program";
    case StatusCode::NoPermission:
      return "permission denied";
    case StatusCode::NotSerial:
      return "not a serial device";
    case StatusCode::IsFolder:
      return "is a directory";
    case StatusCode::LineRefused:
      return "the line settings were refused";
    case StatusCode::Connecting:
      return "still connecting";
    case StatusCode::BadAddress:
      return "not a network port's address";
    case StatusCode::HostNotFound:
      return "unknown host";
    case StatusCode::Refused:
      return "Connection refused";
    case StatusCode::TimedOut:
      return "Connection timed out";
    case StatusCode::Closed:
      return "the connection was closed";
  }
  return "failed";
}

struct Status {
  StatusCode code = StatusCode::Ok;
  std::string text;  // why it failed; empty on success

  bool ok() const { return code == StatusCode::Ok; }
};

inline Status okStatus() {
  return {};
}
inline Status failed(std::string text, StatusCode code = StatusCode::Failed) {
  return {code, std::move(text)};
}

}  // namespace kinexa
