// kinexa-cli keeps the window's motion lock: what the window locks while the drive moves is
// refused from the command line too, after one poll of the drive's status, and nothing of it
// reaches the drive.
#include <gtest/gtest.h>

#include <cstdio>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

struct PtyDrive : LoggedDrive {
  using LoggedDrive::LoggedDrive;
  ProcessResult cli(std::vector<std::string> args) const {
    return runProcess(cliArgs(std::move(args)), 90);
  }
};

// The commands that only read: identification, parameters, live values, diagnosis. Writes,
// moves, modes and resets begin with other letters (upper case, or m, o, n, t, x, f, h, K).
bool isRead(const std::string& command) {
  return !command.empty() && std::string("aegzrqvbjs").find(command[0]) != std::string::npos;
}

void checkMotionLock(const char* model) {
  PtyDrive drive({model});
  ASSERT_FALSE(drive.path.empty());
  // A file of the drive's own, saved at rest.
  const std::string file = temporaryPath(std::string("lock.") + model);
  std::remove(file.c_str());
  const ProcessResult saved = drive.cli({"save", file});
  ASSERT_EQ(saved.exitCode, 0) << saved.err;

  ASSERT_EQ(drive.cli({"do", "target", "900000"}).exitCode, 0);
  ASSERT_EQ(drive.cli({"do", "start"}).exitCode, 0);
  const std::vector<std::vector<std::string>> refused = {
      {"do", "calibrate"},  {"do", "reset-controller"}, {"do", "reset-all"},
      {"set", "g03", "77"}, {"load", "--yes", file},
  };
  for (const auto& args : refused) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    const std::size_t before = drive.commands().size();
    const ProcessResult r = drive.cli(args);
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("not possible now: the drive moves"), std::string::npos) << r.err;
    const std::vector<std::string> heard = drive.commands();
    ASSERT_GE(heard.size(), before);
    for (std::size_t i = before; i < heard.size(); ++i)
      EXPECT_TRUE(isRead(heard[i])) << "sent while the drive moves: " << heard[i];
  }
  EXPECT_EQ(drive.cli({"do", "stop"}).exitCode, 0);
  std::remove(file.c_str());
}

// One case per model, so that the two run side by side.
TEST(CliMotionLock, WhatTheWindowLocksIsRefusedWhileAQM11MovesAndNothingIsSent) {
  checkMotionLock("QM11");
}

TEST(CliMotionLock, WhatTheWindowLocksIsRefusedWhileAQM16LVMovesAndNothingIsSent) {
  checkMotionLock("QM16LV");
}

}  // namespace
}  // namespace kinexa::test
