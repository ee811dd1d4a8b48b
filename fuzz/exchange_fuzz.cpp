// The reply parsers, the set-command encoder and the exchange step from any bytes. The
// exchange runs against a device whose incoming bytes, their timing and the operations the
// link asks of it (steps, blocking reads, blocking sends, a vanished port) come from the input.
//
// Checked besides the sanitizers: hex fields stay within their digits, an encoded set command
// is the prefix and the value's last digits with its sign, and an exchange step returns one of
// its three results, closing the port when it timed out.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

#include "app/window_design.h"
#include "fuzz_input.h"
#include "platform/clock.h"
#include "platform/serial_device.h"
#include "protocol/exchange.h"
#include "protocol/serial_port.h"
#include "state/kinexa.h"
#include "ui/window_model.h"

namespace {

using namespace kinexa;
using kinexa::fuzz::Input;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

// A serial device whose incoming bytes arrive when the input says.
class ScriptedDevice final : public SerialDevice {
 public:
  explicit ScriptedDevice(VirtualClock& clock) : clock_(clock) {}

  bool vanished = false;

  Status open(const std::string&, const LineSettings&) override {
    if (vanished) return failed("no such device", StatusCode::Absent);
    open_ = true;
    return okStatus();
  }
  void close() override { open_ = false; }
  bool isOpen() const override { return open_; }
  void discardInput() override {
    while (!incoming_.empty() && incoming_.front().atUs <= clock_.nowUs()) incoming_.pop_front();
  }
  void discardOutput() override {}
  int queuedCount() override {
    if (!open_ || vanished) return 0;
    int count = 0;
    for (const Byte& b : incoming_) count += b.atUs <= clock_.nowUs() ? 1 : 0;
    return count;
  }
  int read(std::uint8_t* data, int size) override {
    if (!open_) return -1;
    int n = 0;
    while (n < size && !incoming_.empty() && incoming_.front().atUs <= clock_.nowUs()) {
      data[n++] = incoming_.front().value;
      incoming_.pop_front();
    }
    return n;
  }
  int write(const std::uint8_t*, int size) override { return open_ ? size : -1; }
  void setRts(bool) override {}
  void setDtr(bool) override {}
  bool waitForBytes(int count, std::int64_t timeoutMs) override {
    if (queuedCount() >= count) return true;
    const std::int64_t deadline = clock_.nowUs() + std::max<std::int64_t>(timeoutMs, 0) * 1000;
    if (!vanished && count > 0 && count <= static_cast<int>(incoming_.size()) &&
        incoming_[count - 1].atUs <= deadline) {
      clock_.sleepUntilUs(incoming_[count - 1].atUs);
      return true;
    }
    clock_.sleepUntilUs(deadline);
    return queuedCount() >= count;
  }
  std::string lastError() const override { return {}; }

  // Bytes that arrive `afterMs` from now, in order after those already on their way.
  void arrive(const std::string& bytes, std::int64_t afterMs) {
    std::int64_t at = clock_.nowUs() + afterMs * 1000;
    if (!incoming_.empty()) at = std::max(at, incoming_.back().atUs);
    for (char c : bytes) incoming_.push_back({at, static_cast<std::uint8_t>(c)});
  }

