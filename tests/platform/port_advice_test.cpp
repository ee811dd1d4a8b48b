// What a technician is told about a port that cannot be used, in the terms of the system the
// tool runs on: on Windows the Device Manager's COM number, the driver and the program that
// holds the port, never Linux's device nodes, groups or commands; on Linux those, as before.
// kinexa-cli ports says it in English, the window's port tooltip in the operator's language.
#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "frontend/port_report.h"
#include "link/link_fixture.h"

namespace kinexa::test {
namespace {

bool has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

#ifdef _WIN32
constexpr const char* kPort = "\\\\.\\COM7";
// What the advice says on this system, and what it never says.
const std::vector<std::string> kSaid = {"Device Manager", "COM7"};
const std::vector<std::string> kNeverSaid = {"/dev/", "dmesg",   "lsusb", "fuser",
                                             "sudo",  "dialout", "udev",  "kernel"};
#else
constexpr const char* kPort = "/dev/ttyUSB7";
const std::vector<std::string> kSaid = {"dmesg"};
const std::vector<std::string> kNeverSaid = {"Device Manager", "COM7"};
#endif

// A "COM 7" whose open test answered `openErrno`, no program seen holding it.
PortEntry portThatAnswered(int openErrno) {
  PortEntry entry;
  entry.com = 7;
  entry.facts.device = kPort;
  entry.facts.resolved = openErrno == ENOENT ? "" : kPort;
  entry.facts.serialDevice = openErrno != ENOENT;
  entry.access.checked = true;
  entry.access.openErrno = openErrno;
  return entry;
}

TEST(PortAdvice, KinexaCliPortsAdvisesInThisSystemsTerms){const struct {const char * name;
std::vector<PortEntry> ports;
std::vector<std::string> lines;  // on this system
}  // namespace
cases[] = {
    {"no port at all",
     {},
#ifdef _WIN32
     {"No serial ports found.", "\"Ports (COM & LPT)\" with its COM number",
      "lacks its driver: install the one of the"}},
#else
     {"No serial ports found.", "(sudo dmesg | tail): it shows up as /dev/ttyUSB0"}},
#endif
    {"a port that is not there",
     {portThatAnswered(ENOENT)},
#ifdef _WIN32
     {"    access       no such device (adapter unplugged?)",
      "    fix          COM7 is not there: plug the adapter in; the Device Manager shows its "
      "COM number under \"Ports (COM & LPT)\" (choose that one); a yellow mark there: install "
      "the adapter's driver"}},
#else
     {"    access       no such device (adapter unplugged?)",
      "    fix          plug the adapter in; dmesg tells whether the kernel saw it"}},
#endif
    {"a port another program holds",
     {portThatAnswered(EBUSY)},
#ifdef _WIN32
     {"    access       busy: another program holds it",
      "    fix          another program holds COM7 (a terminal program, another service "
      "tool, sync software): close it; Windows does not name it",
      "    latency      the adapter's driver sets it; for FTDI: Device Manager"}},
#else
     {"    access       busy: another program holds it (one this user cannot see)",
      "    fix          sudo fuser -v /dev/ttyUSB7 names the program that holds it",
      "    latency      no low-latency setting (not a kernel serial port)"}},
#endif
};
for (const auto& c : cases) {
  SCOPED_TRACE(c.name);
  PortListing listing;
  listing.ports = c.ports;
  const std::string text = portListingText(listing);
  for (const std::string& line : c.lines) EXPECT_TRUE(has(text, line)) << line << "\n" << text;
  for (const std::string& word : kNeverSaid) EXPECT_FALSE(has(text, word)) << word << "\n" << text;
}
}  // namespace kinexa::test

// The window's tooltip of the port list adds what to do about a port that did not open, in
// the operator's language.
TEST(PortAdvice, TheTooltipOfAPortThatIsNotThereAdvisesInTheOperatorsLanguage) {
  const struct {
    int language;
    std::vector<std::string> said;
  } cases[] = {
#ifdef _WIN32
      {0, {"COM7 fehlt: Adapter einstecken; der Ger\xE4te-Manager zeigt"}},
      {1, {"COM7 is not there: plug the adapter in; the Device Manager shows its COM number"}},
#else
      {0, {"Adapter einstecken; dmesg sagt, ob der Kernel ihn gesehen hat"}},
      {1, {"plug the adapter in; dmesg tells whether the kernel saw it"}},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    LinkFixture f(1);
    f.k.settings.languageIndex = c.language;
    f.k.port.comDevices[0] = kPort;
    ASSERT_TRUE(f.tickUntil([&] { return f.k.port.lastOpenResult != 0; }, 40));
    const std::string& tooltip = f.window.state(ControlId::ComboBox2).hint;
    EXPECT_TRUE(has(tooltip, std::string("cannot open ") + kPort)) << tooltip;
    for (const std::string& words : c.said) EXPECT_TRUE(has(tooltip, words)) << tooltip;
    for (const std::string& word : kNeverSaid) {
      // The port's own path is the system's; the advice after it is what is checked.
      const std::string advice = tooltip.substr(tooltip.find('\n', tooltip.find("cannot open")));
      EXPECT_FALSE(has(advice, word)) << word << "\n" << advice;
    }
  }
}

}  // namespace
}  // namespace kinexa::test
