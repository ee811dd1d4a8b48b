/*
 * Connects to a host by trying its resolved addresses in order, and turns errno values into the
 * status codes and texts that callers see. The first connection to stand wins; otherwise the last
 * address's failure is returned. Code and text come from two separate switches joined in
 * socketFailure, so an errno value can have its own words and still count as Failed, as
 * EHOSTUNREACH does.
 */
#include "platform/sockets.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace kinexa {

Status connectTcp(const std::string& host, int port, int timeoutMs, SocketHandle& socket) {
  socket = kNoSocket;
  std::vector<SocketAddress> found;
  if (Status resolved = resolveTcp(host, port, found); !resolved.ok()) return resolved;
  // Returned as it is only when the resolver succeeds with an empty list.
  Status last = socketFailure(ECONNREFUSED);
  for (const SocketAddress& address : found) {
    SocketHandle attempt = kNoSocket;
    if (Status started = startConnect(address, attempt); !started.ok()) {
      last = std::move(started);
      continue;
    }
    Status progress;
    // Each address gets a deadline of its own: with 3000 ms, two silent addresses take about 6
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // The wait is clamped at 0, so an attempt whose time has run out is still polled once more
      // before it counts as timed out.
      progress =
          connectProgress(attempt, static_cast<int>(std::max<std::int64_t>(0, left.count())));
      if (progress.code != StatusCode::Connecting) break;
      if (left.count() <= 0) {
        progress = socketFailure(ETIMEDOUT);
        break;
      }
    }
    if (progress.ok()) {
      socket = attempt;
      return okStatus();
    }
    // A failed attempt's socket is closed before the next address is tried, so the caller only
    // ever receives a connected one, or kNoSocket.
    closeSocket(attempt);
    last = std::move(progress);
  }
  return last;
}

StatusCode socketStatusCode(int errnoValue) {
  switch (errnoValue) {
    case 0:
      return StatusCode::Ok;
    case ECONNREFUSED:
      return StatusCode::Refused;
    case ETIMEDOUT:
      return StatusCode::TimedOut;
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
      return StatusCode::Closed;
    default:
      return StatusCode::Failed;
  }
}

Status socketFailure(int errnoValue) {
  return failed(socketErrorText(errnoValue), socketStatusCode(errnoValue));
}

std::string socketErrorText(int errnoValue) {
  // Windows' C library has no words for the network's codes; these are glibc's.
  switch (errnoValue) {
    case ECONNREFUSED:
      return "Connection refused";
    case ECONNRESET:
      return "Connection reset by peer";
    case ECONNABORTED:
      return "Software caused connection abort";
    case ETIMEDOUT:
      return "Connection timed out";
    case EHOSTUNREACH:
      return "No route to host";
    case ENETUNREACH:
      return "Network is unreachable";
    case ENETDOWN:
      return "Network is down";
    case EADDRINUSE:
      return "Address already in use";
    case EADDRNOTAVAIL:
      return "Cannot assign requested address";
    case EAFNOSUPPORT:
      return "Address family not supported by protocol";
    case EPIPE:
      return "Broken pipe";
    case EACCES:
      return "Permission denied";
    default:
      return std::strerror(errnoValue);
  }
}

}  // namespace kinexa
