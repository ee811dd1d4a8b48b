// The POSIX serial device against the master end of a pseudo-terminal.
#include "platform/posix/posix_serial.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/serial.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/status_checks.h"

namespace kinexa {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Bounds that only tell a wait that ends from one that hangs: a loaded machine or a
// sanitizer build may take several times as long as an idle one.
constexpr std::int64_t kNoHangMs = 10000;

// A pty pair; the test keeps the slave end open too, to read back the line settings.
struct Pty {
  // path stays empty when openpty fails, and the tests assert on that before they use the pair.
  // Both descriptors then keep their initial -1, so the destructor has nothing to close.
  Pty() {
    char name[128] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) == 0) path = name;
  }
  ~Pty() {
    closeMaster();
    if (slave >= 0) ::close(slave);
  }
  // Setting master to -1 makes a second call do nothing, so a test may close the master early and
  // the destructor can still run closeMaster() without closing a reused descriptor number.
  void closeMaster() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  // ASSERT_EQ returns from this helper only. A failed or short write marks the test as failed, but
  // the caller carries on with its next statement.
  void send(const Bytes& bytes) const {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What the device put on the line, gathered until `count` bytes or a second of silence.
  Bytes receive(std::size_t count) const {
    // The result can be longer than `count`, because a read takes up to 4096 bytes whatever is
    // still missing. Comparing it with the expected bytes therefore also catches surplus output.
    Bytes got;
    std::uint8_t buffer[4096];
    while (got.size() < count) {
      pollfd readable{master, POLLIN, 0};
      // The one-second limit starts afresh for each poll, so a slow sender is followed for as long
      // as its gaps stay below a second.
      if (::poll(&readable, 1, 1000) <= 0) break;
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      got.insert(got.end(), buffer, buffer + n);
    }
    return got;
  }
  // Line settings belong to the terminal and not to a descriptor, so reading them through the
  // test's own slave end shows what the device under test has set through its own.
  termios lineSettings() const {
    termios tio{};
    tcgetattr(slave, &tio);
    return tio;
  }

  int master = -1;
  int slave = -1;
  std::string path;
};

// Counts the CPU time of the whole process, all threads together, so a busy loop shows up
// whichever thread runs it. For example, 1 s and 250000000 ns give 1250.
std::int64_t cpuTimeMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return std::int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

// The full range includes the bytes a cooked line would act on: 0x03 (interrupt), 0x0D (carriage
// return), 0x11 and 0x13 (flow control). Losing or changing one of them shows that raw mode is
// incomplete.
Bytes allByteValues() {
  Bytes bytes;
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<std::uint8_t>(value));
  return bytes;
}

class PosixSerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(pty.path.empty()) << "openpty failed";
    ASSERT_TRUE(isOk(device.open(pty.path, LineSettings{})));
  }

  RealClock clock;
  Pty pty;
  PosixSerialDevice device{clock};
};

