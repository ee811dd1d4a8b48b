/*
 * Writes a timed text log of what passes through a serial device while handing each call on to the
 * device it wraps. Received bytes are not logged at once: they gather in escaped form with the
 * time of the first piece, and the next event of another kind, or destruction, writes them out as
 * one line. Other events therefore go through logLine(), which keeps the lines in time order. A
 * log that fails closes itself, and the serial traffic goes on without it.
 */
#include "platform/logging_serial.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/number_text.h"
#include "platform/files.h"
#include "platform/network_port.h"
#include "platform/shown_text.h"

namespace kinexa {

std::string escapeBytes(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    // Unsigned, so that bytes from 0x80 up give a table index of 0 to 15 below rather than a
    // negative one.
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == '\\') {
      text += "\\\\";
    } else if (byte >= 0x20 && byte < 0x7f) {
      text += c;
    } else {
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 0x0f];
    }
  }
  return text;
}

std::string escapeBytes(const std::uint8_t* data, int size) {
  return escapeBytes(
      std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)));
}

std::string describeLineSettings(const LineSettings& settings) {
  const char parity = settings.parity == Parity::Odd    ? 'O'
                      : settings.parity == Parity::Even ? 'E'
                                                        : 'N';
  return std::to_string(settings.baudRate) + ' ' + std::to_string(settings.dataBits) + parity +
         std::to_string(settings.stopBits);
}

CommunicationLog::~CommunicationLog() {
  if (file_) std::fclose(file_);
}

// Reopening drops the earlier file and its error but keeps the failure handler. A write after a
// failed open does nothing.
Status CommunicationLog::open(const std::string& path, std::int64_t nowUs) {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  error_.clear();
  failed_ = false;
  path_ = path;
  startUs_ = nowUs;
  return openAppendLog(path, file_);
}

void CommunicationLog::write(std::int64_t timeUs, const std::string& event) {
  if (!file_) return;
  const double ms = static_cast<double>(timeUs - startUs_) / 1000.0;
  // The time with a decimal point whatever the process locale.
  const std::string line = formatFixedField(ms, 10, 3) + ' ' + event + '\n';
  // Cleared so that a failure which sets no errno is reported as EIO and not as some older error.
  errno = 0;
  // Flushed at once: a crash must not lose the last lines, and a full disk shows now.
  const bool written = std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
                       std::fflush(file_) == 0 && std::ferror(file_) == 0;
  if (written) return;
  const int code = errno != 0 ? errno : EIO;
  // The log is closed and its error stored before the handler runs, so a handler that logs again
  // returns at once instead of failing recursively.
  std::fclose(file_);
  file_ = nullptr;
  failed_ = true;
  error_ = escapeControls(path_) + ": " + std::strerror(code);
  if (failureHandler_) failureHandler_(error_);
}

LoggingSerialDevice::~LoggingSerialDevice() {
  flushReceived();
}

void LoggingSerialDevice::flushReceived() {
  if (received_.empty()) return;
  const std::string bytes = std::move(received_);
  // A moved-from string has unspecified contents, so it is emptied explicitly before the next read
  // appends to it.
  received_.clear();
  log_.write(receivedSinceUs_, "rx " + bytes);
}

Status LoggingSerialDevice::openLog(const std::string& path) {
  return log_.open(path, clock_.nowUs());
}

// Pending received bytes go first, since they arrived before this event.
void LoggingSerialDevice::logLine(const std::string& event) {
  flushReceived();
  log_.write(clock_.nowUs(), event);
}

// The device is opened before the line is built because the line carries the result.
Status LoggingSerialDevice::open(const std::string& path, const LineSettings& settings) {
  Status result = inner_.open(path, settings);
  std::string event =
      "open " + escapeControls(shownPortPath(path)) + ' ' + describeLineSettings(settings);
  // A network port's server says which line it runs; a local port is the line itself.
  const std::string note = result.ok() ? inner_.lineNote() : std::string();
  event += result.ok() ? (note.empty() ? " ok" : " ok: " + escapeControls(note))
                       : " failed: " + escapeControls(result.text);
  logLine(event);
  return result;
}

void LoggingSerialDevice::close() {
  if (inner_.isOpen()) logLine("close");
  inner_.close();
}

void LoggingSerialDevice::discardInput() {
  // Bytes thrown away unread were still received: the log shows them.
  std::uint8_t buffer[256];
  int got = 0;
  // Without an open log nothing is drained here, and the discard below is left to the wrapped
  // device.
  while (log_.isOpen() && (got = inner_.read(buffer, sizeof buffer)) > 0) {
    if (received_.empty()) receivedSinceUs_ = clock_.nowUs();
    received_ += escapeBytes(buffer, got);
  }
  logLine("discard-in");
  inner_.discardInput();
}

void LoggingSerialDevice::discardOutput() {
  logLine("discard-out");
  inner_.discardOutput();
}

int LoggingSerialDevice::read(std::uint8_t* data, int size) {
  const int got = inner_.read(data, size);
  // A reply read byte by byte still makes one line.
  if (got > 0 && log_.isOpen()) {
    if (received_.empty()) receivedSinceUs_ = clock_.nowUs();
    received_ += escapeBytes(data, got);
  }
  return got;
}

int LoggingSerialDevice::write(const std::uint8_t* data, int size) {
  const int put = inner_.write(data, size);
  // The line shows all the bytes offered, even those not taken: 9 offered and 5 taken adds "
  // (accepted 5)".
  std::string event = "tx " + escapeBytes(data, size);
  if (put != size) event += " (accepted " + std::to_string(put) + ")";
  logLine(event);
  return put;
}

void LoggingSerialDevice::setRts(bool on) {
  // Logged before the line is switched, so the time stamp does not come after the change.
  logLine(on ? "rts on" : "rts off");
  inner_.setRts(on);
}

void LoggingSerialDevice::setDtr(bool on) {
  logLine(on ? "dtr on" : "dtr off");
  inner_.setDtr(on);
}

bool LoggingSerialDevice::waitForBytes(int count, std::int64_t timeoutMs) {
  const bool arrived = inner_.waitForBytes(count, timeoutMs);
  // Only the time-outs: they are what a reader of the log looks for.
  if (!arrived) {
    logLine("timeout waiting " + std::to_string(timeoutMs) + " ms for " + std::to_string(count) +
            " bytes, " + std::to_string(inner_.queuedCount()) + " queued");
  }
  return arrived;
}

}  // namespace kinexa
