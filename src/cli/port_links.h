// Many ports at once, for the commands that serve a whole machine (scan, backup): one session
// (port, link, parameters, window model) per port, each driven on a thread of its own.
//
// Threads, not processes: the core keeps all its state in the aggregate, so sessions side by
// side share nothing but the stop request and the output; a thread per link lets each link
// keep its plain blocking tick loop (a wait sleeps in the system, so idle links cost nothing),
// and the results come back as values without a pipe or a file between processes. Windows
// has no fork, and a process per port would need a second way to say what it found.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "cli/runner.h"
#include "frontend/options.h"
#include "state/records.h"

namespace kinexa::cli {

// A port "COM N" that names a device, and whether an earlier port leads to the same one.
struct OfferedPort {
  int index = 0;  // 0 for COM 1
  std::string device;
  int sameAs = -1;  // the index of the earlier port with the same device, or -1
};

// Every COM N that names a device, in order of N.
std::vector<OfferedPort> offeredPorts(const std::array<std::string, kComPortCount>& devices);

// The keys of the device `path` leads to; two paths that share one lead to the same device.
// A local path: its device as the system names it (localDeviceIdentity). A network port: each
// address its host stands for with the port (found within 3 s), whatever the scheme, and its
// host name in lower case with the port.
// The host is looked up only when `lookUp`.
std::vector<std::string> deviceKeys(const std::string& path, bool lookUp = true);

// The options of the session for port `index`: a simulated drive stays on COM 1, and a
// communication log is one per port, named after it (kinexa.log: kinexa-COM3.log).
frontend::Options portOptions(const frontend::Options& options, int index);

// Runs work(0) .. work(count - 1), each on a thread of its own, and waits for all of them.
void runSideBySide(std::size_t count, const std::function<void(std::size_t)>& work);

// Whole lines to stdout or stderr from many threads, one line at a time, flushed at once.
class LinePrinter {
 public:
  void out(const std::string& line);
  void err(const std::string& line);

 private:
  std::mutex mutex_;
};

// How the search of one port ended.
enum class SearchEnd {
  Found,        // a drive answered and told its identity
  NoReply,      // the search went through every rate without an answer
  CannotOpen,   // the port could not be opened at any rate
  TimedOut,     // a drive answered but its identity did not come in time
  Interrupted,  // Ctrl-C
};

struct PortSearch {
  SearchEnd end = SearchEnd::NoReply;
  int baudRate = 0;  // 0 when the line's rate is the server's, not known here (raw TCP)
  int modelCode = 0;
  std::string identity;  // the identity line, blanks at its ends taken off
  std::string serial;    // the drive's serial number; empty for a model that has none
  std::string why;       // NoReply, CannotOpen, TimedOut: in words
};

// Runs the link of `runner` (its main window created, its port chosen) until the drive on
// it told its identity, or its search went once through every rate without an answer, or
// `timeoutSeconds` passed, of which `spentSeconds` went before the search (telling ports
// apart), so that the time-out holds for the whole command.
PortSearch searchPortOnce(Runner& runner, double timeoutSeconds, double spentSeconds = 0);

// Whether the line of `device` runs at a rate the tool neither sets nor learns: a raw TCP port's
// is the server's own, whatever rate the search tried.
bool rateIsTheServers(const std::string& device);

// A found drive's rate in words: "57600 baud", or "the server's rate" when it is not known.
std::string baudText(int baudRate);

// "COM 3 (/dev/ttyUSB2)", with a network port's credentials masked.
std::string portLabel(int index, const std::string& device);

}  // namespace kinexa::cli