TEST_F(PosixSerialTest, AppliesLineSettingsInRawMode) {
  struct Case {
    const char* name;
    LineSettings settings;
    tcflag_t size;
    bool parity;
    bool odd;
    bool twoStopBits;
  };
  const Case cases[] = {
      {"8N1", {9600, Parity::None, 8, 1}, CS8, false, false, false},
      {"7E2", {9600, Parity::Even, 7, 2}, CS7, true, false, true},
      {"8O1", {9600, Parity::Odd, 8, 1}, CS8, true, true, false},
      {"7N1", {9600, Parity::None, 7, 1}, CS7, false, false, false},
      {"5 data bits give 8", {9600, Parity::None, 5, 1}, CS8, false, false, false},
      {"3 stop bits give 1", {9600, Parity::None, 8, 3}, CS8, false, false, false},
  };
  // A pty forces CS8 and clears PARENB, so those two are checked on the settings as built.
  const tcflag_t ptyForced = CSIZE | PARENB;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tcflag_t expected = c.size | (c.parity ? PARENB : 0) | (c.odd ? PARODD : 0) |
                              (c.twoStopBits ? CSTOPB : 0) | CLOCAL | CREAD;
    const tcflag_t checked = CSIZE | PARENB | PARODD | CSTOPB | CLOCAL | CREAD | CRTSCTS;

    termios cooked{};
    cooked.c_iflag = ICRNL | IXON | IXOFF | ISTRIP | INPCK;
    cooked.c_oflag = OPOST | ONLCR;
    cooked.c_lflag = ICANON | ECHO | ISIG | IEXTEN;
    cooked.c_cflag = CS7 | PARENB | CRTSCTS | HUPCL;
    makeRawLineSettings(cooked, c.settings);
    EXPECT_EQ(cooked.c_cflag & checked, expected);

    ASSERT_TRUE(isOk(device.open(pty.path, c.settings)));
    for (const termios& tio : {cooked, pty.lineSettings()}) {
      EXPECT_EQ(tio.c_cflag & checked & ~ptyForced, expected & ~ptyForced);
      EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP | INPCK), 0u);
      EXPECT_EQ(tio.c_oflag & OPOST, 0u);
      EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
      EXPECT_EQ(tio.c_cc[VMIN], 0);
      EXPECT_EQ(tio.c_cc[VTIME], 0);
    }
  }
}

TEST_F(PosixSerialTest, MapsBaudRatesAndFallsBackTo9600) {
  struct Case {
    int requested;
    speed_t expected;
  };
  const Case cases[] = {
      {300, B300},    {600, B600},     {1200, B1200},   {2400, B2400},   {4800, B4800},
      {9600, B9600},  {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
      {14400, B9600}, {0, B9600},      {-1, B9600},     {230400, B9600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.requested);
    ASSERT_TRUE(isOk(device.open(pty.path, LineSettings{c.requested})));
    const termios tio = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&tio), c.expected);
    EXPECT_EQ(cfgetispeed(&tio), c.expected);
  }
}

TEST_F(PosixSerialTest, ReadsTheSpeedBackAtEveryRateAndOpensAgainAndAgain) {
  // On a pty the speed sticks and the low-latency ioctls are refused (ENOTTY or EINVAL):
  // neither may fail an open, and a close must leave the port ready for the next one.
  for (int round = 0; round < 2; ++round) {
    for (const int rate : {9600, 19200, 38400, 57600, 115200}) {
      SCOPED_TRACE(rate);
      ASSERT_TRUE(isOk(device.open(pty.path, LineSettings{rate})));
      EXPECT_EQ(speedMismatch(pty.lineSettings(), rate), "");
      device.close();
    }
  }
}

TEST(PosixSerialLineSettings, ApplyingReportsARefusedSetting) {
  Pty pty;
  ASSERT_FALSE(pty.path.empty()) << "openpty failed";
  termios wanted = pty.lineSettings();
  makeRawLineSettings(wanted, LineSettings{38400});
  const Status taken = applyLineSettings(pty.slave, wanted, 38400);
  EXPECT_TRUE(isOk(taken));
  const termios applied = pty.lineSettings();
  EXPECT_EQ(cfgetospeed(&applied), B38400);

  // Applied, but not at the rate asked for: what an adapter does that lacks the rate.
  const Status kept = applyLineSettings(pty.slave, wanted, 57600);
  EXPECT_EQ(kept.code, StatusCode::LineRefused);
  EXPECT_EQ(kept.text, "the adapter refused 57600 baud: the line runs at 38400 baud");

  // A device that takes no line settings at all.
  const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  ASSERT_GE(null, 0);
  const Status refused = applyLineSettings(null, wanted, 38400);
  EXPECT_EQ(refused.code, StatusCode::LineRefused);
  EXPECT_EQ(refused.text,
            "the adapter refused the line settings: " + std::string(std::strerror(ENOTTY)));
  ::close(null);
}

