#include "platform/port_facts.h"

#include <cerrno>
#include <charconv>
#include <filesystem>

#include "base/number_text.h"

namespace kinexa {

namespace {

constexpr std::size_t kLongestFact = 200;

// sysfs and /proc texts end in a newline; odd ones may hold anything. Kept: one printable
// line, cut to a sane length.
std::string cleanText(std::string_view text) {
  const std::size_t end = text.find_first_of("\r\n");
  if (end != std::string_view::npos) text = text.substr(0, end);
  std::string clean;
  for (const char c : text.substr(0, kLongestFact)) clean += isAsciiPrintable(c) ? c : '?';
  while (!clean.empty() && clean.back() == ' ') clean.pop_back();
  return clean;
}

std::string readClean(const SystemTree& tree, const std::string& path) {
  const std::optional<std::string> text = tree.readText(path);
  return text ? cleanText(*text) : std::string();
}

std::optional<int> parseNumber(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool isHexId(const std::string& text) {
  if (text.size() != 4) return false;
  for (const char c : text)
    if (!isAsciiHexDigit(c)) return false;
  return true;
}

std::string baseName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

std::string parentOf(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

// The USB device above a tty: the first folder upwards with an idVendor (the tty sits in an
// interface, which sits in the device).
std::optional<UsbAdapter> usbAdapterAbove(const SystemTree& tree, std::string folder) {
  for (int level = 0; level < 4 && folder.rfind("/sys/devices/", 0) == 0; ++level) {
    const std::string vendor = readClean(tree, folder + "/idVendor");
    if (!vendor.empty()) {
      UsbAdapter adapter;
      adapter.vendorId = isHexId(vendor) ? vendor : std::string();
      const std::string product = readClean(tree, folder + "/idProduct");
      adapter.productId = isHexId(product) ? product : std::string();
      adapter.manufacturer = readClean(tree, folder + "/manufacturer");
      adapter.product = readClean(tree, folder + "/product");
      adapter.serial = readClean(tree, folder + "/serial");
      return adapter;
    }
    folder = parentOf(folder);
  }
  return std::nullopt;
}

// The driver of the hardware: newer kernels put the serial core's own "port" and "ctrl"
// devices (bus serial-base) between the tty and the device that has the real driver.
std::string driverAbove(const SystemTree& tree, std::string folder) {
  for (int level = 0; level < 3; ++level) {
    const std::string driver = tree.readLink(folder + "/driver");
    if (driver.find("/serial-base/") == std::string::npos) return cleanText(baseName(driver));
    folder = parentOf(folder);
  }
  return {};
}

std::string stableNameOf(const SystemTree& tree, const std::string& resolved) {
  const std::string folder = "/dev/serial/by-id";
  std::string found;
  for (const std::string& name : tree.listDirectory(folder)) {
    // Several links may point at one device; the first in name order is kept, so that the
    // listing does not change from run to run.
    if (tree.canonical(folder + "/" + name) == resolved && (found.empty() || name < found))
      found = name;
  }
  return found.empty() ? std::string() : folder + "/" + found;
}

}  // namespace

PortFacts gatherPortFacts(const SystemTree& tree, const std::string& device) {
  PortFacts facts;
  facts.device = device;
  facts.resolved = tree.canonical(device);
  if (facts.resolved.empty()) return facts;
  const std::optional<FileStatus> status = tree.status(facts.resolved);
  if (!status || !status->characterDevice) return facts;
  // Every registered character device names its class; pty slaves are not listed and pass.
  const std::string subsystem = tree.readLink("/sys/dev/char/" + std::to_string(status->major) +
                                              ":" + std::to_string(status->minor) + "/subsystem");
  facts.serialDevice = subsystem.empty() || baseName(subsystem) == "tty";
  if (!facts.serialDevice) return facts;

  const std::string name = facts.resolved.substr(facts.resolved.rfind('/') + 1);
  if (parentOf(facts.resolved) != "/dev") return facts;
  const std::string sysDevice = tree.canonical("/sys/class/tty/" + name + "/device");
  if (sysDevice.empty()) return facts;
  facts.kernelName = name;
  facts.stableName = stableNameOf(tree, facts.resolved);
  facts.driver = driverAbove(tree, sysDevice);
  facts.usb = usbAdapterAbove(tree, sysDevice);
  if (const auto ms =
          parseNumber(readClean(tree, "/sys/bus/usb-serial/devices/" + name + "/latency_timer"));
      ms && *ms >= 0 && *ms <= 255)
    facts.latencyTimerMs = *ms;
  return facts;
}

// A process's name as a user knows it. The kernel keeps only 15 characters of it in comm
// ("kinexa-drive-si"): then the program's file name from the command line, when it begins
// with those, is the whole name.
std::string processName(const SystemTree& tree, const std::string& pid) {
  constexpr std::size_t kCommLength = 15;
  std::string name = readClean(tree, "/proc/" + pid + "/comm");
  if (name.size() != kCommLength) return name;
  const std::optional<std::string> commandLine = tree.readText("/proc/" + pid + "/cmdline");
  if (!commandLine) return name;
  std::string program = commandLine->substr(0, commandLine->find('\0'));
  program = cleanText(program.substr(program.rfind('/') + 1));
  return program.rfind(name, 0) == 0 ? program : name;
}

ProcessScan scanProcesses(const SystemTree& tree) {
  ProcessScan scan;
  const int self = tree.ownProcessId();
  for (const std::string& entry : tree.listDirectory("/proc")) {
    const std::optional<int> pid = parseNumber(entry);
    if (!pid || *pid <= 0) continue;
    ProcessScan::Process process;
    process.pid = *pid;
    process.name = processName(tree, entry);
    if (process.name == "ModemManager") scan.modemManagerRunning = true;
    if (*pid == self) continue;
    // Another user's process shows no fds to this user; it stays in the list without them.
    const std::string fdFolder = "/proc/" + entry + "/fd";
    for (const std::string& fd : tree.listDirectory(fdFolder)) {
      const std::string target = tree.readLink(fdFolder + "/" + fd);
      if (target.rfind("/dev/", 0) == 0) process.devices.push_back(target);
    }
    scan.processes.push_back(std::move(process));
  }
  return scan;
}

PortAccess checkPortAccess(const SystemTree& tree, const PortFacts& facts,
                           const ProcessScan& scan) {
  PortAccess access;
  if (facts.resolved.empty()) {
    access.checked = true;
    access.openErrno = ENOENT;
    return access;
  }
  if (!facts.serialDevice) return access;  // never opened: it is no serial port
  for (const ProcessScan::Process& process : scan.processes)
    for (const std::string& device : process.devices)
      if (device == facts.resolved) {
        access.holders.push_back({process.pid, process.name});
        break;
      }
  access.checked = true;
  access.openErrno = tree.canOpen(facts.resolved);
  if (access.openErrno == EACCES || access.openErrno == EPERM) {
    if (const std::optional<FileStatus> status = tree.status(facts.resolved)) {
      access.group = tree.groupName(status->gid);
      access.mode = status->mode;
      access.groupCanUse = (status->mode & 060u) == 060u;
    }
  }
  return access;
}

}  // namespace kinexa
