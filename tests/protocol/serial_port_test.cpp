/*
 * Runs the serial port functions against a fake device on a virtual clock, so that line settings,
 * sent bytes and pauses can be checked exactly and without real waiting. A test opens the port
 * through k.port, lets bytes arrive or calls a function, then compares the return code with what
 * the device recorded. Pauses are measured as the difference of two clock readings. Most tests
 * must open the port first, because the port functions answer -2 while it is closed.
 */
#include "protocol/serial_port.h"

#include <gtest/gtest.h>

#include "app/window_design.h"
#include "link/fake_device.h"
#include "state/kinexa.h"

namespace kinexa::test {
namespace {

struct PortFixture : ::testing::Test {
  PortFixture() : device(clock), window(windowDesign()), k(device, clock, window) {
    k.port.comDevices[0] = "/dev/ttyUSB0";
    k.port.comDevices[2] = "/dev/ttyS2";
  }
  // Members are built in this order: device takes clock, and k takes all three, so k has to stay
  // last.
  VirtualClock clock;
  FakeDevice device;
  WindowModel window;
  Kinexa k;
};

// The first four fields are what openPort is asked for, the want fields what the device must end
// up with.
struct LineCase {
  int baud;
  char parity;
  int dataBits;
  char stopBits;
  int wantBaud;
  Parity wantParity;
  int wantDataBits;
  int wantStopBits;
};

TEST_F(PortFixture, OpenPortMapsTheLineSettings) {
  const LineCase cases[] = {
      {9600, 'N', 8, '1', 9600, Parity::None, 8, 1},
      {14400, 'N', 8, '1', 9600, Parity::None, 8, 1},  // not a supported rate
      {300, 'n', 7, '2', 300, Parity::None, 7, 2},
      {115200, 'x', 5, '1', 115200, Parity::None, 8, 1},
      {57600, 'O', 6, '0', 57600, Parity::Odd, 8, 1},
      {38400, 'o', 8, '2', 38400, Parity::Odd, 8, 2},
      {19200, 'E', 7, '1', 19200, Parity::Even, 7, 1},
      {4800, 'e', 8, 'x', 4800, Parity::Even, 8, 1},
      {0, 'N', 8, '1', 9600, Parity::None, 8, 1},
  };
  // The port stays open between cases, so from the second one on openPort must also replace the
  // settings of an open port.
  for (const LineCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.baud) + c.parity + std::to_string(c.dataBits) + c.stopBits);
    ASSERT_EQ(openPort(k.port, "COM1", c.baud, c.parity, c.dataBits, c.stopBits), 0);
    EXPECT_EQ(device.openedPath, "/dev/ttyUSB0");
    EXPECT_EQ(device.settings().baudRate, c.wantBaud);
    EXPECT_EQ(device.settings().parity, c.wantParity);
    EXPECT_EQ(device.settings().dataBits, c.wantDataBits);
    EXPECT_EQ(device.settings().stopBits, c.wantStopBits);
    EXPECT_EQ(k.port.portOpen, 1);
  }
}

TEST_F(PortFixture, AFailedOpenLeavesThePortClosedAndSaysWhy) {
  // Opened first, so that the failing call has to bring portOpen from 1 back to 0.
  ASSERT_EQ(openPort(k.port, "COM1", 9600, 'N', 8, '1'), 0);
  EXPECT_EQ(openPort(k.port, "missing", 9600, 'N', 8, '1'), -2);
  EXPECT_EQ(k.port.portOpen, 0);
  EXPECT_EQ(k.port.lastOpenPath, "missing");
  EXPECT_EQ(k.port.lastOpen.code, StatusCode::Absent);
  EXPECT_EQ(k.port.lastOpen.text, "no such device");
  // A "COM N" without a device behind it cannot be opened either.
  EXPECT_EQ(openPort(k.port, "COM5", 9600, 'N', 8, '1'), -2);
  EXPECT_EQ(k.port.lastOpen.code, StatusCode::Absent);
  EXPECT_EQ(k.port.lastOpen.text, "no device is assigned to COM5");
  // Every operation on the closed port is harmless.
  EXPECT_EQ(queuedByteCount(k.port), 0);
  // -2 means no open port, unlike the -1 of an open port with nothing to read.
  EXPECT_EQ(readByte(k.port), -2);
  writeText(k.port, "a0");
  EXPECT_EQ(device.written, "");
}

