// The Windows serial device refuses a port another program holds with the words the POSIX one
// uses ("in use by another program"), whether the system refuses the second open itself (as
// Windows does) or lets two programs share the port (as wine does).
#ifdef _WIN32
#include "platform/win32/win32_serial.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/clock.h"
#include "platform/status_checks.h"

namespace kinexa {
namespace {

TEST(Win32OpenError, APortTheSystemRefusesForAnotherHolderIsSaidToBeInUse) {
  struct Case {
    DWORD error;
    int errnoValue;
    const char* text;
  };
  const Case cases[] = {
      {ERROR_ACCESS_DENIED, EBUSY, "in use by another program"},
      {ERROR_SHARING_VIOLATION, EBUSY, "in use by another program"},
      {ERROR_BUSY, EBUSY, "in use by another program"},
      {ERROR_FILE_NOT_FOUND, ENOENT, "no such device"},
      {ERROR_DEVICE_NOT_CONNECTED, ENODEV, "no such device"},
  };
  for (const Case& c : cases) {
    const int err = errnoOfOpenError(c.error);
    EXPECT_EQ(err, c.errnoValue) << c.error;
    EXPECT_EQ(openFailure(err, "COM3").text, c.text) << c.error;
  }
}

TEST(Win32PortClaim, OnePortIsClaimedOnceUnderEverySpellingUntilReleased) {
  HANDLE first = nullptr;
  ASSERT_TRUE(claimPort("COM41", first));
  ASSERT_NE(first, nullptr);
  for (const char* spelling : {"COM41", "com41", "\\\\.\\COM41"}) {
    HANDLE second = nullptr;
    EXPECT_FALSE(claimPort(spelling, second)) << spelling;
    EXPECT_EQ(second, nullptr) << spelling;
  }
  HANDLE other = nullptr;
  EXPECT_TRUE(claimPort("COM4", other)) << "another port is free";
  releasePortClaim(other);

  releasePortClaim(first);
  EXPECT_EQ(first, nullptr);
  HANDLE again = nullptr;
  EXPECT_TRUE(claimPort("COM41", again)) << "the claim went with its handle";
  releasePortClaim(again);
}

TEST(Win32SerialOpen, APortAnotherInstanceHoldsIsInUseAndLeftUntouched) {
  RealClock clock;
  // Another instance holds COM42 (no such device here): the open stops at the claim, before
  // the system is asked for the device.
  HANDLE held = nullptr;
  ASSERT_TRUE(claimPort("COM42", held));
  Win32SerialDevice device(clock);
  const Status taken = device.open("COM42", LineSettings{});
  EXPECT_EQ(taken.code, StatusCode::InUse);
  EXPECT_EQ(taken.text, "in use by another program");
  EXPECT_FALSE(device.isOpen());
  releasePortClaim(held);
  // Once it let go, the open reaches the system, and a failed open keeps no claim.
  const Status missing = device.open("COM42", LineSettings{});
  EXPECT_EQ(missing.code, StatusCode::Absent);
  EXPECT_EQ(missing.text, "no such device");
  HANDLE after = nullptr;
  EXPECT_TRUE(claimPort("COM42", after));
  releasePortClaim(after);
}

TEST(Win32SerialOpen, ASecondOpenOfAnOpenPortIsInUseUntilTheFirstCloses) {
  RealClock clock;
  Win32SerialDevice first(clock);
  std::string port;
  for (int n = 1; n <= 9 && port.empty(); ++n) {
    if (first.open("COM" + std::to_string(n), LineSettings{}).ok())
      port = "COM" + std::to_string(n);
  }
  if (port.empty()) GTEST_SKIP() << "no COM port opens on this machine";
  Win32SerialDevice second(clock);
  const Status held = second.open(port, LineSettings{});
  EXPECT_EQ(held.code, StatusCode::InUse) << port;
  EXPECT_EQ(held.text, "in use by another program");
  first.close();
  EXPECT_TRUE(isOk(second.open(port, LineSettings{}))) << port;
}

}  // namespace
}  // namespace kinexa
#endif
