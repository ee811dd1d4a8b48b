// The communication log: the tool's over a scripted device on the virtual clock, and the
// tool's beside the simulated drive's over a pseudo-terminal.
#include "platform/logging_serial.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/child_process.h"
#include "platform/files.h"
#include "platform/posix/posix_serial.h"
#include "platform/shown_text.h"
#include "platform/status_checks.h"
#include "scratch_folder.h"
#include "sim/posix/pty_host.h"

namespace kinexa {
namespace {

// Opens when the path is "/dev/ttyUSB0", hands out `incoming`, keeps what was written.
class ScriptedDevice final : public SerialDevice {
 public:
  Status open(const std::string& path, const LineSettings&) override {
    open_ = path == "/dev/ttyUSB0";
    return open_ ? okStatus() : failed("no such device", StatusCode::Absent);
  }
  void close() override { open_ = false; }
  bool isOpen() const override { return open_; }
  void discardInput() override { incoming.clear(); }
  void discardOutput() override {}
  int queuedCount() override { return static_cast<int>(incoming.size()); }
  int read(std::uint8_t* data, int size) override {
    const int n = std::min(size, queuedCount());
    std::copy_n(incoming.begin(), n, data);
    incoming.erase(0, n);
    return n;
  }
  int write(const std::uint8_t* data, int size) override {
    written.append(data, data + size);
    return size;
  }
  void setRts(bool) override {}
  void setDtr(bool) override {}
  bool waitForBytes(int count, std::int64_t) override { return queuedCount() >= count; }
  std::string lastError() const override { return {}; }

  std::string incoming;
  std::string written;

