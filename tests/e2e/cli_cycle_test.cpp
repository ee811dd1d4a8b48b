// kinexa-cli cycle against the simulated drive on a pty: the targets the drive heard, the
// progress lines, the stop at the end, typed values refused, and a drive that falls silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

// A simulated drive on a pty, its side of the conversation logged.
struct PtyDrive : LoggedDrive {
  using LoggedDrive::LoggedDrive;
  // The limit covers the whole run, read-out included, so it has to be longer than any --timeout
  // given in args.
  ProcessResult cli(std::vector<std::string> args, double limitSeconds = 60) const {
    return runProcess(cliArgs(std::move(args)), limitSeconds);
  }
  // Hides the base's heard(), which returns the log as one text; the tests here need the commands
  // one by one to compare their order and count them.
  std::vector<std::string> heard() const { return commands(); }
};

bool has(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

TEST(CliCycle, OneCycleMovesToEachPositionAndStopsTheDrive) {
  PtyDrive drive({"QM11"});
  // An empty path means the simulator did not come up, and the checks below would then only report
  // confusing follow-on errors.
  ASSERT_FALSE(drive.path.empty());
  const ProcessResult r =
      drive.cli({"cycle", "--positions", "100,-250", "--delays", "1,1", "--cycles", "1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(has(r.out, "cycle program: 100 (1 s) -250 (1 s)\n")) << r.out;
  // The target goes out as a sign and seven digits, 100 as +0000100, and the second half of the
  // line is what the drive returned when e0 was read back.
  EXPECT_TRUE(has(r.out, "position 1: target +0000100 sent, the drive holds +0000100")) << r.out;
  EXPECT_TRUE(has(r.out, "position 2: target -0000250 sent")) << r.out;
  EXPECT_TRUE(has(r.out, "position 2: in position at -250")) << r.out;
  EXPECT_TRUE(has(r.out, "delay 0 s left")) << r.out;
  EXPECT_TRUE(has(r.out, "1 cycle started; drive stopped")) << r.out;
  const std::vector<std::string> heard = drive.heard();
  // From the first target on (the read-out reads e0 before): targets, read-backs, starts
  // and the stop.
  std::vector<std::string> moves;
  bool cycling = false;
  for (const std::string& c : heard) {
    cycling = cycling || c.rfind("F0", 0) == 0;
    // Other commands, such as the status polls between the moves, are dropped because their number
    // depends on timing. Every e0 after the first target is kept, so an additional read-back would
    // fail the comparison.
    if (cycling && (c.rfind("F0", 0) == 0 || c == "m" || c == "o" || c == "e0")) moves.push_back(c);
  }
  EXPECT_EQ(moves,
            (std::vector<std::string>{"F0+0000100", "e0", "m", "F0-0000250", "e0", "m", "o"}));
}

// "drive stopped" only after the drive acknowledged the stop with its "OK".
TEST(CliCycle, TheDriveCountsAsStoppedOnlyOnceItAcknowledgedTheStop) {
  const struct {
    std::vector<std::string> sim;
    int exitCode;
    const char* out;
    const char* err;
  } cases[] = {
      {{"QM11"}, 0, "1 cycle started; drive stopped\n", ""},
      {{"QM11", "--fault", "error-for=o"},
       1,
       "1 cycle started; drive NOT stopped\n",
       "the drive refused the stop"},
  };
  for (const auto& c : cases) {
    // The number of simulator arguments tells the cases apart: 1 is the plain drive, 3 the one
    // that refuses the stop.
    SCOPED_TRACE(c.sim.size());
    PtyDrive drive(c.sim);
    ASSERT_FALSE(drive.path.empty());
    const ProcessResult r =
        drive.cli({"cycle", "--positions", "100,-250", "--delays", "1,1", "--cycles", "1"});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_TRUE(has(r.out, c.out)) << r.out;
    EXPECT_TRUE(has(r.err, c.err)) << r.err;
    // In both cases the stop is the last command the drive hears: nothing follows it, even when it
    // was refused.
    EXPECT_EQ(drive.heard().back(), "o");
  }
}

TEST(CliCycle, TypedPositionsAndDelaysAreCheckedBeforeTheDriveIsAsked) {
  const struct {
    std::vector<std::string> args;
    // A piece of the expected message. 12345678 has eight digits and the target field holds seven,
    // which is where the limits of 9999999 come from.
    const char* reason;
  } cases[] = {
      {{"--positions", "12345678"}, "position 12345678 is outside -9999999 to 9999999"},
      {{"--positions", "1,2,abc"}, "a position is a whole number, not \"abc\""},
      {{"--positions", "1,2,3,4,5,6"}, "at most 5 positions"},
      {{"--delays", "10,off"}, "delay 2 is one of 1, 5, 10, 20, 30, 60 seconds, not \"off\""},
      {{"--delays", "10,10,7"}, "delay 3 is one of 1, 5, 10, 20, 30, 60 seconds or off"},
  };
  // One drive serves all cases, so the single check after the loop proves that none of them sent a
  // command.
  PtyDrive drive({"QM11"});
  for (const auto& c : cases) {
    std::vector<std::string> args = {"cycle"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult r = drive.cli(args, 20);
    EXPECT_EQ(r.exitCode, 2) << c.reason;
    EXPECT_TRUE(has(r.err, c.reason)) << r.err;
  }
  EXPECT_TRUE(drive.heard().empty());
}

TEST(CliCycle, ADriveThatFallsSilentEndsTheCycleAsALostLink) {
  PtyDrive drive({"QM11", "--fault", "silent-after=220"});
  const ProcessResult r = drive.cli({"cycle", "--delays", "1,1", "--timeout", "20"});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_TRUE(has(r.err, "was lost")) << r.err;
  // No --positions is given, so +0000100 is the program's own first position. Finding it shows
  // that the link was lost during the cycle and not already in the read-out.
  EXPECT_TRUE(has(r.out, "target +0000100 sent")) << r.out;
  // A silent drive cannot acknowledge a stop, so the program must not claim one.
  EXPECT_FALSE(has(r.out, "drive stopped")) << r.out;
}

TEST(CliCycle, ATargetTheDriveRefusesIsNeverStarted) {
  PtyDrive drive({"QM11"});  // limits +-1,000,000
  // 5000000 fits the seven digits, so it passes the check of typed values and only the drive's own
  // limit can refuse it.
  const ProcessResult r =
      drive.cli({"cycle", "--positions", "5000000,-5000000", "--delays", "1,1", "--cycles", "1"});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_TRUE(has(r.err,
                  "kinexa-cli: Cycle stopped: the drive did not take position 1 "
                  "(+5000000): ?ERR\n"))
      << r.err;
  EXPECT_FALSE(has(r.out, "in position")) << r.out;
  const std::vector<std::string> heard = drive.heard();
  const auto count = [&heard](const char* command) {
    return std::count(heard.begin(), heard.end(), command);
  };
  EXPECT_EQ(count("F0+5000000"), 1);
  // The refusal ends the whole cycle: the second target is not tried, and without an "m" the drive
  // is not set moving.
  EXPECT_EQ(count("F0-5000000"), 0);
  EXPECT_EQ(count("m"), 0);
}

TEST(CliCycle, APositionNotReachedEndsTheCycleAfterTheTimeout) {
  PtyDrive drive({"QM11"});
  // 900000 units at the drive's 3000 units a second: five minutes away.
  const auto begin = std::chrono::steady_clock::now();
  // The 10 s are the time allowed for reaching a position; the 60 s only stop a program that
  // hangs.
  const ProcessResult r =
      drive.cli({"cycle", "--positions", "900000,0", "--cycles", "1", "--timeout", "10"}, 60);
  // Measured around the whole process, so it includes the start and the read-out as well as the
  // wait for the position.
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_TRUE(has(r.err, "Cycle stopped: position 1 (+0900000) not reached within 10 s")) << r.err;
  EXPECT_TRUE(has(r.out, "position 1: target +0900000 sent")) << r.out;
  EXPECT_FALSE(has(r.out, "in position")) << r.out;
  // The read-out before the cycle takes a few seconds of its own.
  EXPECT_GE(seconds, 10.0);
  // The 10 s of the timeout leave 15 s for everything else.
  EXPECT_LE(seconds, 25.0);
  const std::vector<std::string> heard = drive.heard();
  // The second position, 0, would be sent as F0+0000000; its absence shows that the cycle did not
  // go on to it.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "F0+0000000"), 0);
}

}  // namespace
}  // namespace kinexa::test
