// TCP sockets on Windows: Winsock 2, non-blocking sockets, waits in select(), which (unlike
// WSAPoll on older systems) also reports a connection attempt that failed.
#include "platform/sockets.h"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on

#include <algorithm>
#include <cerrno>
#include <mutex>

#ifndef WSA_FLAG_NO_HANDLE_INHERIT
// For SDK headers that lack the flag: it keeps child processes from inheriting the socket.
#define WSA_FLAG_NO_HANDLE_INHERIT 0x80
#endif
#ifndef SIO_TCP_SET_ACK_FREQUENCY
#define SIO_TCP_SET_ACK_FREQUENCY _WSAIOW(IOC_VENDOR, 23)
#endif

namespace kinexa {

namespace {

// Winsock must be started once in a process before its first call; it stays up until the
// process ends.
bool winsockReady() {
  // The outcome of the one start is kept for every later caller: a failed start is not tried
  // again. Threads that come during the start wait in call_once() until `ready` is set.
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] {
    WSADATA data{};
    ready = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  });
  return ready;
}

SOCKET sockOf(SocketHandle socket) {
  return static_cast<SOCKET>(socket);
}

// Winsock numbers its errors apart from errno, so each code passes through here before it is
// compared or reported. Codes without a case become EIO.
int errnoOf(int wsaError) {
  switch (wsaError) {
    case WSAECONNREFUSED:
      return ECONNREFUSED;
    case WSAETIMEDOUT:
      return ETIMEDOUT;
    // A connection that keep-alive found broken is reported like one the peer reset.
    case WSAECONNRESET:
    case WSAENETRESET:
      return ECONNRESET;
    case WSAECONNABORTED:
      return ECONNABORTED;
    case WSAEHOSTUNREACH:
    case WSAEHOSTDOWN:
      return EHOSTUNREACH;
    case WSAENETUNREACH:
      return ENETUNREACH;
    case WSAENETDOWN:
      return ENETDOWN;
    case WSAEADDRINUSE:
      return EADDRINUSE;
    case WSAEADDRNOTAVAIL:
      return EADDRNOTAVAIL;
    case WSAEAFNOSUPPORT:
      return EAFNOSUPPORT;
    case WSAEACCES:
      return EACCES;
    case WSAEWOULDBLOCK:
      return EWOULDBLOCK;
    case WSAEINPROGRESS:
      return EINPROGRESS;
    case WSAESHUTDOWN:
      return EPIPE;
    case WSAEINTR:
      return EINTR;
    default:
      return EIO;
  }
}

// Read this before any other Winsock call, closesocket() included, as that call may replace the
// thread's last error.
int lastErrno() {
  return errnoOf(WSAGetLastError());
}

void setNoDelay(SOCKET s) {
  const BOOL on = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

// Windows holds an acknowledgement up to 200 ms; a server that sends a short answer and then
// the drive's reply, with Nagle's delay on, waits for it before the reply goes out. Systems
// that do not know the setting keep their delay.
void acknowledgeEverySegment(SOCKET s) {
  // One segment per acknowledgement, so none is held back to be joined with a later one.
  DWORD frequency = 1;
  DWORD returned = 0;
  // The result is not looked at: without the setting the connection still works, only slower.
  WSAIoctl(s, SIO_TCP_SET_ACK_FREQUENCY, &frequency, sizeof frequency, nullptr, 0, &returned,
           nullptr, nullptr);
}

// Makes a socket that child processes do not inherit and that never blocks; the waits are left to
// select(). On INVALID_SOCKET the caller can still read the error with lastErrno().
SOCKET newSocket(int family, int type, int protocol) {
  const SOCKET s = WSASocketW(family, type, protocol, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return s;
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  return s;
}

std::string describeAddress(const sockaddr_storage& address) {
  char host[INET6_ADDRSTRLEN] = "?";
  if (address.ss_family == AF_INET6) {
    auto in6 = reinterpret_cast<const sockaddr_in6&>(address);
    inet_ntop(AF_INET6, &in6.sin6_addr, host, sizeof host);
    std::string out = "[";
    out.append(host).append("]:").append(std::to_string(ntohs(in6.sin6_port)));
    return out;
  }
  auto in4 = reinterpret_cast<const sockaddr_in&>(address);
  inet_ntop(AF_INET, &in4.sin_addr, host, sizeof host);
  std::string out = host;
  out.append(1, ':').append(std::to_string(ntohs(in4.sin_port)));
  return out;
}

// The resolver's failures in the words of Linux's resolver.
std::string resolverText(int error) {
  switch (error) {
    case WSAHOST_NOT_FOUND:
    case WSANO_DATA:
      return "Name or service not known";
    case WSATRY_AGAIN:
      return "Temporary failure in name resolution";
    default:
      return "Non-recoverable failure in name resolution";
  }
}

// On success the caller owns the list in `found` and must release it with freeaddrinfo(); on
// failure there is nothing to release. The call blocks until the resolver answers.
Status resolve(const std::string& host, int port, bool passive, addrinfo*& found) {
  if (!winsockReady()) return failed("the system's network (Winsock) cannot be started");
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  // The service is always a decimal port, so no service name is looked up.
  hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
  const std::string service = std::to_string(port);
  if (const int err = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); err != 0)
    return failed(resolverText(err), StatusCode::HostNotFound);
  return okStatus();
}

// Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us. A negative
// timeout becomes 0, a look without waiting, not an endless wait.
timeval timeoutOf(int timeoutMs) {
  const int ms = std::max(0, timeoutMs);
  return timeval{ms / 1000, (ms % 1000) * 1000};
}

}  // namespace

