// Network ports over the system's sockets (platform/sockets.h): non-blocking reads, every wait
// in the system's poll or select. The telnet side lies in rfc2217.h.
//
// Opening a network port takes steps that may each wait seconds on the far end: finding the
// host, connecting, the server's answer to the telnet option and its confirmation of the line.
// None of them may hold the tick that opens the port, so open() goes as far as it can within
// kOpenStepMs and, if the port is not ready then, fails with Connecting and keeps the
// attempt: the next open() of the same path goes on from there (the search comes back to the
// port at its next rate), with the time-outs counted from each step's start. The host is
// found on a short-lived thread of its own, since the system's resolver cannot be bounded.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/logging_serial.h"
#include "platform/network_port.h"
#include "platform/rfc2217.h"
#include "platform/sockets.h"

namespace kinexa {

namespace {

constexpr int kResolveTimeoutMs = 3000;
constexpr int kConnectTimeoutMs = 3000;
constexpr int kNegotiationTimeoutMs = 2000;
// The longest one open() waits: one tick of the search.
constexpr int kOpenStepMs = 100;
// How long one send may wait for room in the socket's buffer, all its pieces together. The
// tool sends a few bytes at a time: a server that leaves a whole buffer unread for this long
// has stopped reading, and a longer wait would hold the tick.
constexpr int kWriteStallMs = 100;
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

// A host name being found on a thread of its own. The thread holds its own reference, so a
// device that gives up (its time-out, a close) never waits for a resolver that hangs.
struct Resolution {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  Status status;
  std::vector<SocketAddress> found;
};

std::shared_ptr<Resolution> startResolution(const TcpResolver& resolver, const std::string& host,
                                            int port) {
  auto resolution = std::make_shared<Resolution>();
  try {
    std::thread([resolution, resolver, host, port] {
      std::vector<SocketAddress> found;
      const Status status = resolver(host, port, found);
      const std::lock_guard lock(resolution->mutex);
      resolution->status = status;
      resolution->found = std::move(found);
      resolution->done = true;
      resolution->finished.notify_all();
    }).detach();
  } catch (const std::system_error& error) {
    resolution->status = failed(std::string("no thread to find the host: ") + error.what());
    resolution->done = true;
  }
  return resolution;
}

// Whether the resolution ended, waiting up to `timeoutMs` for it.
bool resolutionDone(Resolution& resolution, int timeoutMs) {
  std::unique_lock lock(resolution.mutex);
  return resolution.finished.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                      [&] { return resolution.done; });
}

}  // namespace

Status resolveTcpWithin(const TcpResolver& resolver, const std::string& host, int port,
                        int timeoutMs, std::vector<SocketAddress>& found) {
  found.clear();
  const std::shared_ptr<Resolution> resolution = startResolution(resolver, host, port);
  if (!resolutionDone(*resolution, timeoutMs)) {
    return failed(
        "no answer from the name resolver within " + std::to_string(timeoutMs / 1000) + " s",
        StatusCode::TimedOut);
  }
  const std::lock_guard lock(resolution->mutex);
  found = resolution->found;
  return resolution->status;
}

namespace {

bool sameLine(const LineSettings& a, const LineSettings& b) {
  return a.baudRate == b.baudRate && a.parity == b.parity && a.dataBits == b.dataBits &&
         a.stopBits == b.stopBits;
}

class NetworkSerialDevice final : public SerialDevice {
 public:
  NetworkSerialDevice(Clock& clock, TcpResolver resolver)
      : clock_(clock), resolver_(std::move(resolver)) {}
  ~NetworkSerialDevice() override { close(); }
  NetworkSerialDevice(const NetworkSerialDevice&) = delete;
  NetworkSerialDevice& operator=(const NetworkSerialDevice&) = delete;

  // Goes on with an unfinished open of the same path (with the line now asked), else starts
  // anew; waits at most kOpenStepMs. Connecting: not ready yet, the text says at which step;
  // call again.
  Status open(const std::string& path, const LineSettings& settings) override;
  // Ends the connection, or gives up an unfinished open.
  void close() override;
  bool isOpen() const override { return stage_ == Stage::Open; }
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
  // Where an open stands. Resolving to SettingLine are unfinished; the socket exists from
  // Connecting on.
  enum class Stage { Closed, Resolving, Connecting, Greeting, SettingLine, Open };

