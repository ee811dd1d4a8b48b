#include "platform/posix/posix_serial.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/network_port.h"

namespace kinexa {

namespace {

struct BaudCode {
  int rate;
  speed_t code;
};

constexpr BaudCode kBaudCodes[] = {
    {300, B300},   {600, B600},     {1200, B1200},   {2400, B2400},   {4800, B4800},
    {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
};

speed_t baudCode(int rate) {
  for (const BaudCode& entry : kBaudCodes) {
    if (entry.rate == rate) return entry.code;
  }
  return B9600;
}

int baudRateOf(speed_t code) {
  for (const BaudCode& entry : kBaudCodes) {
    if (entry.code == code) return entry.rate;
  }
  return 0;
}

// Whether the driver's low-latency flag is set; nothing when the driver has no such setting
// (a pty answers ENOTTY or EINVAL).
std::optional<bool> lowLatency(int fd) {
  serial_struct serial{};
  if (ioctl(fd, TIOCGSERIAL, &serial) != 0) return std::nullopt;
  return (serial.flags & ASYNC_LOW_LATENCY) != 0;
}

void setLowLatency(int fd, bool on) {
  serial_struct serial{};
  if (ioctl(fd, TIOCGSERIAL, &serial) != 0) return;
  if (on) {
    serial.flags |= ASYNC_LOW_LATENCY;
  } else {
    serial.flags &= ~ASYNC_LOW_LATENCY;
  }
  ioctl(fd, TIOCSSERIAL, &serial);
}

void setModemLine(int fd, int line, bool on) {
  // A pty has no modem lines and answers ENOTTY or EINVAL; nothing to do about that.
  ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &line);
}

std::string owningGroupName(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return {};
  std::vector<char> buffer(4096);
  group entry{};
  group* found = nullptr;
  if (getgrgid_r(info.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
    return {};
  }
  return found->gr_name;
}

std::int64_t saturatingAdd(std::int64_t a, std::int64_t b) {
  return b > INT64_MAX - a ? INT64_MAX : a + b;
}

int pollTimeoutMs(std::int64_t remainingUs) {
  // Rounded up, so poll never returns just before the deadline and the loop spins.
  return static_cast<int>(std::min<std::int64_t>((remainingUs + 999) / 1000, INT_MAX));
}

constexpr short kVanished = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

std::unique_ptr<SerialDevice> makeSystemSerialDevice(Clock& clock) {
  // A port's path may be a network port's URL: the same device reaches both.
  return std::make_unique<PortSwitchingDevice>(std::make_unique<PosixSerialDevice>(clock),
                                               makeNetworkSerialDevice(clock));
}

int supportedBaudRate(int requested) {
  for (const BaudCode& entry : kBaudCodes) {
    if (entry.rate == requested) return requested;
  }
  return 9600;
}

void makeRawLineSettings(termios& tio, const LineSettings& settings) {
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  tio.c_cflag |= settings.dataBits == 7 ? CS7 : CS8;
  if (settings.parity == Parity::Odd) tio.c_cflag |= PARENB | PARODD;
  if (settings.parity == Parity::Even) tio.c_cflag |= PARENB;
  if (settings.stopBits == 2) tio.c_cflag |= CSTOPB;
  // No parity checking of received bytes and no software flow control: a corrupted reply
  // is caught by the reply parsing above, and 0x11/0x13 are ordinary data bytes.
  tio.c_iflag &= ~(INPCK | IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  const speed_t code = baudCode(settings.baudRate);
  cfsetispeed(&tio, code);
  cfsetospeed(&tio, code);
}

std::string speedMismatch(const termios& applied, int baudRate) {
  const speed_t wanted = baudCode(baudRate);
  const speed_t out = cfgetospeed(&applied);
  // An input speed of 0 means "as the output" to termios.
  const speed_t in = cfgetispeed(&applied) == B0 ? out : cfgetispeed(&applied);
  if (out == wanted && in == wanted) return {};
  const int running = baudRateOf(out != wanted ? out : in);
  return "the adapter refused " + std::to_string(baudRate) + " baud: the line runs at " +
         (running == 0 ? std::string("another rate") : std::to_string(running) + " baud");
}

Status applyLineSettings(int fd, const termios& wanted, int baudRate) {
  // tcsetattr succeeds when the driver took any part of the settings, and an adapter that
  // lacks a rate may keep its old one without a word: only reading back tells.
  if (tcsetattr(fd, TCSANOW, &wanted) != 0) {
    const int err = errno;
    return failed("the adapter refused the line settings: " + std::string(std::strerror(err)),
                  StatusCode::LineRefused);
  }
  termios applied{};
  if (tcgetattr(fd, &applied) != 0) {
    const int err = errno;
    return failed("cannot read the line settings back: " + std::string(std::strerror(err)));
  }
  std::string mismatch = speedMismatch(applied, baudRate);
  if (mismatch.empty()) return okStatus();
  return failed(std::move(mismatch), StatusCode::LineRefused);
}

std::string permissionAdvice(const std::string& path) {
  std::string group = owningGroupName(path);
  if (group.empty() || group == "root") group = "dialout";
  return "join the group that owns it (e.g. sudo usermod -aG " + group + " $USER)";
}

std::string localDeviceIdentity(const std::string& path) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  return error ? path : resolved.string();
}

Status describeSerialPath(const std::string& path) {
  if (isNetworkPortPath(path)) {
    NetworkPort port;
    return parseNetworkPort(path, port);
  }
  struct stat info {};
  // A path that cannot be looked at is left to open(), which says why.
  if (::stat(path.c_str(), &info) != 0) return okStatus();
  int result = 0;
  if (S_ISDIR(info.st_mode)) {
    result = EISDIR;
  } else if (!S_ISCHR(info.st_mode)) {
    result = ENOTTY;
  } else {
    // sysfs names the class of every registered character device ("tty", "mem", "misc");
    // pty slaves are not listed there and pass, as opening them is harmless.
    const std::string node = "/sys/dev/char/" + std::to_string(major(info.st_rdev)) + ":" +
                             std::to_string(minor(info.st_rdev)) + "/subsystem";
    std::error_code failed;
    const std::filesystem::path subsystem = std::filesystem::read_symlink(node, failed);
    if (!failed && subsystem.filename() != "tty") result = ENOTTY;
  }
  if (result == 0) return okStatus();
  return openFailure(result, path);
}

PosixSerialDevice::~PosixSerialDevice() {
  close();
}

Status PosixSerialDevice::open(const std::string& path, const LineSettings& settings) {
  close();
  const auto fail = [&](int fd, int err) {
    if (fd >= 0) ::close(fd);
    return openFailure(err, path);
  };

  // Refused before the open: opening a FIFO, a regular file or a device of another kind
  // (a watchdog) is not harmless.
  if (Status refused = describeSerialPath(path); !refused.ok()) return refused;
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(-1, errno);
  // TIOCEXCL keeps other programs out but does not stop root; the lock does.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(fd, errno == EWOULDBLOCK ? EBUSY : errno);
  // Only a tty gets here, so a write can never raise SIGPIPE (pipes and sockets are refused).
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return fail(fd, errno);
  const termios found = tio;
  if (ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY && errno != EINVAL) return fail(fd, errno);

  baudRate_ = supportedBaudRate(settings.baudRate);
  bitsPerByte_ = 1 + (settings.dataBits == 7 ? 7 : 8) + (settings.parity == Parity::None ? 0 : 1) +
                 (settings.stopBits == 2 ? 2 : 1);
  makeRawLineSettings(tio, settings);
  // A line the adapter cannot run fails the open with the reason, which the log and the
  // status text show; the link then goes on to the next rate as after silence.
  if (Status applied = applyLineSettings(fd, tio, baudRate_); !applied.ok()) {
    tcsetattr(fd, TCSANOW, &found);  // whatever part the driver took goes back
    ::close(fd);
    return applied;
  }
  // USB adapters otherwise hold received bytes for up to 16 ms. The flag belongs to the
  // port, not to this open, so close() puts back what was there.
  lowLatencyAtOpen_ = lowLatency(fd);
  if (lowLatencyAtOpen_ && !*lowLatencyAtOpen_) setLowLatency(fd, true);
  // Linux raises DTR and RTS in the open itself, before any termios call can run, so every
  // open gives the line a short DTR pulse (a few milliseconds) until it is lowered here;
  // HUPCL, left as the driver has it, lowers both again at the last close. An open cannot
  // avoid the pulse: a drive wired to react to DTR sees it.
  setModemLine(fd, TIOCM_RTS, true);
  setModemLine(fd, TIOCM_DTR, false);
  tcflush(fd, TCIOFLUSH);

  settingsAtOpen_ = found;
  drain_ = LineDrain{baudRate_, bitsPerByte_};
  fd_ = fd;
  return okStatus();
}

void PosixSerialDevice::close() {
  if (fd_ < 0) return;
  // The last command must reach the drive at the line's rate before the settings go back.
  drainOutput();
  if (lowLatencyAtOpen_ && !*lowLatencyAtOpen_) setLowLatency(fd_, false);
  lowLatencyAtOpen_.reset();
  tcsetattr(fd_, TCSANOW, &settingsAtOpen_);
  ioctl(fd_, TIOCNXCL);
  ::close(fd_);  // also releases the lock
  fd_ = -1;
}

void PosixSerialDevice::drainOutput() {
  const auto queuedOutput = [this] {
    int count = 0;
    return ioctl(fd_, TIOCOUTQ, &count) == 0 ? std::max(count, 0) : 0;  // none known: empty
  };
  int queued = queuedOutput();
  const std::int64_t deadlineUs = drain_.deadlineUs(clock_.nowUs(), queued);
  for (;;) {
    const std::int64_t nowUs = clock_.nowUs();
    if (nowUs >= deadlineUs || (queued == 0 && drain_.settled(nowUs))) return;
    // A pty and some adapters report an empty queue at once; the line's time still counts.
    const std::int64_t napUs =
        queued > 0 ? std::max<std::int64_t>(1000, wireTimeUs(queued)) : deadlineUs - nowUs;
    const std::int64_t untilUs =
        queued > 0 ? nowUs + napUs : std::min(deadlineUs, drain_.lineFreeUs + LineDrain::kMarginUs);
    clock_.sleepUntilUs(std::min(untilUs, deadlineUs));
    queued = queuedOutput();
  }
}

void PosixSerialDevice::discardInput() {
  if (fd_ >= 0) tcflush(fd_, TCIFLUSH);
}

void PosixSerialDevice::discardOutput() {
  if (fd_ < 0) return;
  tcflush(fd_, TCOFLUSH);
  drain_.lineFreeUs = clock_.nowUs();  // what was queued will not go out
}

int PosixSerialDevice::queuedCount() {
  if (fd_ < 0) return 0;
  int count = 0;
  if (ioctl(fd_, TIOCINQ, &count) != 0) return 0;  // vanished: reads as silence
  return std::max(count, 0);
}

int PosixSerialDevice::read(std::uint8_t* data, int size) {
  if (fd_ < 0 || size < 0) return -1;
  if (size == 0) return 0;
  for (;;) {
    const ssize_t got = ::read(fd_, data, static_cast<size_t>(size));
    if (got >= 0) return static_cast<int>(got);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    return -1;
  }
}

int PosixSerialDevice::write(const std::uint8_t* data, int size) {
  if (fd_ < 0 || size < 0) return -1;
  // A stuck line gives up once no room frees within this time (the tty buffer drains in
  // chunks, so allow the wire time of a few hundred bytes at slow rates).
  const int stallMs = static_cast<int>(std::max<std::int64_t>(250, wireTimeUs(512) / 1000));
  int done = 0;
  while (done < size) {
    const ssize_t put = ::write(fd_, data + done, static_cast<size_t>(size - done));
    if (put > 0) {
      done += static_cast<int>(put);
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) break;  // vanished device
    pollfd pending{fd_, POLLOUT, 0};
    int ready = 0;
    do {
      ready = ::poll(&pending, 1, stallMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0 || (pending.revents & kVanished)) break;
  }
  if (done > 0) drain_.wrote(clock_.nowUs(), done);
  return done > 0 || size == 0 ? done : -1;
}

void PosixSerialDevice::setRts(bool on) {
  if (fd_ >= 0) setModemLine(fd_, TIOCM_RTS, on);
}

void PosixSerialDevice::setDtr(bool on) {
  if (fd_ >= 0) setModemLine(fd_, TIOCM_DTR, on);
}

std::int64_t PosixSerialDevice::wireTimeUs(std::int64_t bytes) const {
  return bytes * bitsPerByte_ * 1000000 / baudRate_;
}

bool PosixSerialDevice::waitForBytes(int count, std::int64_t timeoutMs) {
  const std::int64_t timeoutUs = std::clamp<std::int64_t>(timeoutMs, 0, INT64_MAX / 1000) * 1000;
  const std::int64_t deadlineUs = saturatingAdd(clock_.nowUs(), timeoutUs);
  bool readableButEmpty = false;
  for (;;) {
    const int queued = queuedCount();
    if (queued >= count) return true;
    const std::int64_t nowUs = clock_.nowUs();
    if (nowUs >= deadlineUs) return false;

    if (fd_ < 0) {
      clock_.sleepUntilUs(deadlineUs);  // nothing will ever arrive
      continue;
    }
    if (queued > 0 || readableButEmpty) {
      // poll() reports the fd readable as long as any byte waits; sleep for the wire time
      // of the missing bytes instead of spinning on it.
      const std::int64_t napUs = std::max<std::int64_t>(1000, wireTimeUs(count - queued));
      clock_.sleepUntilUs(std::min(saturatingAdd(nowUs, napUs), deadlineUs));
      readableButEmpty = false;
      continue;
    }
    pollfd incoming{fd_, POLLIN, 0};
    const int ready = ::poll(&incoming, 1, pollTimeoutMs(deadlineUs - nowUs));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0 || (incoming.revents & kVanished)) {
      clock_.sleepUntilUs(deadlineUs);  // a vanished device is silence until the deadline
    } else if (ready == 0) {
      clock_.sleepUntilUs(deadlineUs);  // keeps a clock that is not the machine's in step
    } else {
      readableButEmpty = true;
    }
  }
}

}  // namespace kinexa
