/*
 * Turns the command line into a DriveSimOptions, stopping at the first argument it cannot follow.
 * The drive must come first; the options after it are read left to right, each taking the next
 * argument as its value. The small parsers for faults, counts and endpoints only return false on
 * failure, and parseDriveSimArguments words the reason. The usage text lists faults and dialects
 * by hand, so it has to be kept in step with them.
 */
#include "sim/drive_sim_options.h"

#include <cstdlib>

#include "sim/rfc2217_server.h"

namespace kinexa::sim {

namespace {

// Accepts digits only, so signs and blanks fail. The limit of nine digits keeps the value within
// int: 999999999 fits, ten digits might not. `value` is untouched on failure.
bool parseCount(const std::string& text, int& value) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  value = std::atoi(text.c_str());
  return true;
}

// Reads "--fault NAME[=N|=CMD]"; false for an unknown name or a bad argument.
bool parseFault(const std::string& option, DriveSimOptions& options) {
  // Only the first '=' splits, so a command may itself contain one: "error-for=a=b" gives the
  // argument "a=b".
  std::string name = option;
  std::string argument;
  bool hasArgument = false;
  if (auto eq = option.find('='); eq != std::string::npos) {
    name = option.substr(0, eq);
    argument = option.substr(eq + 1);
    hasArgument = true;
  }
  // Overwrites all three fields, so nothing of an earlier --fault is left behind.
  const auto set = [&](Fault fault, int count, std::string command) {
    options.fault = fault;
    options.faultCount = count;
    options.faultCommand = std::move(command);
    return true;
  };
  if (name == "silent" && !hasArgument) return set(Fault::Silent, 0, {});
  if (name == "garbage" && !hasArgument) return set(Fault::GarbageBytes, 0, {});
  if (name == "garbage" && argument == "0xff") return set(Fault::GarbageBytes, 0, "0xff");
  if (name == "error-for" && !argument.empty()) return set(Fault::ErrorReplyFor, 0, argument);
  if (name == "short-error-for" && !argument.empty())
    return set(Fault::ShortErrorReplyFor, 0, argument);
  int n = 0;
  // The names below need a count, so a missing or empty one ("slow", "slow=") fails here, as does
  // "error-for" without its command.
  if (!parseCount(argument, n)) return false;
  if (name == "silent-after") return set(Fault::SilentAfterCommands, n, {});
  if (name == "slow") return set(Fault::SlowReplies, n, {});
  if (name == "split") return set(Fault::SplitReplies, n, {});
  if (name == "disconnect-after") return set(Fault::Disconnect, n, {});
  return false;
}

}  // namespace

bool parseListenEndpoint(const std::string& text, std::string& address, int& port) {
  std::string host;
  std::string portText = text;
  // Brackets set off an IPv6 address, whose own colons would hide where the port begins.
  // "[::1]:5000" has its closing bracket at 4, giving host "::1" and the port text from 6 on,
  // "5000".
  if (!text.empty() && text[0] == '[') {
    const auto close = text.find(']');
    if (close == std::string::npos || close == 1 || text.compare(close + 1, 1, ":") != 0)
      return false;
    host = text.substr(1, close - 1);
    portText = text.substr(close + 2);
  } else if (const auto colon = text.rfind(':'); colon != std::string::npos) {
    host = text.substr(0, colon);
    portText = text.substr(colon + 1);
    // The last colon splits, so "::1:5000" leaves "::1" as host and is refused for the colon still
    // in it.
    if (host.empty() || host.find(':') != std::string::npos) return false;
  }
  int value = 0;
  if (portText.size() > 5 || !parseCount(portText, value) || value > 65535) return false;
  // Both outputs are written only now, so a refused text changes neither.
  if (!host.empty()) address = host;
  port = value;
  return true;
}

