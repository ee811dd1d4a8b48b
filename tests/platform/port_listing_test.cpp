// The serial ports as `kinexa-cli ports` and the port list's tooltip show them, read from a
// fake /dev, /sys and /proc: adapters with and without a stable name, ports this user may not
// open or another program holds, ModemManager, the machine's UARTs and the COM numbering.
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/main_window.h"
#include "frontend/port_report.h"
#include "frontend/ports_file.h"
#include "frontend/session.h"
#include "platform/serial_ports.h"
#include "platform/system_tree.h"

namespace kinexa::test {
namespace {

namespace fs = std::filesystem;

// A file tree held in maps: files with their text, links with their stored target, device
// nodes with owner and mode, and what opening each device would answer.
class FakeTree final : public SystemTree {
 public:
  // Keyed by real path: `readText` resolves links before it looks here, so text filed under a path
  // that runs through a link would not be found. An entry with empty text is a file that exists,
  // while a missing entry reads as nullopt.
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> links;
  // The one source `status` answers from. A path that exists only in `files`, or only as a folder,
  // has no status here.
  std::map<std::string, FileStatus> devices;
  // errno values for ports that refuse to open; a device without an entry opens. `canOpen` looks
  // the path up as given, so an error filed for /dev/ttyUSB0 is not met through its by-id name.
  std::map<std::string, int> openErrors;
  std::map<unsigned, std::string> groups = {{0, "root"}, {20, "dialout"}};
  int self = 1;

  // Folders are not stored; they exist through the keys below them. For /dev, the key
  // /dev/serial/by-id/x yields "serial", and the set drops repeats. Names come out in byte order,
  // ttyUSB10 before ttyUSB2, so natural order has to come from the code under test. The path must
  // have no trailing slash and is not resolved through links.
  std::vector<std::string> listDirectory(const std::string& path) const override {
    std::set<std::string> names;
    const std::string prefix = path + "/";
    const auto collect = [&](const auto& map) {
      for (const auto& [key, value] : map)
        if (key.rfind(prefix, 0) == 0) {
          const std::string rest = key.substr(prefix.size());
          // Without a further slash `find` gives npos, and `substr` then takes the whole rest,
          // which is the entry itself.
          names.insert(rest.substr(0, rest.find('/')));
        }
    };
    collect(files);
    collect(links);
    collect(devices);
    return {names.begin(), names.end()};
  }
  std::optional<std::string> readText(const std::string& path) const override {
    const std::string real = canonical(path);
    const auto found = files.find(real);
    if (found == files.end()) return std::nullopt;
    return found->second;
  }
  // One hop, the target as stored and not resolved. The path must be the link's own key:
  // /sys/class/tty/ttyUSB0/device passes through another link and gives an empty string until its
  // folder has been made canonical.
  std::string readLink(const std::string& path) const override {
    const auto found = links.find(path);
    return found == links.end() ? std::string() : found->second;
  }
  // Walks the path part by part; at the first link it puts the target in place of the parts walked
  // so far and starts again from the root. Empty means nothing is there. Since ".." is removed
  // from the text before links are looked at, `link/..` means the folder that holds the link, not
  // the parent of its target.
  std::string canonical(const std::string& path) const override {
    std::string current = fs::path(path).lexically_normal().string();
    // Bounds links that lead back to themselves: such a chain ends in the empty string below
    // instead of looping for ever.
    for (int hops = 0; hops < 40; ++hops) {
      fs::path done;
      bool followed = false;
      for (const fs::path& part : fs::path(current)) {
        const fs::path next = done / part;
        const auto link = links.find(next.string());
        if (link != links.end()) {
          const fs::path target =
              fs::path(link->second).is_absolute() ? fs::path(link->second) : done / link->second;
          const fs::path rest = fs::path(current).lexically_relative(next);
          // When the link is the last part, `rest` is "." and must not be appended: normalizing
          // "target/." leaves a trailing slash, and "target/" matches no key in the maps.
          current = (rest == "." ? target : target / rest).lexically_normal().string();
          followed = true;
          break;
        }
        done = next;
      }
      // No link is left in the path, so this is the real name. The check makes a link whose target
      // is not in the tree resolve to nothing.
      if (!followed) return exists(current) ? current : std::string();
    }
    return {};
  }
  // Goes through `canonical`, so a name under /dev/serial/by-id reports the owner and mode of the
  // node it leads to.
  std::optional<FileStatus> status(const std::string& path) const override {
    const auto found = devices.find(canonical(path));
    if (found == devices.end()) return std::nullopt;
    return found->second;
  }
  int canOpen(const std::string& path) const override {
    const auto found = openErrors.find(path);
    return found == openErrors.end() ? 0 : found->second;
  }
  std::string groupName(unsigned gid) const override {
    const auto found = groups.find(gid);
    return found == groups.end() ? std::string() : found->second;
  }
  int ownProcessId() const override { return self; }

