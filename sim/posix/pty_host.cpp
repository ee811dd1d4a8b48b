/*
 * Plays the drive's end of a serial line on the master side of a pseudo-terminal, whose slave the
 * tool opens by path. serve() is the one loop: it feeds received bytes to the drive, works out
 * when each reply would have crossed a real line, and writes it once due. It runs in the caller's
 * thread or, through start(), in one of its own. mutex_ guards the drive and the listener between
 * that loop and other callers. openLog() records path_, so open() comes before it.
 */
#include "sim/posix/pty_host.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "sim/sim_serial_device.h"

namespace kinexa::sim {

namespace {

std::int64_t monotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

int baudOf(speed_t speed) {
  switch (speed) {
    case B1200:
      return 1200;
    case B2400:
      return 2400;
    case B4800:
      return 4800;
    case B9600:
      return 9600;
    case B19200:
      return 19200;
    case B38400:
      return 38400;
    case B57600:
      return 57600;
    case B115200:
      return 115200;
    case B230400:
      return 230400;
    default:
      return 0;
  }
}

void writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the tool's side is gone; the bytes are lost as on a real line
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

PtyHost::PtyHost(SimulatedDrive& drive) : drive_(drive) {}

PtyHost::~PtyHost() {
  // The thread must have ended before its descriptors are closed.
  stop();
  closeAll();
}

Status PtyHost::open() {
  if (masterFd_ >= 0) return okStatus();
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return failed(std::strerror(errno));
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    // Saved first, because close() may overwrite errno.
    int error = errno;
    ::close(master);
    return failed(std::strerror(error));
  }
  const char* name = ptsname(master);
  if (name == nullptr) {
    int error = errno;
    ::close(master);
    return failed(std::strerror(error));
  }
  // Holding the slave open keeps the master from seeing hang-ups between the tool's opens.
  int slave = ::open(name, O_RDWR | O_NOCTTY);
  if (slave < 0) {
    int error = errno;
    ::close(master);
    return failed(std::strerror(error));
  }
  termios tio{};
  if (tcgetattr(slave, &tio) == 0) {
    cfmakeraw(&tio);  // no echo of our replies back into the drive
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tcsetattr(slave, TCSANOW, &tio);
  }
  if (pipe(wakePipe_) != 0) {
    int error = errno;
    ::close(slave);
    ::close(master);
    return failed(std::strerror(error));
  }
  // The members are set only once every step has succeeded, so a failed open() leaves masterFd_
  // negative and can be tried again.
  masterFd_ = master;
  slaveFd_ = slave;
  path_ = name;
  return okStatus();
}

void PtyHost::closeAll() {
  // A closed descriptor becomes -1, so a second call does nothing and open() can start afresh.
  for (int* fd : {&masterFd_, &slaveFd_, &wakePipe_[0], &wakePipe_[1]}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

LineSettings PtyHost::lineSettings() const {
  termios tio{};
  if (tcgetattr(masterFd_, &tio) != 0) return LineSettings{0};
  LineSettings settings;
  settings.baudRate = baudOf(cfgetispeed(&tio));
  if (settings.baudRate == 0) settings.baudRate = baudOf(cfgetospeed(&tio));  // 0: as output
  settings.parity = !(tio.c_cflag & PARENB)  ? Parity::None
                    : (tio.c_cflag & PARODD) ? Parity::Odd
                                             : Parity::Even;
  settings.dataBits = (tio.c_cflag & CSIZE) == CS8 ? 8 : (tio.c_cflag & CSIZE) == CS7 ? 7 : 0;
  settings.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
  return settings;
}

bool PtyHost::lineMatchesDrive() {
  const LineSettings line = lineSettings();
  if (log_.isOpen()) {
    std::string described = describeLineSettings(line);
    // This runs for each received byte, so only a change of settings is logged.
    if (described != loggedSettings_) {
      log_.write(monotonicUs(), "line " + described);
      loggedSettings_ = std::move(described);
    }
  }
  return line.baudRate == drive_.baudRate() && line.parity == Parity::None && line.dataBits == 8 &&
         line.stopBits == 1;
}

Status PtyHost::openLog(const std::string& path) {
  if (Status opened = log_.open(path, monotonicUs()); !opened.ok()) return opened;
  loggedSettings_ = describeLineSettings(LineSettings{drive_.baudRate()});
  log_.write(monotonicUs(), "serve " + path_ + ' ' + loggedSettings_);
  return okStatus();
}

void PtyHost::setCommandListener(std::function<void(const CommandRecord&)> listener) {
  // serve() calls the listener with mutex_ held, so a listener should not call this method,
  // commandLog() or withDrive().
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

std::vector<CommandRecord> PtyHost::commandLog() const {
  std::lock_guard lock(mutex_);
  return drive_.commandLog();
}

void PtyHost::withDrive(const std::function<void(SimulatedDrive&)>& action) {
  std::lock_guard lock(mutex_);
  action(drive_);
}

// Returns 1 when the drive disconnected, and 0 for any other end, including a failed open().
int PtyHost::serve(const std::function<bool()>& keepRunning) {
  if (masterFd_ < 0 && !open().ok()) return 0;
  // A wake-up left by an earlier stop() must not end this run.
  pollfd stale = {wakePipe_[0], POLLIN, 0};
  char drained;
  // No stop request is lost here: stop() sets its flag before writing the byte, and the loop
  // checks the flag.
  while (::poll(&stale, 1, 0) > 0 && ::read(wakePipe_[0], &drained, 1) == 1) {
  }
  std::deque<Outgoing> outgoing;  // in due order
  // A reply is due no earlier than this, the end of the one before, so appending keeps the queue
  // in order and only its front needs checking.
  std::int64_t lineFreeUs = 0;
  while (!stopRequested_ && (!keepRunning || keepRunning())) {
    std::int64_t now = monotonicUs();
    while (!outgoing.empty() && outgoing.front().dueUs <= now) {
      writeAll(masterFd_, outgoing.front().bytes);
      if (log_.isOpen()) log_.write(now, "tx " + escapeBytes(outgoing.front().bytes));
      outgoing.pop_front();
    }
    // The cap lets keepRunning be asked about ten times a second even on a quiet line. Rounding up
    // avoids waking early and spinning: 1500 us to go gives (1500 + 999) / 1000 = 2 ms.
    int timeoutMs = 100;
    if (!outgoing.empty())
      timeoutMs = static_cast<int>(
          std::clamp<std::int64_t>((outgoing.front().dueUs - now + 999) / 1000, 0, 100));
    pollfd fds[2] = {{masterFd_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
    int ready = ::poll(fds, 2, timeoutMs);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (fds[1].revents & POLLIN) break;
    if (fds[0].revents & (POLLHUP | POLLERR) && !(fds[0].revents & POLLIN)) {
      ::usleep(10000);  // nobody on the other end (cannot happen while we hold the slave)
      continue;
    }
    if (!(fds[0].revents & POLLIN)) continue;
    std::uint8_t buffer[256];
    ssize_t count = ::read(masterFd_, buffer, sizeof buffer);
    if (count <= 0) continue;
    std::lock_guard lock(mutex_);
    const std::int64_t wireUs = byteWireUs(drive_.baudRate());
    for (ssize_t i = 0; i < count; ++i) {
      // The settings may change between bytes; at a wrong baud the drive hears only noise.
      if (!lineMatchesDrive()) continue;
      now = monotonicUs();
      std::size_t logged = drive_.commandLog().size();
      ReplyPlan plan = drive_.receivePlanned(buffer[i], now);
      if (drive_.disconnected()) {
        log_.write(now, "disconnect");
        disconnected_ = true;
        closeAll();
        return 1;
      }
      if (drive_.commandLog().size() > logged) {
        const CommandRecord& record = drive_.commandLog().back();
        if (log_.isOpen()) log_.write(now, "rx " + escapeBytes(record.text));
        if (listener_) listener_(record);
      }
      if (plan.bytes.empty()) continue;
      // A reply starts after the drive's turnaround and its own delay, but not before the previous
      // reply has left the line.
      std::int64_t at =
          std::max<std::int64_t>(lineFreeUs, now + kTurnaroundUs + plan.delayMs * 1000LL);
      // Each piece is written whole at the moment its last byte would have arrived. Ten bytes
      // split at 4 go out as four after 4 byte times, then, after the pause and 6 more byte times,
      // the other six.
      std::size_t split = plan.splitAt > 0 ? static_cast<std::size_t>(plan.splitAt) : 0;
      if (split > 0) {
        at += static_cast<std::int64_t>(split) * wireUs;
        outgoing.push_back({at, plan.bytes.substr(0, split)});
        at += plan.splitPauseMs * 1000LL;
      }
      at += static_cast<std::int64_t>(plan.bytes.size() - split) * wireUs;
      outgoing.push_back({at, plan.bytes.substr(split)});
      lineFreeUs = at;
    }
  }
  return 0;
}

bool PtyHost::start() {
  // A thread that has ended stays joinable until stop() joins it, so a new run needs stop() first.
  if (thread_.joinable()) return true;
  // Opened here and not in the thread, so that the caller learns of a failure and path_ is set on
  // return.
  if (!open().ok()) return false;
  stopRequested_ = false;
  thread_ = std::thread([this] { serve(); });
  return true;
}

void PtyHost::stop() {
  stopRequested_ = true;
  // The byte ends a waiting poll at once; the flag alone would be noticed only after up to 100 ms.
  if (wakePipe_[1] >= 0) {
    char wake = 1;
    [[maybe_unused]] ssize_t n = ::write(wakePipe_[1], &wake, 1);
  }
  if (thread_.joinable()) thread_.join();
}

}  // namespace kinexa::sim
