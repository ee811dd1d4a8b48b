#include "cli/port_links.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <thread>

#include "cli/text.h"
#include "link/drive_link.h"
#include "platform/network_port.h"
#include "platform/shown_text.h"
#include "platform/system_serial.h"
#include "protocol/serial_port.h"

namespace kinexa::cli {

namespace {

std::string seconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", value);
  return text;
}

// "9600", "9600 and 19200", "19200, 38400 and 57600".
std::string rateList(const std::set<int>& rates) {
  std::string text;
  std::size_t i = 0;
  for (const int rate : rates) {
    text += (i == 0 ? "" : i + 1 == rates.size() ? " and " : ", ") + std::to_string(rate);
    ++i;
  }
  return text;
}

// The rates a network server took and those it refused, as the search met them: a server
// that confirms another rate than the one set refuses it ("the server refused 19200 baud: the
// line runs at 9600 baud"), so those rates never reached the drive.
struct ServerRates {
  std::set<int> opened;
  std::set<int> refused;
  int runsAt = 0;  // the rate the server said its line runs at

  void note(const SerialPort& port) {
    if (port.portOpen != 0) {
      opened.insert(port.lineSettings.baudRate);
      return;
    }
    int asked = 0;
    int runs = 0;
    if (port.lastOpen.code == StatusCode::LineRefused &&
        std::sscanf(port.lastOpen.text.c_str(),
                    "the server refused %d baud: the line runs at %d baud", &asked, &runs) == 2) {
      refused.insert(asked);
      runsAt = runs;
    }
  }
  std::string why() const {
    const std::string line = "the server's line runs at " + std::to_string(runsAt) + " baud";
    if (opened.empty())
      return "the server refused every rate of the search (" + rateList(refused) +
             " baud): " + line;
    return "no drive answered at " + rateList(opened) +
           " baud; the server refused the other rates (" + rateList(refused) + " baud): " + line;
  }
};

}  // namespace

std::vector<std::string> deviceKeys(const std::string& path, bool lookUp) {
  if (!isNetworkPortPath(path)) return {localDeviceIdentity(path)};
  NetworkPort port;
  if (!parseNetworkPort(path, port).ok()) return {path};
  std::vector<std::string> keys =
      lookUp ? networkDeviceAddresses(path) : std::vector<std::string>{};
  // A host not found in time is still one device under each spelling of the same name.
  std::string host = port.host;
  for (char& c : host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  keys.push_back("host:" + describeEndpoint(NetworkPort{port.protocol, host, port.port}));
  return keys;
}

std::vector<OfferedPort> offeredPorts(const std::array<std::string, kComPortCount>& devices) {
  std::vector<OfferedPort> ports;
  for (int i = 0; i < kComPortCount; ++i) {
    const std::string& device = devices[static_cast<std::size_t>(i)];
    if (!device.empty()) ports.push_back({i, device, -1});
  }
  // Host names are looked up only where two network ports could be one device, side by side
  // and each with a bound, so all of them together take no longer than the slowest one.
  const auto networkPorts = std::count_if(ports.begin(), ports.end(), [](const OfferedPort& port) {
    return isNetworkPortPath(port.device);
  });
  std::vector<std::vector<std::string>> keys(ports.size());
  runSideBySide(ports.size(),
                [&](std::size_t i) { keys[i] = deviceKeys(ports[i].device, networkPorts > 1); });
  for (std::size_t i = 0; i < ports.size(); ++i) {
    for (std::size_t earlier = 0; earlier < i && ports[i].sameAs < 0; ++earlier) {
      for (const std::string& key : keys[i]) {
        if (std::find(keys[earlier].begin(), keys[earlier].end(), key) != keys[earlier].end()) {
          // Named after the port that is searched, through any port between.
          const OfferedPort& same = ports[earlier];
          ports[i].sameAs = same.sameAs >= 0 ? same.sameAs : same.index;
          break;
        }
      }
    }
  }
  return ports;
}

frontend::Options portOptions(const frontend::Options& options, int index) {
  frontend::Options mine = options;
  if (index != 0) mine.simulate.clear();
  if (!mine.logFile.empty()) {
    const std::string port = "-COM" + std::to_string(index + 1);
    const std::size_t slash = mine.logFile.find_last_of("/\\");
    const std::size_t dot = mine.logFile.rfind('.');
    const bool hasExtension =
        dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1);
    mine.logFile = hasExtension ? mine.logFile.substr(0, dot) + port + mine.logFile.substr(dot)
                                : mine.logFile + port;
  }
  return mine;
}

