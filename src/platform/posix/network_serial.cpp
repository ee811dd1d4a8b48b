// Network ports over POSIX sockets: connect with a time-out, non-blocking reads, every wait in
// poll(). The telnet side lies in rfc2217.h.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>

#include "platform/logging_serial.h"
#include "platform/network_port.h"
#include "platform/rfc2217.h"

namespace kinexa {

namespace {

constexpr int kConnectTimeoutMs = 3000;
// One deadline for the whole of negotiate(), not for each of its two waits.
constexpr int kNegotiationTimeoutMs = 2000;
// Limits one wait for room in the socket's send buffer. Progress starts a new wait, so a long
// write may take longer in total.
constexpr int kWriteStallMs = 1000;

// Rounds up, so that 1 us becomes (1 + 999) / 1000 = 1 ms; rounding down would make poll() spin
// through the last fraction of a millisecond. A time already past gives 0.
int pollMs(std::int64_t remainingUs) {
  return static_cast<int>(std::clamp<std::int64_t>((remainingUs + 999) / 1000, 0, INT_MAX));
}

// Makes a server's bytes fit for an error message: a run of unprintable ones becomes at most one
// space, so "A", CR, LF, "B" reads "A B", and the text stops at 80 characters.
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

// A serial device over one TCP socket, either raw or through the RFC 2217 codec. Input enters
// through pump() alone, which leaves the decoded bytes in queue_ for the reading methods; output
// leaves through sendAll(). Losing the connection clears connected_ but keeps fd_, so isOpen()
// stays true and the queued bytes can still be read until close().
class NetworkSerialDevice final : public SerialDevice {
 public:
  explicit NetworkSerialDevice(Clock& clock) : clock_(clock) {}
  ~NetworkSerialDevice() override { close(); }
  NetworkSerialDevice(const NetworkSerialDevice&) = delete;
  NetworkSerialDevice& operator=(const NetworkSerialDevice&) = delete;

  int open(const std::string& path, const LineSettings& settings) override;
  void close() override;
  bool isOpen() const override { return fd_ >= 0; }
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
  // Moves what the socket holds into the queue without blocking; false once the connection
  // is gone.
  bool pump();
  bool sendAll(const rfc2217::Bytes& bytes);
  void control(std::uint8_t value);
  void lost(const std::string& why);
  // Acknowledges what arrives at once. A server that sends its answer to a command (a purge's
  // confirmation) and then the drive's reply, without TCP_NODELAY, holds the reply back until
  // the answer is acknowledged; a delayed acknowledgement would add 40 ms to every exchange.
  // Linux clears the flag now and then, so it is set again after every read.
  void quickAck() {
    const int on = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
  }