// speedMismatch works on a termios in memory, so rates can be tried here that no attached device
// would have to support. An empty string means the speeds agree.
TEST(PosixSerialLineSettings, SpeedMismatchSaysWhatTheLineRunsAt) {
  struct Case {
    const char* name;
    speed_t out;
    speed_t in;
    int wanted;
    const char* text;
  };
  const Case cases[] = {
      {"as asked", B57600, B57600, 57600, ""},
      {"input 0 follows the output", B57600, B0, 57600, ""},
      {"old rate kept", B38400, B38400, 300,
       "the adapter refused 300 baud: the line runs at 38400 baud"},
      {"a rate the tool never uses", B230400, B230400, 115200,
       "the adapter refused 115200 baud: the line runs at another rate"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    termios applied{};
    cfsetospeed(&applied, c.out);
    // An input speed of B0 is the termios convention for "same as the output speed", so the second
    // case has to count as a match at 57600.
    cfsetispeed(&applied, c.in);
    EXPECT_EQ(speedMismatch(applied, c.wanted), c.text);
  }
}

TEST_F(PosixSerialTest, PassesEveryByteValueUnchangedBothWays) {
  // Modem lines do not exist on a pty; the calls must not disturb the port.
  device.setRts(false);
  device.setRts(true);
  device.setDtr(true);
  device.setDtr(false);

  const Bytes bytes = allByteValues();
  // The write must report all 256 bytes as accepted; receive() then checks that they came out
  // unchanged on the far side.
  EXPECT_EQ(device.write(bytes.data(), static_cast<int>(bytes.size())), 256);
  EXPECT_EQ(pty.receive(256), bytes);

  pty.send(bytes);
  // Bytes written to the master reach the slave's queue with some delay. Without this wait the
  // first read could find nothing and fail the check that n is above 0.
  ASSERT_TRUE(device.waitForBytes(256, 2000));
  // The buffer is larger than the 256 bytes sent so that surplus bytes have room to show up and
  // make the final comparison fail.
  Bytes got(300);
  int total = 0;
  // One read may return only part of the data, say 200 bytes and then 56, so each read continues
  // at the offset reached so far. The check on n ends the test if a read brings nothing, which
  // keeps the loop from running forever.
  while (total < 256) {
    const int n = device.read(got.data() + total, static_cast<int>(got.size()) - total);
    ASSERT_GT(n, 0);
    total += n;
  }
  got.resize(total);
  EXPECT_EQ(got, bytes);
}

TEST_F(PosixSerialTest, CountsReadsAndDiscardsTheReceiveQueue) {
  EXPECT_EQ(device.queuedCount(), 0);
  std::uint8_t buffer[16];
  EXPECT_EQ(device.read(buffer, sizeof buffer), 0) << "an empty queue reads nothing at once";

  pty.send({'h', 'e', 'l', 'l', 'o'});
  ASSERT_TRUE(device.waitForBytes(5, 2000));
  EXPECT_EQ(device.queuedCount(), 5);
  EXPECT_TRUE(device.waitForBytes(5, 0)) << "the count is tested before the time";
  // The requested number is a minimum: five queued bytes satisfy a wait for three.
  EXPECT_TRUE(device.waitForBytes(3, 0));

  // A short read takes bytes from the front and leaves the rest queued: 5 - 3 = 2, the "lo" that
  // discardInput() then drops.
  ASSERT_EQ(device.read(buffer, 3), 3);
  EXPECT_EQ(std::string(buffer, buffer + 3), "hel");
  EXPECT_EQ(device.queuedCount(), 2);

  device.discardInput();
  EXPECT_EQ(device.queuedCount(), 0);
  EXPECT_EQ(device.read(buffer, sizeof buffer), 0);
}

TEST_F(PosixSerialTest, WaitTimesOutWithoutBurningTheCpu) {
  struct Case {
    const char* name;
    int waiting;
    int wanted;
  };
  // With some bytes waiting the fd stays readable, which a plain poll loop would spin on.
  const Case cases[] = {{"nothing waiting", 0, 1}, {"9 of 10 waiting", 9, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what an earlier case left behind, so that queuedCount() at the end reflects this case
    // alone.
    device.discardInput();
    pty.send(Bytes(c.waiting, 'x'));
    // The bytes must have arrived before the clocks are read, otherwise their delivery would be
    // part of the measured wait. For the case with none waiting, a wait for 0 bytes has to
    // succeed.
    ASSERT_TRUE(device.waitForBytes(c.waiting, 2000));

    const std::int64_t startMs = clock.nowMs();
    const std::int64_t startCpuMs = cpuTimeMs();
    EXPECT_FALSE(device.waitForBytes(c.wanted, 300));
    // The elapsed time also sets the CPU limit below: a wait of 300 ms may use less than 100 ms of
    // CPU, and a wait stretched by a loaded machine gets a proportionally larger allowance.
    const std::int64_t elapsedMs = clock.nowMs() - startMs;
    EXPECT_GE(elapsedMs, 300);
    EXPECT_LT(elapsedMs, kNoHangMs);
    // A wait that sleeps uses a small part of its time; a spinning one all of it.
    EXPECT_LT(cpuTimeMs() - startCpuMs, elapsedMs / 3);
    // Waiting must not consume anything: after the timeout the 9 bytes are still there for a later
    // read.
    EXPECT_EQ(device.queuedCount(), c.waiting);
  }
}

TEST_F(PosixSerialTest, WaitReturnsWhenTheMissingBytesArrive) {
  pty.send({'a', 'b', 'c'});
  // Two bytes arrive while the main thread is already waiting with three queued, so the wait has
  // to notice new input and count it together with the old.
  std::thread late([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pty.send({'d', 'e'});
  });
  const std::int64_t startMs = clock.nowMs();
  EXPECT_TRUE(device.waitForBytes(5, 3000));
  EXPECT_LT(clock.nowMs() - startMs, kNoHangMs);
  // The checks before this line are EXPECT and not ASSERT, so the join is reached even when they
  // fail. Leaving the scope with an unjoined thread would terminate the whole test program.
  late.join();
  EXPECT_EQ(device.queuedCount(), 5);
}

TEST_F(PosixSerialTest, VanishedDeviceReadsAsSilence) {
  pty.closeMaster();  // as when a USB adapter is pulled out

  EXPECT_EQ(device.queuedCount(), 0);
  std::uint8_t buffer[8];
  // Both 0 (end of file) and -1 (error) are accepted for a line that has hung up; what matters is
  // that no bytes are reported.
  EXPECT_LE(device.read(buffer, sizeof buffer), 0);
  const std::uint8_t command[] = {'a', '0'};
  device.write(command, sizeof command);  // must neither block, crash nor raise SIGPIPE
  device.discardInput();
  device.setRts(true);

  const std::int64_t startMs = clock.nowMs();
  const std::int64_t startCpuMs = cpuTimeMs();
  // A hung-up descriptor makes poll return immediately each time. The wait must still last its
  // full 300 ms, and the CPU check below shows that it sleeps meanwhile.
  EXPECT_FALSE(device.waitForBytes(1, 300));
  const std::int64_t elapsedMs = clock.nowMs() - startMs;
  EXPECT_GE(elapsedMs, 300);
  EXPECT_LT(elapsedMs, kNoHangMs);
  EXPECT_LT(cpuTimeMs() - startCpuMs, elapsedMs / 3) << "spun on a hung-up fd";

  // Losing the far end does not close the device by itself. It counts as open until close() is
  // called, so the owner stays in charge of the descriptor.
  EXPECT_TRUE(device.isOpen());
  device.close();
  EXPECT_FALSE(device.isOpen());
}

TEST_F(PosixSerialTest, WriteToAPeerThatNeverReadsGivesUp) {
  ASSERT_TRUE(isOk(device.open(pty.path, LineSettings{115200})));
  const Bytes flood(4 << 20, 'x');
  const std::int64_t startMs = clock.nowMs();
  const int accepted = device.write(flood.data(), static_cast<int>(flood.size()));
  EXPECT_LT(clock.nowMs() - startMs, kNoHangMs);
  EXPECT_GT(accepted, 0);
  EXPECT_LT(accepted, static_cast<int>(flood.size()));
}

TEST_F(PosixSerialTest, SecondOpenOfAHeldPortIsRefused) {
  // Also as root, whom the tty's exclusive flag does not stop.
  PosixSerialDevice second(clock);
  const Status held = second.open(pty.path, LineSettings{});
  EXPECT_EQ(held.code, StatusCode::InUse);
  EXPECT_EQ(held.text, "in use by another program");
  EXPECT_FALSE(second.isOpen());

  device.close();
  EXPECT_TRUE(isOk(second.open(pty.path, LineSettings{})));
}

TEST(PosixSerialOpenFailure, SaysWhyInOperatorWords) {
  struct Case {
    const char* path;
    StatusCode code;
    const char* text;
  };
  const Case cases[] = {
      {"/dev/kinexa-no-such-port", StatusCode::Absent, "no such device"},
      {"", StatusCode::Absent, "no such device"},
      {"/dev/null", StatusCode::NotSerial, "not a serial device"},
  };
  RealClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    PosixSerialDevice device(clock);
    const Status opened = device.open(c.path, LineSettings{});
    EXPECT_EQ(opened.code, c.code);
    EXPECT_EQ(opened.text, c.text);
    EXPECT_FALSE(device.isOpen());
  }
}

TEST(PosixSerialOpenFailure, RefusesWhatIsNoSerialDeviceWithoutOpeningIt) {
  // A folder of its own: a name made of the pid could be left from an earlier run.
  std::string pattern = ::testing::TempDir() + "kinexa-not-a-port-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
  const std::string folder = pattern;
  const std::string file = folder + "/regular";
  const std::string fifo = folder + "/fifo";
  const int fd = ::open(file.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ::close(fd);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  Pty pty;
  ASSERT_FALSE(pty.path.empty()) << "openpty failed";

  struct Case {
    std::string path;
    StatusCode code;
    const char* text;
  };
  const Case cases[] = {
      {file, StatusCode::NotSerial, "not a serial device"},
      {fifo, StatusCode::NotSerial, "not a serial device"},
      {"/dev/null", StatusCode::NotSerial, "not a serial device"},
      {"/dev/zero", StatusCode::NotSerial, "not a serial device"},
      {folder, StatusCode::IsFolder, "is a directory"},
      {"/dev", StatusCode::IsFolder, "is a directory"},
      {pty.path, StatusCode::Ok, ""},                    // a pty is a tty
      {"/dev/kinexa-no-such-port", StatusCode::Ok, ""},  // may be plugged in later: open says why
  };
  RealClock clock;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const Status described = describeSerialPath(c.path);
    EXPECT_EQ(described.code, c.code);
    if (c.code != StatusCode::Ok) {
      EXPECT_EQ(described.text, c.text);
      PosixSerialDevice device(clock);
      const Status opened = device.open(c.path, LineSettings{});
      EXPECT_EQ(opened.code, c.code);
      EXPECT_EQ(opened.text, c.text);
      EXPECT_FALSE(device.isOpen());
    }
  }
  // The FIFO was never opened: a writer opening it without blocking finds no reader.
  EXPECT_LT(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC), 0);
  EXPECT_EQ(errno, ENXIO);
  ::unlink(fifo.c_str());
  ::unlink(file.c_str());
  ::rmdir(folder.c_str());
}

