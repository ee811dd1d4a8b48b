/*
 * Turns the errno value of a failed open into a status code and words for the operator. The two
 * switches group the same values and have to change together, or code and text would disagree.
 */
#include "platform/system_serial.h"

#include <cerrno>
#include <cstring>

namespace kinexa {

std::string openErrorText(int errnoValue, const std::string& path) {
  switch (errnoValue) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return "no such device";
    case EACCES:
    case EPERM: {
      const std::string advice = permissionAdvice(path);
      // The advice is appended only when there is some, so the text never ends in a bare colon.
      return advice.empty() ? "permission denied" : "permission denied: " + advice;
    }
    case EBUSY:
    // A non-blocking lock attempt reports this when the lock is already held.
    case EWOULDBLOCK:
      return "in use by another program";
    case ENOTTY:
      return "not a serial device";
    case EISDIR:
      return "is a directory";
    default:
      return std::strerror(errnoValue);
  }
}

Status openFailure(int errnoValue, const std::string& path) {
  // Stays Failed for values not listed below, whose text is then strerror's.
  StatusCode code = StatusCode::Failed;
  switch (errnoValue) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      code = StatusCode::Absent;
      break;
    case EACCES:
    case EPERM:
      code = StatusCode::NoPermission;
      break;
    case EBUSY:
    case EWOULDBLOCK:
      code = StatusCode::InUse;
      break;
    case ENOTTY:
      code = StatusCode::NotSerial;
      break;
    case EISDIR:
      code = StatusCode::IsFolder;
      break;
  }
  return failed(openErrorText(errnoValue, path), code);
}

}  // namespace kinexa