  Clock& clock_;
  int fd_ = -1;
  bool telnet_ = false;
  bool connected_ = false;  // false once the server closed or the socket failed
  std::string endpoint_;
  rfc2217::Client codec_;
  std::deque<std::uint8_t> queue_;
  rfc2217::Bytes serverText_;  // the first bytes a server sent while the line was set up
  LineDrain drain_;
  std::string lastError_;
  std::string lineNote_;
};

// Ends an attempt to open: closes the socket at once, without the wait close() makes, and returns
// the code so that callers can pass it straight on.
int NetworkSerialDevice::fail(int code, std::string text) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  connected_ = false;
  lastError_ = std::move(text);
  return code;
}

// Returns 0, or a failure code with the socket closed and the reason in lastError_. An earlier
// connection is closed first, even if the new path then proves unusable.
int NetworkSerialDevice::open(const std::string& path, const LineSettings& settings) {
  close();
  NetworkPort port;
  if (Status bad = parseNetworkPort(path, port); !bad.ok()) return fail(bad.code, bad.text);
  endpoint_ = describeEndpoint(port);
  telnet_ = port.protocol == NetworkProtocol::Rfc2217;
  // Settings confirmed on an earlier connection would end the waits in negotiate() before this
  // server has answered.
  codec_ = rfc2217::Client{};
  queue_.clear();
  serverText_.clear();
  lineNote_.clear();
  if (const int result = connectTo(port); result != 0) return result;
  // Must come before negotiate(), since pump() and sendAll() do nothing while this is false.
  connected_ = true;
  int rate = settings.baudRate;
  if (telnet_) {
    if (const int result = negotiate(settings); result != 0) return result;
    // Holds a value here: negotiate() returns 0 only after the server has confirmed a baud rate.
    rate = *codec_.confirmed().baudRate;
  } else {
    lineNote_ = kRawTcpLineText;
  }
  queue_.clear();  // as a local port discards both queues at open
  // The second value is the bits per character on the line, start bit included: 8 data bits, no
  // parity and 1 stop bit give 1 + 8 + 0 + 1 = 10; with parity it is 11.
  drain_ = LineDrain{
      rate, 1 + settings.dataBits + (settings.parity == Parity::None ? 0 : 1) + settings.stopBits};
  lastError_.clear();
  return 0;
}

// Tries the host's addresses in order and keeps the first that connects. Each address gets the
// full time-out, and the name lookup is not covered by it. If none connects, the last failure
// recorded is the one reported.
int NetworkSerialDevice::connectTo(const NetworkPort& port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port.port);
  if (const int err = getaddrinfo(port.host.c_str(), service.c_str(), &hints, &found); err != 0) {
    return fail(-EHOSTUNREACH, "cannot find the host \"" + port.host + "\": " + gai_strerror(err));
  }
  // Stays in force when no address even yields a socket.
  int result = -ECONNREFUSED;
  std::string why;
  for (addrinfo* at = found; at; at = at->ai_next) {
    const int fd =
        ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
    if (fd < 0) continue;
    int err = 0;
    if (::connect(fd, at->ai_addr, at->ai_addrlen) != 0) {
      err = errno;
      // The usual answer of a non-blocking connect: the attempt goes on and the socket turns
      // writable when it has ended, well or badly.
      if (err == EINPROGRESS) {
        pollfd pending{fd, POLLOUT, 0};
        int ready = 0;
        // Fixed before the loop, so a signal that interrupts poll() does not start the 3 s again.
        const std::int64_t deadlineUs = clock_.nowUs() + kConnectTimeoutMs * 1000LL;
        do {
          ready = ::poll(&pending, 1, pollMs(deadlineUs - clock_.nowUs()));
        } while (ready < 0 && errno == EINTR);
        // SO_ERROR tells a finished connect from a failed one and sets err to 0 on success, which
        // the test below relies on.
        socklen_t size = sizeof err;
        if (ready == 0) {
          err = ETIMEDOUT;
        } else if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &size) != 0) {
          err = errno;
        }
      }
    }
    if (err == 0) {
      // Sends small commands at once; otherwise the system may hold one back until earlier data is
      // acknowledged.
      const int on = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      // Set before quickAck(), which works on fd_.
      fd_ = fd;
      quickAck();
      freeaddrinfo(found);
      return 0;
    }
    ::close(fd);
    result = -err;
    if (err == ECONNREFUSED) {
      why = "the connection to " + endpoint_ + " was refused (no server listens there)";
    } else if (err == ETIMEDOUT) {
      why = "no answer from " + endpoint_ + " within " + std::to_string(kConnectTimeoutMs / 1000) +
            " s";
    } else {
      why = "cannot connect to " + endpoint_ + ": " + std::strerror(err);
    }
  }
  freeaddrinfo(found);
  return fail(result, why.empty() ? "cannot connect to " + endpoint_ : why);
}