 private:
  bool exists(const std::string& path) const {
    if (files.count(path) != 0 || devices.count(path) != 0) return true;
    const std::string prefix = path + "/";
    const auto under = [&](const auto& map) {
      // Keys are sorted, so if one starts with the prefix, the first key not less than the prefix
      // does. One lookup is therefore enough to tell whether a folder has anything in it.
      const auto it = map.lower_bound(prefix);
      return it != map.end() && it->first.rfind(prefix, 0) == 0;
    };
    return under(files) || under(links) || under(devices);
  }
};

// The defaults describe a complete FTDI adapter, and a test names just the fields that differ.
// Designated initializers must keep the order of declaration, so moving a field here breaks the
// calls that use them.
struct Adapter {
  std::string name = "ttyUSB0";  // ttyUSB* or ttyACM*
  std::string driver = "ftdi_sio";
  std::string vendorId = "0403";
  std::string productId = "6001";
  std::string manufacturer = "FTDI";
  std::string product = "FT232R USB UART";
  std::string serial = "A50285BI";
  std::string byId = "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";  // empty: none
  std::string latencyTimer = "16";                                    // empty: no attribute
  // Gives the adapter its own USB folder, 2 leading to usb1/1-2/1-2:1.0. Two adapters in one tree
  // need different values, or the second overwrites the ids and names of the first.
  int busPort = 1;
};

// As the kernel files a USB adapter: the device, its interface, the tty below it.
void addAdapter(FakeTree& tree, const Adapter& a) {
  const bool acm = a.name.rfind("ttyACM", 0) == 0;
  // Both prefixes are six letters long, so ttyUSB10 gives minor 10. A name without a number after
  // the prefix makes `stoi` throw.
  const unsigned minor = static_cast<unsigned>(std::stoi(a.name.substr(6)));
  const std::string usb =
      "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-" + std::to_string(a.busPort);
  const std::string interface = usb + "/1-" + std::to_string(a.busPort) + ":1.0";
  // An ACM tty hangs directly below the USB interface, while usb-serial puts a device of the
  // port's name in between: 1-1:1.0/tty/ttyACM0 against 1-1:1.0/ttyUSB0/tty/ttyUSB0. The USB ids
  // are thus a different number of levels above the tty.
  const std::string device = acm ? interface : interface + "/" + a.name;
  const std::string tty = device + "/tty/" + a.name;
  tree.devices["/dev/" + a.name] = {0, 20, 0660, true, acm ? 166u : 188u, minor};
  tree.links["/sys/dev/char/" + std::string(acm ? "166:" : "188:") + std::to_string(minor) +
             "/subsystem"] = "../../../class/tty";
  // `substr(5)` cuts "/sys/", and the two steps up from /sys/class/tty lead back to /sys, so the
  // relative target ends at the tty folder built above.
  tree.links["/sys/class/tty/" + a.name] = "../../" + tty.substr(5);
  tree.links[tty + "/device"] = "../../../" + fs::path(device).filename().string();
  tree.files[tty + "/dev"] = "188:0\n";
  // The target is not in the tree, so `canonical` of this link is empty. The driver's name can be
  // had only from the last part of the stored target.
  tree.links[device + "/driver"] = "../../../../../../bus/usb-serial/drivers/" + a.driver;
  // The newline is there as sysfs ends its attributes with one, and the listing must drop it. An
  // empty field still makes a file holding just the newline, which differs from an attribute that
  // does not exist.
  tree.files[usb + "/idVendor"] = a.vendorId + "\n";
  tree.files[usb + "/idProduct"] = a.productId + "\n";
  tree.files[usb + "/manufacturer"] = a.manufacturer + "\n";
  tree.files[usb + "/product"] = a.product + "\n";
  tree.files[usb + "/serial"] = a.serial + "\n";
  if (!a.byId.empty()) tree.links["/dev/serial/by-id/" + a.byId] = "../../" + a.name;
  if (!a.latencyTimer.empty())
    tree.files["/sys/bus/usb-serial/devices/" + a.name + "/latency_timer"] = a.latencyTimer + "\n";
}

// A port of the machine's 8250 driver; type 0 means no UART is fitted. Newer kernels put the
// serial core's "ctrl" and "port" devices between the hardware and the tty.
void addUart(FakeTree& tree, const std::string& name, const std::string& type,
             bool serialBase = false) {
  // ttyS ports share major 4 with the virtual consoles and start at minor 64, so ttyS1 is 4:65.
  const unsigned minor = 64 + static_cast<unsigned>(std::stoi(name.substr(4)));
  const std::string hardware = "/sys/devices/platform/serial8250";
  const std::string device = serialBase ? hardware + "/serial8250:0/serial8250:0.0" : hardware;
  const std::string tty = device + "/tty/" + name;
  tree.devices["/dev/" + name] = {0, 20, 0660, true, 4, minor};
  // Absolute targets here and on the next line, relative ones in `addAdapter`: `canonical` has to
  // cope with both.
  tree.links["/sys/dev/char/4:" + std::to_string(minor) + "/subsystem"] = "/sys/class/tty";
  tree.links["/sys/class/tty/" + name] = tty;
  tree.links[tty + "/device"] = "../../../" + fs::path(device).filename().string();
  tree.links[hardware + "/driver"] = "../../../bus/platform/drivers/serial8250";
  if (serialBase) {
    // The two devices in between have driver links of their own, nearer to the tty than the
    // hardware's. A search that stopped at the first link would report "port", where the expected
    // listing says serial8250.
    tree.links[device + "/driver"] = "../../../../../bus/serial-base/drivers/port";
    tree.links[hardware + "/serial8250:0/driver"] = "../../../../bus/serial-base/drivers/ctrl";
  }
  tree.files[tty + "/type"] = type + "\n";
}

// A process as /proc shows it. With no open devices there is no fd folder entry at all, which is
// also how a process looks whose descriptors this user may not read.
void addProcess(FakeTree& tree, int pid, const std::string& name,
                const std::vector<std::string>& openDevices, const std::string& commandLine = {}) {
  const std::string folder = "/proc/" + std::to_string(pid);
  tree.files[folder + "/comm"] = name.substr(0, 15) + "\n";  // the kernel keeps 15
  if (!commandLine.empty()) tree.files[folder + "/cmdline"] = commandLine;
  // 0 to 2 are the standard streams, so devices take numbers from 3 on.
  int fd = 3;
  for (const std::string& device : openDevices)
    tree.links[folder + "/fd/" + std::to_string(fd++)] = device;
}

std::string listingText(const FakeTree& tree,
                        const std::array<std::string, kComPortCount>& comDevices = {}) {
  // As a session maps them: what was found, then what --com gave.
  std::array<std::string, kComPortCount> mapped{};
  const std::vector<std::string> found = listSerialDevices(tree);
  // Devices past the always offered numbers get no COM number here, but stay in `found`. Passing
  // that whole list on is what lets the listing name them as not offered.
  for (std::size_t i = 0; i < found.size() && i < kAlwaysOfferedComPorts; ++i) mapped[i] = found[i];
  // A given device replaces the found one in its slot and shifts nothing: with COM 2 given, the
  // second adapter loses its number and the third remains COM 3.
  for (std::size_t i = 0; i < mapped.size(); ++i)
    if (!comDevices[i].empty()) mapped[i] = comDevices[i];
  return portListingText(listPorts(tree, mapped, false, found, true));
}

TEST(PortListing, ShowsEachPortWithWhatKeepsItFromUse) {
  const struct {
    const char* name;
    std::function<void(FakeTree&)> setUp;
    const char* text;
  } cases[] = {
      {"an FTDI adapter with a stable name, free", [](FakeTree& t) { addAdapter(t, {}); },
       "COM 1 = /dev/ttyUSB0\n"
       "    stable name  /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n"
       "    adapter      FTDI FT232R USB UART (0403:6001), serial A50285BI\n"
       "    driver       ftdi_sio\n"
       "    access       ok, this user can open it\n"
       "    latency      latency timer 16 ms; the tool sets low latency while it holds the port, "
       "so the driver uses 1 ms then\n"},
      {"an adapter without a stable name that this user may not open",
       [](FakeTree& t) {
         addAdapter(t, {.driver = "cp210x",
                        .vendorId = "10c4",
                        .productId = "ea60",
                        .manufacturer = "Silicon Labs",
                        .product = "CP2102 USB to UART Bridge",
                        .serial = "0001",
                        .byId = "",
                        .latencyTimer = ""});
         // The node keeps group 20 and mode 0660 from `addAdapter`, so joining dialout would help,
         // and that is the fix expected.
         t.openErrors["/dev/ttyUSB0"] = EACCES;
       },
       "COM 1 = /dev/ttyUSB0\n"
       "    stable name  none\n"
       "    adapter      Silicon Labs CP2102 USB to UART Bridge (10c4:ea60), serial 0001\n"
       "    driver       cp210x\n"
       "    access       no permission: the device belongs to group dialout\n"
       "    fix          sudo usermod -aG dialout $USER, then log in again\n"
       "    latency      no latency timer to set; the tool asks for low latency while it holds "
       "the port, which cp210x passes on or ignores\n"},
      {"a device only root may open",
       [](FakeTree& t) {
         addUart(t, "ttyS0", "4", true);
         t.devices["/dev/ttyS0"].gid = 0;
         // With mode 0600 joining a group cannot help, so the expected fix starts with a udev rule
         // and names the group second.
         t.devices["/dev/ttyS0"].mode = 0600;
         t.openErrors["/dev/ttyS0"] = EACCES;
       },
       "COM 1 = /dev/ttyS0\n"
       "    stable name  none\n"
       "    adapter      none (not a USB adapter)\n"
       "    driver       serial8250\n"
       "    access       no permission: its mode 0600 lets no group open it\n"
       "    fix          a udev rule with GROUP=\"dialout\", MODE=\"0660\" in /etc/udev/rules.d/ "
       "gives it to group dialout; then sudo usermod -aG dialout $USER and log in again\n"
       "    latency      a UART of the machine passes bytes on at once; the tool asks for low "
       "latency while it holds the port\n"},
      {"an ACM port held by a named program",
       [](FakeTree& t) {
         // Empty manufacturer and product leave the bare ids without brackets in the expected
         // text, and an empty serial drops its clause.
         addAdapter(t, {.name = "ttyACM0",
                        .driver = "cdc_acm",
                        .vendorId = "2341",
                        .productId = "0043",
                        .manufacturer = "",
                        .product = "",
                        .serial = "",
                        .byId = "usb-2341_0043-if00",
                        .latencyTimer = ""});
         t.openErrors["/dev/ttyACM0"] = EBUSY;
         addProcess(t, 4242, "minicom", {"/dev/pts/1", "/dev/ttyACM0"});
         // Holds a terminal but not the port, so it must not be named as a holder.
         addProcess(t, 77, "bash", {"/dev/pts/1"});
         using namespace std::string_literals;
         // The name has 16 letters and comm keeps 15, "kinexa-drive-si"; the full name expected
         // below can come only from the command line. The `s` suffix matters: a plain literal
         // would end at the first NUL and lose the argument.
         addProcess(t, 4343, "kinexa-drive-sim", {"/dev/ttyACM0"},
                    "/usr/bin/kinexa-drive-sim\0QM11\0"s);
       },
       "COM 1 = /dev/ttyACM0\n"
       "    stable name  /dev/serial/by-id/usb-2341_0043-if00\n"
       "    adapter      2341:0043\n"
       "    driver       cdc_acm\n"
       "    access       busy: held by minicom (pid 4242), kinexa-drive-sim (pid 4343)\n"
       "    fix          end that program (two programs on one line garble each other's "
       "replies)\n"
       "    latency      no latency timer to set; the tool asks for low latency while it holds "
       "the port, which cdc_acm passes on or ignores\n"},
      {"a busy port whose holder this user cannot see",
       [](FakeTree& t) {
         addAdapter(t, {.byId = ""});
         t.openErrors["/dev/ttyUSB0"] = EBUSY;
         // A process is there, but none of its descriptors show. The port answers EBUSY with no
         // holder to be found, which must give the text about an unseen program.
         addProcess(t, 900, "other-users-tool", {});
       },
       "COM 1 = /dev/ttyUSB0\n"
       "    stable name  none\n"
       "    adapter      FTDI FT232R USB UART (0403:6001), serial A50285BI\n"
       "    driver       ftdi_sio\n"
       "    access       busy: another program holds it (one this user cannot see)\n"
       "    fix          sudo fuser -v /dev/ttyUSB0 names the program that holds it\n"
       "    latency      latency timer 16 ms; the tool sets low latency while it holds the port, "
       "so the driver uses 1 ms then\n"},
      {"a port that opens although another program holds it",
       [](FakeTree& t) {
         addAdapter(t, {.byId = ""});
         // No open error is set, so the port opens; the holder is known from the fd link alone and
         // must still be reported.
         addProcess(t, 31, "screen", {"/dev/ttyUSB0"});
       },
       "COM 1 = /dev/ttyUSB0\n"
       "    stable name  none\n"
       "    adapter      FTDI FT232R USB UART (0403:6001), serial A50285BI\n"
       "    driver       ftdi_sio\n"
       "    access       opens, but screen (pid 31) holds it open too\n"
       "    fix          end that program (two programs on one line garble each other's "
       "replies)\n"
       "    latency      latency timer 16 ms; the tool sets low latency while it holds the port, "
       "so the driver uses 1 ms then\n"},
      {"no port at all", [](FakeTree& t) { addUart(t, "ttyS0", "0"); },
       "No serial ports found.\n"
       "Check that the adapter is plugged in (lsusb lists it) and what the kernel said when\n"
       "it was (sudo dmesg | tail): it shows up as /dev/ttyUSB0 or /dev/ttyACM0.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTree tree;
    c.setUp(tree);
    EXPECT_EQ(listingText(tree), c.text);
  }
}

TEST(PortListing, ModemManagerNoteOnlyWhereItCanProbeTheAdapter) {
  const std::string rule =
      "    ATTRS{idVendor}==\"2341\", ATTRS{idProduct}==\"0043\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"\n";
  const struct {
    const char* name;
    bool modemManager;
    bool acmAdapter;
    bool noted;
  } cases[] = {
      {"running, with an ACM adapter", true, true, true},
      {"running, only a UART of the machine", true, false, false},
      {"not running", false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTree tree;
    // Present in every case, so the text is a real listing even without an adapter and not the one
    // for no ports at all.
    addUart(tree, "ttyS0", "4");
    if (c.acmAdapter)
      addAdapter(tree,
                 {.name = "ttyACM0", .driver = "cdc_acm", .vendorId = "2341", .productId = "0043"});
    if (c.modemManager) addProcess(tree, 612, "ModemManager", {});
    const std::string text = listingText(tree);
    const std::string note =
        "ModemManager is running: it may probe ACM ports (ttyACM*) when they appear and send\n"
        "modem commands to the drive. To keep it off the drive's adapter, put this line into\n"
        "/etc/udev/rules.d/99-kinexa-modemmanager.rules:\n" +
        rule + "then run sudo udevadm control --reload and plug the adapter in again.\n";
    EXPECT_EQ(text.find(note) != std::string::npos, c.noted) << text;
    // The search for the full note would also miss a note that is worded differently. Looking for
    // the bare name proves that nothing about it is printed where no note belongs.
    EXPECT_EQ(text.find("ModemManager") != std::string::npos, c.noted) << text;
  }
}

TEST(SerialDevices, AdaptersFirstThenUartsInNaturalOrder) {
  FakeTree tree;
  addAdapter(tree, {.name = "ttyUSB10", .busPort = 1});
  addAdapter(tree, {.name = "ttyUSB2", .busPort = 2});
  addAdapter(tree, {.name = "ttyACM0", .driver = "cdc_acm", .busPort = 3});
  addUart(tree, "ttyS1", "4");
  addUart(tree, "ttyS0", "0");  // no UART fitted: not offered
  // A type that is not a number counts as no UART, like type 0 above.
  addUart(tree, "ttyS2", "garbage");
  // Filed as plain text so that /dev lists the name although no sysfs entry backs it.
  tree.files["/dev/ttyS3"] = "";  // no sysfs entry at all
  EXPECT_EQ(listSerialDevices(tree), (std::vector<std::string>{"/dev/ttyUSB2", "/dev/ttyUSB10",
                                                               "/dev/ttyACM0", "/dev/ttyS1"}));
}

TEST(PortListing, ShowsTheMappingOfComOptionsAndThePortsNoComOffers) {
  FakeTree tree;
  for (int i = 0; i < 10; ++i)
    addAdapter(tree, {.name = "ttyUSB" + std::to_string(i), .byId = "", .busPort = i + 1});
  std::array<std::string, kComPortCount> com{};
  // Slots count from 0, so index 1 is COM 2. The path is not in the tree, hence "no such device"
  // below.
  com[1] = "/dev/pts/7";  // --com 2=/dev/pts/7: a simulated drive's pty
  const std::string text = listingText(tree, com);
  EXPECT_NE(text.find("COM 1 = /dev/ttyUSB0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("COM 2 = /dev/pts/7\n    stable name  none\n    adapter      none\n"
                      "    driver       none\n    access       no such device (adapter "
                      "unplugged?)\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("COM 9 = /dev/ttyUSB8\n"), std::string::npos) << text;
  // Two ways to end up without a number: ttyUSB1 was pushed out by the given device, and ttyUSB9
  // is the tenth of nine places.
  for (const char* device : {"/dev/ttyUSB1", "/dev/ttyUSB9"})
    EXPECT_NE(
        text.find(std::string("not offered: ") + device +
                  " (no COM N leads to it; a line \"COM N = " + device + "\" in the ports file " +
                  frontend::defaultPortsFilePath() +
                  " offers it, N from 1 to 99, or --com N=" + device + " for N from 1 to 9)\n"),
        std::string::npos)
        << device;
}

TEST(PortListing, OddSysfsTextsNeitherCrashNorReachTheUdevRule) {
  FakeTree tree;
  // The quote in the vendor id would end the string inside a udev rule, the escape byte would
  // reach the operator's terminal, and 5000 letters would flood the line. The length 8 covers
  // "Acme", the escape byte and "[2J".
  addAdapter(tree, {.name = "ttyACM0",
                    .driver = "cdc_acm",
                    .vendorId = "04\"3\x01",
                    .productId = "",
                    .manufacturer = std::string("Acme\x1b[2J", 8),
                    .product = std::string(5000, 'x'),
                    .latencyTimer = "many"});
  addProcess(tree, 612, "ModemManager", {});
  const PortListing listing = listPorts(tree, {"/dev/ttyACM0"}, false, {}, true);
  ASSERT_EQ(listing.ports.size(), 1u);
  const PortFacts& facts = listing.ports[0].facts;
  ASSERT_TRUE(facts.usb.has_value());
  // An id with foreign characters is dropped whole rather than trimmed, whereas the manufacturer
  // below keeps its text with "?" for the escape byte.
  EXPECT_EQ(facts.usb->vendorId, "");
  EXPECT_EQ(facts.usb->manufacturer, "Acme?[2J");
  EXPECT_EQ(facts.usb->product.size(), 200u);
  EXPECT_EQ(facts.latencyTimerMs, -1);
  // ModemManager runs and an ACM port is there, so a note would be due; without usable ids there
  // is no rule to print, and the note goes with it.
  EXPECT_TRUE(modemManagerRules(listing).empty());
  EXPECT_EQ(modemManagerNote(listing), "");
}

// What the operator sees on the port list's tooltip: the facts are gathered when the session
// opens, and a simulated drive has none.
TEST(PortTooltip, ShowsStableNameAndAdapterOfEachPort) {
  FakeTree tree;
  addAdapter(tree, {});
  addAdapter(tree, {.name = "ttyUSB1",
                    .driver = "ch341",
                    .vendorId = "1a86",
                    .productId = "7523",
                    .manufacturer = "",
                    .product = "USB Serial",
                    .byId = "",
                    .busPort = 2});
  addUart(tree, "ttyS0", "4");
  // The process id keeps test runs at the same time from sharing a settings file.
  const std::string settings =
      (fs::temp_directory_path() / ("kinexa-ports-" + std::to_string(::getpid()) + ".ini"))
          .string();
  const struct {
    const char* name;
    const char* simulate;
    const char* firstLines;
  } cases[] = {
      {"adapters and a UART", "",
       "COM 1 = /dev/ttyUSB0  (usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0; FTDI FT232R USB "
       "UART)\n"
       "COM 2 = /dev/ttyUSB1  (USB Serial)\n"
       "COM 3 = /dev/ttyS0  (serial8250)\n"
       "COM 4 = (no device)\n"},
      {"a simulated drive on COM 1", "QM11",
       "COM 1 = simulated QM11\n"
       "COM 2 = /dev/ttyUSB1  (USB Serial)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frontend::Options options;
    options.simulate = c.simulate;
    options.settingsFile = settings;
    frontend::Session session;
    const Status opened = frontend::openSession(options, session, tree);
    ASSERT_TRUE(opened.ok()) << opened.text;
    createMainWindow(*session.k);
    const std::string hint = session.window->state(ControlId::ComboBox2).hint;
    // Compares only as many characters as the case expects, so later lines of the tooltip are left
    // unchecked.
    EXPECT_EQ(hint.substr(0, std::string(c.firstLines).size()), c.firstLines) << hint;
    closeMainWindow(*session.k);
  }
  fs::remove(settings);
}

// A tenth adapter has no COM N of its own: the port list's tooltip names it with the line that
// offers it; once the ports file maps it to COM 12, the list offers COM 1 to COM 12 and the
// tooltip names it as COM 12.
TEST(PortListing, TheWindowNamesAnAdapterBeyondComNineUntilThePortsFileOffersIt) {
  FakeTree tree;
  for (int i = 0; i < 10; ++i)
    addAdapter(tree, {.name = "ttyUSB" + std::to_string(i), .byId = "", .busPort = i + 1});
  const std::string folder =
      fs::temp_directory_path().string() + "/kinexa-beyond-nine-" + std::to_string(::getpid());
  fs::create_directories(folder);
  const std::string portsFile = folder + "/ports";
  const struct {
    const char* name;
    const char* portsText;  // nullptr: no ports file
    std::size_t items;
    const char* said;
    const char* notSaid;
  } cases[] = {
      {"no ports file", nullptr, 9,
       "\nnot offered: /dev/ttyUSB9 (a line \"COM N = /dev/ttyUSB9\" in the ports file offers it, "
       "N from 1 to 99)",
       "COM 12"},
      {"the ports file maps it", "COM 12 = /dev/ttyUSB9\n", 12, "\nCOM 12 = /dev/ttyUSB9",
       "not offered"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case must start without the file an earlier one wrote; removing a file that does not
    // exist is no error.
    fs::remove(portsFile);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // session reads it.
    if (c.portsText != nullptr) std::ofstream(portsFile) << c.portsText;
    frontend::Options options;
    options.settingsFile = folder + "/vtkx.ini";
    options.portsFile = portsFile;
    frontend::Session session;
    const Status opened = frontend::openSession(options, session, tree);
    ASSERT_TRUE(opened.ok()) << opened.text;
    createMainWindow(*session.k);
    // A reference into the window's state, so the checks have to come before the window is closed.
    const ControlState& list = session.window->state(ControlId::ComboBox2);
    EXPECT_EQ(list.items.size(), c.items);
    EXPECT_NE(list.hint.find(c.said), std::string::npos) << list.hint;
    EXPECT_EQ(list.hint.find(c.notSaid), std::string::npos) << list.hint;
    closeMainWindow(*session.k);
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kinexa::test
