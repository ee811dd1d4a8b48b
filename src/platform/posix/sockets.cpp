// TCP sockets on POSIX: non-blocking sockets, waits in poll().
#include "platform/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <vector>

namespace kinexa {

namespace {

int fdOf(SocketHandle socket) {
  return static_cast<int>(socket);
}

// Turns off Nagle's algorithm, so a small write leaves at once instead of waiting for the
// acknowledgement of the one before. The result is ignored, since the connection works without it,
// only slower.
void setNoDelay(int fd) {
  const int on = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// "127.0.0.1:40123" or "[::1]:40123".
std::string describeAddress(const sockaddr_storage& address) {
  // The "?" stays as the host if inet_ntop fails. INET6_ADDRSTRLEN is long enough for either
  // family's text.
  char host[INET6_ADDRSTRLEN] = "?";
  if (address.ss_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &in6.sin6_addr, host, sizeof host);
    std::string out = "[";
    // The port is stored in network byte order: 40123 is 0x9CBB, which a little-endian machine
    // would print as 48028 without ntohs.
    out.append(host).append("]:").append(std::to_string(ntohs(in6.sin6_port)));
    return out;
  }
  const auto& in4 = reinterpret_cast<const sockaddr_in&>(address);
  inet_ntop(AF_INET, &in4.sin_addr, host, sizeof host);
  std::string out = host;
  out.append(1, ':').append(std::to_string(ntohs(in4.sin_port)));
  return out;
}

// On success the caller owns the list in `found` and must release it with freeaddrinfo; on failure
// there is nothing to free. Every lookup error becomes HostNotFound, with the resolver's own text.
Status resolve(const std::string& host, int port, bool passive, addrinfo*& found) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type, getaddrinfo would list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  const std::string service = std::to_string(port);
  if (const int err = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); err != 0)
    return failed(gai_strerror(err), StatusCode::HostNotFound);
  return okStatus();
}

}  // namespace

// Copies each resolved address into a SocketAddress of its own, in the resolver's order, so
// nothing in `found` points into the list freed at the end. Earlier contents of `found` are
// dropped even when the lookup fails.
Status resolveTcp(const std::string& host, int port, std::vector<SocketAddress>& found) {
  found.clear();
  addrinfo* list = nullptr;
  if (Status resolved = resolve(host, port, false, list); !resolved.ok()) return resolved;
  for (addrinfo* at = list; at; at = at->ai_next) {
    if (at->ai_addrlen > sizeof(SocketAddress::bytes)) continue;
    SocketAddress address;
    std::copy_n(reinterpret_cast<const std::uint8_t*>(at->ai_addr), at->ai_addrlen,
                address.bytes.begin());
    address.length = static_cast<int>(at->ai_addrlen);
    found.push_back(address);
  }
  freeaddrinfo(list);
  return okStatus();
}

// Only begins the connection: an ok status means it is under way or already made, and
// connectProgress() tells how it ends. `socket` holds a descriptor only on success, and the caller
// then has to close it.
Status startConnect(const SocketAddress& address, SocketHandle& socket) {
  socket = kNoSocket;
  sockaddr_storage target{};
  // The raw bytes go into a sockaddr_storage first, which is aligned for every address family and
  // lets the family be read back for socket().
  std::copy_n(address.bytes.begin(), std::min<std::size_t>(address.length, sizeof target),
              reinterpret_cast<std::uint8_t*>(&target));
  const int fd = ::socket(target.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return socketFailure(errno);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&target),
                static_cast<socklen_t>(address.length)) != 0 &&
      errno != EINPROGRESS) {
    // Saved first, because close() may overwrite errno.
    const int err = errno;
    ::close(fd);
    return socketFailure(err);
  }
  socket = fd;
  return okStatus();
}

// Reports Connecting while the outcome is open, so the caller can ask again. A negative timeout
// counts as 0; passed on to poll it would wait without end.
Status connectProgress(SocketHandle socket, int timeoutMs) {
  pollfd pending{fdOf(socket), POLLOUT, 0};
  const int ready = ::poll(&pending, 1, std::max(0, timeoutMs));
  if (ready == 0 || (ready < 0 && errno == EINTR)) return failed({}, StatusCode::Connecting);
  // A socket turns writable when the connection fails as well as when it succeeds; SO_ERROR tells
  // which. Reading it also clears it, so the reason is available only once.
  int err = 0;
  socklen_t size = sizeof err;
  if (ready < 0 || getsockopt(fdOf(socket), SOL_SOCKET, SO_ERROR, &err, &size) != 0)
    return socketFailure(errno);
  if (err != 0) return socketFailure(err);
  setNoDelay(fdOf(socket));
  return okStatus();
}

