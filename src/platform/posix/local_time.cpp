/*
 * Gives the local wall-clock time to the minute, or empty text when conversion or formatting
 * fails.
 */
#include "platform/local_time.h"

#include <ctime>

namespace kinexa {

std::string localDateTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return {};
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0) return {};
  return text;
}

}  // namespace kinexa
