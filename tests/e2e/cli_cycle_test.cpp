// kinexa-cli cycle against the simulated drive on a pty: the program it prints and where each
// value came from, the targets the drive heard, the progress lines, the stop at the end,
// typed values and missing programs refused, and a drive that falls silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

// A simulated drive on a pty, its side of the conversation logged.
struct PtyDrive : LoggedDrive {
  using LoggedDrive::LoggedDrive;
  // The arguments are passed on through cliArgs, so a test names only the subcommand and its
  // options. The limit bounds the whole run of the program, read-out included, and has to be
  // longer than the delays and --timeout a test asks for.
  ProcessResult cli(std::vector<std::string> args, double limitSeconds = 60) const {
    return runProcess(cliArgs(std::move(args)), limitSeconds);
  }
  // Hides the heard() of LoggedDrive, which gives the log as one text. Here each command is an
  // element of its own, so tests can compare whole commands, count them and look at the last one.
  std::vector<std::string> heard() const { return commands(); }
};

// Checks one cycle from both sides: the progress lines on stdout, and the commands the simulated
// drive logged. The second check shows that the printed steps were really sent, and in which
// order.
TEST(CliCycle, OneCycleMovesToEachPositionAndStopsTheDrive) {
  PtyDrive drive({"QM11"});
  ASSERT_FALSE(drive.path.empty());
  const ProcessResult r =
      drive.cli({"cycle", "--positions", "100,-250", "--delays", "1,1", "--cycles", "1"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(has(r.out,
                  "cycle program: 2 positions, then back to position 1\n"
                  "  position 1: 100 (--positions), delay 1 s (--delays)\n"
                  "  position 2: -250 (--positions), delay 1 s (--delays)\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, "position 1: target +0000100 sent, the drive holds +0000100")) << r.out;
  EXPECT_TRUE(has(r.out, "position 2: target -0000250 sent")) << r.out;
  EXPECT_TRUE(has(r.out, "position 2: in position at -250")) << r.out;
  // The countdown has to be printed down to zero, not just started.
  EXPECT_TRUE(has(r.out, "delay 0 s left")) << r.out;
  EXPECT_TRUE(has(r.out, "1 cycle started; drive stopped")) << r.out;
  const std::vector<std::string> heard = drive.heard();
  // From the first target on (the read-out reads e0 before): targets, read-backs, starts
  // and the stop.
  std::vector<std::string> moves;
  // Latches on the first target and stays set. Without it the e0 read of the read-out would land
  // in the list and the comparison below would fail.
  bool cycling = false;
  for (const std::string& c : heard) {
    cycling = cycling || c.rfind("F0", 0) == 0;
    // Other commands heard during the cycle are dropped, so the expected list does not depend on
    // how often the program polls.
    if (cycling && (c.rfind("F0", 0) == 0 || c == "m" || c == "o" || c == "e0")) moves.push_back(c);
  }
  // A target is F0, a sign and seven digits: 100 becomes F0+0000100 and -250 becomes F0-0000250.
  // Each one is read back with e0 before m starts the move. With --cycles 1 no third target
  // follows, although the program text says it goes back to position 1; the stop comes straight
  // after position 2.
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
    // The trace shows the number of simulator arguments: 1 is the healthy drive, 3 the one that
    // answers the stop with an error.
    SCOPED_TRACE(c.sim.size());
    PtyDrive drive(c.sim);
    ASSERT_FALSE(drive.path.empty());
    const ProcessResult r =
        drive.cli({"cycle", "--positions", "100,-250", "--delays", "1,1", "--cycles", "1"});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_TRUE(has(r.out, c.out)) << r.out;
    EXPECT_TRUE(has(r.err, c.err)) << r.err;
    // The stop goes out last in both cases; only the drive's reply decides between the two
    // messages and exit codes.
    EXPECT_EQ(drive.heard().back(), "o");
  }
}

// Covers the range, the number format, the count of values and the match between positions and
// delays. The delays depend on their place: off is refused for delay 2 but is a valid choice for
// delay 3, where it conflicts only with a position given for it.
TEST(CliCycle, TypedPositionsAndDelaysAreCheckedBeforeTheDriveIsAsked) {
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"--positions", "12345678"}, "position 12345678 is outside -9999999 to 9999999"},
      {{"--positions", "1,2,abc"}, "a position is a whole number, not \"abc\""},
      {{"--positions", "1,2,3,4,5,6"}, "at most 5 positions"},
      {{"--delays", "10,off"}, "delay 2 is one of 1, 5, 10, 20, 30, 60 seconds, not \"off\""},
      {{"--delays", "10,10,7"}, "delay 3 is one of 1, 5, 10, 20, 30, 60 seconds or off"},
      // A position given always runs, and only positions given run.
      {{"--positions", "100"}, "the cycle program runs at least positions 1 and 2"},
      {{"--positions", "1,2", "--delays", "1,1,5"}, "3 delays for 2 positions"},
      {{"--positions", "1,2,3,4", "--delays", "1,1,off"},
       "delay 3 is off, which would drop position 3 and those after it of --positions"},
  };
  // One drive serves all the cases, so the empty log at the end vouches for every one of them.
  PtyDrive drive({"QM11"});
  for (const auto& c : cases) {
    std::vector<std::string> args = {"cycle"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult r = drive.cli(args, 20);
    // Exit code 2 stands for a request refused up front; failures during a running cycle end with
    // 1 in the tests below.
    EXPECT_EQ(r.exitCode, 2) << c.reason;
    EXPECT_TRUE(has(r.err, c.reason)) << r.err;
  }
  EXPECT_TRUE(drive.heard().empty());
}

// The targets the drive heard, in order.
std::vector<std::string> targets(const std::vector<std::string>& heard) {
  // The prefix F0 picks out the targets, so starts, read-backs and polls do not matter to the
  // comparison.
  std::vector<std::string> sent;
  for (const std::string& c : heard)
    if (c.rfind("F0", 0) == 0) sent.push_back(c);
  return sent;
}

// A settings file of the window holding a cycle program (positions at byte 60, delay list
// indices at byte 80, each 32-bit little-endian); `size` cuts it short.
std::string settingsFile(const std::string& name, const std::array<std::int32_t, 5>& positions,
                         const std::array<std::int32_t, 5>& delays, std::size_t size = 150) {
  std::string bytes(150, '\0');
  // Writes the lowest byte first. The cast to unsigned keeps the shift well defined for negative
  // values: -70 is FFFFFFBAh and is stored as BA FF FF FF.
  const auto put = [&bytes](std::size_t at, std::int32_t value) {
    for (int i = 0; i < 4; ++i)
      bytes[at + i] = static_cast<char>((static_cast<std::uint32_t>(value) >> (8 * i)) & 0xFF);
  };
  // Positions take bytes 60 to 79 and delays 80 to 99, well inside the 150 bytes.
  for (std::size_t i = 0; i < 5; ++i) {
    put(60 + 4 * i, positions[i]);
    put(80 + 4 * i, delays[i]);
  }
  const std::string path = temporaryPath(name);
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // path is returned. Removing it is up to the caller.
  std::ofstream(path, std::ios::binary) << bytes.substr(0, size);
  return path;
}

// With no program given and none in a settings file, nothing runs: the drive is not even
// looked for.
TEST(CliCycle, NoProgramToRunIsRefusedBeforeTheDriveIsAsked) {
  const std::string none = temporaryPath("no-such-settings.ini");
  // Sixty bytes end exactly where position 1 would begin: the file exists and can be read, but
  // holds nothing of a program.
  const std::string shortFile = settingsFile("short-settings.ini", {}, {}, 60);
  const struct {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{"--settings", none, "cycle"}, "no cycle program to run: there is no settings file"},
      {{"--settings", none, "cycle", "--delays", "1,1", "--cycles", "1"},
       "no cycle program to run: there is no settings file"},
      {{"--settings", shortFile, "cycle"}, "holds no cycle program (60 bytes"},
      {{"--settings", ::testing::TempDir(), "cycle"}, "cannot be read"},
  };
  PtyDrive drive({"QM11"});
  ASSERT_FALSE(drive.path.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const ProcessResult r = drive.cli(c.args, 20);
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_TRUE(has(r.err, c.reason)) << r.err;
    EXPECT_TRUE(has(r.err, "give --positions P1,P2[,...] (and --delays D1,...) or --settings FILE"))
        << r.err;
    // A refusal goes to stderr alone; no program may be printed when none runs.
    EXPECT_EQ(r.out, "");
  }
  std::remove(shortFile.c_str());
  EXPECT_TRUE(drive.heard().empty());
}

