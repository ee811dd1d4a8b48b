// The ports file both programs read: its lines, its errors, and the ports a session offers.
#include "frontend/ports_file.h"

#include <gtest/gtest.h>

#include "files/files_fixture.h"
#include "frontend/session.h"

namespace kinexa::frontend {
namespace {

// Network ports are served by the POSIX socket device only so far; the Windows build refuses
// their addresses (win32_serial.cpp), so these cases run on POSIX.
#ifndef _WIN32
TEST(PortsFile, TakesComLinesAndRefusesOthersWithTheirLineNumber) {
  const struct {
    const char* text;
    const char* com2;    // what COM 2 holds after it; nullptr: refused
    const char* reason;  // part of the refusal
  } cases[] = {
      {"# servers\n\nCOM 2 = rfc2217://10.0.0.7:4001\n", "rfc2217://10.0.0.7:4001", ""},
      {"  COM2=tcp://box:2001  \r\n", "tcp://box:2001", ""},
      {"COM 3 = /dev/ttyUSB9\n", "/dev/before", ""},
      {"COM 2 rfc2217://h:1\n", nullptr, "line 1: wants COM N = DEVICE-OR-URL"},
      {"\nCOM 0 = /dev/ttyS0\n", nullptr, "line 2: wants a COM number from 1 to 9"},
      {"COM 10 = /dev/ttyS0\n", nullptr, "line 1: wants a COM number from 1 to 9"},
      {"COM 2 =\n", nullptr, "line 1: names no device"},
      {"COM 2 = rfc2217://h:99999\n", nullptr, "line 1: the port must be a number from 1 to 65535"},
      {"COM 2 = /dev/null\n", nullptr, "line 1: not a serial device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::array<std::string, kComPortCount> devices{};
    devices[1] = "/dev/before";
    const Status parsed = parsePortsFile(c.text, devices);
    if (c.com2) {
      EXPECT_TRUE(parsed.ok()) << parsed.text;
      EXPECT_EQ(devices[1], c.com2);
    } else {
      EXPECT_EQ(parsed.text, c.reason);
      EXPECT_EQ(devices[1], "/dev/before") << "a bad file changes nothing";
    }
  }
}

TEST(PortsFile, ASessionOffersItsPortsBehindTheCommandLineAndDescribesThem) {
  const std::string folder = test::freshFolder("ports-file");
  const std::string path = folder + "/ports";
  const std::string text =
      "COM 2 = rfc2217://10.0.0.7:4001\nCOM 3 = tcp://10.0.0.7:4002\nCOM 4 = tcp://10.0.0.7:4003\n";
  test::writeBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
  Options options;
  options.simulate = "QM11";
  options.settingsFile = folder + "/vtkx.ini";
  options.portsFile = path;
  options.comDevices[3] = "rfc2217://10.0.0.8:5000";
  Session session;
  const Status opened = openSession(options, session);
  ASSERT_TRUE(opened.ok()) << opened.text;
  const auto& port = session.k->port;
  EXPECT_EQ(port.comDevices[1], "rfc2217://10.0.0.7:4001");
  EXPECT_EQ(port.comDevices[2], "tcp://10.0.0.7:4002");
  EXPECT_EQ(port.comDevices[3], "rfc2217://10.0.0.8:5000");  // --com goes first
  EXPECT_EQ(port.comDescriptions[1], "RFC 2217 server 10.0.0.7:4001: the tool sets the line");
  EXPECT_EQ(port.comDescriptions[2],
            "raw TCP server 10.0.0.7:4002: the line's rate is fixed by the server");

  const std::string bad = "COM 2 = rfc2217://10.0.0.7\n";
  test::writeBytes(path, std::vector<std::uint8_t>(bad.begin(), bad.end()));
  Session refused;
  const Status failedOpen = openSession(options, refused);
  EXPECT_EQ(failedOpen.text, path + ", line 1: the address lacks its port (HOST:PORT)");
  // An absent file is no error.
  options.portsFile = folder + "/none";
  Session plain;
  EXPECT_TRUE(openSession(options, plain).ok());
}

#endif  // _WIN32
}  // namespace
}  // namespace kinexa::frontend