  // Gives the open up with the failure `code` and `text`.
  Status fail(StatusCode code, std::string text);
  Status begin(const std::string& path);
  // Takes the open as far as it goes until `stepEndUs`: Ok once open, Connecting while a step
  // waits on, or a failure. Each step gives Ok when the next may follow at once.
  Status advance(std::int64_t stepEndUs);
  Status resolveStep(std::int64_t stepEndUs);
  Status connectStep(std::int64_t stepEndUs);
  Status negotiateStep(std::int64_t stepEndUs);
  // Connects to the next address found; the failure of the last one once none is left.
  Status connectNext();
  Status sendSetUp();
  Status checkLine();
  Status finishOpen(int baudRate);
  // Connecting once this call's time is up (the step waits on at the next open), else Ok:
  // the step looks again at once.
  Status stillOpening(std::int64_t stepEndUs) const {
    return clock_.nowUs() >= stepEndUs ? failed({}, StatusCode::Connecting) : okStatus();
  }
  std::string closedText() const;
  std::string pendingText() const;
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
  TcpResolver resolver_;
  Stage stage_ = Stage::Closed;
  std::string path_;
  NetworkPort port_;
  LineSettings asked_;      // the line the latest open() asked for
  LineSettings settingUp_;  // the line whose set-up was sent to the server
  std::shared_ptr<Resolution> resolution_;
  std::vector<SocketAddress> addresses_;
  std::size_t nextAddress_ = 0;
  Status connectError_;  // why the last address tried could not be reached
  std::int64_t stageDeadlineUs_ = 0;
  SocketHandle socket_ = kNoSocket;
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

Status NetworkSerialDevice::fail(StatusCode code, std::string text) {
  closeSocket(socket_);
  socket_ = kNoSocket;
  connected_ = false;
  stage_ = Stage::Closed;
  resolution_.reset();
  return failed(std::move(text), code);
}

Status NetworkSerialDevice::open(const std::string& path, const LineSettings& settings) {
  const bool unfinished = stage_ != Stage::Closed && stage_ != Stage::Open;
  if (!unfinished || path != path_) {
    close();
    if (Status begun = begin(path); !begun.ok()) return begun;
  }
  asked_ = settings;
  Status result = advance(clock_.nowUs() + kOpenStepMs * 1000LL);
  if (result.code == StatusCode::Connecting) result.text = pendingText();
  return result;
}

Status NetworkSerialDevice::begin(const std::string& path) {
  if (Status bad = parseNetworkPort(path, port_); !bad.ok()) return fail(bad.code, bad.text);
  path_ = path;
  endpoint_ = describeEndpoint(port_);
  telnet_ = port_.protocol == NetworkProtocol::Rfc2217;
  codec_ = rfc2217::Client{};
  queue_.clear();
  serverText_.clear();
  lineNote_.clear();
  addresses_.clear();
  stage_ = Stage::Resolving;
  stageDeadlineUs_ = clock_.nowUs() + kResolveTimeoutMs * 1000LL;
  resolution_ = startResolution(resolver_, port_.host, port_.port);
  return okStatus();
}

std::string NetworkSerialDevice::pendingText() const {
  switch (stage_) {
    case Stage::Resolving:
      return "still looking for the host \"" + port_.host + "\"";
    case Stage::Connecting:
      return "still connecting to " + endpoint_;
    default:
      return "the server at " + endpoint_ + " is still setting up the line";
  }
}

Status NetworkSerialDevice::advance(std::int64_t stepEndUs) {
  for (;;) {
    Status result;
    switch (stage_) {
      case Stage::Resolving:
        result = resolveStep(stepEndUs);
        break;
      case Stage::Connecting:
        result = connectStep(stepEndUs);
        break;
      case Stage::Greeting:
      case Stage::SettingLine:
        result = negotiateStep(stepEndUs);
        break;
      case Stage::Open:
        return okStatus();
      case Stage::Closed:
        return fail(StatusCode::Closed, "the port is closed");
    }
    if (!result.ok()) return result;  // Connecting, or a failure
  }
}

Status NetworkSerialDevice::resolveStep(std::int64_t stepEndUs) {
  const std::int64_t nowUs = clock_.nowUs();
  if (!resolutionDone(*resolution_, pollMs(std::min(stepEndUs, stageDeadlineUs_) - nowUs))) {
    if (clock_.nowUs() >= stageDeadlineUs_) {
      return fail(StatusCode::TimedOut, "cannot find the host \"" + port_.host +
                                            "\": no answer from the name resolver within " +
                                            std::to_string(kResolveTimeoutMs / 1000) + " s");
    }
    return stillOpening(stepEndUs);
  }
  Status status;
  {
    const std::lock_guard lock(resolution_->mutex);
    status = resolution_->status;
    addresses_ = resolution_->found;
  }
  resolution_.reset();
  if (status.ok() && addresses_.empty())
    status = failed("no address found", StatusCode::HostNotFound);
  if (!status.ok())
    return fail(status.code, "cannot find the host \"" + port_.host + "\": " + status.text);
  nextAddress_ = 0;
  connectError_ = socketFailure(ECONNREFUSED);
  return connectNext();
}

Status NetworkSerialDevice::connectNext() {
  closeSocket(socket_);
  socket_ = kNoSocket;
  while (nextAddress_ < addresses_.size()) {
    const Status started = startConnect(addresses_[nextAddress_++], socket_);
    if (started.ok()) {
      stage_ = Stage::Connecting;
      stageDeadlineUs_ = clock_.nowUs() + kConnectTimeoutMs * 1000LL;
      return okStatus();
    }
    connectError_ = started;
  }
  switch (connectError_.code) {
    case StatusCode::Refused:
      return fail(StatusCode::Refused,
                  "the connection to " + endpoint_ + " was refused (no server listens there)");
    case StatusCode::TimedOut:
      return fail(StatusCode::TimedOut, "no answer from " + endpoint_ + " within " +
                                            std::to_string(kConnectTimeoutMs / 1000) + " s");
    default:
      return fail(connectError_.code, "cannot connect to " + endpoint_ + ": " + connectError_.text);
  }
}

Status NetworkSerialDevice::connectStep(std::int64_t stepEndUs) {
  const std::int64_t nowUs = clock_.nowUs();
  Status progress = connectProgress(socket_, pollMs(std::min(stepEndUs, stageDeadlineUs_) - nowUs));
  if (progress.code == StatusCode::Connecting) {
    if (clock_.nowUs() >= stageDeadlineUs_) {
      connectError_ = socketFailure(ETIMEDOUT);
      return connectNext();
    }
    return stillOpening(stepEndUs);
  }
  if (!progress.ok()) {
    connectError_ = std::move(progress);
    return connectNext();
  }
  connected_ = true;
  quickAck();
  if (!telnet_) {
    lineNote_ = kRawTcpLineText;
    return finishOpen(asked_.baudRate);
  }
  stage_ = Stage::Greeting;
  stageDeadlineUs_ = clock_.nowUs() + kNegotiationTimeoutMs * 1000LL;
  if (!sendAll(rfc2217::Client::greeting())) return fail(StatusCode::Closed, closedText());
  return okStatus();
}

std::string NetworkSerialDevice::closedText() const {
  const std::string said = printableText(serverText_);
  return "the server at " + endpoint_ + " closed the connection" +
         (said.empty() ? std::string(" (busy with another client?)") : ": \"" + said + "\"");
}

Status NetworkSerialDevice::sendSetUp() {
  codec_.clearConfirmed();
  settingUp_ = asked_;
  rfc2217::Bytes setUp = rfc2217::Client::setLine(settingUp_);
  // As a local port after its open: RTS on, DTR off, both queues empty.
  for (const rfc2217::Bytes& more :
       {rfc2217::Client::setControl(rfc2217::kRtsOn), rfc2217::Client::setControl(rfc2217::kDtrOff),
        rfc2217::Client::purge(rfc2217::kPurgeReceive),
        rfc2217::Client::purge(rfc2217::kPurgeTransmit)})
    setUp.insert(setUp.end(), more.begin(), more.end());
  stage_ = Stage::SettingLine;
  stageDeadlineUs_ = clock_.nowUs() + kNegotiationTimeoutMs * 1000LL;
  if (!sendAll(setUp)) return fail(StatusCode::Closed, closedText());
  return okStatus();
}

Status NetworkSerialDevice::negotiateStep(std::int64_t stepEndUs) {
  const bool open = pump();
  if (stage_ == Stage::Greeting) {
    if (codec_.comPortRefused()) {
      return fail(
          StatusCode::LineRefused,
          "the server at " + endpoint_ + " does not let the line be set (RFC 2217); try tcp://");
    }
    if (codec_.comPortAccepted()) return sendSetUp();
  } else {
    const auto& confirmed = codec_.confirmed();
    if (confirmed.baudRate && confirmed.dataBits && (confirmed.parity || confirmed.otherParity) &&
        confirmed.stopBits) {
      // An open since the set-up was sent asks another line: that one is set up now.
      if (!sameLine(settingUp_, asked_)) return sendSetUp();
      return checkLine();
    }
  }
  if (!open) return fail(StatusCode::Closed, closedText());
  const std::int64_t nowUs = clock_.nowUs();
  if (nowUs >= stageDeadlineUs_) {
    return fail(StatusCode::TimedOut, "the server at " + endpoint_ +
                                          " did not finish setting up the line within " +
                                          std::to_string(kNegotiationTimeoutMs / 1000) + " s");
  }
  if (nowUs >= stepEndUs) return stillOpening(stepEndUs);
  waitForServer(std::min(stepEndUs, stageDeadlineUs_) - nowUs);
  return okStatus();
}

Status NetworkSerialDevice::checkLine() {
  const auto& confirmed = codec_.confirmed();
  const LineSettings& settings = settingUp_;
  if (confirmed.otherParity) {
    return fail(StatusCode::LineRefused, "the server refused " + describeLineSettings(settings) +
                                             ": the line runs with mark or space parity");
  }
  LineSettings got;
  got.baudRate = *confirmed.baudRate;
  got.dataBits = *confirmed.dataBits;
  got.parity = *confirmed.parity;
  got.stopBits = *confirmed.stopBits;
  lineNote_ = "the server confirmed " + describeLineSettings(got);
  if (got.baudRate != settings.baudRate) {
    return fail(StatusCode::LineRefused, "the server refused " + std::to_string(settings.baudRate) +
                                             " baud: the line runs at " +
                                             std::to_string(got.baudRate) + " baud");
  }
  if (!sameLine(got, settings)) {
    return fail(StatusCode::LineRefused, "the server refused " + describeLineSettings(settings) +
                                             ": the line runs at " + describeLineSettings(got));
  }
  return finishOpen(got.baudRate);
}

Status NetworkSerialDevice::finishOpen(int baudRate) {
  stage_ = Stage::Open;
  queue_.clear();  // as a local port discards both queues at open
  drain_ = LineDrain{
      baudRate, 1 + asked_.dataBits + (asked_.parity == Parity::None ? 0 : 1) + asked_.stopBits};
  lastError_.clear();
  return okStatus();
}

void NetworkSerialDevice::close() {
  // The last command must reach the drive before the server may hand the line to another.
  const std::int64_t untilUs = drain_.lineFreeUs + LineDrain::kMarginUs;
  if (stage_ == Stage::Open && connected_ && clock_.nowUs() < untilUs) clock_.sleepUntilUs(untilUs);
  drain_ = LineDrain{};
  closeSocket(socket_);
  socket_ = kNoSocket;
  connected_ = false;
  stage_ = Stage::Closed;
  resolution_.reset();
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
    int got = 0;
    if (const Status received = receiveSome(socket_, buffer, sizeof buffer, got); !received.ok()) {
      lost(received.text.empty() ? "the server at " + endpoint_ + " closed the connection"
                                 : "the connection to " + endpoint_ + " failed: " + received.text);
      return false;
    }
    if (got == 0) return true;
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
  if (stage_ != Stage::Open && serverText_.size() < 80)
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
  const std::int64_t stallEndUs = clock_.nowUs() + kWriteStallMs * 1000LL;
  std::size_t done = 0;
  while (done < bytes.size()) {
    int put = 0;
    const Status sent =
        sendSome(socket_, bytes.data() + done,
                 static_cast<int>(std::min<std::size_t>(bytes.size() - done, INT_MAX)), put);
    if (put > 0) {
      done += static_cast<std::size_t>(put);
      continue;
    }
    if (sent.ok()) {
      // A full buffer: the server may take a moment to read on; beyond that it has stopped.
      const std::int64_t leftUs = stallEndUs - clock_.nowUs();
      const int room = leftUs > 0 ? waitWritable(socket_, pollMs(leftUs)) : 0;
      if (room > 0) continue;
      if (room == 0) {
        lost("the server at " + endpoint_ + " takes no more data");
        return false;
      }
    }
    lost("the connection to " + endpoint_ +
         " failed: " + (sent.text.empty() ? socketErrorText(ECONNRESET) : sent.text));
    return false;
  }
  return true;
}

void NetworkSerialDevice::control(std::uint8_t value) {
  if (telnet_ && isOpen()) sendAll(rfc2217::Client::setControl(value));
}

void NetworkSerialDevice::discardInput() {
  if (!isOpen()) return;
  pump();
  queue_.clear();
  if (telnet_) sendAll(rfc2217::Client::purge(rfc2217::kPurgeReceive));
}

void NetworkSerialDevice::discardOutput() {
  if (!isOpen()) return;
  if (telnet_) sendAll(rfc2217::Client::purge(rfc2217::kPurgeTransmit));
  drain_.lineFreeUs = clock_.nowUs();
}

int NetworkSerialDevice::queuedCount() {
  if (!isOpen()) return 0;
  pump();
  return static_cast<int>(queue_.size());
}

int NetworkSerialDevice::read(std::uint8_t* data, int size) {
  if (!isOpen() || size < 0) return -1;
  const bool open = pump();
  if (queue_.empty()) return open ? 0 : -1;
  const int count = std::min<int>(size, static_cast<int>(queue_.size()));
  std::copy_n(queue_.begin(), count, data);
  queue_.erase(queue_.begin(), queue_.begin() + count);
  return count;
}

int NetworkSerialDevice::write(const std::uint8_t* data, int size) {
  if (!isOpen() || size < 0) return -1;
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
    const bool open = isOpen() && pump();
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

std::unique_ptr<SerialDevice> makeNetworkSerialDevice(Clock& clock, TcpResolver resolver) {
  return std::make_unique<NetworkSerialDevice>(clock, std::move(resolver));
}

}  // namespace kinexa
