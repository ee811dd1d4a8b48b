// Why a port did not open, in the same words on every system.
#include <cerrno>
#include <string>

#include <gtest/gtest.h>

#include "platform/system_serial.h"

namespace kinexa::test {
namespace {

TEST(OpenErrorText, NamesTheSameReasonsOnEverySystem) {
  const struct {
    int errnoValue;
    const char* words;
  } cases[] = {
      {ENOENT, "no such device"},
      {ENODEV, "no such device"},
      {ENXIO, "no such device"},
      {EBUSY, "in use by another program"},
      {ENOTTY, "not a serial device"},
      {EISDIR, "is a directory"},
      {EWOULDBLOCK, "in use by another program"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(openErrorText(c.errnoValue, "/no/such/port"), c.words) << c.errnoValue;
  }
  // A denied port says so, with this system's advice after it where it has one.
  for (const int denied : {EACCES, EPERM}) {
    const std::string text = openErrorText(denied, "/no/such/port");
    const std::string advice = permissionAdvice("/no/such/port");
    EXPECT_EQ(text, advice.empty() ? "permission denied" : "permission denied: " + advice);
  }
}

}  // namespace
}  // namespace kinexa::test
