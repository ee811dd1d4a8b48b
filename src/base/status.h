// The outcome of a core function that can fail: a code and, on failure, the reason in words
// an operator can read. Code 0 is success; each module names its other codes (files.h:
// kFileAbsent, kFileFailed). No exceptions cross the core: a caller looks at the code, and
// shows or passes on the text.
#pragma once

#include <string>
#include <utility>

namespace kinexa {

inline constexpr int kStatusOk = 0;
inline constexpr int kStatusFailed = -1;  // the common failure, when a module names no other

struct Status {
  int code = kStatusOk;
  std::string text;  // why it failed; empty on success

  bool ok() const { return code == kStatusOk; }
};

inline Status okStatus() {
  return {};
}
inline Status failed(std::string text, int code = kStatusFailed) {
  return {code, std::move(text)};
}

}  // namespace kinexa
