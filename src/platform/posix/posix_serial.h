// The serial device of a real machine: a tty (USB adapter, on-board port, pty) through termios.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <termios.h>

#include "platform/clock.h"
#include "platform/serial_device.h"
#include "platform/system_serial.h"

namespace kinexa {

class PosixSerialDevice final : public SerialDevice {
 public:
  // `clock` measures the deadlines of waitForBytes and its short sleeps.
  explicit PosixSerialDevice(Clock& clock) : clock_(clock) {}
  ~PosixSerialDevice() override;
  PosixSerialDevice(const PosixSerialDevice&) = delete;
  PosixSerialDevice& operator=(const PosixSerialDevice&) = delete;

  Status open(const std::string& path, const LineSettings& settings) override;
  void close() override;
  bool isOpen() const override { return fd_ >= 0; }

  void discardInput() override;
  void discardOutput() override;
  int queuedCount() override;
  int read(std::uint8_t* data, int size) override;
  int write(const std::uint8_t* data, int size) override;
  void setRts(bool on) override;
  void setDtr(bool on) override;
  bool waitForBytes(int count, std::int64_t timeoutMs) override;

  // A tty reports no failure of its own: a vanished adapter reads as silence.
  std::string lastError() const override { return {}; }

 private:
  // Microseconds the line needs for `bytes` bytes at the open settings.
  std::int64_t wireTimeUs(std::int64_t bytes) const;
  // Waits until the driver's output queue is empty and the bytes written have left the
  // line, within the bound of LineDrain (tcdrain has none).
  void drainOutput();

  Clock& clock_;
  int fd_ = -1;
  // The port's low-latency flag as found at open; nothing when the driver has none.
  std::optional<bool> lowLatencyAtOpen_;
  // The line settings as found at open; close() puts them back, so a terminal opened by
  // mistake is not left in raw mode.
  termios settingsAtOpen_{};
  int baudRate_ = 9600;
  int bitsPerByte_ = 10;
  LineDrain drain_;
};

// The baud rate a port opens at: the supported rates 300 to 115200 as given, anything else 9600.
int supportedBaudRate(int requested);

// Turns `tio` into the raw line of `settings`: no echo, no line editing, no translation, no
// flow control, reads that return at once. A pty keeps all of it but CSIZE and PARENB.
void makeRawLineSettings(termios& tio, const LineSettings& settings);

// Applies `wanted` to the open tty `fd` and reads the speed back: LineRefused when the driver
// refused the settings or runs the line at another speed than `baudRate`, Failed when they
// cannot be read back.
Status applyLineSettings(int fd, const termios& wanted, int baudRate);

// Empty when `applied` sends and receives at `baudRate`; otherwise what the adapter does
// instead, in words for the log and the status text.
std::string speedMismatch(const termios& applied, int baudRate);

// describeSerialPath() (system_serial.h) refuses, besides, a character device the kernel files
// under another class than tty.

}  // namespace kinexa