Status listenTcp(const std::string& address, int port, SocketHandle& socket, std::string& bound) {
  socket = kNoSocket;
  addrinfo* found = nullptr;
  if (Status resolved = resolve(address, port, true, found); !resolved.ok()) return resolved;
  // Reported if no address gets as far as a failing call; otherwise the error of the last attempt
  // replaces it.
  int err = EADDRNOTAVAIL;
  int fd = -1;
  for (addrinfo* at = found; at && fd < 0; at = at->ai_next) {
    fd = ::socket(at->ai_family, at->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, at->ai_protocol);
    if (fd < 0) {
      err = errno;
      continue;
    }
    // Lets a restarted program bind its port again while old connections on it are still in
    // TIME_WAIT.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, at->ai_addr, at->ai_addrlen) != 0 || ::listen(fd, 4) != 0) {
      err = errno;
      ::close(fd);
      // Back to -1, so the loop goes on to the next address and a closed descriptor is not taken
      // for the listener.
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) return socketFailure(err);
  sockaddr_storage local{};
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
  bound = describeAddress(local);
  socket = fd;
  return okStatus();
}

// Returns kNoSocket both when nobody is waiting and when accept fails, leaving `peer` untouched.
// Linux does not pass the listener's non-blocking mode on to the accepted socket, hence the flags.
SocketHandle acceptTcp(SocketHandle listener, std::string& peer) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  const int fd = ::accept4(fdOf(listener), reinterpret_cast<sockaddr*>(&address), &length,
                           SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return kNoSocket;
  setNoDelay(fd);
  peer = describeAddress(address);
  return fd;
}

// A UDP socket on the loopback address, connected to itself: what wakeSocket() sends arrives at
// the same socket and makes it readable, which ends a waitReadable() that includes it.
Status openWakeSocket(SocketHandle& socket) {
  socket = kNoSocket;
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return socketFailure(errno);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The order matters: bind with port 0 lets the kernel pick a free port, getsockname writes that
  // port into `address`, and connect then aims the socket at it.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    const int err = errno;
    ::close(fd);
    return socketFailure(err);
  }
  socket = fd;
  return okStatus();
}

void wakeSocket(SocketHandle socket) {
  const std::uint8_t wake = 1;
  // A failed send is ignored: if the buffer is full, earlier wake bytes are still unread and the
  // socket is readable anyway.
  [[maybe_unused]] const ssize_t sent = ::send(fdOf(socket), &wake, 1, MSG_NOSIGNAL);
}

// An ok status with `got` at 0 means nothing has arrived yet, while Closed means the peer ended
// its stream. `size` must be above 0, as a zero-length recv also returns 0 and would read as
// Closed.
Status receiveSome(SocketHandle socket, std::uint8_t* data, int size, int& got) {
  got = 0;
  for (;;) {
    const ssize_t n = ::recv(fdOf(socket), data, static_cast<std::size_t>(size), 0);
    if (n > 0) {
      got = static_cast<int>(n);
      return okStatus();
    }
    if (n == 0) return failed({}, StatusCode::Closed);
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return okStatus();
    return socketFailure(errno);
  }
}

// May take only part of the data: with 100 bytes given and `put` at 60, the caller still has to
// send the last 40. A full send buffer is ok with `put` at 0, the moment to use waitWritable().
Status sendSome(SocketHandle socket, const std::uint8_t* data, int size, int& put) {
  put = 0;
  for (;;) {
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error; the default SIGPIPE
    // would end the process.
    const ssize_t n = ::send(fdOf(socket), data, static_cast<std::size_t>(size), MSG_NOSIGNAL);
    if (n >= 0) {
      put = static_cast<int>(n);
      return okStatus();
    }
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return okStatus();
    return socketFailure(errno);
  }
}

// Returns how many sockets are ready, 0 on timeout or an interrupting signal, -1 on failure;
// `ready` is filled in each case. A hang-up or error also counts as ready, so that the next
// receive reports it.
int waitReadable(const SocketHandle* sockets, bool* ready, int count, int timeoutMs) {
  std::vector<pollfd> fds(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) fds[static_cast<std::size_t>(i)] = {fdOf(sockets[i]), POLLIN, 0};
  const int result = ::poll(fds.data(), fds.size(), std::max(0, timeoutMs));
  for (int i = 0; i < count; ++i)
    ready[i] = result > 0 && fds[static_cast<std::size_t>(i)].revents != 0;
  if (result < 0) return errno == EINTR ? 0 : -1;
  return result;
}

int waitWritable(SocketHandle socket, int timeoutMs) {
  pollfd pending{fdOf(socket), POLLOUT, 0};
  const int result = ::poll(&pending, 1, std::max(0, timeoutMs));
  // An interrupted wait looks like a timeout, so it may return 0 before `timeoutMs` has passed.
  if (result <= 0) return result < 0 && errno != EINTR ? -1 : 0;
  return (pending.revents & (POLLERR | POLLHUP | POLLNVAL)) ? -1 : 1;
}

// Linux does not keep TCP_QUICKACK set and may fall back to delayed acknowledgements, so one call
// does not last for the whole connection.
void acknowledgePromptly(SocketHandle socket) {
  const int on = 1;
  setsockopt(fdOf(socket), IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

// The handle comes by value and the caller's copy keeps its number, which the kernel may soon give
// to another descriptor: it must not be used or closed again.
void closeSocket(SocketHandle socket) {
  if (socket == kNoSocket) return;
  ::shutdown(fdOf(socket), SHUT_RDWR);
  ::close(fdOf(socket));
}

}  // namespace kinexa
