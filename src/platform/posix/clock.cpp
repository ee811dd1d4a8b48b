/*
 * Both methods use the monotonic clock in microseconds, so setting the wall clock moves no
 * deadline.
 */
#include "platform/clock.h"

#include <time.h>

#include <cerrno>

namespace kinexa {

std::int64_t RealClock::nowUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return std::int64_t{ts.tv_sec} * 1000000 + ts.tv_nsec / 1000;
}

// The wake time is absolute, so restarting after a signal adds no delay.
void RealClock::sleepUntilUs(std::int64_t us) {
  timespec ts{};
  ts.tv_sec = us / 1000000;
  ts.tv_nsec = (us % 1000000) * 1000;
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
  }
}

}  // namespace kinexa