// Works in two rounds: the greeting goes out and the server accepts or refuses control of the
// port, then the settings go out and each must be confirmed. A confirmed value that differs from
// the requested one fails the open.
int NetworkSerialDevice::negotiate(const LineSettings& settings) {
  const std::int64_t deadlineUs = clock_.nowUs() + kNegotiationTimeoutMs * 1000LL;
  // Quotes what the server sent before it closed, as it may name the reason.
  const auto closedText = [this] {
    const std::string said = printableText(serverText_);
    return "the server at " + endpoint_ + " closed the connection" +
           (said.empty() ? std::string(" (busy with another client?)") : ": \"" + said + "\"");
  };
  // Waits in poll() until `done` holds, the server goes or the time is up.
  const auto waitFor = [&](auto done) {
    for (;;) {
      const std::size_t before = queue_.size();
      const bool open = pump();
      // Copies only the bytes this pump() added. The last batch may pass 80 bytes; printableText()
      // cuts the text.
      if (queue_.size() > before && serverText_.size() < 80) {
        serverText_.insert(serverText_.end(), queue_.begin() + static_cast<long>(before),
                           queue_.end());
      }
      // Tested before the connection, so an answer that arrives together with the close still
      // counts.
      if (done()) return 0;
      if (!open) return fail(-ECONNRESET, closedText());
      const std::int64_t nowUs = clock_.nowUs();
      if (nowUs >= deadlineUs) {
        return fail(-ETIMEDOUT, "the server at " + endpoint_ +
                                    " did not finish setting up the line within " +
                                    std::to_string(kNegotiationTimeoutMs / 1000) + " s");
      }
      // The result of poll() is not needed: after bytes, a signal or a time-out, the loop pumps
      // and checks the deadline again.
      pollfd incoming{fd_, POLLIN, 0};
      ::poll(&incoming, 1, pollMs(deadlineUs - nowUs));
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
  // Has to refer to the codec's own record, because pump() fills it in while waitFor() runs.
  const auto& confirmed = codec_.confirmed();
  if (const int result = waitFor([&] {
        return confirmed.baudRate && confirmed.dataBits &&
               (confirmed.parity || confirmed.otherParity) && confirmed.stopBits;
      });
      result != 0)
    return result;
  // Must precede the reading of confirmed.parity below: the wait also ends with otherParity alone,
  // and parity may then be empty.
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

// Does nothing when already closed, so the destructor and open() can call it in any state.
void NetworkSerialDevice::close() {
  if (fd_ < 0) return;
  // The last command must reach the drive before the server may hand the line to another.
  const std::int64_t untilUs = drain_.lineFreeUs + LineDrain::kMarginUs;
  // A lost connection has nothing left to deliver, so only a live one is waited for.
  if (connected_ && clock_.nowUs() < untilUs) clock_.sleepUntilUs(untilUs);
  ::shutdown(fd_, SHUT_RDWR);
  ::close(fd_);
  fd_ = -1;
  connected_ = false;
}

// Keeps the first reason: later calls find connected_ false and return. The descriptor is left for
// close().
void NetworkSerialDevice::lost(const std::string& why) {
  if (!connected_) return;
  connected_ = false;
  lastError_ = why;
}

// Reads until the socket is empty, so that a poll() afterwards sleeps until something new arrives.
// With telnet, the codec separates data from commands, and its replies go out from here, even
// while the caller only reads.
bool NetworkSerialDevice::pump() {
  if (fd_ < 0 || !connected_) return false;
  std::uint8_t buffer[4096];
  for (;;) {
    const ssize_t got = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got > 0) {
      quickAck();
      rfc2217::Bytes data;
      rfc2217::Bytes reply;
      if (telnet_) {
        codec_.receive(buffer, static_cast<int>(got), data, reply);
      } else {
        data.assign(buffer, buffer + got);
      }
      queue_.insert(queue_.end(), data.begin(), data.end());
      if (!reply.empty()) sendAll(reply);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // Zero from recv() means that the server closed in an orderly way. Bytes queued before that
    // stay readable.
    lost(got == 0 ? "the server at " + endpoint_ + " closed the connection"
                  : "the connection to " + endpoint_ + " failed: " + std::strerror(errno));
    return false;
  }
}

// Returns true only when everything was handed to the socket. A partial send cannot be taken back,
// so a failure marks the connection lost.
bool NetworkSerialDevice::sendAll(const rfc2217::Bytes& bytes) {
  if (fd_ < 0 || !connected_) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a broken connection into an error here instead of a SIGPIPE that could
    // end the program.
    const ssize_t put = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd pending{fd_, POLLOUT, 0};
      if (::poll(&pending, 1, kWriteStallMs) > 0 && !(pending.revents & (POLLERR | POLLHUP)))
        continue;
    }
    lost("the connection to " + endpoint_ +
         " failed: " + std::strerror(put < 0 ? errno : ECONNRESET));
    return false;
  }
  return true;
}

// A raw TCP connection has no way to carry RTS and DTR, so nothing is sent there.
void NetworkSerialDevice::control(std::uint8_t value) {
  if (telnet_ && fd_ >= 0) sendAll(rfc2217::Client::setControl(value));
}

void NetworkSerialDevice::discardInput() {
  if (fd_ < 0) return;
  // Takes in what the socket already holds; otherwise those bytes would turn up as fresh input
  // after the clear.
  pump();
  queue_.clear();
  if (telnet_) sendAll(rfc2217::Client::purge(rfc2217::kPurgeReceive));
}

void NetworkSerialDevice::discardOutput() {
  if (fd_ < 0) return;
  if (telnet_) sendAll(rfc2217::Client::purge(rfc2217::kPurgeTransmit));
  // Counts the line as free from now on, so close() waits for no more than the margin.
  drain_.lineFreeUs = clock_.nowUs();
}

int NetworkSerialDevice::queuedCount() {
  pump();
  return static_cast<int>(queue_.size());
}

// After a loss the queued bytes are handed out first, and -1 follows once the queue is empty. On a
// live connection 0 means that nothing has arrived yet.
int NetworkSerialDevice::read(std::uint8_t* data, int size) {
  if (fd_ < 0 || size < 0) return -1;
  const bool open = pump();
  if (queue_.empty()) return open ? 0 : -1;
  const int count = std::min<int>(size, static_cast<int>(queue_.size()));
  std::copy_n(queue_.begin(), count, data);
  queue_.erase(queue_.begin(), queue_.begin() + count);
  return count;
}

int NetworkSerialDevice::write(const std::uint8_t* data, int size) {
  if (fd_ < 0 || size < 0) return -1;
  if (size == 0) return 0;
  // Telnet reserves the byte 0xFF for commands, so one in the data must be escaped.
  const bool sent = telnet_ ? sendAll(rfc2217::escapeData(data, size))
                            : sendAll(rfc2217::Bytes(data, data + size));
  if (!sent) return -1;
  // Counts the caller's bytes, not the escaped ones, since the server removes the escapes before
  // the serial line.
  drain_.wrote(clock_.nowUs(), size);
  return size;
}

bool NetworkSerialDevice::waitForBytes(int count, std::int64_t timeoutMs) {
  // The clamp keeps the conversion to microseconds from overflowing and makes a negative time-out
  // 0.
  const std::int64_t timeoutUs = std::clamp<std::int64_t>(timeoutMs, 0, INT64_MAX / 1000) * 1000;
  const std::int64_t startUs = clock_.nowUs();
  // Stops at INT64_MAX where the sum would overflow, so a huge time-out means practically no
  // deadline.
  const std::int64_t deadlineUs = timeoutUs > INT64_MAX - startUs ? INT64_MAX : startUs + timeoutUs;
  for (;;) {
    const bool open = pump();
    // Tested before the deadline, so a time-out of 0 still reports bytes that have already
    // arrived.
    if (static_cast<int>(queue_.size()) >= count) return true;
    const std::int64_t nowUs = clock_.nowUs();
    if (nowUs >= deadlineUs) return false;
    if (!open) {
      clock_.sleepUntilUs(deadlineUs);  // a lost connection is silence until the deadline
      continue;
    }
    // Every byte waiting was taken by pump(), so poll sleeps until more arrive.
    pollfd incoming{fd_, POLLIN, 0};
    const int ready = ::poll(&incoming, 1, pollMs(deadlineUs - nowUs));
    if (ready == 0) clock_.sleepUntilUs(deadlineUs);  // keeps a clock not the machine's in step
  }
}

}  // namespace

std::unique_ptr<SerialDevice> makeNetworkSerialDevice(Clock& clock) {
  return std::make_unique<NetworkSerialDevice>(clock);
}

}  // namespace kinexa
