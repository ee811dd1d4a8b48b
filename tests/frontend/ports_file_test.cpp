// The ports file both programs read: its lines, its errors, and the ports a session offers.
#include "frontend/ports_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/files.h"

#include "app/app_fixture.h"
#include "files/files_fixture.h"
#include "frontend/session.h"
#include "link/drive_link.h"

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
      {"COM 12 = /dev/ttyUSB9\n", "/dev/before", ""},
      {"\nCOM 0 = /dev/ttyS0\n", nullptr, "line 2: wants a COM number from 1 to 99"},
      {"COM 100 = /dev/ttyS0\n", nullptr, "line 1: wants a COM number from 1 to 99"},
      {"COM 012 = /dev/ttyS0\n", nullptr, "line 1: wants a COM number from 1 to 99"},
      {"COM 1x = /dev/ttyS0\n", nullptr, "line 1: wants a COM number from 1 to 99"},
      {"COM 2 =\n", nullptr, "line 1: names no device"},
      {"COM 2 = rfc2217://h:99999\n", nullptr, "line 1: the port must be a number from 1 to 65535"},
      {"COM 2 = /dev/null\n", nullptr, "line 1: not a serial device"},
      {"COM 2 = telnet://10.0.0.7:23\n", nullptr,
       "line 1: unknown address scheme \"telnet\" (network ports are rfc2217://HOST:PORT or "
       "tcp://HOST:PORT)"},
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

std::vector<std::string> comItems(int last) {
  std::vector<std::string> items;
  for (int n = 1; n <= last; ++n) items.push_back("COM " + std::to_string(n));
  return items;
}

