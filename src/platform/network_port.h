// Serial ports on a serial device server, named by a URL in place of a device path:
// rfc2217://HOST:PORT (telnet with the COM-PORT-OPTION: the tool sets the line) or
// tcp://HOST:PORT (raw TCP: the line is the server's, at its fixed settings).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/status.h"
#include "platform/clock.h"
#include "platform/serial_device.h"
#include "platform/sockets.h"

namespace kinexa {

enum class NetworkProtocol { Rfc2217, RawTcp };

struct NetworkPort {
  NetworkProtocol protocol = NetworkProtocol::Rfc2217;
  std::string host;  // a name or an IPv4 address, or an IPv6 address without its brackets
  int port = 0;
};

// Whether `path` names a network port (by its scheme), valid or not.
bool isNetworkPortPath(const std::string& path);

// Checks and splits a network port's URL; a failure says what is wrong with it. User names and
// passwords are refused without being repeated, so that no credential reaches a log.
Status parseNetworkPort(const std::string& path, NetworkPort& port);

// `path` as it may be shown or logged: a URL's user and password are masked.
std::string shownPortPath(const std::string& path);

// "HOST:PORT", with an IPv6 address in brackets.
std::string describeEndpoint(const NetworkPort& port);

// What the description of a raw TCP port says about its line settings.
inline constexpr const char* kRawTcpLineText = "raw TCP: the line's rate is fixed by the server";

// A network port in a few words for a port list or tooltip ("RFC 2217 server 10.0.0.7:4001";
// a raw TCP port says its rate is the server's); empty for any other path.
std::string networkPortDescription(const std::string& path);

// Finds `host` for TCP `port` with `resolver` on a thread of its own (as an open does), waiting
// at most `timeoutMs`: a resolver that hangs is left to end alone. TimedOut when it had not
// answered by then; else the resolver's own result.
Status resolveTcpWithin(const TcpResolver& resolver, const std::string& host, int port,
                        int timeoutMs, std::vector<SocketAddress>& found);

// The identity of the device a network port leads to, for telling whether two URLs name one
// device whatever their scheme and however the host is spelt (rfc2217://localhost:4001,
// tcp://127.0.0.1:4001): one key per address the host stands for, with the port. The host is
// found within `timeoutMs`. Empty when `path` is no valid network port or its host is not
// found in time.
std::vector<std::string> networkDeviceAddresses(const std::string& path, int timeoutMs = 3000,
                                                const TcpResolver& resolver = resolveTcp);

// A closed device reaching network ports, finding hosts with `resolver`. Its open() never
// waits longer than one search tick (100 ms): a port not ready by then fails with Connecting
// (its text says which step it waits for) and the next open() of the same path goes on
// from there, each step within its time-out (finding the host 3 s, connecting 3 s, the
// server's set-up of the line 2 s). A close, or an open of another path, gives it up.
std::unique_ptr<SerialDevice> makeNetworkSerialDevice(Clock& clock,
                                                      TcpResolver resolver = resolveTcp);

// A device that opens network ports with `network` and every other path with `local`.
class PortSwitchingDevice final : public SerialDevice {
 public:
  PortSwitchingDevice(std::unique_ptr<SerialDevice> local, std::unique_ptr<SerialDevice> network)
      : local_(std::move(local)), network_(std::move(network)), active_(local_.get()) {}

  // Closes the device that held the last path when the other one takes this one; an
  // unfinished open of a network port goes on at the next open of the same path.
  Status open(const std::string& path, const LineSettings& settings) override;
  void close() override { active_->close(); }
  bool isOpen() const override { return active_->isOpen(); }
  void discardInput() override { active_->discardInput(); }
  void discardOutput() override { active_->discardOutput(); }
  int queuedCount() override { return active_->queuedCount(); }
  int read(std::uint8_t* data, int size) override { return active_->read(data, size); }
  int write(const std::uint8_t* data, int size) override { return active_->write(data, size); }
  void setRts(bool on) override { active_->setRts(on); }
  void setDtr(bool on) override { active_->setDtr(on); }
  bool waitForBytes(int count, std::int64_t timeoutMs) override {
    return active_->waitForBytes(count, timeoutMs);
  }
  std::string lastError() const override { return active_->lastError(); }
  std::string lineNote() const override { return active_->lineNote(); }

 private:
  std::unique_ptr<SerialDevice> local_;
  std::unique_ptr<SerialDevice> network_;
  SerialDevice* active_;
};

}  // namespace kinexa
