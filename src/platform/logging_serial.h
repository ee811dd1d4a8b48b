// A serial device that writes every conversation to a communication log, one line per event:
// time in ms since the log opened, the event, and the bytes escaped.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/serial_device.h"

namespace kinexa {

class LoggingSerialDevice final : public SerialDevice {
 public:
  LoggingSerialDevice(SerialDevice& inner, Clock& clock) : inner_(inner), clock_(clock) {}
  ~LoggingSerialDevice() override;
  LoggingSerialDevice(const LoggingSerialDevice&) = delete;
  LoggingSerialDevice& operator=(const LoggingSerialDevice&) = delete;

  // Starts (or restarts) the log at `path`, appending; false when the file cannot be opened,
  // in which case the device works on without a log.
  bool openLog(const std::string& path);

  int open(const std::string& path, const LineSettings& settings) override;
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

 private:
  void logLine(const std::string& event);
  void logLineAt(std::int64_t timeUs, const std::string& event);
  void flushReceived();

  SerialDevice& inner_;
  Clock& clock_;
  std::FILE* log_ = nullptr;
  std::int64_t startUs_ = 0;
  std::string received_;  // escaped bytes read since the last other event
  std::int64_t receivedSinceUs_ = 0;
};

// Printable ASCII as is, a backslash as \\, every other byte as \xNN.
std::string escapeBytes(const std::uint8_t* data, int size);

// "9600 8N1", "19200 7E2": the line settings as a log shows them.
std::string describeLineSettings(const LineSettings& settings);

}  // namespace kinexa