void runSideBySide(std::size_t count, const std::function<void(std::size_t)>& work) {
  std::vector<std::thread> threads;
  threads.reserve(count);
  for (std::size_t i = 0; i < count; ++i) threads.emplace_back(work, i);
  for (std::thread& thread : threads) thread.join();
}

void LinePrinter::out(const std::string& line) {
  std::lock_guard lock(mutex_);
  std::fprintf(stdout, "%s\n", line.c_str());
  std::fflush(stdout);
}

void LinePrinter::err(const std::string& line) {
  std::lock_guard lock(mutex_);
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

bool rateIsTheServers(const std::string& device) {
  NetworkPort port;
  return isNetworkPortPath(device) && parseNetworkPort(device, port).ok() &&
         port.protocol == NetworkProtocol::RawTcp;
}

std::string baudText(int baudRate) {
  return baudRate > 0 ? std::to_string(baudRate) + " baud" : "the server's rate";
}

std::string portLabel(int index, const std::string& device) {
  return comPortName(index) + " (" + escapeControls(shownPortPath(device)) + ")";
}

PortSearch searchPortOnce(Runner& runner, double timeoutSeconds, double spentSeconds) {
  Kinexa& k = runner.k();
  PortSearch result;
  const std::int64_t deadlineUs =
      k.clock.nowUs() +
      static_cast<std::int64_t>(std::max(0.0, timeoutSeconds - spentSeconds) * 1e6);
  bool atLastRate = false;
  bool fromFirstRate = false;  // the search has probed at 9600 baud
  bool everOpen = false;
  ServerRates rates;
  const auto noDrive = [&](const std::string& why) {
    if (!rates.refused.empty()) {
      // A server whose line stays at one rate: the rates it refused were never tried on the
      // drive, which the operator must know to look for the fault at the server.
      result.end = rates.opened.empty() ? SearchEnd::CannotOpen : SearchEnd::NoReply;
      result.why = rates.why();
    } else if (everOpen || k.port.lastOpen.ok()) {
      result.end = SearchEnd::NoReply;
      result.why = why;
    } else {
      result.end = SearchEnd::CannotOpen;
      result.why = "cannot open " + escapeControls(shownPortPath(k.port.lastOpenPath)) + ": " +
                   escapeControls(k.port.lastOpen.text);
    }
    return result;
  };
  for (;;) {
    if (interrupted != 0) {
      result.end = SearchEnd::Interrupted;
      return result;
    }
    const LinkPhase phase = k.link.linkPhase;
    if (k.link.modelCode != 0 && phase >= LinkPhase::ReadE) {
      result.end = SearchEnd::Found;
      // The rate the search opened the port at is the line's, except on raw TCP.
      const std::string& device =
          k.port.comDevices[static_cast<std::size_t>(k.settings.comPortIndex)];
      result.baudRate = rateIsTheServers(device) ? 0 : k.port.lineSettings.baudRate;
      result.modelCode = k.link.modelCode;
      result.identity = trimmed(buildIdentityLine(k));
      result.serial = driveSerialNumber(k);
      return result;
    }
    if (k.link.modelCode == 0) {
      // A search that began at a remembered rate has tried every rate only once it came
      // from 9600 baud to 115200.
      if (phase == LinkPhase::Probe115200) {
        atLastRate = fromFirstRate;
      } else if (atLastRate && (phase == LinkPhase::StartSearch || phase == LinkPhase::Probe9600)) {
        return noDrive("no drive answered at 9600 to 115200 baud");
      }
      if (phase == LinkPhase::Probe9600) fromFirstRate = true;
    }
    if (k.clock.nowUs() >= deadlineUs) {
      if (k.link.modelCode == 0)
        return noDrive("no drive answered within " + seconds(timeoutSeconds));
      result.end = SearchEnd::TimedOut;
      result.why =
          "a drive answered but did not tell its identity within " + seconds(timeoutSeconds);
      return result;
    }
    const bool ticked = runner.tick();
    everOpen = everOpen || k.port.portOpen != 0;
    rates.note(k.port);
    if (!ticked && interrupted == 0) {
      result.end = SearchEnd::TimedOut;
      result.why = "a drive answered but stopped answering before it told its identity";
      return result;
    }
  }
}

}  // namespace kinexa::cli
