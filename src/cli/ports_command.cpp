// kinexa-cli ports: every serial port the tool offers, what is known of it, and what keeps
// it from being used. Needs no drive.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/commands.h"
#include "cli/runner.h"
#include "frontend/port_report.h"
#include "platform/serial_ports.h"
#include "platform/system_tree.h"
#include "state/kinexa.h"

namespace kinexa::cli {

namespace {

using Json = nlohmann::ordered_json;

// An empty text is printed as null, so a script can test for a missing value without comparing
// strings.
Json textOrNull(const std::string& text) {
  return text.empty() ? Json(nullptr) : Json(text);
}

// Builds the object of one port; ordered_json keeps the keys in the order written here. The keys
// are the same for each port, and a value that is missing becomes null: an entry with com 0 gives
// "com": null and "offered": false.
Json portJson(const PortEntry& entry) {
  const PortFacts& facts = entry.facts;
  // Stays null for a port without USB facts; holders, in contrast, is an empty array when no
  // process is listed.
  Json usb = nullptr;
  if (facts.usb)
    usb = {{"vendor_id", facts.usb->vendorId},
           {"product_id", facts.usb->productId},
           {"manufacturer", facts.usb->manufacturer},
           {"product", facts.usb->product},
           {"serial", facts.usb->serial}};
  Json holders = Json::array();
  for (const ProcessHolder& holder : entry.access.holders)
    holders.push_back({{"pid", holder.pid}, {"name", holder.name}});
  return {
      {"com", entry.com > 0 ? Json(entry.com) : Json(nullptr)},
      {"offered", entry.com > 0},
      {"device", facts.device},
      {"simulated", entry.simulated},
      {"resolved", textOrNull(facts.resolved)},
      {"stable_name", textOrNull(facts.stableName)},
      {"usb", std::move(usb)},
      {"driver", textOrNull(facts.driver)},
      {"access",
       {{"state", accessState(entry)},
        {"errno", entry.access.openErrno},
        {"text", accessText(entry)},
        {"fix", textOrNull(accessFix(entry))},
        {"group", textOrNull(entry.access.group)},
        {"holders", std::move(holders)}}},
      {"latency_timer_ms", facts.latencyTimerMs >= 0 ? Json(facts.latencyTimerMs) : Json(nullptr)},
      {"latency",
       entry.simulated || !facts.serialDevice ? Json(nullptr) : Json(latencyText(facts))},
  };
}

Json listingJson(const PortListing& listing) {
  Json ports = Json::array();
  for (const PortEntry& entry : listing.ports) ports.push_back(portJson(entry));
  return {{"ports", std::move(ports)},
          {"modem_manager",
           {{"running", listing.modemManagerRunning},
            {"note", textOrNull(modemManagerNote(listing))},
            {"udev_rules", modemManagerRules(listing)}}}};
}

}  // namespace

void describePortsCommand(CLI::App& app, PortsOptions& options) {
  CLI::App* ports = app.add_subcommand(
      "ports",
      "list the serial ports as COM 1 to COM 9 offer them, with adapter, driver, access and "
      "what to do about a port that cannot be used (no drive needed)");
  ports->add_flag("--json", options.json, "print JSON");
}

// Takes one listing and prints it in one of two forms. The exit status does not depend on the
// state of the ports: one that cannot be opened is part of the result, and only a failed JSON
// conversion returns kExitFailed. The caller has to set simulatedCom1 first; run derives it from
// --simulate.
int runPorts(const Kinexa& k, const PortsOptions& options) {
  const SystemTree& tree = realSystemTree();
  const PortListing listing =
      listPorts(tree, k.port.comDevices, options.simulatedCom1, listSerialDevices(tree), true);
  if (options.json) {
    // Every text is a string of bytes from the system; "replace" keeps dump() from throwing
    // on one that is not UTF-8, and the catch keeps whatever else it might throw here.
    try {
      const std::string text =
          listingJson(listing).dump(2, ' ', false, Json::error_handler_t::replace);
      std::printf("%s\n", text.c_str());
    } catch (const nlohmann::json::exception& e) {
      std::fprintf(stderr, "kinexa-cli: cannot write the ports as JSON: %s\n", e.what());
      return kExitFailed;
    }
  } else {
    std::fputs(portListingText(listing).c_str(), stdout);
  }
  // The result is not used: unlike in runMonitor, nothing more is to be printed here.
  flushOutput();
  return kExitOk;
}

}  // namespace kinexa::cli
