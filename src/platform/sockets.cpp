#include "platform/sockets.h"

#include <cerrno>
#include <cstring>

namespace kinexa {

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
