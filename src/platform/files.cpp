/*
 * Turns the functions that report a code and a separate reason into calls that return one Status.
 * Each wrapper passes an empty string down for the reason and lets statusOf join it to the code,
 * while output parameters go straight through.
 */
#include "platform/files.h"

#include "platform/system_files.h"

namespace kinexa {

namespace {

Status statusOf(int code, std::string& error) {
  // Only a failure carries text: with any other code, such as kFileAbsent, whatever the string
  // holds is dropped.
  if (code != kFileFailed) return {code, {}};
  return {code, std::move(error)};
}

}  // namespace

Status checkRegularOrAbsent(const std::string& path) {
  std::string error;
  const int code = checkRegularOrAbsentWithReason(path, error);
  return statusOf(code, error);
}

Status readFileStart(const std::string& path, std::size_t maxBytes,
                     std::vector<std::uint8_t>& bytes) {
  std::string error;
  const int code = readFileStartWithReason(path, maxBytes, bytes, error);
  return statusOf(code, error);
}

Status writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::string error;
  const int code = writeFileAtomicallyWithReason(path, bytes, error);
  return statusOf(code, error);
}

Status regularFileSize(const std::string& path, std::uint64_t& size) {
  std::string error;
  const int code = regularFileSizeWithReason(path, size, error);
  return statusOf(code, error);
}

Status openAppendLog(const std::string& path, std::FILE*& file) {
  std::string error;
  const int code = openAppendLogWithReason(path, file, error);
  return statusOf(code, error);
}

}  // namespace kinexa