 private:
  struct Byte {
    std::int64_t atUs;
    std::uint8_t value;
  };
  VirtualClock& clock_;
  bool open_ = false;
  std::deque<Byte> incoming_;
};

void fuzzParsers(Input& input) {
  const std::string text = input.text(16);
  parseDecimal(text);  // any value; it must only never overflow
  const int hex4 = parseHex4(text);
  const int hex2 = parseHex2(text);
  check(hex4 >= 0 && hex4 <= 0xFFFF, "parseHex4 within four digits");
  check(hex2 >= 0 && hex2 <= 0xFF, "parseHex2 within two digits");
  check(hex2 == hex4 >> 8, "parseHex2 reads the first two digits of parseHex4");
}

void fuzzSetCommand(Kinexa& k, Input& input) {
  const std::string prefix = input.text(14);
  const std::uint8_t shape = input.byte();
  const bool isSigned = shape & 0x80;
  const int count = (shape & 0x7F) % 14 - 2;  // -2 to 11: beyond the clamp on both sides
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits = bits << 8 | input.byte();
  const auto value = static_cast<std::int32_t>(bits);

  buildSetCommand(k, prefix, isSigned, count, value);
  check(k.exchange.commandBuffer.back() == '\0', "the command buffer ends in a zero");
  const std::string text = commandText(k);

  const std::string head = prefix.substr(0, prefix.find('\0'));
  const int width = std::clamp(count, 1, 10);
  if (head.size() + width > kCommandBufferSize - 1) return;  // cut to the buffer: no shape
  // The encoder turns the field's padding blanks into zeros, and would a prefix's blanks as
  // well; the drive's command letters have none.
  if (head.find(' ') != std::string::npos) return;
  check(text.size() == head.size() + width, "the command is prefix and field");
  check(text.compare(0, head.size(), head) == 0, "the command starts with its prefix");
  const int digits = isSigned ? width - 1 : width;
  long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
  std::string expected(digits, '0');
  for (int i = digits - 1; i >= 0; --i, magnitude /= 10)
    expected[i] = static_cast<char>('0' + magnitude % 10);
  if (isSigned) expected.insert(0, 1, value < 0 ? '-' : '+');
  check(text.compare(head.size(), std::string::npos, expected) == 0,
        "the field is the sign and the value's last digits");
}

void fuzzExchange(Kinexa& k, ScriptedDevice& device, VirtualClock& clock, Input& input) {
  openPort(k.port, "COM1", 9600, 'N', 8, '1');
  for (int step = 0; step < 64 && !input.empty(); ++step) {
    switch (input.byte() % 7) {
      case 0: {
        const std::string bytes = input.text(24);
        device.arrive(bytes, input.byte() * 2);
        break;
      }
      case 1:
      case 2: {  // a timer tick of a phase that exchanges
        clock.sleepMs(input.byte() % 128);
        k.exchange.ticksWaited += 1;
        const std::string text = input.text(11);
        const int length = input.byte() * 2;  // up to beyond the reply buffer
        const int limit = input.byte() % 12;
        const int result = exchangeStep(k, text, length, limit);
        check(result == kPollComplete || result == kPollWaiting || result == kPollTimedOut,
              "an exchange step returns one of its three results");
        if (result == kPollTimedOut) {
          check(k.port.portOpen == 0, "a time-out closes the port");
          check(k.exchange.exchangeOpen == 0, "a time-out ends the exchange");
          openPort(k.port, "COM1", 9600, 'N', 8, '1');
        }
        break;
      }
      case 3: {  // the poll's blocking read
        const std::string text = input.text(11);
        exchangeNow(k, text, input.byte() * 2, input.byte() & 1);
        break;
      }
      case 4: {  // a command with data bytes, its reply waited for and discarded
        const std::string text = input.text(11);
        const std::string data = input.text(8);
        sendCommandBlocking(k, text, reinterpret_cast<const std::uint8_t*>(data.data()),
                            static_cast<int>(data.size()), input.byte() % 40);
        break;
      }
      case 5:  // the adapter is pulled or plugged in again
        device.vanished = input.byte() & 1;
        if (input.byte() & 1) {
          closePort(k.port);
          openPort(k.port, "COM1", 9600, 'N', 8, '1');
        }
        break;
      case 6:
        endExchange(k);
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  VirtualClock clock;
  ScriptedDevice device(clock);
  static WindowModel window(windowDesign());  // untouched by the exchange
  Kinexa k(device, clock, window);
  k.port.comDevices[0] = "fuzz";
  switch (input.byte() % 3) {
    case 0:
      while (!input.empty()) fuzzParsers(input);
      break;
    case 1:
      while (!input.empty()) fuzzSetCommand(k, input);
      break;
    case 2:
      fuzzExchange(k, device, clock, input);
      break;
  }
  return 0;
}
