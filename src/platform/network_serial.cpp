// Network ports over the system's sockets (platform/sockets.h): connect with a time-out,
// non-blocking reads, every wait in the system's poll or select. The telnet side lies in
// rfc2217.h.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>

#include "platform/logging_serial.h"
#include "platform/network_port.h"
#include "platform/rfc2217.h"
#include "platform/sockets.h"

namespace kinexa {

namespace {

constexpr int kConnectTimeoutMs = 3000;
constexpr int kNegotiationTimeoutMs = 2000;
constexpr int kWriteStallMs = 1000;
// A drive sends no more than one reply at a time, a few hundred bytes; a server that sends
// more is flooding the line. One call takes at most kPumpBytes from the socket, so a wait's
// deadline is checked between reads at any rate, and the queue keeps only the newest
// kKeptBytes: what lies before them is discarded as a purge would.
constexpr int kPumpBytes = 16 * 1024;
constexpr std::size_t kKeptBytes = 4096;

int pollMs(std::int64_t remainingUs) {
  return static_cast<int>(std::clamp<std::int64_t>((remainingUs + 999) / 1000, 0, INT_MAX));
}

std::string printableText(const rfc2217::Bytes& bytes) {
  std::string text;
  for (const std::uint8_t b : bytes) {
    if (text.size() >= 80) break;
    if (b >= 0x20 && b < 0x7f)
      text.push_back(static_cast<char>(b));
    else if (!text.empty() && text.back() != ' ')
      text.push_back(' ');
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

class NetworkSerialDevice final : public SerialDevice {
 public:
  explicit NetworkSerialDevice(Clock& clock) : clock_(clock) {}
  ~NetworkSerialDevice() override { close(); }
  NetworkSerialDevice(const NetworkSerialDevice&) = delete;
  NetworkSerialDevice& operator=(const NetworkSerialDevice&) = delete;

  int open(const std::string& path, const LineSettings& settings) override;
  void close() override;
  bool isOpen() const override { return socket_ != kNoSocket; }
  void discardInput() override;
  void discardOutput() override;
  int queuedCount() override;
  int read(std::uint8_t* data, int size) override;
  int write(const std::uint8_t* data, int size) override;
  void setRts(bool on) override { control(on ? rfc2217::kRtsOn : rfc2217::kRtsOff); }
  void setDtr(bool on) override { control(on ? rfc2217::kDtrOn : rfc2217::kDtrOff); }
  bool waitForBytes(int count, std::int64_t timeoutMs) override;
  std::string lastError() const override { return lastError_; }
  std::string lineNote() const override { return lineNote_; }

 private:
  int fail(int code, std::string text);
  int connectTo(const NetworkPort& port);
  int negotiate(const LineSettings& settings);
  // Moves what the socket holds into the queue without blocking, at most kPumpBytes a call;
  // false once the connection is gone.
  bool pump();
  // Appends serial data to the queue, keeping its newest kKeptBytes.
  void keep(const rfc2217::Bytes& data);
  bool sendAll(const rfc2217::Bytes& bytes);
  void control(std::uint8_t value);
  void lost(const std::string& why);
  // Acknowledges what arrives at once. A server that sends its answer to a command (a purge's
  // confirmation) and then the drive's reply, without TCP_NODELAY, holds the reply back until
  // the answer is acknowledged; a delayed acknowledgement would add 40 ms to every exchange.
  // Linux clears the flag now and then, so it is set again after every read.
  void quickAck() { acknowledgePromptly(socket_); }
  // Sleeps until the server sends or `remainingUs` passes.
  void waitForServer(std::int64_t remainingUs) {
    bool ready = false;
    waitReadable(&socket_, &ready, 1, pollMs(remainingUs));
  }

  Clock& clock_;
  SocketHandle socket_ = kNoSocket;
  bool telnet_ = false;
  bool connected_ = false;   // false once the server closed or the socket failed
  bool negotiated_ = false;  // the line is set up: what arrives now is the drive's
  std::string endpoint_;
  rfc2217::Client codec_;
  std::deque<std::uint8_t> queue_;
  rfc2217::Bytes serverText_;  // the first bytes a server sent while the line was set up
  LineDrain drain_;
  std::string lastError_;
  std::string lineNote_;
};

int NetworkSerialDevice::fail(int code, std::string text) {
  closeSocket(socket_);
  socket_ = kNoSocket;
  connected_ = false;
  lastError_ = std::move(text);
  return code;
}

int NetworkSerialDevice::open(const std::string& path, const LineSettings& settings) {
  close();
  NetworkPort port;
  if (Status bad = parseNetworkPort(path, port); !bad.ok()) return fail(bad.code, bad.text);
  endpoint_ = describeEndpoint(port);
  telnet_ = port.protocol == NetworkProtocol::Rfc2217;
  codec_ = rfc2217::Client{};
  queue_.clear();
  serverText_.clear();
  negotiated_ = false;
  lineNote_.clear();
  if (const int result = connectTo(port); result != 0) return result;
  connected_ = true;
  int rate = settings.baudRate;
  if (telnet_) {
    if (const int result = negotiate(settings); result != 0) return result;
    rate = *codec_.confirmed().baudRate;
  } else {
    lineNote_ = kRawTcpLineText;
  }
  negotiated_ = true;
  queue_.clear();  // as a local port discards both queues at open
  drain_ = LineDrain{
      rate, 1 + settings.dataBits + (settings.parity == Parity::None ? 0 : 1) + settings.stopBits};
  lastError_.clear();
  return 0;
}

int NetworkSerialDevice::connectTo(const NetworkPort& port) {
  const Status connected = connectTcp(port.host, port.port, kConnectTimeoutMs, socket_);
  if (connected.ok()) {
    quickAck();
    return 0;
  }
  switch (connected.code) {
    case kHostNotFound:
      return fail(-EHOSTUNREACH, "cannot find the host \"" + port.host + "\": " + connected.text);
    case -ECONNREFUSED:
      return fail(connected.code,
                  "the connection to " + endpoint_ + " was refused (no server listens there)");
    case -ETIMEDOUT:
      return fail(connected.code, "no answer from " + endpoint_ + " within " +
                                      std::to_string(kConnectTimeoutMs / 1000) + " s");
  }
  return fail(connected.code, "cannot connect to " + endpoint_ + ": " + connected.text);
}

int NetworkSerialDevice::negotiate(const LineSettings& settings) {
  const std::int64_t deadlineUs = clock_.nowUs() + kNegotiationTimeoutMs * 1000LL;
  const auto closedText = [this] {
    const std::string said = printableText(serverText_);
    return "the server at " + endpoint_ + " closed the connection" +
           (said.empty() ? std::string(" (busy with another client?)") : ": \"" + said + "\"");
  };
  // Waits for the server until `done` holds, the server goes or the time is up.
  const auto waitFor = [&](auto done) {
    for (;;) {
      const bool open = pump();
      if (done()) return 0;
      if (!open) return fail(-ECONNRESET, closedText());
      const std::int64_t nowUs = clock_.nowUs();
      if (nowUs >= deadlineUs) {
        return fail(-ETIMEDOUT, "the server at " + endpoint_ +
                                    " did not finish setting up the line within " +
                                    std::to_string(kNegotiationTimeoutMs / 1000) + " s");
      }
      waitForServer(deadlineUs - nowUs);
    }
  };
  if (!sendAll(rfc2217::Client::greeting())) return fail(-ECONNRESET, closedText());
  if (const int result =
          waitFor([this] { return codec_.comPortAccepted() || codec_.comPortRefused(); });
      result != 0)
    return result;
  if (codec_.comPortRefused()) {
    return fail(-EPROTONOSUPPORT, "the server at " + endpoint_ +
                                      " does not let the line be set (RFC 2217); try tcp://");
  }
  rfc2217::Bytes setUp = rfc2217::Client::setLine(settings);
  // As a local port after its open: RTS on, DTR off, both queues empty.
  for (const rfc2217::Bytes& more :
       {rfc2217::Client::setControl(rfc2217::kRtsOn), rfc2217::Client::setControl(rfc2217::kDtrOff),
        rfc2217::Client::purge(rfc2217::kPurgeReceive),
        rfc2217::Client::purge(rfc2217::kPurgeTransmit)})
    setUp.insert(setUp.end(), more.begin(), more.end());
  if (!sendAll(setUp)) return fail(-ECONNRESET, closedText());
  const auto& confirmed = codec_.confirmed();
  if (const int result = waitFor([&] {
        return confirmed.baudRate && confirmed.dataBits &&
               (confirmed.parity || confirmed.otherParity) && confirmed.stopBits;
      });
      result != 0)
    return result;
  if (confirmed.otherParity) {
    return fail(-EINVAL, "the server refused " + describeLineSettings(settings) +
                             ": the line runs with mark or space parity");
  }
  LineSettings got;
  got.baudRate = *confirmed.baudRate;
  got.dataBits = *confirmed.dataBits;
  got.parity = *confirmed.parity;
  got.stopBits = *confirmed.stopBits;
  lineNote_ = "the server confirmed " + describeLineSettings(got);
  if (got.baudRate != settings.baudRate) {
    return fail(-EINVAL, "the server refused " + std::to_string(settings.baudRate) +
                             " baud: the line runs at " + std::to_string(got.baudRate) + " baud");
  }
  if (got.dataBits != settings.dataBits || got.parity != settings.parity ||
      got.stopBits != settings.stopBits) {
    return fail(-EINVAL, "the server refused " + describeLineSettings(settings) +
                             ": the line runs at " + describeLineSettings(got));
  }
  return 0;
}

void NetworkSerialDevice::close() {
  if (socket_ == kNoSocket) return;
  // The last command must reach the drive before the server may hand the line to another.
  const std::int64_t untilUs = drain_.lineFreeUs + LineDrain::kMarginUs;
  if (connected_ && clock_.nowUs() < untilUs) clock_.sleepUntilUs(untilUs);
  closeSocket(socket_);
  socket_ = kNoSocket;
  connected_ = false;
}

void NetworkSerialDevice::lost(const std::string& why) {
  if (!connected_) return;
  connected_ = false;
  lastError_ = why;
}

bool NetworkSerialDevice::pump() {
  if (socket_ == kNoSocket || !connected_) return false;
  std::uint8_t buffer[4096];
  for (int taken = 0; taken < kPumpBytes;) {
    std::string why;
    const int got = receiveSome(socket_, buffer, sizeof buffer, why);
    if (got == 0) return true;
    if (got < 0) {
      lost(why.empty() ? "the server at " + endpoint_ + " closed the connection"
                       : "the connection to " + endpoint_ + " failed: " + why);
      return false;
    }
    taken += got;
    quickAck();
    rfc2217::Bytes data;
    rfc2217::Bytes reply;
    if (telnet_) {
      codec_.receive(buffer, got, data, reply);
    } else {
      data.assign(buffer, buffer + got);
    }
    keep(data);
    if (!reply.empty()) sendAll(reply);
  }
  return true;
}

void NetworkSerialDevice::keep(const rfc2217::Bytes& data) {
  if (!negotiated_ && serverText_.size() < 80)
    serverText_.insert(serverText_.end(), data.begin(),
                       data.begin() + static_cast<long>(std::min<std::size_t>(data.size(), 80)));
  if (data.size() >= kKeptBytes) {
    queue_.assign(data.end() - static_cast<long>(kKeptBytes), data.end());
    return;
  }
  queue_.insert(queue_.end(), data.begin(), data.end());
  if (queue_.size() > kKeptBytes)
    queue_.erase(queue_.begin(), queue_.begin() + static_cast<long>(queue_.size() - kKeptBytes));
}

bool NetworkSerialDevice::sendAll(const rfc2217::Bytes& bytes) {
  if (socket_ == kNoSocket || !connected_) return false;
  std::size_t done = 0;
  std::string why;
  while (done < bytes.size()) {
    const int put =
        sendSome(socket_, bytes.data() + done,
                 static_cast<int>(std::min<std::size_t>(bytes.size() - done, INT_MAX)), why);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
      continue;
    }
    // A full buffer: the server may take a second to read on; beyond that it is gone.
    if (put == 0 && waitWritable(socket_, kWriteStallMs) > 0) continue;
    lost("the connection to " + endpoint_ +
         " failed: " + (why.empty() ? socketErrorText(ECONNRESET) : why));
    return false;
  }
  return true;
}

void NetworkSerialDevice::control(std::uint8_t value) {
  if (telnet_ && socket_ != kNoSocket) sendAll(rfc2217::Client::setControl(value));
}

void NetworkSerialDevice::discardInput() {
  if (socket_ == kNoSocket) return;
  pump();
  queue_.clear();
  if (telnet_) sendAll(rfc2217::Client::purge(rfc2217::kPurgeReceive));
}

void NetworkSerialDevice::discardOutput() {
  if (socket_ == kNoSocket) return;
  if (telnet_) sendAll(rfc2217::Client::purge(rfc2217::kPurgeTransmit));
  drain_.lineFreeUs = clock_.nowUs();
}

int NetworkSerialDevice::queuedCount() {
  pump();
  return static_cast<int>(queue_.size());
}

int NetworkSerialDevice::read(std::uint8_t* data, int size) {
  if (socket_ == kNoSocket || size < 0) return -1;
  const bool open = pump();
  if (queue_.empty()) return open ? 0 : -1;
  const int count = std::min<int>(size, static_cast<int>(queue_.size()));
  std::copy_n(queue_.begin(), count, data);
  queue_.erase(queue_.begin(), queue_.begin() + count);
  return count;
}

int NetworkSerialDevice::write(const std::uint8_t* data, int size) {
  if (socket_ == kNoSocket || size < 0) return -1;
  if (size == 0) return 0;
  const bool sent = telnet_ ? sendAll(rfc2217::escapeData(data, size))
                            : sendAll(rfc2217::Bytes(data, data + size));
  if (!sent) return -1;
  drain_.wrote(clock_.nowUs(), size);
  return size;
}

bool NetworkSerialDevice::waitForBytes(int count, std::int64_t timeoutMs) {
  const std::int64_t timeoutUs = std::clamp<std::int64_t>(timeoutMs, 0, INT64_MAX / 1000) * 1000;
  const std::int64_t startUs = clock_.nowUs();
  const std::int64_t deadlineUs = timeoutUs > INT64_MAX - startUs ? INT64_MAX : startUs + timeoutUs;
  for (;;) {
    const bool open = pump();
    if (static_cast<int>(queue_.size()) >= count) return true;
    const std::int64_t nowUs = clock_.nowUs();
    if (nowUs >= deadlineUs) return false;
    if (!open) {
      clock_.sleepUntilUs(deadlineUs);  // a lost connection is silence until the deadline
      continue;
    }
    // Every byte waiting was taken by pump(), so the wait sleeps until more arrive.
    bool ready = false;
    const int result = waitReadable(&socket_, &ready, 1, pollMs(deadlineUs - nowUs));
    if (result == 0) clock_.sleepUntilUs(deadlineUs);  // keeps a clock not the machine's in step
  }
}

}  // namespace

std::unique_ptr<SerialDevice> makeNetworkSerialDevice(Clock& clock) {
  return std::make_unique<NetworkSerialDevice>(clock);
}

}  // namespace kinexa