TEST_F(PortFixture, OpenDriveLinkUsesTheSelectedPortAt8N1WithRtsUpAndDtrDown) {
  k.settings.comPortIndex = 2;
  openDriveLink(k, 38400);
  EXPECT_EQ(device.openedPath, "/dev/ttyS2");
  EXPECT_EQ(device.settings().baudRate, 38400);
  EXPECT_EQ(device.settings().parity, Parity::None);
  EXPECT_EQ(device.settings().dataBits, 8);
  EXPECT_EQ(device.settings().stopBits, 1);
  EXPECT_TRUE(device.rts);
  EXPECT_FALSE(device.dtr);
  // Reopening pauses for the close of the open port.
  const std::int64_t before = clock.nowMs();
  openDriveLink(k, 9600);
  EXPECT_EQ(clock.nowMs() - before, kClosePauseMs);
}

TEST_F(PortFixture, ClosePortPausesOnlyWhenAPortWasOpen) {
  ASSERT_EQ(openPort(k.port, "COM1", 9600, 'N', 8, '1'), 0);
  std::int64_t before = clock.nowMs();
  EXPECT_EQ(closePort(k.port), 0);
  EXPECT_EQ(clock.nowMs() - before, 250);
  before = clock.nowMs();
  EXPECT_EQ(closePort(k.port), -2);
  EXPECT_EQ(clock.nowMs(), before);
}

TEST_F(PortFixture, WaitForBytesTestsTheCountBeforeTheTime) {
  ASSERT_EQ(openPort(k.port, "COM1", 9600, 'N', 8, '1'), 0);
  device.arrive("0123456789ab");
  std::int64_t before = clock.nowMs();
  EXPECT_EQ(waitForBytes(k.port, 10, 100), 0);
  // Twelve bytes are queued and ten wanted, so even a limit of 0 ms succeeds.
  EXPECT_EQ(waitForBytes(k.port, 10, 0), 0);
  EXPECT_EQ(clock.nowMs(), before);

  // Without the purge the twelve old bytes would count too; now nine are queued, one short of ten.
  purgeReceive(k.port);
  device.arrive("012345678");
  before = clock.nowMs();
  EXPECT_EQ(waitForBytes(k.port, 10, 100), -1);
  EXPECT_GT(clock.nowMs() - before, 100);
  EXPECT_LT(clock.nowMs() - before, 110);

  // A byte on its way within the time is waited for, and no longer.
  purgeReceive(k.port);
  device.arrive("x", 30);
  before = clock.nowMs();
  EXPECT_EQ(waitForBytes(k.port, 1, 100), 0);
  EXPECT_EQ(clock.nowMs() - before, 30);
}

TEST_F(PortFixture, ReadByteNeverBlocksAndWriteTextSendsExactlyTheText) {
  ASSERT_EQ(openPort(k.port, "COM1", 9600, 'N', 8, '1'), 0);
  const std::int64_t before = clock.nowMs();
  EXPECT_EQ(readByte(k.port), -1);
  EXPECT_EQ(clock.nowMs(), before);
  device.arrive("\xff");
  // The byte 0xFF must come back as 255: sign-extended it would be -1, the code for an empty
  // queue.
  EXPECT_EQ(readByte(k.port), 255);

  writeText(k.port, "a0");
  writeByte(k.port, '.');
  EXPECT_EQ(device.written, "a0.");
}

}  // namespace
}  // namespace kinexa::test
