// A serial device whose incoming bytes the test schedules by time, and which records
// everything the port asks of it.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/clock.h"
#include "platform/serial_device.h"

namespace kinexa::test {

// Simulates a serial line on a shared virtual clock. Scheduled bytes sit in one queue, each
// stamped with its arrival time in microseconds, and count as received once the clock reaches that
// stamp. Reading and discarding take due bytes from the front and stop at the first that is not
// due, so a test must schedule them in time order.
class FakeDevice final : public SerialDevice {
 public:
  explicit FakeDevice(VirtualClock& clock) : clock_(clock) {}

  Status open(const std::string& path, const LineSettings& settings) override {
    // Counted before the path is checked, so failed attempts are included.
    ++opens;
    if (path == "missing") {
      open_ = false;
      return failed("no such device", StatusCode::Absent);
    }
    openedPath = path;
    settings_ = settings;
    open_ = true;
    return okStatus();
  }
  void close() override { open_ = false; }
  bool isOpen() const override { return open_; }
  // Bytes stamped later than now stay queued and still arrive after the purge.
  void discardInput() override {
    while (!incoming_.empty() && incoming_.front().atUs <= clock_.nowUs()) incoming_.pop_front();
  }
  void discardOutput() override {}
  int queuedCount() override {
    int count = 0;
    for (const Byte& b : incoming_) count += b.atUs <= clock_.nowUs() ? 1 : 0;
    return count;
  }
  int read(std::uint8_t* data, int size) override {
    int n = 0;
    while (n < size && !incoming_.empty() && incoming_.front().atUs <= clock_.nowUs()) {
      data[n++] = incoming_.front().value;
      incoming_.pop_front();
    }
    return n;
  }
  int write(const std::uint8_t* data, int size) override {
    written.append(reinterpret_cast<const char*>(data), size);
    return size;
  }
  void setRts(bool on) override { rts = on; }
  void setDtr(bool on) override { dtr = on; }
  bool waitForBytes(int count, std::int64_t timeoutMs) override {
    const std::int64_t deadline = clock_.nowUs() + timeoutMs * 1000;
    // Also returns for a count of zero or less, which keeps the index `count - 1` below from going
    // negative.
    if (queuedCount() >= count) return true;
    // The last byte needed decides the wait: with three bytes due in 20 ms, a wait for 3 with a
    // 100 ms timeout sleeps 20 ms, while a wait for 4 sleeps 101 ms and fails.
    if (count <= static_cast<int>(incoming_.size()) && incoming_[count - 1].atUs <= deadline) {
      clock_.sleepUntilUs(incoming_[count - 1].atUs);
      return true;
    }
    clock_.sleepUntilUs(deadline + 1000);
    return false;
  }
  std::string lastError() const override { return {}; }

  // Bytes that arrive `afterMs` from now.
  void arrive(const std::string& bytes, std::int64_t afterMs = 0) {
    for (char c : bytes)
      incoming_.push_back({clock_.nowUs() + afterMs * 1000, static_cast<std::uint8_t>(c)});
  }
  const LineSettings& settings() const { return settings_; }

  std::string written;
  std::string openedPath;
  int opens = 0;
  bool rts = false;
  bool dtr = true;

 private:
  struct Byte {
    std::int64_t atUs;
    std::uint8_t value;
  };
  VirtualClock& clock_;
  bool open_ = false;
  LineSettings settings_;
  std::deque<Byte> incoming_;
};

}  // namespace kinexa::test
