// Byte-level access to one serial device. The link code above it never makes an OS
// call; the POSIX implementation talks to a tty, the simulated one to an in-process drive.
#pragma once

#include <cstdint>
#include <string>

namespace kinexa {

enum class Parity { None, Odd, Even };

struct LineSettings {
  int baudRate = 9600;
  Parity parity = Parity::None;
  int dataBits = 8;  // 7 or 8
  int stopBits = 1;  // 1 or 2
};

class SerialDevice {
 public:
  virtual ~SerialDevice() = default;

  // Opens `path` with the line settings, discarding both queues. Returns 0, or a
  // negative errno value; lastError() then says why in words an operator understands.
  virtual int open(const std::string& path, const LineSettings& settings) = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;

  virtual void discardInput() = 0;
  virtual void discardOutput() = 0;
  // Bytes waiting in the receive queue; 0 when closed or when the device vanished.
  virtual int queuedCount() = 0;
  // Reads up to `size` waiting bytes without blocking; returns the number read, or -1.
  virtual int read(std::uint8_t* data, int size) = 0;
  // Hands the bytes to the device; returns the number accepted, or -1.
  virtual int write(const std::uint8_t* data, int size) = 0;
  virtual void setRts(bool on) = 0;
  virtual void setDtr(bool on) = 0;
  // Blocks until at least `count` bytes are waiting (true) or `timeoutMs` has passed
  // (false). The count is tested before the time, and the wait never busy-polls.
  virtual bool waitForBytes(int count, std::int64_t timeoutMs) = 0;

  virtual std::string lastError() const = 0;
};

}  // namespace kinexa
