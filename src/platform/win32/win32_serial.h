// The serial device of a Windows machine: a COM port (on-board, USB adapter) through the comm
// API. "COM N" of the tool is the system's COMn.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/serial_device.h"
#include "platform/system_serial.h"

namespace kinexa {

class Win32SerialDevice final : public SerialDevice {
 public:
  // `clock` measures the deadlines of waitForBytes.
  explicit Win32SerialDevice(Clock& clock) : clock_(clock) {}
  ~Win32SerialDevice() override;
  Win32SerialDevice(const Win32SerialDevice&) = delete;
  Win32SerialDevice& operator=(const Win32SerialDevice&) = delete;

  Status open(const std::string& path, const LineSettings& settings) override;
  void close() override;
  bool isOpen() const override { return handle_ != INVALID_HANDLE_VALUE; }

  void discardInput() override;
  void discardOutput() override;
  int queuedCount() override;
  int read(std::uint8_t* data, int size) override;
  int write(const std::uint8_t* data, int size) override;
  void setRts(bool on) override;
  void setDtr(bool on) override;
  bool waitForBytes(int count, std::int64_t timeoutMs) override;

  // A COM port reports no failure of its own: a vanished adapter reads as silence.
  std::string lastError() const override { return {}; }

 private:
  // Reads up to `size` bytes into the tail of `received_`, returning after `timeoutMs`
  // (0: at once with what is there). False when the device failed (vanished).
  bool readInto(int size, DWORD timeoutMs);
  // Waits until the driver's send queue is empty and the bytes written have left the line,
  // within the bound of LineDrain (FlushFileBuffers has none).
  void drainOutput();

  Clock& clock_;
  HANDLE handle_ = INVALID_HANDLE_VALUE;
  // This program's claim on the port while it is open (see claimPort).
  HANDLE claim_ = nullptr;
  // The line as found at open; close() puts it back.
  DCB settingsAtOpen_{};
  LineDrain drain_;
  // Bytes a wait has taken from the system already; read() hands them out first.
  std::vector<std::uint8_t> received_;
  // The read time-outs now set on the handle, so that they are set only when they change.
  DWORD readTimeoutMs_ = 0;
  bool readTimeoutSet_ = false;
};

// The device name the system opens for a port's path: "COM7" as "\\.\COM7" (ports above COM9
// have no other name), anything else as given.
std::string win32DeviceName(const std::string& path);

// Claims the port of `path` for this program until releasePortClaim: false when another
// program of this tool holds it. Windows itself refuses a second open of a COM port, but not
// every system that runs Windows programs does (wine lets two programs open one COM port and
// share its bytes), so the claim keeps a second instance off the port everywhere, as the lock
// does on POSIX. The claim is a named kernel object, gone with the last handle to it, so a
// program that ended without closing the port leaves none behind. `claim` may stay null where
// the system makes no such object; the open then relies on the system's refusal alone.
bool claimPort(const std::string& path, HANDLE& claim);
void releasePortClaim(HANDLE& claim);

// The errno value that tells an operator the same about a failed open as on Linux: ENOENT for
// a port that is not there, EBUSY for one another program holds.
int errnoOfOpenError(DWORD error);

// A DCB of `settings`: binary, no parity check, no flow control of any kind, DTR off, RTS on.
void makeLineSettings(DCB& dcb, const LineSettings& settings);

}  // namespace kinexa