TEST(PosixSerialClose, PutsTheLineSettingsBackAsFoundAtOpen) {
  Pty pty;
  ASSERT_FALSE(pty.path.empty()) << "openpty failed";
  // A terminal's cooked line, as a shell on that pty would have it.
  termios cooked = pty.lineSettings();
  cooked.c_iflag = ICRNL | IXON;
  cooked.c_oflag = OPOST | ONLCR;
  cooked.c_lflag = ICANON | ECHO | ECHOE | ISIG | IEXTEN;
  cooked.c_cc[VMIN] = 1;
  cooked.c_cc[VTIME] = 0;
  cfsetispeed(&cooked, B19200);
  cfsetospeed(&cooked, B19200);
  ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &cooked), 0);
  const termios before = pty.lineSettings();
  ASSERT_NE(before.c_lflag & ICANON, 0u);

  RealClock clock;
  PosixSerialDevice device(clock);
  for (const int rate : {9600, 115200}) {
    SCOPED_TRACE(rate);
    ASSERT_TRUE(isOk(device.open(pty.path, LineSettings{rate})));
    EXPECT_EQ(pty.lineSettings().c_lflag & (ICANON | ECHO), 0u) << "raw while open";
    device.close();
    const termios after = pty.lineSettings();
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
    EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
    EXPECT_EQ(cfgetospeed(&after), B19200);
    EXPECT_EQ(cfgetispeed(&after), B19200);
  }
  // The destructor closes too.
  {
    PosixSerialDevice scoped(clock);
    ASSERT_TRUE(isOk(scoped.open(pty.path, LineSettings{38400})));
  }
  const termios afterDestructor = pty.lineSettings();
  EXPECT_EQ(afterDestructor.c_lflag, before.c_lflag);
  EXPECT_EQ(cfgetospeed(&afterDestructor), B19200);
}

