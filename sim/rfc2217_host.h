// Serves one simulated drive on a TCP port as a serial device server does: telnet with the
// COM-PORT-OPTION (see sim/rfc2217_server.h). The client's line settings are the ones the
// drive hears at: it answers only while they match its baud rate and 8N1, with the timing and
// faults of PtyHost. One client at a time; another is told so and closed, and the next may
// connect once the first has gone.
//
// Its --log has PtyHost's events ("serve rfc2217://ADDR:PORT SETTINGS", line, rx, tx,
// disconnect) and these: "client ADDR:PORT" (connected), "client gone", "purge N" (PURGE-DATA
// asked), "dtr on|off" and "rts on|off" (as the tool's log names them) and "refused
// ADDR:PORT" (a second client).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/logging_serial.h"
#include "platform/sockets.h"
#include "sim/rfc2217_server.h"
#include "sim/simulated_drive.h"

namespace kinexa::sim {

// What a second client reads before it is closed.
inline constexpr const char* kBusyMessage = "kinexa-drive-sim: busy with another client\r\n";

class Rfc2217Host {
 public:
  explicit Rfc2217Host(SimulatedDrive& drive);
  ~Rfc2217Host();
  Rfc2217Host(const Rfc2217Host&) = delete;
  Rfc2217Host& operator=(const Rfc2217Host&) = delete;

  // Listens on `address` (a numeric address or a name) and `port` (0: one the system
  // chooses). A failure says what could not be done and why (HostNotFound for an address the
  // resolver does not know).
  Status listen(const std::string& address, int port);
  // The port listened on (the real one after port 0); 0 before listen().
  int port() const { return port_; }
  // "rfc2217://127.0.0.1:40123" ("[::1]" for IPv6), what a client names; empty before listen().
  const std::string& url() const { return url_; }

  // Serves until stop(), until `keepRunning` returns false (asked at least every 100 ms),
  // or until a Disconnect fault closes the connection (and the port). Returns 0, or 1 after
  // a disconnect.
  int serve(const std::function<bool()>& keepRunning = {});
  // serve() on a thread of its own, after listen(); false when not listening.
  bool start();
  void stop();
  bool disconnected() const { return disconnected_; }

  // As PtyHost::openLog: after listen(), before serving.
  Status openLog(const std::string& path);
  // Told (on the serving thread) of each client refused, one line without newline; stderr
  // when none is set.
  void setNoticeHandler(std::function<void(const std::string&)> handler);

  void setCommandListener(std::function<void(const CommandRecord&)> listener);
  std::vector<CommandRecord> commandLog() const;
  void withDrive(const std::function<void(SimulatedDrive&)>& action);

 private:
  struct Outgoing {
    std::int64_t dueUs;
    std::string bytes;
  };

  void acceptClient();
  void dropClient();
  // Feeds what the client sent; false when the drive vanished.
  bool receiveFromClient(const std::uint8_t* data, std::size_t size);
  void sendToClient(const std::string& bytes);
  bool lineMatchesDrive();
  void notice(const std::string& text);
  void closeAll();

  SimulatedDrive& drive_;
  mutable std::mutex mutex_;  // guards drive_ between the serving thread and callers
  std::function<void(const CommandRecord&)> listener_;
  std::function<void(const std::string&)> noticeHandler_;
  CommunicationLog log_;
  std::string loggedSettings_;
  std::string url_;
  std::string clientName_;
  int port_ = 0;
  SocketHandle listenSocket_ = kNoSocket;
  SocketHandle client_ = kNoSocket;
  SocketHandle wake_ = kNoSocket;  // stop() ends a wait through it
  Rfc2217Server telnet_;           // the present client's connection
  std::deque<Outgoing> outgoing_;  // drive replies in due order
  std::int64_t lineFreeUs_ = 0;
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> disconnected_{false};
  std::thread thread_;
};

}  // namespace kinexa::sim
