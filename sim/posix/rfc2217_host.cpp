/*
 * Serves a simulated drive to one TCP client at a time, with the telnet layer separating serial
 * data from line settings and control requests. listen() must succeed first; serve() then runs one
 * poll loop that sends due replies, reads the client, feeds its bytes through telnet_ to the drive
 * and accepts or refuses newcomers. Replies wait in outgoing_ with due times that imitate the
 * serial wire, while telnet answers go out without that delay. The client's descriptor, telnet
 * state and reply queue belong to the serving thread and have no lock; mutex_ covers the drive and
 * the command listener.
 */
#include "sim/posix/rfc2217_host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "sim/sim_serial_device.h"

namespace kinexa::sim {

namespace {

// Due times and log entries use this one clock, which changes to the system time do not move.
std::int64_t monotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// "127.0.0.1:40123" or "[::1]:40123".
std::string describeAddress(const sockaddr_storage& address) {
  // INET6_ADDRSTRLEN has room for an IPv4 address too, so one buffer serves both branches.
  char host[INET6_ADDRSTRLEN] = "?";
  int port = 0;
  std::string out;
  if (address.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &in6.sin6_addr, host, sizeof host);
    port = ntohs(in6.sin6_port);
    // The brackets keep the colons of the address apart from the one before the port.
    out.append(1, '[').append(host).append(1, ']');
  } else {
    const auto& in4 = reinterpret_cast<const sockaddr_in&>(address);
    inet_ntop(AF_INET, &in4.sin_addr, host, sizeof host);
    port = ntohs(in4.sin_port);
    out.append(host);
  }
  out.append(1, ':').append(std::to_string(port));
  return out;
}

}  // namespace

Rfc2217Host::Rfc2217Host(SimulatedDrive& drive) : drive_(drive) {}

Rfc2217Host::~Rfc2217Host() {
  stop();
  closeAll();
}

// Takes the first resolved address that can be bound, not all of them: a name with both an IPv6
// and an IPv4 address is served on one. Once listening, a further call returns 0 and ignores its
// arguments.
int Rfc2217Host::listen(const std::string& address, int port) {
  if (listenFd_ >= 0) return 0;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // AI_NUMERICSERV fits because the service is always the port in digits, so no service name is
  // looked up.
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (int rc = getaddrinfo(address.c_str(), service.c_str(), &hints, &found); rc != 0) {
    error_ = "cannot resolve " + address + ": " + gai_strerror(rc);
    // getaddrinfo() has its own error codes, not errno values, so the cause is kept only in
    // error_.
    return -EINVAL;
  }
  int fd = -1;
  int lastError = EADDRNOTAVAIL;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      lastError = errno;
      continue;
    }
    int on = 1;
    // Lets a restarted simulator bind its port again while old connections are still in TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 4) != 0) {
      lastError = errno;
      ::close(fd);
      // Back to -1, or the loop would stop here with a closed descriptor instead of trying the
      // next address.
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) {
    error_ = "cannot listen on " + address + " port " + service + ": " + std::strerror(lastError);
    return -lastError;
  }
  // Asked of the socket rather than taken from the arguments, since for port 0 the system chose
  // the number during bind().
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  if (pipe2(wakePipe_, O_CLOEXEC) != 0) {
    lastError = errno;
    ::close(fd);
    error_ = std::strerror(lastError);
    return -lastError;
  }
  listenFd_ = fd;
  url_ = "rfc2217://" + describeAddress(bound);
  port_ = std::stoi(url_.substr(url_.rfind(':') + 1));
  return 0;
}