// The last command before a close reaches the far end at the line's rate: a line that takes
// the bytes only at their wire time still finds the open settings then, and the close waits
// no longer than the bound even when no one ever reads.
TEST(PosixSerialClose, TheLastBytesLeaveAtTheLinesRateBeforeTheSettingsGoBack) {
  const struct {
    int rate;
    speed_t code;
    std::size_t bytes;
  } cases[] = {{9600, B9600, 48}, {1200, B1200, 6}, {115200, B115200, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    Pty pty;
    ASSERT_FALSE(pty.path.empty()) << "openpty failed";
    termios found = pty.lineSettings();
    cfsetispeed(&found, B19200);
    cfsetospeed(&found, B19200);
    ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &found), 0);
    RealClock clock;
    PosixSerialDevice device(clock);
    ASSERT_TRUE(isOk(device.open(pty.path, LineSettings{c.rate})));

    const Bytes sent(c.bytes, 'o');
    const std::int64_t wireUs = static_cast<std::int64_t>(c.bytes) * 10 * 1000000 / c.rate;
    const std::int64_t startUs = clock.nowUs();
    ASSERT_EQ(device.write(sent.data(), static_cast<int>(sent.size())),
              static_cast<int>(sent.size()));
    speed_t heardAt = B0;
    Bytes heard;
    std::thread line([&] {
      RealClock lineClock;
      lineClock.sleepUntilUs(startUs + wireUs);
      const termios now = pty.lineSettings();
      heardAt = cfgetospeed(&now);
      heard = pty.receive(sent.size());
    });
    device.close();
    const std::int64_t closeUs = clock.nowUs() - startUs;
    line.join();
    EXPECT_EQ(heardAt, c.code) << "the settings went back before the bytes had left";
    EXPECT_EQ(heard, sent);
    EXPECT_GE(closeUs, wireUs);
    EXPECT_LT(closeUs, wireUs + kNoHangMs * 1000);
    const termios after = pty.lineSettings();
    EXPECT_EQ(cfgetospeed(&after), B19200);
  }

  // Far more than a send queue holds, and no one reads: the close still ends soon.
  Pty stuck;
  ASSERT_FALSE(stuck.path.empty()) << "openpty failed";
  RealClock clock;
  PosixSerialDevice device(clock);
  ASSERT_TRUE(isOk(device.open(stuck.path, LineSettings{9600})));
  const Bytes flood(20000, 'x');  // about 21 s of wire time at 9600 baud
  device.write(flood.data(), static_cast<int>(flood.size()));
  const std::int64_t startMs = clock.nowMs();
  device.close();
  EXPECT_LT(clock.nowMs() - startMs, 2000);
}

