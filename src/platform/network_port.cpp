/*
 * Tells network URLs from local device paths by their scheme, splits them into protocol, host and
 * port, and routes opens to the matching device. Everything starts from the scheme lookup, so a
 * path without a known scheme counts as local. The parser is the one gate for addresses: the
 * description, the device keys and the switching device all go through it before using a host or
 * port. The switching device keeps one active device, which receives its other calls, and changes
 * it only in open().
 */
#include "platform/network_port.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace kinexa {

namespace {

struct Scheme {
  const char* prefix;
  NetworkProtocol protocol;
};
// Prefixes must be lower case and at most 10 characters long, because schemeOf compares them with
// a lowered 10-character start of the path.
constexpr Scheme kSchemes[] = {{"rfc2217://", NetworkProtocol::Rfc2217},
                               {"tcp://", NetworkProtocol::RawTcp}};

std::string lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

const Scheme* schemeOf(const std::string& path) {
  const std::string start = lowered(path.substr(0, 10));
  for (const Scheme& scheme : kSchemes) {
    if (start.rfind(scheme.prefix, 0) == 0) return &scheme;
  }
  return nullptr;
}

// A host name of letters, digits and hyphens in dot-separated labels, or an IPv4 address.
bool validHostName(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  std::size_t labelStart = 0;
  // Runs one step past the last character so that the final label is checked too. For "a." the
  // step at i = 2 finds a label of length 0, so a trailing dot is refused.
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      const std::size_t length = i - labelStart;
      if (length == 0 || length > 63) return false;
      if (host[labelStart] == '-' || host[i - 1] == '-') return false;
      labelStart = i + 1;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(host[i]);
    if (!std::isalnum(c) && c != '-') return false;
  }
  return true;
}

bool validIpv6(const std::string& host) {
  if (host.size() < 2 || host.size() > 45) return false;
  bool colon = false;
  for (const char c : host) {
    if (c == ':') colon = true;
    if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
  }
  return colon;
}

}  // namespace

bool isNetworkPortPath(const std::string& path) {
  return schemeOf(path) != nullptr;
}

Status parseNetworkPort(const std::string& path, NetworkPort& port) {
  const Scheme* scheme = schemeOf(path);
  if (!scheme)
    return failed("not a network port (rfc2217://HOST:PORT or tcp://HOST:PORT)",
                  StatusCode::BadAddress);
  const std::string rest = path.substr(std::string(scheme->prefix).size());
  // Must come before the host is examined, since the IPv6 failure below quotes the host text.
  if (rest.find('@') != std::string::npos)
    return failed("user names and passwords are not accepted in a port's address",
                  StatusCode::BadAddress);
  if (rest.find_first_of("/?#") != std::string::npos)
    return failed("a port's address ends with :PORT (no path after it)", StatusCode::BadAddress);

  std::string host;
  std::string portText;
  if (!rest.empty() && rest[0] == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string::npos)
      return failed("the IPv6 address lacks its ']'", StatusCode::BadAddress);
    // For "[::1]:4001" the bracket closes at 4, so the host is the 3 characters from 1 and the
    // port text starts at 6.
    host = rest.substr(1, close - 1);
    if (close + 1 >= rest.size() || rest[close + 1] != ':')
      return failed("the address lacks its port (HOST:PORT)", StatusCode::BadAddress);
    portText = rest.substr(close + 2);
    if (!validIpv6(host))
      return failed("\"" + host + "\" is not an IPv6 address", StatusCode::BadAddress);
  } else {
    // An IPv6 address without brackets splits at its last colon, and validHostName then refuses
    // the colons left in the host.
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos)
      return failed("the address lacks its port (HOST:PORT)", StatusCode::BadAddress);
    host = rest.substr(0, colon);
    portText = rest.substr(colon + 1);
    if (host.empty())
      return failed("the address lacks its host (HOST:PORT)", StatusCode::BadAddress);
    if (!validHostName(host))
      return failed("the host name may hold only letters, digits, '-' and '.'",
                    StatusCode::BadAddress);
  }
  // The order matters: std::stoi runs only on one to five digits, so it cannot throw or overflow.
  // Leading zeros pass, "00080" giving 80.
  if (portText.empty() || portText.size() > 5 ||
      portText.find_first_not_of("0123456789") != std::string::npos || std::stoi(portText) < 1 ||
      std::stoi(portText) > 65535)
    return failed("the port must be a number from 1 to 65535", StatusCode::BadAddress);
  // Written only after every check, so a failed parse leaves `port` as it was.
  port.protocol = scheme->protocol;
  port.host = host;
  port.port = std::stoi(portText);
  return okStatus();
}

std::string shownPortPath(const std::string& path) {
  const Scheme* scheme = schemeOf(path);
  if (!scheme) return path;
  const std::size_t start = std::string(scheme->prefix).size();
  const std::size_t at = path.rfind('@');
  if (at == std::string::npos || at < start) return path;
  return path.substr(0, start) + "***" + path.substr(at);
}

std::string describeEndpoint(const NetworkPort& port) {
  const bool ipv6 = port.host.find(':') != std::string::npos;
  return (ipv6 ? "[" + port.host + "]" : port.host) + ":" + std::to_string(port.port);
}

std::string networkPortDescription(const std::string& path) {
  NetworkPort port;
  if (!isNetworkPortPath(path)) return {};
  if (!parseNetworkPort(path, port).ok()) return "network port with a bad address";
  return port.protocol == NetworkProtocol::Rfc2217
             ? "RFC 2217 server " + describeEndpoint(port) + ": the tool sets the line"
             : "raw TCP server " + describeEndpoint(port) +
                   ": the line's rate is fixed by the server";
}

std::vector<std::string> networkDeviceAddresses(const std::string& path, int timeoutMs,
                                                const TcpResolver& resolver) {
  NetworkPort port;
  if (!isNetworkPortPath(path) || !parseNetworkPort(path, port).ok()) return {};
  std::vector<SocketAddress> found;
  // Blocks the caller for up to `timeoutMs`.
  if (!resolveTcpWithin(resolver, port.host, port.port, timeoutMs, found).ok()) return {};
  // The system's own form of each address with its port: the same bytes for the same
  // address, whichever spelling of the host gave it.
  static constexpr char kHex[] = "0123456789abcdef";
  std::vector<std::string> keys;
  for (const SocketAddress& address : found) {
    std::string key = "ip:";
    const int length = std::clamp(address.length, 0, static_cast<int>(address.bytes.size()));
    for (int i = 0; i < length; ++i) {
      // High half first, so byte 0x7f adds "7f".
      key += kHex[address.bytes[static_cast<std::size_t>(i)] >> 4];
      key += kHex[address.bytes[static_cast<std::size_t>(i)] & 0xf];
    }
    keys.push_back(std::move(key));
  }
  return keys;
}

Status PortSwitchingDevice::open(const std::string& path, const LineSettings& settings) {
  const auto useLocal = [&] {
    active_->close();
    active_ = local_.get();
  };
  if (!isNetworkPortPath(path)) {
    useLocal();
    return active_->open(path, settings);
  }
  NetworkPort port;
  // A failed open still closes the previous device, so no earlier port stays open behind the
  // error.
  if (Status bad = parseNetworkPort(path, port); !bad.ok()) {
    useLocal();
    return bad;
  }
  if (!network_) {
    useLocal();
    return failed("network ports are not supported on this system yet");
  }
  // The network device's own open closes it or goes on with its unfinished open.
  if (active_ != network_.get()) active_->close();
  active_ = network_.get();
  return active_->open(path, settings);
}

}  // namespace kinexa