// Copies the resolver's addresses, in its order, into values that outlive its list, so that a
// caller can try them one after another with startConnect().
Status resolveTcp(const std::string& host, int port, std::vector<SocketAddress>& found) {
  found.clear();
  addrinfo* list = nullptr;
  if (Status resolved = resolve(host, port, false, list); !resolved.ok()) return resolved;
  for (addrinfo* at = list; at; at = at->ai_next) {
    // An address larger than the room for it is left out rather than cut short.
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

// Success means only that the attempt has begun: connectProgress() tells how it ends. `socket`
// stays kNoSocket on failure, so the caller then has nothing to close.
Status startConnect(const SocketAddress& address, SocketHandle& socket) {
  socket = kNoSocket;
  if (!winsockReady()) return failed("the system's network (Winsock) cannot be started");
  sockaddr_storage target{};
  // Copied into a sockaddr_storage, which has the alignment that a plain byte array need not have.
  std::copy_n(address.bytes.begin(),
              std::min<std::size_t>(static_cast<std::size_t>(address.length), sizeof target),
              reinterpret_cast<std::uint8_t*>(&target));
  const SOCKET s = newSocket(target.ss_family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    const int err = lastErrno();
    return socketFailure(err);
  }
  if (::connect(s, reinterpret_cast<const sockaddr*>(&target), address.length) != 0) {
    const int err = lastErrno();
    // A non-blocking connect normally reports that it would block; the attempt then goes on in the
    // background.
    if (err != EWOULDBLOCK && err != EINPROGRESS) {
      closesocket(s);
      return socketFailure(err);
    }
  }
  socket = static_cast<SocketHandle>(s);
  return okStatus();
}

// Can be called again as long as it returns Connecting, which means the wait ran out with no
// outcome yet. It does not close the socket on failure; that is left to the caller.
Status connectProgress(SocketHandle socket, int timeoutMs) {
  const SOCKET s = sockOf(socket);
  fd_set writable;
  fd_set failedSet;
  FD_ZERO(&writable);
  FD_ZERO(&failedSet);
  FD_SET(s, &writable);
  // Winsock reports a failed attempt in the exception set and a finished one in the writable set;
  // without this set a refused connection would look like one still in progress.
  FD_SET(s, &failedSet);
  timeval timeout = timeoutOf(timeoutMs);
  // Winsock ignores the first argument, which other systems need as the highest descriptor plus
  // one.
  const int ready = select(0, nullptr, &writable, &failedSet, &timeout);
  if (ready == 0) return failed({}, StatusCode::Connecting);
  if (ready < 0) return socketFailure(lastErrno());
  int err = 0;
  int size = sizeof err;
  // The socket's pending error is the reason of the failed attempt, as a Winsock code, hence
  // errnoOf() below.
  if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &size) != 0)
    return socketFailure(lastErrno());
  if (err != 0) return socketFailure(errnoOf(err));
  // The attempt failed but left no error code, so it is reported as refused.
  if (FD_ISSET(s, &failedSet)) return socketFailure(ECONNREFUSED);
  setNoDelay(s);
  acknowledgeEverySegment(s);
  return okStatus();
}

// Tries the resolved addresses in order and keeps the first that can be both bound and listened
// on. When none can, the error of the last attempt is returned.
Status listenTcp(const std::string& address, int port, SocketHandle& socket, std::string& bound) {
  socket = kNoSocket;
  addrinfo* found = nullptr;
  if (Status resolved = resolve(address, port, true, found); !resolved.ok()) return resolved;
  // Reported when the list holds no address to try.
  int err = EADDRNOTAVAIL;
  SOCKET s = INVALID_SOCKET;
  for (addrinfo* at = found; at && s == INVALID_SOCKET; at = at->ai_next) {
    s = newSocket(at->ai_family, at->ai_socktype, at->ai_protocol);
    if (s == INVALID_SOCKET) {
      err = lastErrno();
      continue;
    }
    // Windows' SO_REUSEADDR would let another program take the port over; this keeps it ours.
    const BOOL on = TRUE;
    setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
    if (::bind(s, at->ai_addr, static_cast<int>(at->ai_addrlen)) != 0 || ::listen(s, 4) != 0) {
      // Saved before closesocket() can replace it. Resetting `s` lets the loop go on to the next
      // address.
      err = lastErrno();
      closesocket(s);
      s = INVALID_SOCKET;
    }
  }
  freeaddrinfo(found);
  if (s == INVALID_SOCKET) return socketFailure(err);
  sockaddr_storage local{};
  int length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&local), &length);
  bound = describeAddress(local);
  socket = static_cast<SocketHandle>(s);
  return okStatus();
}