// Every position given runs, in order; each value of the printed program says where it
// came from.
TEST(CliCycle, ThePrintedProgramIsTheOneThatRunsWithItsSources) {
  // The meaning of a delay index depends on its place: index 0 is 1 s for delay 2 but off for
  // delay 4, while delay 3 needs index 1 for 1 s. Delay 4 being off drops positions 4 and 5, that
  // is 300 and 400, whatever index delay 5 holds.
  const std::string stored =
      settingsFile("cycle-settings.ini", {50, -70, 90, 300, 400}, {0, 0, 1, 0, 3});
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* program;
    std::vector<std::string> targets;
  } cases[] = {
      {"five positions over a settings file whose delays 4 and 5 are off",
       {"--settings", stored, "cycle", "--positions", "0,100,200,300,400", "--delays", "1,1,1,1,1",
        "--cycles", "1"},
       "cycle program: 5 positions, then back to position 1\n"
       "  position 1: 0 (--positions), delay 1 s (--delays)\n"
       "  position 2: 100 (--positions), delay 1 s (--delays)\n"
       "  position 3: 200 (--positions), delay 1 s (--delays)\n"
       "  position 4: 300 (--positions), delay 1 s (--delays)\n"
       "  position 5: 400 (--positions), delay 1 s (--delays)\n"
       "cycle 1  position 1: target",
       {"F0+0000000", "F0+0000100", "F0+0000200", "F0+0000300", "F0+0000400"}},
      {"the settings file's program",
       {"--settings", stored, "cycle", "--delays", "1", "--cycles", "1"},
       "  position 1: 50 (settings file), delay 1 s (--delays)\n"
       "  position 2: -70 (settings file), delay 1 s (settings file)\n"
       "  position 3: 90 (settings file), delay 1 s (settings file)\n"
       "  positions 4 to 5: off (delay 4 is off, settings file)\n",
       {"F0+0000050", "F0-0000070", "F0+0000090"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh drive for each case keeps the targets of one run out of the next one's log.
    PtyDrive drive({"QM11"});
    ASSERT_FALSE(drive.path.empty());
    const ProcessResult r = drive.cli(c.args, 90);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The first case's text runs on into the first progress line, so it also pins that nothing is
    // printed between the program and its start.
    EXPECT_TRUE(has(r.out, c.program)) << r.out;
    EXPECT_EQ(targets(drive.heard()), c.targets);
  }
  std::remove(stored.c_str());
}

// No --cycles is given, so the run is expected to end through the lost link and not by finishing a
// count. The fault has to come late enough for the read-out and the first target to succeed, which
// the check for the sent target relies on.
TEST(CliCycle, ADriveThatFallsSilentEndsTheCycleAsALostLink) {
  PtyDrive drive({"QM11", "--fault", "silent-after=220"});
  const ProcessResult r =
      drive.cli({"cycle", "--positions", "100,200", "--delays", "1,1", "--timeout", "20"});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_TRUE(has(r.err, "was lost")) << r.err;
  EXPECT_TRUE(has(r.out, "target +0000100 sent")) << r.out;
  // A silent drive cannot acknowledge a stop, so the program must not claim one.
  EXPECT_FALSE(has(r.out, "drive stopped")) << r.out;
}

// 5000000 passes the check of typed positions, which allows up to 9999999, but lies beyond the
// drive's own limit. The refusal therefore comes from the drive while the cycle runs, hence exit
// code 1.
TEST(CliCycle, ATargetTheDriveRefusesIsNeverStarted) {
  PtyDrive drive({"QM11"});  // limits +-1,000,000
  const ProcessResult r =
      drive.cli({"cycle", "--positions", "5000000,-5000000", "--delays", "1,1", "--cycles", "1"});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_TRUE(has(r.err,
                  "kinexa-cli: Cycle stopped: the drive did not take position 1 "
                  "(+5000000): ?ERR\n"))
      << r.err;
  EXPECT_FALSE(has(r.out, "in position")) << r.out;
  const std::vector<std::string> heard = drive.heard();
  // Compares whole commands, so "m" does not match a longer command that contains the letter.
  const auto count = [&heard](const char* command) {
    return std::count(heard.begin(), heard.end(), command);
  };
  EXPECT_EQ(count("F0+5000000"), 1);
  EXPECT_EQ(count("F0-5000000"), 0);
  // No start may follow a refused target: the drive would move to whatever target it still holds.
  EXPECT_EQ(count("m"), 0);
}

TEST(CliCycle, APositionNotReachedEndsTheCycleAfterTheTimeout) {
  PtyDrive drive({"QM11"});
  // 900000 units at the drive's 3000 units a second: five minutes away.
  const auto begin = std::chrono::steady_clock::now();
  // The runner's limit of 60 s is far above the --timeout of 10 s, so it is the program itself
  // that has to give up. At 900000 / 3000 = 300 s the move cannot finish first.
  const ProcessResult r =
      drive.cli({"cycle", "--positions", "900000,0", "--cycles", "1", "--timeout", "10"}, 60);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_TRUE(has(r.err, "Cycle stopped: position 1 (+0900000) not reached within 10 s")) << r.err;
  // Positions given without delays wait the stated default.
  EXPECT_TRUE(has(r.out,
                  "  position 1: 900000 (--positions), delay 10 s (default)\n"
                  "  position 2: 0 (--positions), delay 10 s (default)\n"))
      << r.out;
  EXPECT_TRUE(has(r.out, "position 1: target +0900000 sent")) << r.out;
  EXPECT_FALSE(has(r.out, "in position")) << r.out;
  // The read-out before the cycle takes a few seconds of its own.
  EXPECT_GE(seconds, 10.0);
  // The measured time includes starting the program and the read-out, so the upper bound leaves 15
  // s beyond the timeout.
  EXPECT_LE(seconds, 25.0);
  const std::vector<std::string> heard = drive.heard();
  // Position 2 is 0, which would be sent as F0+0000000; the cycle must not go on to it after
  // position 1 was missed.
  EXPECT_EQ(std::count(heard.begin(), heard.end(), "F0+0000000"), 0);
}

}  // namespace
}  // namespace kinexa::test
