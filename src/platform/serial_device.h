// Byte-level access to one serial device. The link code above it never makes an OS
// call; the POSIX implementation talks to a tty, the simulated one to an in-process drive.
#pragma once

#include <cstdint>
#include <string>

#include "base/status.h"

namespace kinexa {

enum class Parity { None, Odd, Even };

struct LineSettings {
  int baudRate = 9600;
  Parity parity = Parity::None;
  int dataBits = 8;  // 7 or 8
  int stopBits = 1;  // 1 or 2
};

// When the bytes handed to a device have left the line, as a writer can tell: each write
// takes its wire time at the line's rate, after the bytes before it. Closing a device waits
// for this (and for the driver's own output queue), so that the line settings go back only
// after the last command has reached the drive; the wait is bounded, so a stuck line cannot
// hold the close.
struct LineDrain {
  // Beyond the wire time: the adapter's own buffer and the far end's reading.
  static constexpr std::int64_t kMarginUs = 50'000;
  // A device's send queue holds no more than this; a larger backlog was never on its way.
  static constexpr std::int64_t kMaxQueuedBytes = 256;

  int baudRate = 9600;
  int bitsPerByte = 10;
  std::int64_t lineFreeUs = INT64_MIN / 2;  // when the bytes written so far have left

  std::int64_t wireTimeUs(std::int64_t bytes) const {
    return baudRate > 0 ? bytes * bitsPerByte * 1'000'000 / baudRate : 0;
  }
  void wrote(std::int64_t nowUs, std::int64_t bytes) {
    const std::int64_t from = lineFreeUs > nowUs ? lineFreeUs : nowUs;
    const std::int64_t latest = nowUs + wireTimeUs(kMaxQueuedBytes);
    const std::int64_t end = from + wireTimeUs(bytes);
    lineFreeUs = end < latest ? end : latest;
  }
  // The latest moment a close waits until, with `queuedBytes` in the driver's output queue.
  std::int64_t deadlineUs(std::int64_t nowUs, std::int64_t queuedBytes) const {
    const std::int64_t queuedEnd = nowUs + wireTimeUs(queuedBytes);
    return (queuedEnd > lineFreeUs ? queuedEnd : lineFreeUs) + kMarginUs;
  }
  // Whether the bytes written have left with the margin, by the line's time alone.
  bool settled(std::int64_t nowUs) const { return nowUs >= lineFreeUs + kMarginUs; }
};

class SerialDevice {
 public:
  virtual ~SerialDevice() = default;

  // Opens `path` with the line settings, discarding both queues. Ok, or why not in words an
  // operator understands, with its code: Absent (no such device), InUse (another program holds
  // it), NoPermission, NotSerial, IsFolder, LineRefused (the adapter or the server refused the
  // line), a network port's Connecting (not ready yet: open it again), BadAddress,
  // HostNotFound, Refused, TimedOut or Closed, or Failed.
  virtual Status open(const std::string& path, const LineSettings& settings) = 0;
  // Waits until the bytes written have left the line (bounded by their wire time and a
  // margin), then puts the line settings back as found and lets the device go.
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

  // Why the last read or write failed (the device vanished, the connection broke).
  virtual std::string lastError() const = 0;
  // What the far end said about the line at the last open ("the server confirmed 57600 8N1"
  // from a network port); empty where the device itself is the line.
  virtual std::string lineNote() const { return {}; }
};

}  // namespace kinexa
