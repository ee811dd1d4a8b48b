// TCP sockets behind one small interface: BSD sockets on POSIX, Winsock on Windows. The
// network serial device (network_serial.cpp) and the simulated drive's network host build on
// it unchanged on both systems. Every socket is non-blocking; every wait sleeps in the
// system's poll() or select(), never in a loop.
//
// Failures are a Status (Refused, TimedOut, Closed, HostNotFound, or Failed) with the system's
// reason in the words Linux uses, so a message reads the same on every system.
#pragma once

#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/status.h"

namespace kinexa {

using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kNoSocket = -1;

// One address a host name stands for, as the system's socket calls take it (a copy of its
// sockaddr).
struct SocketAddress {
  std::array<std::uint8_t, 128> bytes{};
  int length = 0;
};

// Finds the addresses of `host` (a name or a numeric address) for TCP `port` with the
// system's resolver: code HostNotFound, the text the resolver's. A name can keep it waiting
// as long as the name servers do, so a caller that must not wait runs it on a thread of its
// own (the network serial device does).
Status resolveTcp(const std::string& host, int port, std::vector<SocketAddress>& found);

// A resolver as resolveTcp: the network serial device takes one, so tests can stand in a slow
// or silent one.
using TcpResolver =
    std::function<Status(const std::string& host, int port, std::vector<SocketAddress>& found)>;

// Starts connecting a new non-blocking socket to `address` and returns at once; `socket` is set
// on success and the connection goes on in the background (connectProgress tells).
Status startConnect(const SocketAddress& address, SocketHandle& socket);

// Waits up to `timeoutMs` for the connection started on `socket`: Ok once it stands (Nagle's
// delay then off), Connecting (no text) while it is still under way, or why it failed.
Status connectProgress(SocketHandle socket, int timeoutMs);

// Finds `host` (a name or a numeric address) and connects to `port` within `timeoutMs`,
// trying each address found; the name's resolution is not bounded by it. Codes: HostNotFound (the
// text is the resolver's), Refused, TimedOut, or another with the system's reason. The socket is
// non-blocking, with Nagle's delay off.
Status connectTcp(const std::string& host, int port, int timeoutMs, SocketHandle& socket);

// Listens on `address` (a numeric address or a name) and `port` (0: one the system
// chooses), at most a few clients waiting. `bound` becomes "127.0.0.1:40123" or
// "[::1]:40123". Only the simulated drive listens; the tool itself only connects.
Status listenTcp(const std::string& address, int port, SocketHandle& socket, std::string& bound);

// Takes a waiting client, non-blocking with Nagle's delay off, or kNoSocket; `peer` as
// listenTcp's `bound`.
SocketHandle acceptTcp(SocketHandle listener, std::string& peer);

// A datagram socket on loopback that sends to itself: wakeSocket() makes it readable from
// another thread, so a wait on it and other sockets can be ended at once.
Status openWakeSocket(SocketHandle& socket);
void wakeSocket(SocketHandle socket);

// Takes up to `size` bytes that arrived into `data`; `got` is their count, 0 when nothing
// waits. Closed without a text when the peer closed, or the failure of the connection.
Status receiveSome(SocketHandle socket, std::uint8_t* data, int size, int& got);

// Hands up to `size` bytes to the system; `put` is the count it took, 0 when its buffer is
// full. The failure of the connection otherwise. Never raises SIGPIPE.
Status sendSome(SocketHandle socket, const std::uint8_t* data, int size, int& put);

// Sleeps until one of `count` sockets can be read (a closed or failed one counts), or
// `timeoutMs` passes. `ready[i]` tells which; returns how many, 0 on time-out, -1 on failure.
int waitReadable(const SocketHandle* sockets, bool* ready, int count, int timeoutMs);

// Sleeps until `socket` can take more bytes: 1, 0 on time-out, -1 when it failed or closed.
int waitWritable(SocketHandle socket, int timeoutMs);

// Acknowledges received data at once where the system lets a socket ask for that (Linux's
// TCP_QUICKACK); a no-op elsewhere.
void acknowledgePromptly(SocketHandle socket);

// Ends the connection both ways and frees the socket; kNoSocket is ignored.
void closeSocket(SocketHandle socket);

// The failure of an errno value a socket call set: its code (Refused for ECONNREFUSED,
// TimedOut for ETIMEDOUT, Closed for a reset or broken connection, else Failed) and
// socketErrorText's words.
StatusCode socketStatusCode(int errnoValue);
Status socketFailure(int errnoValue);

// The reason for an errno value in Linux's words ("Connection refused"), for the codes a
// connection meets; the C library's text for others.
std::string socketErrorText(int errnoValue);

}  // namespace kinexa
