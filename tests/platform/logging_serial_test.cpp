// The communication log, over a scripted device on the virtual clock.
#include "platform/logging_serial.h"

#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace kinexa {
namespace {

// Opens when the path is "/dev/ttyUSB0", hands out `incoming`, keeps what was written.
class ScriptedDevice final : public SerialDevice {
 public:
  int open(const std::string& path, const LineSettings&) override {
    open_ = path == "/dev/ttyUSB0";
    return open_ ? 0 : -ENOENT;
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
  std::string lastError() const override { return open_ ? "" : "no such device"; }

  std::string incoming;
  std::string written;

 private:
  bool open_ = false;
};

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::uint8_t* bytes(const std::string& text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

TEST(EscapeBytes, KeepsPrintableAsciiAndEscapesTheRest) {
  const std::string raw("a0 ?~\\\r\n\x00\x7f\x80\xff", 12);
  EXPECT_EQ(escapeBytes(bytes(raw), static_cast<int>(raw.size())),
            "a0 ?~\\\\\\x0d\\x0a\\x00\\x7f\\x80\\xff");
}

TEST(LoggingSerialDevice, LogsEveryEventAsItHappens) {
  const std::string path = ::testing::TempDir() + "kinexa-comm-test.log";
  ::unlink(path.c_str());
  VirtualClock clock;
  clock.sleepMs(1000);  // times count from the start of the log, not of the clock
  ScriptedDevice inner;
  LoggingSerialDevice device(inner, clock);
  ASSERT_TRUE(device.openLog(path));

  EXPECT_EQ(device.open("/dev/ttyS9", LineSettings{19200, Parity::Even, 7, 2}), -ENOENT);
  EXPECT_EQ(device.lastError(), "no such device");
  EXPECT_EQ(device.open("/dev/ttyUSB0", LineSettings{}), 0);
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
            "     0.000 open /dev/ttyS9 19200 7E2 failed -2: no such device\n"
            "     0.000 open /dev/ttyUSB0 9600 8N1 ok\n"
            "     2.500 tx f3+0001234\\\\\\x0d\n"
            "    14.500 rx ?\\x00\\xe4\n"  // one reply read in pieces makes one line
            "    14.500 timeout waiting 100 ms for 2 bytes, 0 queued\n"
            "    14.500 discard-in\n"
            "    14.500 close\n");
  ::unlink(path.c_str());
}

TEST(LoggingSerialDevice, WorksOnWithoutALog) {
  VirtualClock clock;
  ScriptedDevice inner;
  LoggingSerialDevice device(inner, clock);
  EXPECT_FALSE(device.openLog("/nonexistent-folder/comm.log"));
  EXPECT_EQ(device.open("/dev/ttyUSB0", LineSettings{}), 0);
  EXPECT_EQ(device.write(bytes("a0"), 2), 2);
  EXPECT_EQ(inner.written, "a0");
}

}  // namespace
}  // namespace kinexa
