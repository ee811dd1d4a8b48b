#include "platform/clock.h"

namespace kinexa {

// Both on the system's microsecond clock (posix/clock.cpp, win32/clock.cpp).
std::int64_t RealClock::nowMs() {
  return nowUs() / 1000;
}

void RealClock::sleepMs(std::int64_t ms) {
  if (ms > 0) sleepUntilUs(nowUs() + ms * 1000);
}

}  // namespace kinexa
