/*
 * Collects what is known about each port into a PortEntry and turns the entries into words for
 * people and scripts. listPorts gathers the facts first and the access results afterwards, while
 * refusedPortEntry builds one entry around an open that has already failed. accessState reduces an
 * entry to one word, and accessText and accessFix both choose their text by that word, so a new
 * word needs a branch in each. portListingText joins these texts with the adapter, latency and
 * ModemManager texts into the full report.
 */
#include "frontend/port_report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend/ports_file.h"
#include "platform/network_port.h"
#include "platform/port_advice.h"

namespace kinexa {

namespace {

// kinexa-cli ports speaks English.
constexpr int kEnglish = 1;

// rfind with position 0 can match only at the start, so this is a prefix test.
bool isUsbTty(const PortFacts& facts) {
  return facts.kernelName.rfind("ttyUSB", 0) == 0 || facts.kernelName.rfind("ttyACM", 0) == 0;
}

// Two holders, the second without a name, read "minicom (pid 812), a program (pid 900)". No
// holders give an empty text.
std::string holdersText(const std::vector<ProcessHolder>& holders) {
  std::string text;
  for (const ProcessHolder& holder : holders) {
    if (!text.empty()) text += ", ";
    text += (holder.name.empty() ? std::string("a program") : holder.name) + " (pid " +
            std::to_string(holder.pid) + ")";
  }
  return text;
}

// Pads the label so that values start in column 17, counted from 0. resize also cuts, so a label
// must stay shorter than 13 characters to keep a blank before its value; "stable name" with 11
// leaves two.
std::string row(const char* label, const std::string& value) {
  std::string text = "    ";
  text += label;
  text.resize(4 + 13, ' ');
  return text + value + "\n";
}

constexpr const char* kRulesFile = "/etc/udev/rules.d/99-kinexa-modemmanager.rules";

}  // namespace

// Mapped ports come first, in COM order, and carry their number; devices added from `found` keep
// com = 0, which portListingText reads as "not offered". Without checkAccess the function returns
// before the process scan and no entry's access is filled in.
PortListing listPorts(const SystemTree& tree,
                      const std::array<std::string, kComPortCount>& comDevices, bool simulatedCom1,
                      const std::vector<std::string>& found, bool checkAccess) {
  PortListing listing;
  for (int i = 0; i < kComPortCount; ++i) {
    // This test comes before the simulated one, so a simulated COM 1 is listed only when
    // comDevices[0] holds some text.
    if (comDevices[i].empty()) continue;
    PortEntry entry;
    entry.com = i + 1;
    entry.simulated = i == 0 && simulatedCom1;
    // Kept for simulated and network ports, whose other facts stay at their defaults. For a real
    // device the gathered facts replace the whole record below.
    entry.facts.device = comDevices[i];
    // A network port has no device node to look at; it is reached only when searched.
    if (!entry.simulated && !isNetworkPortPath(comDevices[i]))
      entry.facts = gatherPortFacts(tree, comDevices[i]);
    listing.ports.push_back(std::move(entry));
  }
  for (const std::string& device : found) {
    // Devices are compared by the text of their names, not by the node behind them. Entries
    // already added by this loop take part in the comparison as well.
    const bool offered = std::any_of(listing.ports.begin(), listing.ports.end(),
                                     [&](const PortEntry& e) { return e.facts.device == device; });
    if (offered) continue;
    PortEntry entry;
    entry.facts = gatherPortFacts(tree, device);
    listing.ports.push_back(std::move(entry));
  }
  if (!checkAccess) return listing;
  // One scan serves all entries, so the holders reported for different ports come from the same
  // look at the processes.
  const ProcessScan scan = scanProcesses(tree);
  listing.modemManagerRunning = scan.modemManagerRunning;
  for (PortEntry& entry : listing.ports)
    if (!entry.simulated && !isNetworkPortPath(entry.facts.device))
      entry.access = checkPortAccess(tree, entry.facts, scan);
  return listing;
}

// Each part brings its separator only if something stands before it. With no maker or product the
// ids lose their brackets, as in "0403:6001, serial A1"; with only a serial number the text is
// "serial A1".
std::string adapterText(const PortFacts& facts) {
  if (!facts.usb) return {};
  const UsbAdapter& usb = *facts.usb;
  std::string name = usb.manufacturer;
  if (!usb.product.empty()) name += (name.empty() ? "" : " ") + usb.product;
  std::string text = name;
  if (!usb.vendorId.empty() || !usb.productId.empty()) {
    const std::string ids = usb.vendorId + ":" + usb.productId;
    text += text.empty() ? ids : " (" + ids + ")";
  }
  if (!usb.serial.empty()) text += (text.empty() ? "serial " : ", serial ") + usb.serial;
  return text;
}

std::string portDescription(const PortFacts& facts) {
  std::string text;
  // Keeps what follows the last '/'. Without a '/' rfind gives npos, and npos + 1 wraps to 0, so
  // the whole name is kept.
  if (!facts.stableName.empty()) text = facts.stableName.substr(facts.stableName.rfind('/') + 1);
  std::string adapter;
  if (facts.usb) {
    adapter = facts.usb->manufacturer;
    if (!facts.usb->product.empty()) adapter += (adapter.empty() ? "" : " ") + facts.usb->product;
    // A USB adapter that tells neither maker nor product is named by its ids, for example "USB
    // 0403:6001". The driver's name serves only for ports that are not USB.
    if (adapter.empty()) adapter = "USB " + facts.usb->vendorId + ":" + facts.usb->productId;
  } else if (!facts.driver.empty()) {
    adapter = facts.driver;
  }
  if (!adapter.empty()) text += (text.empty() ? "" : "; ") + adapter;
  return text;
}

std::array<std::string, kComPortCount> comPortDescriptions(
    const SystemTree& tree, const std::array<std::string, kComPortCount>& comDevices,
    bool simulatedCom1) {
  std::array<std::string, kComPortCount> descriptions{};
  // With no found devices every entry comes from the mapping, so com is at least 1 and com - 1 is
  // a valid index below. Passing false for the access check skips both the process scan and
  // checkPortAccess.
  const PortListing listing = listPorts(tree, comDevices, simulatedCom1, {}, false);
  for (const PortEntry& entry : listing.ports)
    if (isNetworkPortPath(entry.facts.device))
      descriptions[entry.com - 1] = networkPortDescription(entry.facts.device);
    else if (!entry.simulated)
      descriptions[entry.com - 1] = portDescription(entry.facts);
  return descriptions;
}

PortEntry refusedPortEntry(const SystemTree& tree, const std::string& device, int openErrno) {
  PortEntry entry;
  entry.facts = gatherPortFacts(tree, device);
  entry.access = checkPortAccess(tree, entry.facts, scanProcesses(tree));
  // These two lines must follow checkPortAccess, whose result replaces the whole access record.
  // They put the error of the refused open in place of what the second look found, while its
  // holders and group stay.
  entry.access.checked = true;
  entry.access.openErrno = openErrno;
  // Looks up the owner only when permission was refused and the access check left the group empty,
  // because accessText and accessFix word their advice by group and mode.
  if ((openErrno == EACCES || openErrno == EPERM) && entry.access.group.empty() &&
      !entry.facts.resolved.empty()) {
    if (const std::optional<FileStatus> status = tree.status(entry.facts.resolved)) {
      entry.access.group = tree.groupName(status->gid);
      entry.access.mode = status->mode;
      // Both the read and the write bit of the group must be set: mode 0660 gives 060 and passes,
      // mode 0640 gives 040 and does not.
      entry.access.groupCanUse = (status->mode & 060u) == 060u;
    }
  }
  return entry;
}

// The order of the tests matters: listPorts never checks a simulated port, so it must be answered
// before `checked` is looked at. openErrno has a meaning only once `checked` is set.
std::string accessState(const PortEntry& entry) {
  if (entry.simulated) return "ok";
  if (!entry.access.checked) return entry.facts.serialDevice ? "unchecked" : "not-serial";
  switch (entry.access.openErrno) {
    case 0:
      // The open succeeded here, so holders mean that another program has the port open without
      // keeping others out; that is "shared", not "busy".
      return entry.access.holders.empty() ? "ok" : "shared";
    case EBUSY:
      return "busy";
    case EACCES:
    case EPERM:
      return "no-permission";
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return "missing";
    default:
      return "error";
  }
}

namespace {

// The device a busy port's advice names: the node behind it, or the name given where the
// system lists no node for it (a COM port outside Windows' device map, as under wine).
const std::string& heldDevice(const PortFacts& facts) {
  // Returns a reference into `facts`, so the result must not outlive the entry it came from.
  return facts.resolved.empty() ? facts.device : facts.resolved;
}

}  // namespace

std::string accessText(const PortEntry& entry) {
  const PortAccess& access = entry.access;
  const std::string state = accessState(entry);
  if (state == "ok") return entry.simulated ? "simulated drive" : "ok, this user can open it";
  if (state == "unchecked") return "not checked";
  if (state == "not-serial") return "not a serial device; never opened";
  if (state == "shared") return "opens, but " + holdersText(access.holders) + " holds it open too";
  if (state == "busy")
    return access.holders.empty()
               ? portAdvice(PortAdvice::HeldUnseen, heldDevice(entry.facts), kEnglish)
               : "busy: held by " + holdersText(access.holders);
  if (state == "no-permission") {
    // Names the group as the obstacle only where joining it would help: its bits allow use, and it
    // is known and not root. A mode that shuts the group out is reported next, and the last return
    // is left with group root or an unknown group.
    if (access.groupCanUse && !access.group.empty() && access.group != "root")
      return "no permission: the device belongs to group " + access.group;
    if (!access.groupCanUse) {
      char mode[8];
      // The mask drops the file type bits, so a character device with mode 020600 shows as "0600".
      // Four octal digits and the end mark fit the buffer.
      std::snprintf(mode, sizeof mode, "%04o", access.mode & 07777u);
      return std::string("no permission: its mode ") + mode + " lets no group open it";
    }
    return "no permission: the device belongs to group " +
           (access.group.empty() ? std::string("(unknown)") : access.group);
  }
  if (state == "missing") return "no such device (adapter unplugged?)";
  // Only "error" is left at this point. A state added to accessState without a branch above would
  // end up here, with the text of whatever openErrno holds.
  return std::string("cannot open: ") + std::strerror(access.openErrno);
}

// The states "ok", "unchecked", "not-serial" and "error" fall through to an empty text, and
// portListingText then leaves out the "fix" row.
std::string accessFix(const PortEntry& entry) {
  const PortAccess& access = entry.access;
  const std::string state = accessState(entry);
  if (state == "shared" || (state == "busy" && !access.holders.empty()))
    return "end that program (two programs on one line garble each other's replies)";
  if (state == "busy") return portAdvice(PortAdvice::FindHolder, heldDevice(entry.facts), kEnglish);
  if (state == "no-permission") {
    // Uses the same condition as accessText. In the other cases joining the device's group would
    // not open the port, or the group is unknown, or it is root, which reaches far more than one
    // port; the udev rule is offered instead.
    if (access.groupCanUse && !access.group.empty() && access.group != "root")
      return "sudo usermod -aG " + access.group + " $USER, then log in again";
    return "a udev rule with GROUP=\"dialout\", MODE=\"0660\" in /etc/udev/rules.d/ gives it "
           "to group dialout; then sudo usermod -aG dialout $USER and log in again";
  }
  if (state == "missing") return portAdvice(PortAdvice::Missing, entry.facts.device, kEnglish);
  return {};
}

std::string latencyText(const PortFacts& facts) {
  const std::string& driver = facts.driver;
  // ftdi_sio must be tested before the general USB case, because its ports are named ttyUSB as
  // well and would match there. A timer value of 0 counts as known; a negative one means unknown.
  if (driver == "ftdi_sio")
    return (facts.latencyTimerMs >= 0
                ? "latency timer " + std::to_string(facts.latencyTimerMs) + " ms"
                : std::string("latency timer unknown")) +
           "; the tool sets low latency while it holds the port, so the driver uses 1 ms then";
  if (!facts.kernelName.empty() && isUsbTty(facts))
    return "no latency timer to set; the tool asks for low latency while it holds the port, "
           "which " +
           (driver.empty() ? std::string("this driver") : driver) + " passes on or ignores";
  // Whatever has a kernel name but is not a USB port is taken for a built-in UART. Without a
  // kernel name nothing is known about the driver, and the general advice follows.
  if (!facts.kernelName.empty())
    return "a UART of the machine passes bytes on at once; the tool asks for low latency "
           "while it holds the port";
  return portAdvice(PortAdvice::UnknownLatency, facts.device, kEnglish);
}

std::vector<std::string> modemManagerRules(const PortListing& listing) {
  std::vector<std::string> rules;
  // The flag is set only by listPorts with checkAccess, so a listing made without it yields no
  // rules and no note.
  if (!listing.modemManagerRunning) return rules;
  for (const PortEntry& entry : listing.ports) {
    const PortFacts& facts = entry.facts;
    // Only ids that are four hex digits go into a line meant for a root-owned file.
    if (!facts.usb || facts.usb->vendorId.empty() || facts.usb->productId.empty()) continue;
    const std::string rule = "ATTRS{idVendor}==\"" + facts.usb->vendorId +
                             "\", ATTRS{idProduct}==\"" + facts.usb->productId +
                             "\", ENV{ID_MM_DEVICE_IGNORE}=\"1\"";
    // Whole lines are compared, so two adapters with equal ids share one rule, at the place of the
    // first.
    if (std::find(rules.begin(), rules.end(), rule) == rules.end()) rules.push_back(rule);
  }
  return rules;
}

std::string modemManagerNote(const PortListing& listing) {
  const std::vector<std::string> rules = modemManagerRules(listing);
  if (rules.empty()) return {};
  std::string text =
      "ModemManager is running: it may probe ACM ports (ttyACM*) when they appear and send\n"
      "modem commands to the drive. To keep it off the drive's adapter, put this line into\n" +
      std::string(kRulesFile) + ":\n";
  for (const std::string& rule : rules) text += "    " + rule + "\n";
  text += "then run sudo udevadm control --reload and plug the adapter in again.\n";
  return text;
}

std::string portListingText(const PortListing& listing) {
  // An empty listing ends here with the advice alone; the ModemManager note is not added.
  if (listing.ports.empty()) return portAdvice(PortAdvice::NoPortFound, "", kEnglish);
  std::string text;
  for (const PortEntry& entry : listing.ports) {
    const PortFacts& facts = entry.facts;
    if (!text.empty()) text += "\n";
    if (entry.com > 0) {
      text += "COM " + std::to_string(entry.com) + " = " + shownPortPath(facts.device) + "\n";
    } else {
      // Above COM 9 only the ports file reaches; --com names COM 1 to COM 9.
      text += "not offered: " + facts.device +
              " (no COM N leads to it; a line \"COM N = " + facts.device + "\" in the ports file " +
              frontend::defaultPortsFilePath() + " offers it, N from 1 to " +
              std::to_string(kComPortCount) + ", or --com N=" + facts.device +
              " for N from 1 to 9)\n";
      if (const std::string renumber = portAdvice(PortAdvice::NotOffered, facts.device, kEnglish);
          !renumber.empty())
        text += row("COM number", renumber);
    }
    // Simulated and network ports leave the loop early, since no facts were gathered for them and
    // the rows below would read "none" throughout. The simulated test comes first, as in
    // listPorts.
    if (entry.simulated) {
      text += row("access", accessText(entry));
      continue;
    }
    if (isNetworkPortPath(facts.device)) {
      text += row("network", networkPortDescription(facts.device));
      text += row("access", "not checked: the server is reached when the port is searched");
      continue;
    }
    // Shown only when the name leads to a different node, as a symbolic link does.
    if (!facts.resolved.empty() && facts.resolved != facts.device)
      text += row("device", facts.resolved);
    text += row("stable name", facts.stableName.empty() ? "none" : facts.stableName);
    std::string adapter = adapterText(facts);
    // The two texts tell a port the system knows, but not as a USB adapter, from one it has no
    // kernel name for.
    if (adapter.empty()) adapter = facts.kernelName.empty() ? "none" : "none (not a USB adapter)";
    text += row("adapter", adapter);
    text += row("driver", facts.driver.empty() ? "none" : facts.driver);
    text += row("access", accessText(entry));
    if (const std::string fix = accessFix(entry); !fix.empty()) text += row("fix", fix);
    if (facts.serialDevice) text += row("latency", latencyText(facts));
  }
  if (const std::string note = modemManagerNote(listing); !note.empty()) text += "\n" + note;
  return text;
}

}  // namespace kinexa
