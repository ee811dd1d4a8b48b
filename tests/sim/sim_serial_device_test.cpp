// The simulated serial line on the virtual clock: wire time, baud mismatch, queue
// handling and the faults as the tool's port sees them.
#include "sim/sim_serial_device.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace kinexa::sim {
namespace {

// Drives a simulated serial port joined to a simulated drive and checks what arrives, and at which
// microsecond. Each test writes command text, lets virtual time pass by sleeping on the clock or
// waiting on the port, then reads the queue or the drive's command log. The port and the test
// share one clock, so waits cost no real time and arrival times can be compared exactly. Members
// are built in declaration order, which gives the port a finished clock and drive.
struct Line {
  explicit Line(int model, int driveBaud = 9600, int portBaud = 9600)
      : drive(model, driveBaud), port(clock, drive) {
    LineSettings settings;
    settings.baudRate = portBaud;
    EXPECT_TRUE(port.open("sim", settings).ok());
  }
  void write(const std::string& text) {
    port.write(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()));
  }
  // Takes only the bytes that have arrived by now and does not wait. A negative read result is
  // clamped to zero, giving an empty string instead of a huge size.
  std::string readAll() {
    std::string out(static_cast<std::size_t>(port.queuedCount()), '\0');
    int n = port.read(reinterpret_cast<std::uint8_t*>(out.data()), static_cast<int>(out.size()));
    out.resize(static_cast<std::size_t>(std::max(n, 0)));
    return out;
  }
  VirtualClock clock;
  SimulatedDrive drive;
  SimSerialDevice port;
};

TEST(SimSerialDevice, RepliesArriveAfterWireTimeAndTurnaround) {
  for (int baud : {9600, 19200, 38400, 57600, 115200}) {
    Line line(1, baud, baud);
    const std::int64_t byteUs = byteWireUs(baud);
    line.write("a0");
    // Two command bytes, the turnaround, then ten reply bytes: at 9600 baud 12 * 1042 = 12504 us
    // plus the turnaround. One microsecond earlier the tenth byte is still missing.
    const std::int64_t lastByteUs = 2 * byteUs + kTurnaroundUs + 10 * byteUs;
    line.clock.sleepUntilUs(lastByteUs - 1);
    EXPECT_EQ(line.port.queuedCount(), 9) << baud;
    ASSERT_TRUE(line.port.waitForBytes(10, 100)) << baud;
    EXPECT_EQ(line.clock.nowUs(), lastByteUs) << baud;
    EXPECT_EQ(line.readAll(), "QM11 24V  ");
  }
  // Ten bit times at 9600 baud last 1041.67 us, counted as whole microseconds.
  EXPECT_EQ(byteWireUs(9600), 1042);
}

// As a real port: a close returns once the bytes written have left the line, and a close
// long after them does not wait.
TEST(SimSerialDevice, CloseReturnsOnceTheLastBytesHaveLeft) {
  for (int baud : {9600, 115200}) {
    SCOPED_TRACE(baud);
    Line line(1, baud, baud);
    line.write("S11104");
    line.port.close();
    // At 9600 baud the close moves the clock by 6 * 1042 = 6252 us.
    EXPECT_EQ(line.clock.nowUs(), 6 * byteWireUs(baud));
    ASSERT_EQ(line.drive.commandTexts().size(), 1u);
    EXPECT_EQ(line.drive.commandTexts().front(), "S11104");

    ASSERT_TRUE(line.port.open("sim", LineSettings{baud}).ok());
    line.write("o");
    // One byte needs about 1 ms at 9600 baud, so after 50 ms the line is idle and closing must add
    // no time.
    line.clock.sleepMs(50);
    const std::int64_t before = line.clock.nowUs();
    line.port.close();
    EXPECT_EQ(line.clock.nowUs(), before);
  }
}

TEST(SimSerialDevice, WrongLineSettingsMeetSilence) {
  Line wrongBaud(8, 19200, 9600);
  wrongBaud.write("a0");
  EXPECT_FALSE(wrongBaud.port.waitForBytes(1, 100));
  EXPECT_EQ(wrongBaud.clock.nowMs(), 100);
  // Bytes sent at the wrong baud rate never become a command, whereas a silent drive still logs
  // what it heard.
  EXPECT_TRUE(wrongBaud.drive.commandLog().empty());

  Line wrongParity(8, 9600, 9600);
  LineSettings even;
  even.parity = Parity::Even;
  ASSERT_TRUE(wrongParity.port.open("sim", even).ok());
  wrongParity.write("a0");
  EXPECT_FALSE(wrongParity.port.waitForBytes(1, 50));
}

TEST(SimSerialDevice, OpensOnlyItsOwnPath) {
  VirtualClock clock;
  SimulatedDrive drive(1);
  SimSerialDevice port(clock, drive, "/dev/ttySIM0");
  const Status other = port.open("/dev/ttyUSB0", LineSettings{});
  EXPECT_EQ(other.code, StatusCode::Absent);
  EXPECT_EQ(other.text, "no such device");
  EXPECT_FALSE(port.isOpen());
  EXPECT_TRUE(port.open("/dev/ttySIM0", LineSettings{}).ok());
}

