// The communication log: one format for the tool and for the simulated drive, so that the
// two logs of one session can be read side by side. One line per event:
//
//       2.500 tx f3+0001234\\\x0d
//
// the time in ms since the log was opened (three decimals, right-aligned in ten columns), a
// space, then the event. Bytes are escaped: printable ASCII as is, a backslash as \\, every
// other byte as \xNN with two lower-case hex digits. SETTINGS read "9600 8N1": baud rate,
// data bits, parity (N, E or O), stop bits.
//
// The tool's events (LoggingSerialDevice):
//   open PATH SETTINGS ok | open PATH SETTINGS failed: REASON, close,
//   tx BYTES          what was written,
//   rx BYTES          what was read: a reply read in pieces makes one line, at its first piece,
//   discard-in, discard-out, rts on|off, dtr on|off,
//   timeout waiting MS ms for N bytes, Q queued.
// The simulated drive's events (kinexa-drive-sim --log, written by sim::PtyHost):
//   serve PATH SETTINGS  the pseudo-terminal and the drive's own line settings,
//   line SETTINGS        bytes arrived at settings other than those last named; the drive
//                        hears only bytes sent at its own,
//   rx COMMAND           a command as the drive framed it (line ends are not part of it),
//   tx BYTES             reply bytes as they were put on the line,
//   disconnect           the drive vanished (a fault).
// So the tool's "tx" is the drive's "rx", and the drive's "tx" the tool's "rx".
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/serial_device.h"

namespace kinexa {

// A communication log file in the format above.
class CommunicationLog {
 public:
  CommunicationLog() = default;
  ~CommunicationLog();
  CommunicationLog(const CommunicationLog&) = delete;
  CommunicationLog& operator=(const CommunicationLog&) = delete;

  // Starts (or restarts) the log at `path`, appending, with times counted from `nowUs`. Fails
  // (with the reason) when the file cannot be opened or is not a regular file (a FIFO, a
  // device: opened without waiting, then refused); nothing is written then.
  Status open(const std::string& path, std::int64_t nowUs);
  bool isOpen() const { return file_ != nullptr; }
  // Why the last line could not be written; empty while every line was.
  const std::string& error() const { return error_; }
  // One line for `event` at `timeUs` (on the time base given to open()), on disk at once.
  // A line that cannot be written (a full disk, the file size limit) closes the log: error()
  // says why, failed() holds, and the handler given to onFailure() is told at once.
  void write(std::int64_t timeUs, const std::string& event);
  bool failed() const { return failed_; }
  void onFailure(std::function<void(const std::string&)> handler) {
    failureHandler_ = std::move(handler);
  }

 private:
  std::FILE* file_ = nullptr;
  std::int64_t startUs_ = 0;
  std::string path_;
  std::string error_;  // why the last write failed
  bool failed_ = false;
  std::function<void(const std::string&)> failureHandler_;
};

// A serial device that writes every conversation to a communication log.
class LoggingSerialDevice final : public SerialDevice {
 public:
  LoggingSerialDevice(SerialDevice& inner, Clock& clock) : inner_(inner), clock_(clock) {}
  ~LoggingSerialDevice() override;
  LoggingSerialDevice(const LoggingSerialDevice&) = delete;
  LoggingSerialDevice& operator=(const LoggingSerialDevice&) = delete;

  // Starts (or restarts) the log at `path`, appending. Fails (with the reason) when the file
  // cannot be opened or is not a regular file; the device then works on without a log.
  Status openLog(const std::string& path);
  // Why a line of the log could not be written (see logFailed()).
  const std::string& logError() const { return log_.error(); }
  // Whether a line of the log could not be written; the handler is told at once.
  bool logFailed() const { return log_.failed(); }
  void onLogFailure(std::function<void(const std::string&)> handler) {
    log_.onFailure(std::move(handler));
  }

  Status open(const std::string& path, const LineSettings& settings) override;
  void close() override;
  bool isOpen() const override { return inner_.isOpen(); }

  void discardInput() override;
  void discardOutput() override;
  int queuedCount() override { return inner_.queuedCount(); }
  int read(std::uint8_t* data, int size) override;
  int write(const std::uint8_t* data, int size) override;
  void setRts(bool on) override;
  void setDtr(bool on) override;
  bool waitForBytes(int count, std::int64_t timeoutMs) override;

  std::string lastError() const override { return inner_.lastError(); }
  std::string lineNote() const override { return inner_.lineNote(); }

 private:
  void logLine(const std::string& event);
  void flushReceived();

  SerialDevice& inner_;
  Clock& clock_;
  CommunicationLog log_;
  std::string received_;  // escaped bytes read since the last other event
  std::int64_t receivedSinceUs_ = 0;
};

// Printable ASCII as is, a backslash as \\, every other byte as \xNN.
std::string escapeBytes(std::string_view bytes);
std::string escapeBytes(const std::uint8_t* data, int size);

// "9600 8N1", "19200 7E2": the line settings as a log shows them.
std::string describeLineSettings(const LineSettings& settings);

}  // namespace kinexa
