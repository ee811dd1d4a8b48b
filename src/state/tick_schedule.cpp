#include "state/tick_schedule.h"

#include <algorithm>

namespace kinexa {

namespace {

bool running(bool enabled, int intervalMs) {
  return enabled && intervalMs > 0;
}

std::int64_t toUs(int intervalMs) {
  return std::int64_t{intervalMs} * 1000;
}

}  // namespace

void followTimer(TickSchedule& schedule, bool enabled, int intervalMs, std::int64_t nowUs) {
  if (!running(enabled, intervalMs)) {
    schedule.nextDueUs = TickSchedule::kNotDue;
  } else if (schedule.nextDueUs == TickSchedule::kNotDue) {
    schedule.nextDueUs = nowUs + toUs(intervalMs);
  }
}

void tickDone(TickSchedule& schedule, bool enabled, int intervalMs, std::int64_t nowUs) {
  if (!running(enabled, intervalMs)) {
    schedule.nextDueUs = TickSchedule::kNotDue;
    return;
  }
  // A tick run without a due time (started by hand) counts from its end.
  const std::int64_t lastDueUs =
      schedule.nextDueUs == TickSchedule::kNotDue ? nowUs : schedule.nextDueUs;
  // Late: one tick at once, and the cadence counts on from that one.
  schedule.nextDueUs = std::max(lastDueUs + toUs(intervalMs), nowUs);
}

std::int64_t nextDueUs(const TickSchedule& schedule) {
  return schedule.nextDueUs;
}

int msUntilDue(const TickSchedule& schedule, std::int64_t nowUs) {
  if (schedule.nextDueUs == TickSchedule::kNotDue) return -1;
  const std::int64_t waitUs = std::max<std::int64_t>(schedule.nextDueUs - nowUs, 0);
  return static_cast<int>(std::min<std::int64_t>((waitUs + 999) / 1000, 1 << 30));
}

}  // namespace kinexa
