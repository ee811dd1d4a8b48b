// The drive behind a pseudo-terminal, opened the way the tool's POSIX port opens it.
#include "sim/posix/pty_host.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace kinexa::sim {
namespace {

// Returns void because the ASSERT macros need it. A failed assertion here is recorded but only
// leaves this helper; the calling test goes on. CLOCAL ignores modem control lines and CREAD
// enables reception.
void setRaw8N1(int fd, speed_t speed) {
  termios tio{};
  ASSERT_EQ(tcgetattr(fd, &tio), 0);
  cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  ASSERT_EQ(tcsetattr(fd, TCSANOW, &tio), 0);
}

// Reads until `count` bytes came or `timeoutMs` passed.
std::string readFor(int fd, std::size_t count, int timeoutMs) {
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (out.size() < count) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p = {fd, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check, which ends the loop.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[64];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

TEST(PtyHost, AnswersAtTheDrivesBaudAndIsSilentAtAnother) {
  SimulatedDrive drive(1, 9600);
  PtyHost host(drive);
  ASSERT_TRUE(host.start());
  ASSERT_FALSE(host.path().empty());

  // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
  int fd = ::open(host.path().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  setRaw8N1(fd, B9600);
  ASSERT_EQ(::write(fd, "a0", 2), 2);
  EXPECT_EQ(readFor(fd, 10, 1000), "QM11 24V  ");

  setRaw8N1(fd, B19200);
  ASSERT_EQ(::write(fd, "a0", 2), 2);
  // Silence can only be shown by waiting, so this read uses its full 300 ms.
  EXPECT_EQ(readFor(fd, 1, 300), "");
  ::close(fd);
  host.stop();

  // Two commands were written but one is logged: what arrived at 19200 never counted as a command.
  auto log = host.commandLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].text, "a0");
  EXPECT_EQ(log[0].baudRate, 9600);
}

}  // namespace
}  // namespace kinexa::sim
