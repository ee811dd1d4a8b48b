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
#include "link/link_view.h"

namespace kinexa::test {
namespace {

bool has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

// What is said of a port, and what is never said, on this system: a "COM 7" that is not
// there or that another program holds, a port found beyond COM 9, and no port at all.
#ifdef _WIN32
constexpr const char* kPort = "\\\\.\\COM7";
constexpr const char* kPortBeyond = "\\\\.\\COM12";
const std::vector<std::string> kNeverSaid = {"/dev/", "dmesg",   "lsusb", "fuser",
                                             "sudo",  "dialout", "udev",  "kernel"};
const std::vector<std::string> kNoPortLines = {"No serial ports found.",
                                               "\"Ports (COM & LPT)\" with its COM number",
                                               "lacks its driver: install the one of the"};
const std::vector<std::string> kMissingLines = {
    "    access       no such device (adapter unplugged?)",
    "    fix          COM7 is not there: plug the adapter in; the Device Manager shows its COM "
    "number under \"Ports (COM & LPT)\" (choose that one); a yellow mark there: install the "
    "adapter's driver"};
const std::vector<std::string> kHeldLines = {
    "    access       busy: another program holds it",
    "    fix          another program holds COM7 (a terminal program, another service tool, "
    "sync software): close it; Windows does not name it",
    "    latency      the adapter's driver sets it; for FTDI: Device Manager"};
const std::vector<std::string> kBeyondLines = {
    "not offered: \\\\.\\COM12 (no COM N leads to it; a line \"COM N = \\\\.\\COM12\" in the "
    "ports file ",
    " offers it, N from 1 to 99, or --com N=\\\\.\\COM12 for N from 1 to 9)\n"
    "    COM number   or give it a number from COM1 to COM9 in the Device Manager: the port's "
    "Properties, Port Settings > Advanced > COM Port Number\n"};
// COM3 has its number already: only --com is named for it.
constexpr const char* kPortMappedAway = "\\\\.\\COM3";
const std::vector<std::string> kMappedAwayLines = {
    "not offered: \\\\.\\COM3 (no COM N leads to it; a line \"COM N = \\\\.\\COM3\" in the "
    "ports file ",
    " offers it, N from 1 to 99, or --com N=\\\\.\\COM3 for N from 1 to 9)\n    stable name"};
#else
constexpr const char* kPort = "/dev/ttyUSB7";
constexpr const char* kPortBeyond = "/dev/ttyUSB12";
const std::vector<std::string> kNeverSaid = {"Device Manager", "COM7", "COM number"};
const std::vector<std::string> kNoPortLines = {"No serial ports found.",
                                               "(sudo dmesg | tail): it shows up as /dev/ttyUSB0"};
const std::vector<std::string> kMissingLines = {
    "    access       no such device (adapter unplugged?)",
    "    fix          plug the adapter in; dmesg tells whether the kernel saw it"};
const std::vector<std::string> kHeldLines = {
    "    access       busy: another program holds it (one this user cannot see)",
    "    fix          sudo fuser -v /dev/ttyUSB7 names the program that holds it",
    "    latency      no low-latency setting (not a kernel serial port)"};
const std::vector<std::string> kBeyondLines = {
    "not offered: /dev/ttyUSB12 (no COM N leads to it; a line \"COM N = /dev/ttyUSB12\" in the "
    "ports file ",
    " offers it, N from 1 to 99, or --com N=/dev/ttyUSB12 for N from 1 to 9)\n    stable name"};
constexpr const char* kPortMappedAway = "/dev/ttyS3";
const std::vector<std::string> kMappedAwayLines = {
    "not offered: /dev/ttyS3 (no COM N leads to it; a line \"COM N = /dev/ttyS3\" in the ports "
    "file ",
    " offers it, N from 1 to 99, or --com N=/dev/ttyS3 for N from 1 to 9)\n    stable name"};
#endif

// A port whose open test answered `openErrno`, no program seen holding it; `com` 0: found
// beyond the nine the tool offers.
PortEntry portThatAnswered(int openErrno, int com = 7, const char* device = kPort) {
  PortEntry entry;
  entry.com = com;
  entry.facts.device = device;
  entry.facts.resolved = openErrno == ENOENT ? "" : device;
  entry.facts.serialDevice = openErrno != ENOENT;
  entry.access.checked = true;
  entry.access.openErrno = openErrno;
  return entry;
}

// A held port the system lists no node for (a COM port outside Windows' device map, as under
// wine): the advice names it all the same.
PortEntry heldPortNotListed() {
  PortEntry entry = portThatAnswered(EBUSY);
  entry.facts.resolved.clear();
  return entry;
}

TEST(PortAdvice, KinexaCliPortsAdvisesInThisSystemsTerms) {
  const struct {
    const char* name;
    std::vector<PortEntry> ports;
    const std::vector<std::string>& lines;
  } cases[] = {
      {"no port at all", {}, kNoPortLines},
      {"a port that is not there", {portThatAnswered(ENOENT)}, kMissingLines},
      {"a port another program holds", {portThatAnswered(EBUSY)}, kHeldLines},
      {"a held port the system lists no node for", {heldPortNotListed()}, kHeldLines},
      {"a port beyond COM 9", {portThatAnswered(0, 0, kPortBeyond)}, kBeyondLines},
      {"a port of COM 1 to 9 mapped away",
       {portThatAnswered(0, 0, kPortMappedAway)},
       kMappedAwayLines},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PortListing listing;
    listing.ports = c.ports;
    const std::string text = portListingText(listing);
    for (const std::string& line : c.lines) EXPECT_TRUE(has(text, line)) << line << "\n" << text;
    for (const std::string& word : kNeverSaid)
      EXPECT_FALSE(has(text, word)) << word << "\n" << text;
  }
}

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
    ASSERT_TRUE(f.tickUntil([&] { return !f.k.port.lastOpen.ok(); }, 40));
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

// A port another program holds: the tooltip names the port, says so and what to do, in the
// terms of this system; a port the user may not open gets no "find the holder" advice.
TEST(PortAdvice, TheTooltipOfAPortInUseSaysWhoToLookFor) {
#ifdef _WIN32
  const std::string advice = "another program holds COM7 (a terminal program";
#else
  const std::string advice = "sudo fuser -v /dev/ttyUSB7 names the program that holds it";
#endif
  const struct {
    StatusCode code;
    const char* text;
    bool advised;
  } cases[] = {
      {StatusCode::InUse, "in use by another program", true},
      {StatusCode::NoPermission, "permission denied", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    LinkFixture f(1);
    f.k.settings.languageIndex = 1;
    f.k.port.lastOpenPath = kPort;
    f.k.port.lastOpen = failed(c.text, c.code);
    const std::string tooltip = comPortsText(f.k);
    EXPECT_TRUE(has(tooltip, std::string("cannot open ") + kPort + ": " + c.text)) << tooltip;
    EXPECT_EQ(has(tooltip, advice), c.advised) << tooltip;
  }
}

}  // namespace
}  // namespace kinexa::test
