// Time source of the tool: a monotonic millisecond counter and a sleep.
// The virtual clock lets tests run minutes of drive time in milliseconds.
#pragma once

#include <cstdint>

namespace kinexa {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; never goes backwards.
  virtual std::int64_t nowMs() = 0;
  // Microseconds on the same time base, for sub-millisecond wire timing.
  virtual std::int64_t nowUs() = 0;
  virtual void sleepMs(std::int64_t ms) = 0;
  // Sleeps until the clock reads at least `us` microseconds.
  virtual void sleepUntilUs(std::int64_t us) = 0;
};

// Monotonic clock of the machine (CLOCK_MONOTONIC).
class RealClock final : public Clock {
 public:
  std::int64_t nowMs() override;
  std::int64_t nowUs() override;
  void sleepMs(std::int64_t ms) override;
  void sleepUntilUs(std::int64_t us) override;
};

// Advances only when somebody waits on it.
class VirtualClock final : public Clock {
 public:
  std::int64_t nowMs() override { return nowUs_ / 1000; }
  std::int64_t nowUs() override { return nowUs_; }
  void sleepMs(std::int64_t ms) override {
    if (ms > 0) nowUs_ += ms * 1000;
  }
  void sleepUntilUs(std::int64_t us) override {
    if (us > nowUs_) nowUs_ = us;
  }

 private:
  std::int64_t nowUs_ = 0;
};

}  // namespace kinexa
