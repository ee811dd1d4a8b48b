/*
 * Models a serial line on the given clock: write() hands each byte to the drive at the time it
 * would have arrived, and deliver() queues the reply with an arrival time per byte. Reading and
 * waiting count just the bytes whose time has come, so a reply appears as the clock moves on.
 * txFreeUs_ and rxFreeUs_ keep bytes in one direction from overlapping.
 */
#include "sim/sim_serial_device.h"

#include <algorithm>

namespace kinexa::sim {

std::int64_t byteWireUs(int baudRate) {
  // Rounds up: 9600 baud gives 1042 us rather than 1041.67. A rate of 0 or less gives 0 instead of
  // a division by zero.
  return baudRate > 0 ? (10LL * 1000000 + baudRate - 1) / baudRate : 0;
}

SimSerialDevice::SimSerialDevice(Clock& clock, SimulatedDrive& drive, std::string path)
    : clock_(clock), drive_(drive), path_(std::move(path)) {}

Status SimSerialDevice::open(const std::string& path, const LineSettings& settings) {
  if (path != path_ || vanished()) return failed("no such device", StatusCode::Absent);
  settings_ = settings;
  open_ = true;
  incoming_.clear();
  std::int64_t now = clock_.nowUs();
  txFreeUs_ = std::max(txFreeUs_, now);
  rxFreeUs_ = std::max(rxFreeUs_, now);
  return okStatus();
}

void SimSerialDevice::close() {
  // As a real port: the bytes written leave the line before the settings go back.
  if (open_ && txFreeUs_ > clock_.nowUs()) clock_.sleepUntilUs(txFreeUs_);
  open_ = false;
  incoming_.clear();
}

bool SimSerialDevice::lineMatchesDrive() const {
  return settings_.baudRate == drive_.baudRate() && settings_.parity == Parity::None &&
         settings_.dataBits == 8 && settings_.stopBits == 1;
}

void SimSerialDevice::discardInput() {
  // Only what has arrived; bytes still on the wire arrive later, as with a real queue.
  std::int64_t now = clock_.nowUs();
  while (!incoming_.empty() && incoming_.front().arrivalUs <= now) incoming_.pop_front();
}

int SimSerialDevice::queuedCount() {
  if (!open_ || vanished()) return 0;
  std::int64_t now = clock_.nowUs();
  int count = 0;
  for (const IncomingByte& b : incoming_) {
    if (b.arrivalUs > now) break;
    ++count;
  }
  return count;
}

int SimSerialDevice::read(std::uint8_t* data, int size) {
  if (!open_) return -1;
  int available = std::min(queuedCount(), size);
  for (int i = 0; i < available; ++i) {
    data[i] = incoming_.front().value;
    incoming_.pop_front();
  }
  return available;
}

int SimSerialDevice::write(const std::uint8_t* data, int size) {
  if (!open_) return -1;
  if (vanished()) return size;  // a pulled cable: the bytes go nowhere
  const std::int64_t wireUs = byteWireUs(settings_.baudRate);
  const bool understood = lineMatchesDrive();
  for (int i = 0; i < size; ++i) {
    // write() does not sleep; each byte starts when the one before it has left, so the drive is
    // fed times ahead of the clock.
    txFreeUs_ = std::max(txFreeUs_, clock_.nowUs()) + wireUs;
    // At a wrong baud rate the drive sees noise, not bytes, and stays silent.
    if (!understood) continue;
    ReplyPlan plan = drive_.receivePlanned(data[i], txFreeUs_);
    if (!plan.bytes.empty()) deliver(plan, txFreeUs_);
  }
  return size;
}

void SimSerialDevice::deliver(const ReplyPlan& plan, std::int64_t commandEndUs) {
  const std::int64_t wireUs = byteWireUs(drive_.baudRate());
  std::int64_t at =
      std::max<std::int64_t>(rxFreeUs_, commandEndUs + kTurnaroundUs + plan.delayMs * 1000LL);
  for (std::size_t i = 0; i < plan.bytes.size(); ++i) {
    // The pause comes before the byte at splitAt, so splitAt 6 holds back the seventh byte and
    // those after it.
    if (plan.splitAt > 0 && static_cast<int>(i) == plan.splitAt) at += plan.splitPauseMs * 1000LL;
    at += wireUs;
    incoming_.push_back({at, static_cast<std::uint8_t>(plan.bytes[i])});
  }
  rxFreeUs_ = at;
}

bool SimSerialDevice::waitForBytes(int count, std::int64_t timeoutMs) {
  if (queuedCount() >= count) return true;
  const std::int64_t deadline = clock_.nowUs() + std::max<std::int64_t>(timeoutMs, 0) * 1000;
  // Replies are queued by write() alone, so when the wanted byte is already due before the
  // deadline, sleeping exactly to its arrival is enough. A count of 3 looks at incoming_[2].
  if (open_ && !vanished() && count > 0 && static_cast<int>(incoming_.size()) >= count &&
      incoming_[count - 1].arrivalUs <= deadline) {
    clock_.sleepUntilUs(incoming_[count - 1].arrivalUs);
    return true;
  }
  clock_.sleepUntilUs(deadline);
  return queuedCount() >= count;
}

}  // namespace kinexa::sim