// Descriptors already at -1 are skipped, so the destructor may call this again after serve()
// closed everything on a disconnect.
void Rfc2217Host::closeAll() {
  // The port first: a client that saw its connection close finds nobody listening.
  for (int* fd : {&listenFd_, &clientFd_, &wakePipe_[0], &wakePipe_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

// The url is part of the first entry, hence listen() before this. Starting from the drive's own
// settings, "line" is logged only once the client's differ.
bool Rfc2217Host::openLog(const std::string& path) {
  if (!log_.open(path, monotonicUs())) return false;
  loggedSettings_ = describeLineSettings(LineSettings{drive_.baudRate()});
  log_.write(monotonicUs(), "serve " + url_ + ' ' + loggedSettings_);
  return true;
}

// Neither this nor notice() takes mutex_, so set the handler before serving starts.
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

// The listener is called with mutex_ held, so it must not call commandLog() or withDrive(), which
// would lock it again.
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

// Compares what the client negotiated, not a real line. Needs mutex_ held for the drive's baud
// rate.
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
  while (clientFd_ >= 0 && done < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that could end the process.
    ssize_t n = ::send(clientFd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // Gone (its hang-up is seen by the next poll) or not reading: the bytes are lost, as on a
    // line nobody listens to, rather than the drive stalling.
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// A second client is accepted even when it will be refused: left in the backlog, it would keep the
// listening socket readable and poll() would return at once each time.
void Rfc2217Host::acceptClient() {
  sockaddr_storage peer{};
  socklen_t length = sizeof peer;
  // Non-blocking, so neither recv() nor send() on this client can hold up the serving loop.
  int fd = ::accept4(listenFd_, reinterpret_cast<sockaddr*>(&peer), &length,
                     SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return;
  const std::string name = describeAddress(peer);
  if (clientFd_ >= 0) {
    // Told before the refused client sees its connection close.
    if (log_.isOpen()) log_.write(monotonicUs(), "refused " + name);
    notice("refused a client from " + name + ": busy with " + clientName_);
    const std::string message = kBusyMessage;
    [[maybe_unused]] ssize_t n =
        ::send(fd, message.data(), message.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::close(fd);
    return;
  }
  int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // replies go out as timed
  clientFd_ = fd;
  clientName_ = name;
  telnet_ = Rfc2217Server{};  // each client starts at 9600 8N1 and negotiates afresh
  outgoing_.clear();
  lineFreeUs_ = 0;
  if (log_.isOpen()) log_.write(monotonicUs(), "client " + name);
}

// Clearing the queue keeps replies meant for this client from reaching the next one. The drive is
// not touched and keeps its state between clients.
void Rfc2217Host::dropClient() {
  if (clientFd_ >= 0) ::close(clientFd_);
  clientFd_ = -1;
  clientName_.clear();
  outgoing_.clear();
  if (log_.isOpen()) log_.write(monotonicUs(), "client gone");
}

bool Rfc2217Host::receiveFromClient(const std::uint8_t* data, std::size_t size) {
  std::lock_guard lock(mutex_);
  const std::int64_t wireUs = byteWireUs(drive_.baudRate());
  for (std::size_t i = 0; i < size; ++i) {
    // Sampled before feed(), which may change them, so that only real changes are logged.
    const bool dtr = telnet_.dtr();
    const bool rts = telnet_.rts();
    const Rfc2217Event event = telnet_.feed(data[i]);
    if (log_.isOpen() && telnet_.dtr() != dtr)
      log_.write(monotonicUs(), telnet_.dtr() ? "dtr on" : "dtr off");
    if (log_.isOpen() && telnet_.rts() != rts)
      log_.write(monotonicUs(), telnet_.rts() ? "rts on" : "rts off");
    // A bit mask: 1 and 3 both drop the waiting replies, while 2 is only logged.
    if (event.purge != 0) {
      if (log_.isOpen()) log_.write(monotonicUs(), "purge " + std::to_string(event.purge));
      // Bytes on their way to the drive are heard at once: only its replies can wait.
      if (event.purge & 1) {
        outgoing_.clear();
        // Without this the next reply would still wait for the dropped ones to end.
        lineFreeUs_ = 0;
      }
    }
    // Negative when the byte gave no serial data, as within a telnet command.
    if (event.dataByte < 0) continue;
    // The settings may change between bytes; at a wrong baud the drive hears only noise.
    if (!lineMatchesDrive()) continue;
    const std::int64_t now = monotonicUs();
    const std::size_t logged = drive_.commandLog().size();
    ReplyPlan plan = drive_.receivePlanned(static_cast<std::uint8_t>(event.dataByte), now);
    // Only reported here; serve() closes the descriptors after the lock is released.
    if (drive_.disconnected()) {
      log_.write(now, "disconnect");
      return false;
    }
    if (drive_.commandLog().size() > logged) {
      const CommandRecord& record = drive_.commandLog().back();
      if (log_.isOpen()) log_.write(now, "rx " + escapeBytes(record.text));
      if (listener_) listener_(record);
    }
    if (plan.bytes.empty()) continue;
    // A reply starts after the turnaround and its own delay, or when the previous one ends if that
    // is later. An unsplit 8-byte reply with a 20 ms delay on a free line is due at now +
    // kTurnaroundUs + 20000 + 8 * wireUs.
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
  if (listenFd_ < 0) return 0;
  // A wake-up left by an earlier stop() must not end this run.
  pollfd stale = {wakePipe_[0], POLLIN, 0};
  char drained;
  while (::poll(&stale, 1, 0) > 0 && ::read(wakePipe_[0], &drained, 1) == 1) {
  }
  while (!stopRequested_ && (!keepRunning || keepRunning())) {
    std::int64_t now = monotonicUs();
    while (!outgoing_.empty() && outgoing_.front().dueUs <= now) {
      sendToClient(Rfc2217Server::encodeData(outgoing_.front().bytes));
      // Logged as the drive gave it, without the telnet encoding.
      if (log_.isOpen()) log_.write(now, "tx " + escapeBytes(outgoing_.front().bytes));
      outgoing_.pop_front();
    }
    // Rounded up, so 1500 us left waits 2 ms instead of waking early, and capped so that
    // keepRunning is asked at least every 100 ms.
    int timeoutMs = 100;
    if (!outgoing_.empty())
      timeoutMs = static_cast<int>(
          std::clamp<std::int64_t>((outgoing_.front().dueUs - now + 999) / 1000, 0, 100));
    // The client comes last so that a count of 2 leaves it out when there is none.
    pollfd fds[3] = {{wakePipe_[0], POLLIN, 0}, {listenFd_, POLLIN, 0}, {clientFd_, POLLIN, 0}};
    int ready = ::poll(fds, clientFd_ >= 0 ? 3 : 2, timeoutMs);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (fds[0].revents & POLLIN) break;
    // Any event counts, not just POLLIN: after a hang-up or an error, recv() returns 0 or fails
    // and the client is dropped.
    if (clientFd_ >= 0 && fds[2].revents != 0) {
      std::uint8_t buffer[512];
      ssize_t count = ::recv(clientFd_, buffer, sizeof buffer, 0);
      if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) {
        dropClient();
      } else if (count > 0) {
        if (!receiveFromClient(buffer, static_cast<std::size_t>(count))) {
          disconnected_ = true;
          closeAll();
          return 1;
        }
        sendToClient(telnet_.takeAnswers());
      }
    }
    // Done after the client's own event: if recv() has just shown that client gone, a newcomer in
    // the same wake-up finds the place free instead of being refused.
    if (fds[1].revents & POLLIN) acceptClient();
  }
  return 0;
}

// Unlike PtyHost::start(), this does not open anything itself. The stop flag is cleared before the
// thread is made, or serve() would end at its first test.
bool Rfc2217Host::start() {
  if (thread_.joinable()) return true;
  if (listenFd_ < 0) return false;
  stopRequested_ = false;
  thread_ = std::thread([this] { serve(); });
  return true;
}

// The byte ends a poll() at once instead of after its timeout. The port and the client stay open,
// so a later start() carries on with the same connection.
void Rfc2217Host::stop() {
  stopRequested_ = true;
  if (wakePipe_[1] >= 0) {
    char wake = 1;
    [[maybe_unused]] ssize_t n = ::write(wakePipe_[1], &wake, 1);
  }
  if (thread_.joinable()) thread_.join();
}

}  // namespace kinexa::sim