 private:
  bool open_ = false;
};

// A file of this test process's own under the test's temporary folder, removed first.
std::string freshPath(const std::string& name) {
  const std::string path = (test::scratchFolder() / name).string();
  ::unlink(path.c_str());
  return path;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The events of a log, after checking that each line begins with its time.
std::vector<std::string> eventsOf(const std::string& log) {
  std::istringstream lines(log);
  std::vector<std::string> events;
  for (std::string line; std::getline(lines, line);) {
    const bool timed = line.size() > 11 && line[6] == '.' && line[10] == ' ' &&
                       line.substr(0, 10).find_first_not_of(" 0123456789.") == std::string::npos;
    EXPECT_TRUE(timed) << line;
    if (timed) events.push_back(line.substr(11));
  }
  return events;
}

const std::uint8_t* bytes(const std::string& text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

TEST(EscapeBytes, KeepsPrintableAsciiAndEscapesEveryOtherByte) {
  const struct {
    const char* name;
    std::string raw;
    std::string escaped;
  } cases[] = {
      {"printable ASCII, space to tilde", "a0 ?F+~", "a0 ?F+~"},
      {"backslash", "\\", "\\\\"},
      {"carriage return", "\r", "\\x0d"},
      {"line feed", "\n", "\\x0a"},
      {"zero byte", std::string(1, '\0'), "\\x00"},
      {"delete", "\x7f", "\\x7f"},
      {"bytes above ASCII", "\x80\xb0\xff", "\\x80\\xb0\\xff"},
      {"a reply with all of them", std::string("QM\\11\xb0\0\x7f\r\n", 10),
       "QM\\\\11\\xb0\\x00\\x7f\\x0d\\x0a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(escapeBytes(c.raw), c.escaped);
    EXPECT_EQ(escapeBytes(bytes(c.raw), static_cast<int>(c.raw.size())), c.escaped);
  }
}

TEST(LoggingSerialDevice, LogsEveryEventAsItHappens) {
  const std::string path = freshPath("comm.log");
  VirtualClock clock;
  clock.sleepMs(1000);  // times count from the start of the log, not of the clock
  ScriptedDevice inner;
  LoggingSerialDevice device(inner, clock);
  ASSERT_TRUE(isOk(device.openLog(path)));

  const Status missing = device.open("/dev/ttyS9", LineSettings{19200, Parity::Even, 7, 2});
  EXPECT_EQ(missing.code, StatusCode::Absent);
  EXPECT_EQ(missing.text, "no such device");
  EXPECT_TRUE(isOk(device.open("/dev/ttyUSB0", LineSettings{})));
  clock.sleepUntilUs(clock.nowUs() + 2500);
  const std::string command = "f3+0001234\\\r";
  EXPECT_EQ(device.write(bytes(command), static_cast<int>(command.size())), 12);
  EXPECT_EQ(inner.written, command);

  inner.incoming = std::string("?\x00\xe4", 3);
  clock.sleepMs(12);
  std::uint8_t reply[8] = {};
  ASSERT_EQ(device.read(reply, 2), 2);
  ASSERT_EQ(device.read(reply, 8), 1);
  EXPECT_EQ(reply[0], 0xe4);
  EXPECT_EQ(device.read(reply, 8), 0) << "an empty read adds no line";

  EXPECT_FALSE(device.waitForBytes(2, 100));
  device.discardInput();
  device.close();

  // Read while the logger still lives: every line must be on disk already.
  EXPECT_EQ(fileText(path),
            "     0.000 open /dev/ttyS9 19200 7E2 failed: no such device\n"
            "     0.000 open /dev/ttyUSB0 9600 8N1 ok\n"
            "     2.500 tx f3+0001234\\\\\\x0d\n"
            "    14.500 rx ?\\x00\\xe4\n"  // one reply read in pieces makes one line
            "    14.500 timeout waiting 100 ms for 2 bytes, 0 queued\n"
            "    14.500 discard-in\n"
            "    14.500 close\n");
  ::unlink(path.c_str());
}

// Paths and texts in messages: what could steer a terminal or start a line is escaped, and
// the rest (UTF-8 letters, a Windows path's backslashes) stays readable.
// A network port's URL with a user and password is refused before any connection, and the
// log shows neither.
TEST(LoggingSerialDevice, LogsNoCredentialOfANetworkPort) {
  const std::string path = freshPath("network.log");
  RealClock clock;
  const std::unique_ptr<SerialDevice> system = makeSystemSerialDevice(clock);
  LoggingSerialDevice device(*system, clock);
  ASSERT_TRUE(isOk(device.openLog(path)));
  EXPECT_EQ(device.open("rfc2217://admin:secret@box:4001", LineSettings{}).code,
            StatusCode::BadAddress);
  const std::vector<std::string> events = eventsOf(fileText(path));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0],
            "open rfc2217://***@box:4001 9600 8N1 failed: user names and passwords are not "
            "accepted in a port's address");
}

TEST(EscapeControls, EscapesControlBytesAndKeepsTheRest) {
  const struct {
    std::string raw;
    std::string escaped;
  } cases[] = {
      {"/home/j\xc3\xbcrgen/set.Q11", "/home/j\xc3\xbcrgen/set.Q11"},
      {"C:\\Kinexa\\set.Q11", "C:\\Kinexa\\set.Q11"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {std::string("\x1b[2J\0\x7f", 6), "\\x1b[2J\\x00\\x7f"},
      {"\xc2\x9b"
       "2J \xc2\xa0",
       "\\xc2\\x9b"
       "2J \xc2\xa0"},  // C1 CSI escaped, no-break space kept
      {"\xc2", "\xc2"},
  };
  for (const auto& c : cases) EXPECT_EQ(escapeControls(c.raw), c.escaped) << c.raw;
}

TEST(LoggingSerialDevice, WorksOnWithoutALog) {
  VirtualClock clock;
  ScriptedDevice inner;
  LoggingSerialDevice device(inner, clock);
  EXPECT_FALSE(device.openLog("/nonexistent-folder/comm.log").ok());
  EXPECT_TRUE(isOk(device.open("/dev/ttyUSB0", LineSettings{})));
  EXPECT_EQ(device.write(bytes("a0"), 2), 2);
  EXPECT_EQ(inner.written, "a0");
}

TEST(LoggingSerialDevice, ALogThatIsNotARegularFileIsRefusedWithoutWaiting) {
  // A folder of its own: a fixed name could hold a FIFO left by an earlier run of the same pid.
  std::string pattern = ::testing::TempDir() + "kinexa-not-regular-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string folder = pattern;
  ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0644), 0);
  ::mkdir((folder + "/folder").c_str(), 0755);
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"fifo", "is a FIFO, not a regular file"},  // no reader: opening it would wait for one
      {"folder", "is a directory, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + '/' + c.name;
    // In a child, so that an open that waits fails the test.
    const auto result = test::runInChild(20, [&] {
      VirtualClock clock;
      ScriptedDevice inner;
      LoggingSerialDevice device(inner, clock);
      const Status opened = device.openLog(path);
      // The device works on without a log.
      const int put =
          device.open("/dev/ttyUSB0", LineSettings{}).ok() ? device.write(bytes("a0"), 2) : -1;
      return std::string(opened.ok() ? "opened" : "refused") + ' ' + opened.text + ' ' +
             std::to_string(put) + ' ' + inner.written;
    });
    ASSERT_TRUE(result.has_value()) << "opening the log waited";
    EXPECT_EQ(*result, "refused " + path + ": " + c.reason + " 2 a0");
  }
  struct stat info {};
  ASSERT_EQ(::lstat((folder + "/fifo").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  ::unlink((folder + "/fifo").c_str());
  ::rmdir((folder + "/folder").c_str());
  ::rmdir(folder.c_str());
}

// A log that cannot be written (a full disk; here the file size limit) is said at once and
// closed; the device works on. A control byte in a path cannot forge a line of the log.
TEST(LoggingSerialDevice, ALogThatCannotBeWrittenIsSaidAtOnce) {
  const std::string path = freshPath("full.log");
  const auto result = test::runInChild(20, [&] {
    ignoreFileSizeSignal();
    const rlimit limit{0, 0};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    VirtualClock clock;
    ScriptedDevice inner;
    LoggingSerialDevice device(inner, clock);
    std::string told;
    int times = 0;
    device.onLogFailure([&](const std::string& reason) {
      told = reason;
      ++times;
    });
    const bool opened = device.openLog(path).ok();
    device.open("/dev/ttyUSB0", LineSettings{});
    const bool failedAtOnce = device.logFailed();
    device.write(bytes("a0"), 2);
    return std::to_string(opened) + std::to_string(failedAtOnce) + std::to_string(times) + ' ' +
           told + ' ' + inner.written;
  });
  ASSERT_TRUE(result.has_value()) << "the file size limit ended the program";
  EXPECT_EQ(*result, "111 " + path + ": File too large a0");

  const std::string log = freshPath("forged.log");
  {
    VirtualClock clock;
    ScriptedDevice inner;
    LoggingSerialDevice device(inner, clock);
    ASSERT_TRUE(isOk(device.openLog(log)));
    device.open("/dev/ttyUSB0\n     0.000 rx OK\x1b[2J", LineSettings{});
  }
  const std::vector<std::string> events = eventsOf(fileText(log));
  ASSERT_EQ(events.size(), 1u) << fileText(log);
  EXPECT_EQ(events[0].rfind("open /dev/ttyUSB0\\n     0.000 rx OK\\x1b[2J ", 0), 0u) << events[0];
}

// One exchange as both ends log it: the tool's "tx" is the drive's "rx" and the other way
// round, byte for byte in the same escapes.
TEST(CommunicationLog, TheToolAndTheSimulatedDriveLogOneExchangeAlike) {
  const std::string toolLog = freshPath("tool.log");
  const std::string driveLog = freshPath("drive.log");
  sim::SimulatedDrive drive(1, 9600);
  drive.setReplyOverride("a0", std::string("QM\\11\xb0\0\r\n", 9));
  sim::PtyHost host(drive);
  ASSERT_TRUE(isOk(host.open()));
  ASSERT_TRUE(isOk(host.openLog(driveLog)));
  ASSERT_TRUE(host.start());

  RealClock clock;
  PosixSerialDevice port(clock);
  LoggingSerialDevice tool(port, clock);
  ASSERT_TRUE(isOk(tool.openLog(toolLog)));
  // At a baud rate other than the drive's, the drive hears nothing.
  ASSERT_TRUE(isOk(tool.open(host.path(), LineSettings{19200})));
  ASSERT_EQ(tool.write(bytes("a0"), 2), 2);
  EXPECT_FALSE(tool.waitForBytes(1, 300));
  tool.close();
  ASSERT_TRUE(isOk(tool.open(host.path(), LineSettings{})));
  ASSERT_EQ(tool.write(bytes("a0"), 2), 2);
  ASSERT_TRUE(tool.waitForBytes(9, 2000));
  std::uint8_t reply[16] = {};
  EXPECT_EQ(tool.read(reply, sizeof reply), 9);
  tool.close();
  host.stop();

  const std::string& pty = host.path();
  const std::string escapedReply = "QM\\\\11\\xb0\\x00\\x0d\\x0a";
  const std::vector<std::string> toolSide = {
      "open " + pty + " 19200 8N1 ok",
      "tx a0",
      "timeout waiting 300 ms for 1 bytes, 0 queued",
      "close",
      "open " + pty + " 9600 8N1 ok",
      "tx a0",
      "rx " + escapedReply,
      "close",
  };
  const std::vector<std::string> driveSide = {
      "serve " + pty + " 9600 8N1",
      "line 19200 8N1",  // the bytes sent at 19200 baud went unheard
      "line 9600 8N1",
      "rx a0",
      "tx " + escapedReply,
  };
  EXPECT_EQ(eventsOf(fileText(toolLog)), toolSide);
  EXPECT_EQ(eventsOf(fileText(driveLog)), driveSide);
  ::unlink(toolLog.c_str());
  ::unlink(driveLog.c_str());
}

}  // namespace
}  // namespace kinexa