TEST(PosixSerialOpenFailure, PermissionTextNamesTheOwningGroup) {
  const group* dialout = getgrnam("dialout");
  if (!dialout) GTEST_SKIP() << "no dialout group here";
  const std::string path = ::testing::TempDir() + "kinexa-permission-test";
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // A uid of -1 leaves the owner unchanged. Giving a file to a group normally takes membership or
  // privilege, so a refusal skips the test and does not fail it.
  const bool regrouped = fchown(fd, static_cast<uid_t>(-1), dialout->gr_gid) == 0;
  ::close(fd);
  if (!regrouped) {
    ::unlink(path.c_str());
    GTEST_SKIP() << "cannot give the file to the dialout group";
  }
  // The error code is passed in directly, so no open has to be refused, which would not happen for
  // root. The file only supplies the group whose name belongs in the text.
  EXPECT_EQ(openErrorText(EACCES, path),
            "permission denied: join the group that owns it (e.g. sudo usermod -aG dialout $USER)");
  ::unlink(path.c_str());
}

// A real serial port, named by KINEXA_TEST_SERIAL_PORT (e.g. /dev/ttyS0 or /dev/ttyUSB0): a
// pty has neither a driver speed to refuse nor a low-latency flag. Nothing needs to be
// connected; the port's own settings are put back.
TEST(PosixSerialRealPort, KeepsTheSpeedAndPutsTheLowLatencyFlagBack) {
  const char* path = std::getenv("KINEXA_TEST_SERIAL_PORT");
  if (path == nullptr || *path == '\0') GTEST_SKIP() << "set KINEXA_TEST_SERIAL_PORT to run";
  const auto lowLatency = [&](bool& on) {
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    serial_struct serial{};
    const bool known = fd >= 0 && ioctl(fd, TIOCGSERIAL, &serial) == 0;
    on = (serial.flags & ASYNC_LOW_LATENCY) != 0;
    if (fd >= 0) ::close(fd);
    return known;
  };
  const auto setLowLatency = [&](bool on) {
    const int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    serial_struct serial{};
    ASSERT_EQ(ioctl(fd, TIOCGSERIAL, &serial), 0);
    serial.flags = on ? serial.flags | ASYNC_LOW_LATENCY : serial.flags & ~ASYNC_LOW_LATENCY;
    ASSERT_EQ(ioctl(fd, TIOCSSERIAL, &serial), 0);
    ::close(fd);
  };

  RealClock clock;
  PosixSerialDevice device(clock);
  bool original = false;
  const bool hasFlag = lowLatency(original);
  for (const bool before : {false, true}) {
    SCOPED_TRACE(before ? "set before" : "clear before");
    if (hasFlag) setLowLatency(before);
    for (const int rate : {9600, 115200}) {
      SCOPED_TRACE(rate);
      ASSERT_TRUE(isOk(device.open(path, LineSettings{rate})));
      bool on = false;
      if (hasFlag) {
        EXPECT_TRUE(lowLatency(on));
        EXPECT_TRUE(on) << "low latency while open";
      }
      device.close();
      if (hasFlag) {
        EXPECT_TRUE(lowLatency(on));
        EXPECT_EQ(on, before) << "the flag as it was at open";
      }
    }
  }
  if (hasFlag) setLowLatency(original);
}

TEST(PosixSerialClosed, EveryOperationIsHarmless) {
  RealClock clock;
  PosixSerialDevice device(clock);
  std::uint8_t byte = 'a';
  EXPECT_FALSE(device.isOpen());
  EXPECT_EQ(device.queuedCount(), 0);
  // A closed device gives -1, unlike an open one with an empty queue, which gives 0. Callers can
  // tell the two apart.
  EXPECT_EQ(device.read(&byte, 1), -1);
  EXPECT_EQ(device.write(&byte, 1), -1);
  device.discardInput();
  device.discardOutput();
  device.setRts(true);
  device.setDtr(false);
  device.close();
  const std::int64_t startMs = clock.nowMs();
  // The wait lasts its full time even with no port behind it, so a caller that polls in a loop
  // does not start spinning once the device is closed.
  EXPECT_FALSE(device.waitForBytes(1, 50));
  EXPECT_GE(clock.nowMs() - startMs, 50);
}

}  // namespace
}  // namespace kinexa