std::string driveSimUsage() {
  return "usage: kinexa-drive-sim MODEL[@BAUD][/BUS] [--bus BUS] [--fault NAME[=N|=CMD]]\n"
         "                        [--dialect NAME] [--log FILE] [--listen [ADDR:]PORT]\n"
         "  MODEL: QM11, QM12, QM13, QM14, QM15, QM16LV, QM17TS, QM18 (or 1 to 8)\n"
         "  BAUD:  9600 (default), 19200, 38400, 57600, 115200\n"
         "  BUS:   the field bus a QM18 reports: EIP or EPN (default: its own, PROFINET)\n"
         "  faults: silent, silent-after=N, error-for=CMD, short-error-for=CMD, slow=MS,\n"
         "          split=MS, garbage, garbage=0xff, disconnect-after=N\n"
         "  dialects: how the drive words what the command set leaves to it (default: default)\n"
         "    default  CR LF after a field, \"OK\", \"?ERR\", \"ST\"/\"MF\"/\"E:\", \"+0001500\"\n"
         "    nul      NUL NUL after every read's field in place of CR LF\n"
         "    blank    two blanks after it; decimal values in blanks (\"   -1500\", \"  238\")\n"
         "    lfcr     LF CR after it; a sign in every decimal value (QM17TS g20 \"+0312\")\n"
         "    letters  \"xy\" before long r and q replies, \"#=\" before a failure code,\n"
         "             lower-case hex\n"
         "    ack      \"ok\" acknowledges; refusals begin \"?E0042\" (6 bytes to a write)\n"
         "    far      all at once: NUL LF after a field, \"A\" ACK acknowledges, \"?x\"\n"
         "             refuses, lower-case hex, \"   +1500\" decimals, other letters\n"
         "  --listen: serve the drive on a TCP port (RFC 2217) instead of a pseudo-terminal,\n"
         "            on 127.0.0.1 unless ADDR is given; PORT 0: any free one\n";
}

bool parseDriveSimArguments(const std::vector<std::string>& args, DriveSimOptions& options,
                            std::string& error) {
  // After a failure `options` may be partly filled and is not to be used.
  options = {};
  if (args.empty()) {
    error = "name the drive, e.g. QM11 or QM18@57600";
    return false;
  }
  if (!parseSimulateSpec(args[0], options.drive)) {
    error = "unknown drive " + args[0] + ": MODEL[@BAUD][/BUS], e.g. QM11, QM18@57600/EIP";
    return false;
  }
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& option = args[i];
    // An option at the end without its value matches no branch below and is reported as
    // unexpected.
    const bool hasValue = i + 1 < args.size();
    if (option == "--fault" && hasValue) {
      if (!parseFault(args[++i], options)) {
        error = "unknown fault " + args[i];
        return false;
      }
    } else if (option == "--dialect" && hasValue) {
      if (!dialectNamed(args[++i], options.dialect)) {
        error = "unknown dialect " + args[i] + ": one of " + dialectNameList();
        return false;
      }
    } else if (option == "--bus" && hasValue) {
      // An empty bus type means that busTypeFor refused the pair. The model is known by now
      // because args[0] was read first.
      options.drive.busType = busTypeFor(options.drive.modelCode, args[++i]);
      if (options.drive.busType.empty()) {
        error = "--bus takes EIP or EPN, on a QM18 only";
        return false;
      }
    } else if (option == "--listen" && hasValue && !options.listen) {
      // Set before parsing, since a bare port leaves the address as it was. A second --listen
      // fails this branch's condition and ends as unexpected.
      options.listenAddress = kDefaultListenAddress;
      if (!parseListenEndpoint(args[++i], options.listenAddress, options.listenPort)) {
        error = "--listen takes [ADDR:]PORT, e.g. 5000 or 0.0.0.0:5000, not " + args[i];
        return false;
      }
      options.listen = true;
    } else if (option == "--log" && hasValue && options.logPath.empty() && !args[i + 1].empty()) {
      options.logPath = args[++i];
    } else {
      error = "unexpected " + option;
      return false;
    }
  }
  return true;
}

}  // namespace kinexa::sim
