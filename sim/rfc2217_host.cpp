/*
 * Bridges one TCP client to the simulated drive in a single loop: bytes from the client pass
 * through the telnet parser, data bytes go on to the drive, and the replies it plans wait in a
 * queue until their simulated wire time has passed. listen() comes first, since serve() and
 * start() do nothing without a listening socket. While the loop runs, the client socket, the
 * parser and the queue belong to its thread; other threads reach the drive under mutex_ and end
 * the loop with the stop flag and the wake socket.
 */
#include "sim/rfc2217_host.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "sim/sim_serial_device.h"

namespace kinexa::sim {

namespace {

// Due times and log stamps share this clock; setting the wall clock does not move it, so a queued
// reply cannot fall due early or hang.
std::int64_t monotonicUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Rfc2217Host::Rfc2217Host(SimulatedDrive& drive) : drive_(drive) {}

Rfc2217Host::~Rfc2217Host() {
  // Joins the thread made by start() before the sockets close under it.
  stop();
  closeAll();
}

Status Rfc2217Host::listen(const std::string& address, int port) {
  if (listenSocket_ != kNoSocket) return okStatus();
  std::string bound;
  const Status listening = listenTcp(address, port, listenSocket_, bound);
  if (!listening.ok()) {
    if (listening.code == StatusCode::HostNotFound)
      return failed("cannot resolve " + address + ": " + listening.text, listening.code);
    return failed(
        "cannot listen on " + address + " port " + std::to_string(port) + ": " + listening.text,
        listening.code);
  }
  // Without a wake socket stop() could not cut a wait short, so the listening port is given up as
  // well and a later listen() begins afresh.
  if (Status waking = openWakeSocket(wake_); !waking.ok()) {
    closeAll();
    return waking;
  }
  url_ = "rfc2217://" + bound;
  // Read back from the bound address because port 0 leaves the choice to the system. The last
  // colon is the one before the port: "[::1]:40123" gives 40123.
  port_ = std::stoi(bound.substr(bound.rfind(':') + 1));
  return okStatus();
}

void Rfc2217Host::closeAll() {
  // The port first: a client that saw its connection close finds nobody listening.
  for (SocketHandle* socket : {&listenSocket_, &client_, &wake_}) {
    closeSocket(*socket);
    *socket = kNoSocket;
  }
}

Status Rfc2217Host::openLog(const std::string& path) {
  if (Status opened = log_.open(path, monotonicUs()); !opened.ok()) return opened;
  // Starts from the drive's own rate, so the first "line" entry appears once a client's data
  // arrives at other settings.
  loggedSettings_ = describeLineSettings(LineSettings{drive_.baudRate()});
  log_.write(monotonicUs(), "serve " + url_ + ' ' + loggedSettings_);
  return okStatus();
}

void Rfc2217Host::setNoticeHandler(std::function<void(const std::string&)> handler) {
  noticeHandler_ = std::move(handler);
}

void Rfc2217Host::notice(const std::string& text) {
  if (noticeHandler_) {
    noticeHandler_(text);
  } else {
    std::fprintf(stderr, "kinexa-drive-sim: %s\n", text.c_str());
  }
}

void Rfc2217Host::setCommandListener(std::function<void(const CommandRecord&)> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

std::vector<CommandRecord> Rfc2217Host::commandLog() const {
  std::lock_guard lock(mutex_);
  return drive_.commandLog();
}

void Rfc2217Host::withDrive(const std::function<void(SimulatedDrive&)>& action) {
  std::lock_guard lock(mutex_);
  action(drive_);
}

// Runs once per data byte with mutex_ held, so a settings change is logged when data follows it,
// not when it is negotiated.
bool Rfc2217Host::lineMatchesDrive() {
  const LineSettings& line = telnet_.lineSettings();
  if (log_.isOpen()) {
    std::string described = describeLineSettings(line);
    if (described != loggedSettings_) {
      log_.write(monotonicUs(), "line " + described);
      loggedSettings_ = std::move(described);
    }
  }
  return line.baudRate == drive_.baudRate() && line.parity == Parity::None && line.dataBits == 8 &&
         line.stopBits == 1;
}

void Rfc2217Host::sendToClient(const std::string& bytes) {
  std::size_t done = 0;
  while (client_ != kNoSocket && done < bytes.size()) {
    int n = 0;
    sendSome(client_, reinterpret_cast<const std::uint8_t*>(bytes.data()) + done,
             static_cast<int>(bytes.size() - done), n);
    // Gone (its hang-up is seen by the next wait) or not reading: the bytes are lost, as on a
    // line nobody listens to, rather than the drive stalling.
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void Rfc2217Host::acceptClient() {
  std::string name;
  const SocketHandle socket = acceptTcp(listenSocket_, name);
  if (socket == kNoSocket) return;
  // A second client is accepted even while one is served: left pending, it would keep the
  // listening socket readable and the loop would spin.
  if (client_ != kNoSocket) {
    // Told before the refused client sees its connection close.
    if (log_.isOpen()) log_.write(monotonicUs(), "refused " + name);
    notice("refused a client from " + name + ": busy with " + clientName_);
    const std::string message = kBusyMessage;
    int put = 0;
    sendSome(socket, reinterpret_cast<const std::uint8_t*>(message.data()),
             static_cast<int>(message.size()), put);
    closeSocket(socket);
    return;
  }
  client_ = socket;
  clientName_ = name;
  telnet_ = Rfc2217Server{};  // each client starts at 9600 8N1 and negotiates afresh
  // Replies meant for the previous client must not reach this one, nor may their wire time delay
  // its first answer.
  outgoing_.clear();
  lineFreeUs_ = 0;
  if (log_.isOpen()) log_.write(monotonicUs(), "client " + name);
}

void Rfc2217Host::dropClient() {
  closeSocket(client_);
  client_ = kNoSocket;
  clientName_.clear();
  outgoing_.clear();
  if (log_.isOpen()) log_.write(monotonicUs(), "client gone");
}

bool Rfc2217Host::receiveFromClient(const std::uint8_t* data, std::size_t size) {
  std::lock_guard lock(mutex_);
  const std::int64_t wireUs = byteWireUs(drive_.baudRate());
  for (std::size_t i = 0; i < size; ++i) {
    // The event does not report line changes, so both states are kept from before the byte and
    // compared after it.
    const bool dtr = telnet_.dtr();
    const bool rts = telnet_.rts();
    const Rfc2217Event event = telnet_.feed(data[i]);
    if (log_.isOpen() && telnet_.dtr() != dtr)
      log_.write(monotonicUs(), telnet_.dtr() ? "dtr on" : "dtr off");
    if (log_.isOpen() && telnet_.rts() != rts)
      log_.write(monotonicUs(), telnet_.rts() ? "rts on" : "rts off");
    if (event.purge != 0) {
      if (log_.isOpen()) log_.write(monotonicUs(), "purge " + std::to_string(event.purge));
      // Bytes on their way to the drive are heard at once: only its replies can wait.
      if (event.purge & 1) {
        outgoing_.clear();
        lineFreeUs_ = 0;
      }
    }
    if (event.dataByte < 0) continue;
    // The settings may change between bytes; at a wrong baud the drive hears only noise.
    if (!lineMatchesDrive()) continue;
    const std::int64_t now = monotonicUs();
    // receivePlanned() logs a command once its last byte is in, so a longer log means that this
    // byte completed one.
    const std::size_t logged = drive_.commandLog().size();
    ReplyPlan plan = drive_.receivePlanned(static_cast<std::uint8_t>(event.dataByte), now);
    if (drive_.disconnected()) {
      log_.write(now, "disconnect");
      return false;
    }
    if (drive_.commandLog().size() > logged) {
      const CommandRecord& record = drive_.commandLog().back();
      if (log_.isOpen()) log_.write(now, "rx " + escapeBytes(record.text));
      // Runs with mutex_ held: the listener must not call commandLog(), withDrive() or
      // setCommandListener(), which lock the same non-recursive mutex.
      if (listener_) listener_(record);
    }
    if (plan.bytes.empty()) continue;
    // A reply waits for the turnaround, any fault delay and the end of the reply before it. Each
    // chunk is due when its last byte would have arrived: 12 bytes at 9600 baud on a free line are
    // due 1500 + 12 * 1042 = 14004 us after the command.
    std::int64_t at =
        std::max<std::int64_t>(lineFreeUs_, now + kTurnaroundUs + plan.delayMs * 1000LL);
    const std::size_t split = plan.splitAt > 0 ? static_cast<std::size_t>(plan.splitAt) : 0;
    if (split > 0) {
      at += static_cast<std::int64_t>(split) * wireUs;
      outgoing_.push_back({at, plan.bytes.substr(0, split)});
      at += plan.splitPauseMs * 1000LL;
    }
    at += static_cast<std::int64_t>(plan.bytes.size() - split) * wireUs;
    outgoing_.push_back({at, plan.bytes.substr(split)});
    lineFreeUs_ = at;
  }
  return true;
}

int Rfc2217Host::serve(const std::function<bool()>& keepRunning) {
  if (listenSocket_ == kNoSocket) return 0;
  // A wake-up left by an earlier stop() must not end this run.
  std::uint8_t drained[16];
  for (int got = 1; got > 0;) receiveSome(wake_, drained, sizeof drained, got);
  while (!stopRequested_ && (!keepRunning || keepRunning())) {
    std::int64_t now = monotonicUs();
    while (!outgoing_.empty() && outgoing_.front().dueUs <= now) {
      sendToClient(Rfc2217Server::encodeData(outgoing_.front().bytes));
      if (log_.isOpen()) log_.write(now, "tx " + escapeBytes(outgoing_.front().bytes));
      outgoing_.pop_front();
    }
    int timeoutMs = 100;
    // Rounded up to whole milliseconds, so that 1500 us waits 2 ms instead of waking early and
    // spinning. The cap of 100 keeps keepRunning asked.
    if (!outgoing_.empty())
      timeoutMs = static_cast<int>(
          std::clamp<std::int64_t>((outgoing_.front().dueUs - now + 999) / 1000, 0, 100));
    // The client stands last so that a count of 2 leaves it out when there is none.
    const SocketHandle sockets[3] = {wake_, listenSocket_, client_};
    bool ready[3] = {false, false, false};
    const int count = waitReadable(sockets, ready, client_ != kNoSocket ? 3 : 2, timeoutMs);
    if (count < 0) break;
    if (count == 0) continue;
    if (ready[0]) break;
    if (client_ != kNoSocket && ready[2]) {
      std::uint8_t buffer[512];
      int got = 0;
      if (!receiveSome(client_, buffer, sizeof buffer, got).ok()) {
        dropClient();
      } else if (got > 0) {
        if (!receiveFromClient(buffer, static_cast<std::size_t>(got))) {
          disconnected_ = true;
          closeAll();
          return 1;
        }
        // Negotiation answers go out at once, ahead of queued replies, since they take no time on
        // the simulated line.
        sendToClient(telnet_.takeAnswers());
      }
    }
    // Done after the client's data: if that client has just hung up, its place is already free for
    // the newcomer.
    if (ready[1]) acceptClient();
  }
  return 0;
}

bool Rfc2217Host::start() {
  // A thread whose loop has ended still counts as started until stop() joins it.
  if (thread_.joinable()) return true;
  if (listenSocket_ == kNoSocket) return false;
  stopRequested_ = false;
  thread_ = std::thread([this] { serve(); });
  return true;
}

void Rfc2217Host::stop() {
  // The flag ends a loop that is busy; the wake socket ends one that is waiting.
  stopRequested_ = true;
  if (wake_ != kNoSocket) wakeSocket(wake_);
  if (thread_.joinable()) thread_.join();
}

}  // namespace kinexa::sim