TEST(SimSerialDevice, CommandSplitOverWritesIsOneCommand) {
  Line line(1);
  line.write("f3+00");
  line.clock.sleepMs(30);
  line.write("01234");
  ASSERT_TRUE(line.port.waitForBytes(2, 100));
  EXPECT_EQ(line.readAll(), "OK");
  line.write("e");
  line.write("3");
  ASSERT_TRUE(line.port.waitForBytes(10, 100));
  // The reply is ten bytes long; only the eight of the value are compared.
  EXPECT_EQ(line.readAll().substr(0, 8), "+0001234");
  EXPECT_EQ(line.drive.commandTexts(), (std::vector<std::string>{"f3+0001234", "e3"}));
}

TEST(SimSerialDevice, DiscardInputKeepsBytesStillOnTheWire) {
  Line line(1);
  line.write("z");
  // One command byte, the turnaround and four reply bytes: the other six are still under way and
  // must survive the discard.
  line.clock.sleepUntilUs(byteWireUs(9600) + kTurnaroundUs + 4 * byteWireUs(9600));
  EXPECT_EQ(line.port.queuedCount(), 4);
  line.port.discardInput();
  EXPECT_EQ(line.port.queuedCount(), 0);
  ASSERT_TRUE(line.port.waitForBytes(6, 100));
  EXPECT_EQ(line.readAll(), "0000\r\n");
}

// Time for the 10-byte reply to "a0" at 9600 baud, from the start of the command.
constexpr std::int64_t kA0ReplyUs = 12 * 1042 + kTurnaroundUs;

TEST(SimSerialDevice, EachFaultAsThePortSeesIt) {
  {
    // Every fault gets a fresh line, so its clock starts at zero and no earlier fault carries
    // over.
    Line line(1);
    line.drive.setFault(Fault::Silent);
    line.write("a0");
    EXPECT_FALSE(line.port.waitForBytes(1, 100));
    EXPECT_EQ(line.drive.commandTexts(), std::vector<std::string>{"a0"});  // heard, not answered
  }
  {
    Line line(1);
    line.drive.setFault(Fault::SilentAfterCommands, 2);
    for (const char* command : {"a0", "a1"}) {
      line.write(command);
      EXPECT_TRUE(line.port.waitForBytes(10, 100)) << command;
      // Emptying the queue matters: leftover bytes would satisfy the next wait before the new
      // reply came.
      line.readAll();
    }
    line.write("a2");
    EXPECT_FALSE(line.port.waitForBytes(1, 100));
  }
  {
    Line line(1);
    line.drive.setFault(Fault::ErrorReplyFor, 0, "e0");
    line.write("e0");
    ASSERT_TRUE(line.port.waitForBytes(10, 100));
    EXPECT_EQ(line.readAll()[0], '?');
    line.write("e1");
    ASSERT_TRUE(line.port.waitForBytes(10, 100));
    EXPECT_EQ(line.readAll()[0], '+');
  }
  {
    Line line(1);
    line.drive.setFault(Fault::SlowReplies, 80);
    line.write("a0");
    ASSERT_TRUE(line.port.waitForBytes(10, 200));
    EXPECT_EQ(line.clock.nowUs(), kA0ReplyUs + 80000);
  }
  {
    Line line(1);
    line.drive.setFault(Fault::SplitReplies, 40);
    line.write("a0");
    EXPECT_FALSE(line.port.waitForBytes(10, 30));
    // The first half is in, and the rest follows 40 ms late, which delays the last byte by 40000
    // us.
    EXPECT_EQ(line.port.queuedCount(), 5);
    ASSERT_TRUE(line.port.waitForBytes(10, 100));
    EXPECT_EQ(line.clock.nowUs(), kA0ReplyUs + 40000);
    EXPECT_EQ(line.readAll(), "QM11 24V  ");
  }
  {
    Line line(1);
    line.drive.setFault(Fault::GarbageBytes, 3);
    line.write("a0");
    ASSERT_TRUE(line.port.waitForBytes(13, 100));
    std::string bytes = line.readAll();
    EXPECT_EQ(bytes.substr(0, 10), "QM11 24V  ");
    // Only the number of extra bytes is checked, not their values.
    EXPECT_EQ(bytes.size(), 13u);
  }
  {
    Line line(1);
    line.drive.setFault(Fault::Disconnect, 1);
    line.write("a0");
    EXPECT_TRUE(line.port.waitForBytes(10, 100));
    line.readAll();
    line.write("a1");
    EXPECT_FALSE(line.port.waitForBytes(1, 100));
    EXPECT_EQ(line.port.queuedCount(), 0);
    line.port.close();
    // Reopening fails until the fault is cleared.
    EXPECT_EQ(line.port.open("sim", LineSettings{}).code, StatusCode::Absent);
    line.drive.setFault(Fault::None);  // plugged in again
    EXPECT_TRUE(line.port.open("sim", LineSettings{}).ok());
  }
  {
    Line line(1);
    // With a count of 0 the line is dead from the start, so even the first command goes unheard.
    line.drive.setFault(Fault::Disconnect, 0);
    line.write("a0");
    EXPECT_FALSE(line.port.waitForBytes(1, 100));
    EXPECT_TRUE(line.drive.commandLog().empty());
  }
}

}  // namespace
}  // namespace kinexa::sim