// A USB adapter on COM12, as Windows often numbers one: the ports file maps it, the port list
// offers it, the search opens it, and the settings record keeps it as port index 11 at offset 8
// (its 150 bytes as ever). Once no file maps it any more, the list still shows the choice and
// the status bar says that nothing is behind it.
TEST(PortsFile, APortAboveComNineIsOfferedSearchedAndKeptInTheSettings) {
  const std::string folder = test::freshFolder("com-above-nine");
  {
    test::AppFixture plain(folder);
    plain.start();
    EXPECT_EQ(plain.window.state(ControlId::ComboBox2).items, comItems(9));
  }
  std::filesystem::remove(folder + "/vtkx.ini");
  {
    test::AppFixture f(folder);
    f.k.port.comDevices[0].clear();  // the drive is on the adapter only
    ASSERT_TRUE(parsePortsFile("COM 12 = sim\n", f.k.port.comDevices).ok());
    f.start();
    EXPECT_EQ(f.window.state(ControlId::ComboBox2).items, comItems(12));
    EXPECT_NE(f.window.state(ControlId::ComboBox2).hint.find("COM 12 = sim"), std::string::npos)
        << f.window.state(ControlId::ComboBox2).hint;
    f.window.choose(ControlId::ComboBox2, 11);
    EXPECT_EQ(f.k.settings.comPortIndex, 11);
    TickSchedule schedule;
    for (int i = 0; i < 200 && f.k.link.modelCode == 0; ++i) runNextTick(f.k, schedule);
    EXPECT_EQ(f.k.link.modelCode, 1) << "the drive behind COM 12 answers the search";
    ASSERT_TRUE(closeMainWindow(f.k).ok());
  }
  const std::vector<std::uint8_t> saved = test::readBytes(folder + "/vtkx.ini");
  ASSERT_EQ(saved.size(), 150u);
  EXPECT_EQ(test::intAt(saved, 8), 11);
  {
    test::AppFixture again(folder);
    again.k.port.comDevices[0].clear();
    ASSERT_TRUE(parsePortsFile("COM 12 = sim\n", again.k.port.comDevices).ok());
    again.start();
    EXPECT_EQ(again.window.state(ControlId::ComboBox2).itemIndex, 11);
    EXPECT_EQ(again.window.state(ControlId::ComboBox2).caption, "COM 12");
  }
  {
    test::AppFixture unmapped(folder);
    unmapped.start();
    EXPECT_EQ(unmapped.window.state(ControlId::ComboBox2).items, comItems(12));
    EXPECT_EQ(unmapped.window.state(ControlId::ComboBox2).caption, "COM 12");
    TickSchedule schedule;
    runNextTick(unmapped.k, schedule);
    const std::string said = unmapped.window.panelText(ControlId::StatusBar1, 1);
    EXPECT_NE(said.find("no device is assigned to COM12"), std::string::npos) << said;
    EXPECT_EQ(unmapped.drive.commandTexts(), std::vector<std::string>{})
        << "COM 1's drive is not searched";
  }
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(PortsFile, AFileOverItsLimitIsRefusedWholeWithItsNameNeverCut) {
  const std::string folder = test::freshFolder("ports-file-size");
  const std::string line = "COM1 = /dev/ttyS10\n";
  const struct {
    std::size_t size;  // the whole file, ending with `line`
    bool taken;
  } cases[] = {{64 * 1024, true}, {64 * 1024 + 1, false}, {65540, false}, {200000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string path = folder + "/ports-" + std::to_string(c.size);
    test::writeBytes(path, bytesOf(std::string(c.size - line.size(), '\n') + line));
    std::array<std::string, kComPortCount> devices{};
    devices[0] = "/dev/before";
    std::string note;
    const Status read = readPortsFile(path, devices, note);
    EXPECT_TRUE(note.empty());
    if (c.taken) {
      EXPECT_TRUE(read.ok()) << read.text;
      EXPECT_EQ(devices[0], "/dev/ttyS10");
    } else {
      EXPECT_FALSE(read.ok());
      EXPECT_EQ(read.text, path +
                               ": larger than 65536 bytes, too large for a ports file; "
                               "nothing of it is used");
      EXPECT_EQ(devices[0], "/dev/before") << "no line of it is taken, cut or whole";
    }
  }
}

#ifndef _WIN32
// How often `part` stands in `text`.
int countOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// A failure names the file once; a folder that cannot be looked into hides whether a ports
// file is there, and the start goes on without one.
TEST(PortsFile, AFileThatCannotBeReadIsNamedOnceAndAFolderThatCannotBeSearchedIsPassed) {
  const std::string folder = test::freshFolder("ports-file-access");
  const std::string plain = folder + "/plain";
  test::writeBytes(plain, bytesOf("not a folder"));
  const std::string closedFolder = folder + "/closed";
  std::filesystem::create_directory(closedFolder);
  const std::string unreadable = folder + "/unreadable";
  test::writeBytes(unreadable, bytesOf("COM 1 = /dev/ttyS3\n"));
  std::filesystem::create_directory(folder + "/ports-folder");
  const bool root = ::geteuid() == 0;  // root reads and searches every folder
  const struct {
    std::string path;
    bool started;
    const char* note;   // part of the note, when the start goes on with one
    const char* error;  // the failure's text after the path
    bool asRoot;        // the case holds when the tests run as root
  } cases[] = {
      {plain + "/ports", true, "this user may not look into the folder", "", true},
      {closedFolder + "/ports", true, "this user may not look into the folder", "", false},
      {unreadable, false, "", ": Permission denied", false},
      {folder + "/ports-folder", false, "", ": is a directory, not a regular file", true},
  };
  ::chmod(closedFolder.c_str(), 0);
  ::chmod(unreadable.c_str(), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    if (root && !c.asRoot) continue;
    std::array<std::string, kComPortCount> devices{};
    std::string note;
    const Status read = readPortsFile(c.path, devices, note);
    if (c.started) {
      EXPECT_TRUE(read.ok()) << read.text;
      EXPECT_NE(note.find(c.note), std::string::npos) << note;
      EXPECT_NE(note.find(folderOfPath(c.path)), std::string::npos) << note;
    } else {
      EXPECT_EQ(read.text, c.path + c.error);
      EXPECT_EQ(countOf(read.text, c.path), 1);
      EXPECT_TRUE(note.empty());
    }
  }
  ::chmod(closedFolder.c_str(), 0755);
  ::chmod(unreadable.c_str(), 0644);
}
#endif  // _WIN32

TEST(PortsFile, AnAddressOfAnUnknownSchemeIsRefusedAndAPathThatNamesNothingYetIsNot) {
  const struct {
    const char* path;
    const char* refusal;  // nullptr: may be searched
  } cases[] = {
      {"telnet://10.0.0.7:23", "unknown address scheme \"telnet\""},
      {"ssh+tty://box:22", "unknown address scheme \"ssh+tty\""},
      {"/dev/kinexa-not-plugged-in", nullptr},
      {"/dev/serial/by-id/usb-FTDI://odd-name", nullptr},
#ifndef _WIN32
      {"tcp://10.0.0.7:4001", nullptr},
      {"rfc2217://10.0.0.7:4001", nullptr},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Status checked = checkPortPath(c.path);
    if (c.refusal == nullptr) {
      EXPECT_TRUE(checked.ok()) << checked.text;
    } else {
      EXPECT_EQ(checked.text.rfind(c.refusal, 0), 0u) << checked.text;
    }
  }
}

}  // namespace
}  // namespace kinexa::frontend
