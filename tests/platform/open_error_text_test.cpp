// Why a port did not open, in the same words on every system.
#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/status_checks.h"
#include "platform/system_serial.h"

namespace kinexa::test {
namespace {

TEST(OpenErrorText, NamesTheSameReasonsOnEverySystem) {
  const struct {
    int errnoValue;
    StatusCode code;
    const char* words;
  } cases[] = {
      {ENOENT, StatusCode::Absent, "no such device"},
      {ENODEV, StatusCode::Absent, "no such device"},
      {ENXIO, StatusCode::Absent, "no such device"},
      {EBUSY, StatusCode::InUse, "in use by another program"},
      {ENOTTY, StatusCode::NotSerial, "not a serial device"},
      {EISDIR, StatusCode::IsFolder, "is a directory"},
      {EWOULDBLOCK, StatusCode::InUse, "in use by another program"},
      {EIO, StatusCode::Failed, std::strerror(EIO)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(openErrorText(c.errnoValue, "/no/such/port"), c.words) << c.errnoValue;
    const Status failure = openFailure(c.errnoValue, "/no/such/port");
    EXPECT_EQ(failure.code, c.code) << c.errnoValue;
    EXPECT_EQ(failure.text, c.words) << c.errnoValue;
  }
  // A denied port says so, with this system's advice after it where it has one.
  for (const int denied : {EACCES, EPERM}) {
    const std::string text = openErrorText(denied, "/no/such/port");
    const std::string advice = permissionAdvice("/no/such/port");
    EXPECT_EQ(text, advice.empty() ? "permission denied" : "permission denied: " + advice);
    EXPECT_EQ(openFailure(denied, "/no/such/port").code, StatusCode::NoPermission);
  }
}

}  // namespace
}  // namespace kinexa::test
