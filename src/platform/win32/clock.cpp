#include <windows.h>

#include "platform/clock.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace kinexa {

namespace {

std::int64_t counterFrequency() {
  LARGE_INTEGER frequency{};
  QueryPerformanceFrequency(&frequency);  // fixed at boot, never zero since Windows XP
  return frequency.QuadPart;
}

// The waitable timer of the calling thread, made at its first sleep and kept for the thread's
// life: a poll sleeps several times a tick, and under wine each timer made and closed is two
// more requests to its server. Null when the system gives none.
struct ThreadTimer {
  HANDLE handle = nullptr;
  ThreadTimer() {
    handle = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                    TIMER_ALL_ACCESS);
    if (handle == nullptr) handle = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  }
  ~ThreadTimer() {
    if (handle != nullptr) CloseHandle(handle);
  }
  ThreadTimer(const ThreadTimer&) = delete;
  ThreadTimer& operator=(const ThreadTimer&) = delete;
};

// Sleeps about `us` microseconds in the system. A high-resolution waitable timer keeps the
// tick schedule to well under a millisecond; where the system has none, a plain timer (at the
// system's timer resolution) takes its place.
void sleepForUs(std::int64_t us) {
  thread_local ThreadTimer timer;
  LARGE_INTEGER due{};
  due.QuadPart = -us * 10;  // relative, in 100 ns units
  if (timer.handle != nullptr && SetWaitableTimer(timer.handle, &due, 0, nullptr, nullptr, FALSE))
    WaitForSingleObject(timer.handle, INFINITE);
  else
    Sleep(static_cast<DWORD>((us + 999) / 1000));
}

}  // namespace

std::int64_t RealClock::nowUs() {
  static const std::int64_t frequency = counterFrequency();
  LARGE_INTEGER counter{};
  QueryPerformanceCounter(&counter);
  // Whole seconds and the rest apart, so that the product cannot overflow.
  return counter.QuadPart / frequency * 1000000 +
         counter.QuadPart % frequency * 1000000 / frequency;
}

void RealClock::sleepUntilUs(std::int64_t us) {
  // A day at most per wait, so that the timer's due time cannot overflow.
  constexpr std::int64_t kLongestWaitUs = std::int64_t{86400} * 1000000;
  for (;;) {
    const std::int64_t remainingUs = us - nowUs();
    if (remainingUs <= 0) return;
    sleepForUs(remainingUs < kLongestWaitUs ? remainingUs : kLongestWaitUs);
  }
}

}  // namespace kinexa