// Returns kNoSocket for any failure, also when no connection waits on a non-blocking listener;
// `peer` is then left unchanged.
SocketHandle acceptTcp(SocketHandle listener, std::string& peer) {
  sockaddr_storage address{};
  int length = sizeof address;
  const SOCKET s = ::accept(sockOf(listener), reinterpret_cast<sockaddr*>(&address), &length);
  if (s == INVALID_SOCKET) return kNoSocket;
  // Set here again because the socket comes from accept() and not from newSocket(), which
  // otherwise sees to non-blocking mode and inheritance.
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  setNoDelay(s);
  peer = describeAddress(address);
  return static_cast<SocketHandle>(s);
}

// Makes a UDP socket connected to itself: what wakeSocket() sends on it arrives on it, which ends
// a waitReadable() that includes it. Winsock's select() takes only sockets, so a pipe could not
// serve here.
Status openWakeSocket(SocketHandle& socket) {
  socket = kNoSocket;
  if (!winsockReady()) return failed("the system's network (Winsock) cannot be started");
  const SOCKET s = newSocket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    const int err = lastErrno();
    return socketFailure(err);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  // Port 0 lets the system pick a free port, getsockname() reads which one, and connect() aims the
  // socket at it. The order matters, as the port is unknown before the bind. Once connected, it
  // receives only datagrams from its own address.
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::connect(s, reinterpret_cast<sockaddr*>(&address), length) != 0) {
    const int err = lastErrno();
    closesocket(s);
    return socketFailure(err);
  }
  socket = static_cast<SocketHandle>(s);
  return okStatus();
}

// The result is not looked at: if unread datagrams leave no room for this one, they already make
// the socket readable.
void wakeSocket(SocketHandle socket) {
  const char wake = 1;
  ::send(sockOf(socket), &wake, 1, 0);
}

// Success with `got` at 0 means that nothing has arrived yet; the peer's orderly end comes as
// Closed instead. A caller must therefore check both the status and `got`.
Status receiveSome(SocketHandle socket, std::uint8_t* data, int size, int& got) {
  got = 0;
  const int n = ::recv(sockOf(socket), reinterpret_cast<char*>(data), size, 0);
  if (n > 0) {
    got = n;
    return okStatus();
  }
  if (n == 0) return failed({}, StatusCode::Closed);
  const int err = lastErrno();
  if (err == EWOULDBLOCK) return okStatus();
  return socketFailure(err);
}

// May take only part of the data: the caller sends the rest from data + put. Success with `put` at
// 0 means the send buffer is full, and waitWritable() can wait for room.
Status sendSome(SocketHandle socket, const std::uint8_t* data, int size, int& put) {
  put = 0;
  const int n = ::send(sockOf(socket), reinterpret_cast<const char*>(data), size, 0);
  if (n >= 0) {
    put = n;
    return okStatus();
  }
  const int err = lastErrno();
  if (err == EWOULDBLOCK) return okStatus();
  return socketFailure(err);
}

// Returns the number of readable sockets, 0 on timeout or -1 on failure, and fills ready[] in each
// case. `count` must be at least 1, as Winsock's select() fails when it gets no socket at all.
int waitReadable(const SocketHandle* sockets, bool* ready, int count, int timeoutMs) {
  fd_set readable;
  FD_ZERO(&readable);
  // A Winsock fd_set is a list of at most FD_SETSIZE sockets, so the count is limited, not the
  // handle's value.
  for (int i = 0; i < count && i < FD_SETSIZE; ++i) FD_SET(sockOf(sockets[i]), &readable);
  timeval timeout = timeoutOf(timeoutMs);
  const int result = select(0, &readable, nullptr, nullptr, &timeout);
  // After a timeout or a failure every entry becomes false, so no old value stays in the array.
  for (int i = 0; i < count; ++i) ready[i] = result > 0 && FD_ISSET(sockOf(sockets[i]), &readable);
  return result < 0 ? -1 : result;
}

// Returns 1 when the socket can take data, 0 on timeout and -1 on failure. A socket in both sets
// counts as failed.
int waitWritable(SocketHandle socket, int timeoutMs) {
  fd_set writable;
  fd_set failedSet;
  FD_ZERO(&writable);
  FD_ZERO(&failedSet);
  FD_SET(sockOf(socket), &writable);
  FD_SET(sockOf(socket), &failedSet);
  timeval timeout = timeoutOf(timeoutMs);
  const int result = select(0, nullptr, &writable, &failedSet, &timeout);
  if (result <= 0) return result < 0 ? -1 : 0;
  return FD_ISSET(sockOf(socket), &failedSet) ? -1 : 1;
}

void acknowledgePromptly(SocketHandle) {
}  // acknowledgeEverySegment() holds for the whole connection

// Accepts kNoSocket, so a caller may close a socket that was never opened. The shutdown ends both
// directions before the handle is released.
void closeSocket(SocketHandle socket) {
  if (socket == kNoSocket) return;
  ::shutdown(sockOf(socket), SD_BOTH);
  closesocket(sockOf(socket));
}

}  // namespace kinexa
