// What the system tells about one serial port: its device, stable name, USB adapter, driver,
// latency timer, and whether this user can open it. Read through SystemTree only, so the
// same logic runs on the machine and on a test's tree.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/system_tree.h"

namespace kinexa {

struct UsbAdapter {
  std::string vendorId;   // four hex digits, e.g. "0403"
  std::string productId;  // e.g. "6001"
  std::string manufacturer;
  std::string product;
  std::string serial;
};

struct PortFacts {
  std::string device;         // as mapped: /dev/ttyUSB0, or a --com path
  std::string resolved;       // the node behind it, links resolved; empty when it names nothing
  std::string kernelName;     // "ttyUSB0": its entry under /sys/class/tty; empty for a pty
  bool serialDevice = false;  // a tty (or a pty), safe to open for a test
  std::string stableName;     // the /dev/serial/by-id/ link pointing at it; empty when none
  std::string driver;         // ftdi_sio, cp210x, cdc_acm, serial8250, ...
  std::optional<UsbAdapter> usb;
  int latencyTimerMs = -1;  // the FTDI latency timer; -1 where the driver has none
};

struct ProcessHolder {
  int pid = 0;
  std::string name;
};

// The processes this user can see, with the terminals and serial devices they hold open.
struct ProcessScan {
  struct Process {
    int pid = 0;
    std::string name;
    std::vector<std::string> devices;  // fd targets under /dev/
  };
  std::vector<Process> processes;
  bool modemManagerRunning = false;
};

struct PortAccess {
  bool checked = false;
  int openErrno = 0;                   // 0: this user can open it
  std::string group;                   // the device's group (for a refused open)
  unsigned mode = 0;                   // the device's permission bits (for a refused open)
  bool groupCanUse = false;            // the mode gives the group read and write
  std::vector<ProcessHolder> holders;  // other processes that hold it open
};

// The facts that need no open: cheap enough to gather when a session starts.
PortFacts gatherPortFacts(const SystemTree& tree, const std::string& device);

ProcessScan scanProcesses(const SystemTree& tree);

// Opens and closes the port once (only a serial device is opened), and names the processes
// of `scan` that hold it.
PortAccess checkPortAccess(const SystemTree& tree, const PortFacts& facts, const ProcessScan& scan);

}  // namespace kinexa
