// A serial device wired to an in-process simulated drive. Bytes take their wire time
// (10 bits a byte at the opened baud rate) in both directions, the drive answers after its
// turnaround, and only when the port's line settings match the drive's.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/clock.h"
#include "platform/serial_device.h"
#include "sim/simulated_drive.h"

namespace kinexa::sim {

// Time the drive takes from the last byte of a command to the first byte of its reply.
inline constexpr std::int64_t kTurnaroundUs = 1500;

// Wire time of one byte (start, 8 data, stop bit) at `baudRate`.
std::int64_t byteWireUs(int baudRate);

class SimSerialDevice final : public kinexa::SerialDevice {
 public:
  SimSerialDevice(Clock& clock, SimulatedDrive& drive, std::string path = "sim");

  Status open(const std::string& path, const LineSettings& settings) override;
  void close() override;
  bool isOpen() const override { return open_; }

  void discardInput() override;
  void discardOutput() override {}
  int queuedCount() override;
  int read(std::uint8_t* data, int size) override;
  int write(const std::uint8_t* data, int size) override;
  void setRts(bool on) override { rts_ = on; }
  void setDtr(bool on) override { dtr_ = on; }
  bool waitForBytes(int count, std::int64_t timeoutMs) override;

  std::string lastError() const override { return {}; }

  const LineSettings& settings() const { return settings_; }
  bool rts() const { return rts_; }
  bool dtr() const { return dtr_; }

 private:
  struct IncomingByte {
    std::int64_t arrivalUs;
    std::uint8_t value;
  };

  bool lineMatchesDrive() const;
  bool vanished() const { return drive_.disconnected(); }
  void deliver(const ReplyPlan& plan, std::int64_t commandEndUs);

  Clock& clock_;
  SimulatedDrive& drive_;
  std::string path_;
  bool open_ = false;
  bool rts_ = false;
  bool dtr_ = false;
  LineSettings settings_;
  std::int64_t txFreeUs_ = 0;          // when our line to the drive is free again
  std::int64_t rxFreeUs_ = 0;          // when the drive's line to us is free again
  std::deque<IncomingByte> incoming_;  // in arrival order
};

}  // namespace kinexa::sim
