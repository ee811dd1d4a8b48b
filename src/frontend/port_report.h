// The serial ports as a technician wants to see them: every "COM N" of the session's mapping
// and every other serial device found, with the facts of port_facts and what to do about a
// port that cannot be used. Texts for `kinexa-cli ports` and the port list's tooltip.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/port_facts.h"
#include "state/records.h"

namespace kinexa {

struct PortEntry {
  int com = 0;  // 1 to 99; 0: found, but no "COM N" offers it
  bool simulated = false;
  PortFacts facts;
  PortAccess access;
};

struct PortListing {
  std::vector<PortEntry> ports;
  bool modemManagerRunning = false;
};

// The ports behind `comDevices` (as the session mapped them; `simulatedCom1`: COM 1 is a
// simulated drive), then the devices of `found` that no "COM N" offers. `checkAccess` opens
// each serial device once and scans /proc for the programs holding them.
PortListing listPorts(const SystemTree& tree,
                      const std::array<std::string, kComPortCount>& comDevices, bool simulatedCom1,
                      const std::vector<std::string>& found, bool checkAccess);

// The port at `device` that an open refused with `openErrno` (EBUSY: another program holds it;
// EACCES or EPERM: this user may not open it), with what is known of it as `ports` tells it,
// so that accessText and accessFix say why and what to do. The open's own error is kept even
// where a second look would pass (root opens a port held by another program).
PortEntry refusedPortEntry(const SystemTree& tree, const std::string& device, int openErrno);

// "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0; FTDI FT232R USB UART": the stable name and
// the adapter, as far as known; empty when nothing is known.
std::string portDescription(const PortFacts& facts);
// The description of each "COM N", gathered once for the tooltip.
std::array<std::string, kComPortCount> comPortDescriptions(
    const SystemTree& tree, const std::array<std::string, kComPortCount>& comDevices,
    bool simulatedCom1);

// "FTDI FT232R USB UART (0403:6001), serial A50285BI"; empty for no USB adapter.
std::string adapterText(const PortFacts& facts);
// One word for scripts: ok, shared, busy, no-permission, missing, not-serial, error,
// unchecked.
std::string accessState(const PortEntry& entry);
// What stands in the way, in words ("ok" when nothing does).
std::string accessText(const PortEntry& entry);
// What the technician can do about it; empty when there is nothing to do.
std::string accessFix(const PortEntry& entry);
// What the latency of the port is and what the tool does about it, for this driver.
std::string latencyText(const PortFacts& facts);
// The udev rules that keep ModemManager off the listed USB adapters (one per vendor and
// product), and the note around them; both empty when ModemManager is not running or no
// USB adapter is listed.
std::vector<std::string> modemManagerRules(const PortListing& listing);
std::string modemManagerNote(const PortListing& listing);

// One block per port, the ModemManager note, or what to check when there is no port.
std::string portListingText(const PortListing& listing);

}  // namespace kinexa
