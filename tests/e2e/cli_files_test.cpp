// Parameter files from kinexa-cli against a simulated drive on a pty: save, show, diff and
// load, with the question asked on a terminal and refused where no one can answer.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

// Runs kinexa-cli as a child process and judges it by its exit code, its output, the files it
// leaves and, where a drive on a pty takes part, by what that drive heard. The load tests first
// save a file from a simulated drive, then change the drive or bytes at known offsets and hand the
// file back. A drive's log grows through a test, so a check that nothing was written must stand
// before the step that does write. Exit 0 means done or equal, 1 declined, refused by the drive,
// not writable or different, 2 unusable input.
const std::string kCli = KINEXA_CLI_PATH;

// The temporary stream closes at the end of the statement, so the file is complete before the next
// program starts. The string is written by its length, not up to a zero byte, which the bodies
// with zero or random bytes need.
void writeText(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A simulated drive on a pty, its side of the conversation logged.
struct Drive : LoggedDrive {
  using LoggedDrive::LoggedDrive;
  // The time-out goes in front of the command, so a test passes only what it wants to try.
  std::vector<std::string> args(std::vector<std::string> rest) const {
    rest.insert(rest.begin(), {"--timeout", "40"});
    return cliArgs(std::move(rest));
  }
  // Input is a closed pipe, so a question can get no answer: a load through here needs --yes or
  // ends in exit 2.
  ProcessResult cli(std::vector<std::string> rest) const {
    return runWithInput(args(std::move(rest)), Input::ClosedPipe);
  }
};

// The steps build on each other: the file is saved while g3 is 00050, g3 is set to 00123, and the
// load puts 00050 back. The exit code of diff follows: 0, then 1, then 0 again. Without the change
// in between, the last diff would pass even if the load had written nothing.
TEST(CliFiles, SaveShowDiffAndLoadBringADriveBackToItsSetUp) {
  Drive drive({"QM11@19200"});
  const std::string base = temporaryPath("backup");
  const ProcessResult saved = drive.cli({"save", base});
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  // The name was given without an ending, and the program adds the model's own, .Q11 for a QM11. A
  // name that already ends so, as in later tests, is kept.
  const std::string file = base + ".Q11";
  EXPECT_TRUE(has(saved.out, "to " + file + " (572 bytes)")) << saved.out;
  const std::string bytes = readText(file);
  ASSERT_EQ(bytes.size(), 572u);
  EXPECT_EQ(bytes.substr(0, 8), "KX**QM11");

  // Looked at without a drive: the same lines as a read-out, and the diagnostic values.
  const ProcessResult shown = runWithInput({kCli, "show", file}, Input::ClosedPipe);
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_TRUE(has(shown.out, "model     QM11\n")) << shown.out;
  EXPECT_TRUE(has(shown.out, "\ng03   00050     ")) << shown.out;
  EXPECT_TRUE(has(shown.out, "\nb00   ")) << shown.out;
  const ProcessResult json = runWithInput({kCli, "show", "--json", file}, Input::ClosedPipe);
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const nlohmann::json document = nlohmann::json::parse(json.out);
  EXPECT_EQ(document["model"], "QM11");
  EXPECT_EQ(document["parameters"][0]["name"], "e0");

  EXPECT_EQ(drive.cli({"diff", file}).exitCode, 0);
  ASSERT_EQ(drive.cli({"set", "g3", "123"}).exitCode, 0);
  const ProcessResult changed = drive.cli({"diff", file});
  EXPECT_EQ(changed.exitCode, 1) << changed.err;
  // The file's value stands on the left and the drive's on the right: 00050 was saved, 00123 was
  // set since.
  EXPECT_TRUE(has(changed.out, "\ng03   00050     00123     ")) << changed.out;
  EXPECT_TRUE(has(changed.err, "1 parameters differ")) << changed.err;

  const ProcessResult loaded = drive.cli({"load", file, "--yes"});
  EXPECT_EQ(loaded.exitCode, 0) << loaded.out << loaded.err;
  EXPECT_TRUE(has(loaded.out, "H03   00050     acknowledged\n")) << loaded.out;
  EXPECT_TRUE(has(loaded.out, "45 of 45 commands acknowledged")) << loaded.out;
  // The drive's log proves the write independently of what the program prints: g3 goes out as H,
  // the two-digit number 03 and the digits 00050, with nothing between them.
  EXPECT_TRUE(has(drive.heard(), "\nH0300050\n")) << drive.heard();
  EXPECT_EQ(drive.cli({"diff", file}).exitCode, 0);
  std::remove(file.c_str());
}

// Ctrl-C during a load ends it between two writes: the rest is not sent, the program says
// how many went out and exits 130.
TEST(CliFiles, CtrlCStopsALoadBetweenTwoWrites) {
  const std::string base = temporaryPath("interrupted");
  const std::string file = base + ".Q11";
  {
    // This drive has no fault set, so the save is not slowed down; only its file is needed outside
    // the block.
    Drive drive({"QM11@19200"});
    ASSERT_EQ(drive.cli({"save", base}).exitCode, 0);
  }
  // Slow answers, so that the load takes seconds and the signal finds it under way.
  Drive drive({"QM11@19200", "--fault", "slow=60"});
  RunOptions options;
  options.limitSeconds = 90;
  // The signal waits for the first acknowledged write, which proves that the load has begun. A
  // fixed delay could hit the search or the end of the load instead.
  options.stopWhenOutHas = "acknowledged\n";
  options.stopSignal = SIGINT;
  const ProcessResult r = runProcess(drive.args({"load", file, "--yes"}), options);
  EXPECT_EQ(r.exitCode, 130) << r.out << r.err;
  EXPECT_FALSE(has(r.out, "of 45 commands acknowledged")) << r.out;
  int written = 0;
  // The load's writes begin with one of these capitals. For an empty command, command[0] is the
  // zero character, which is not in the list, so it is not counted.
  for (const std::string& command : drive.commands())
    if (std::string("FHTLX").find(command[0]) != std::string::npos) ++written;
  EXPECT_GT(written, 0);
  EXPECT_LT(written, 45);
  // The program's count must agree with the drive's: if the drive heard 7 writes, the output has
  // to say "interrupted after 7 of 45 commands".
  EXPECT_TRUE(has(r.out, "interrupted after " + std::to_string(written) + " of 45 commands"))
      << r.out;
  EXPECT_TRUE(has(r.err, "the load was interrupted")) << r.err;
  std::remove(file.c_str());
}

// One file is offered to one drive three times: without a terminal (exit 2), answered with n (exit
// 1) and answered with y (exit 0). The order matters, since only the last may leave a write in the
// log.
TEST(CliFiles, LoadAsksOnATerminalAndRefusesWhereNoOneCanAnswer) {
  Drive drive({"QM11"});
  const std::string file = temporaryPath("ask.Q11");
  ASSERT_EQ(drive.cli({"save", file}).exitCode, 0);

  const ProcessResult piped = drive.cli({"load", file});
  EXPECT_EQ(piped.exitCode, 2) << piped.err;
  EXPECT_TRUE(has(piped.err, "give --yes")) << piped.err;

  const ProcessResult no = runWithInput(drive.args({"load", file}), Input::Terminal, "n\n");
  EXPECT_EQ(no.exitCode, 1) << no.err;
  EXPECT_TRUE(has(no.err, "Overwrite the motor parameters of the QM11")) << no.err;
  EXPECT_TRUE(has(no.err, "not loaded")) << no.err;
  // The missing F0 carries weight because the same text does appear once the answer is y.
  EXPECT_FALSE(has(drive.heard(), "\nF0")) << drive.heard();

  const ProcessResult yes = runWithInput(drive.args({"load", file}), Input::Terminal, "y\n");
  EXPECT_EQ(yes.exitCode, 0) << yes.err;
  EXPECT_TRUE(has(drive.heard(), "\nF0")) << drive.heard();
  std::remove(file.c_str());
}

TEST(CliFiles, ForeignFilesAndRefusedValuesAreNamed) {
  Drive drive({"QM11"});
  const std::string file = temporaryPath("own.Q11");
  ASSERT_EQ(drive.cli({"save", file}).exitCode, 0);
  std::string bytes = readText(file);

  // Another model's file, a damaged one, a value outside a list's range.
  std::string other = bytes;
  // Bytes 4 to 7 hold the model name. Nothing else changes, so the model is the only reason left
  // to refuse the file.
  other.replace(4, 4, "QM12");
  const std::string otherFile = temporaryPath("other.Q12");
  writeText(otherFile, other);
  const std::string shortFile = temporaryPath("short.Q11");
  writeText(shortFile, bytes.substr(0, 500));
  std::string refused = bytes;
  // The g rows start at byte 184 and take 7 bytes each, the first five being the digits, so g25
  // stands at 184 + 175 = 359. Five digits replace five, which keeps size and form valid: the
  // program lets the value through and the drive itself refuses it.
  refused.replace(184 + 7 * 25, 5, "00009");  // g25 has three items
  const std::string refusedFile = temporaryPath("refused.Q11");
  writeText(refusedFile, refused);

  const ProcessResult wrongModel = drive.cli({"load", otherFile, "--yes"});
  EXPECT_EQ(wrongModel.exitCode, 2);
  EXPECT_TRUE(has(wrongModel.err, "is a QM12 file; the drive on COM1")) << wrongModel.err;
  const ProcessResult damaged = drive.cli({"load", shortFile, "--yes"});
  EXPECT_EQ(damaged.exitCode, 2);
  EXPECT_TRUE(has(damaged.err, "500 bytes")) << damaged.err;
  // Covers both refusals above, and has to stand before the next load, which does write.
  EXPECT_FALSE(has(drive.heard(), "\nF0")) << drive.heard();

  const ProcessResult notTaken = drive.cli({"load", refusedFile, "--yes"});
  EXPECT_EQ(notTaken.exitCode, 1) << notTaken.out << notTaken.err;
  EXPECT_TRUE(has(notTaken.out, "H25   00009     REFUSED by the drive (?ERR)")) << notTaken.out;
  EXPECT_TRUE(has(notTaken.err, "did not take 1 of the file's values")) << notTaken.err;

  // Two files: the same, different, of other models, unreadable.
  EXPECT_EQ(runWithInput({kCli, "diff", file, file}, Input::ClosedPipe).exitCode, 0);
  const ProcessResult differ = runWithInput({kCli, "diff", file, refusedFile}, Input::ClosedPipe);
  EXPECT_EQ(differ.exitCode, 1);
  EXPECT_TRUE(has(differ.out, "\ng25   00000     00009     ")) << differ.out;
  // Exit 2 sets "cannot be compared" apart from exit 1, "compared and different".
  EXPECT_EQ(runWithInput({kCli, "diff", file, otherFile}, Input::ClosedPipe).exitCode, 2);
  EXPECT_EQ(runWithInput({kCli, "diff", file, shortFile}, Input::ClosedPipe).exitCode, 2);
  EXPECT_EQ(runWithInput({kCli, "show", temporaryPath("missing.Q11")}, Input::ClosedPipe).exitCode,
            2);
  for (const std::string& f : {file, otherFile, shortFile, refusedFile}) std::remove(f.c_str());
}

// Save and load are two separate runs of the program, linked only by the file.
TEST(CliFiles, ASimulatedDriveOfAModelWithUnreadRowsLoadsItsOwnFile) {
  const std::string base = temporaryPath("sim14");
  const ProcessResult saved =
      runWithInput({kCli, "--simulate", "QM14", "save", base}, Input::ClosedPipe);
  ASSERT_EQ(saved.exitCode, 0) << saved.err;
  const ProcessResult loaded =
      runWithInput({kCli, "--simulate", "QM14", "load", base + ".Q14", "--yes"}, Input::ClosedPipe);
  EXPECT_EQ(loaded.exitCode, 0) << loaded.out << loaded.err;
  // g14 is not a parameter a QM14 read-out asks for: its refusal is named, not counted.
  EXPECT_TRUE(has(loaded.out, "H14   ?????     REFUSED by the drive (?ERR); not counted"))
      << loaded.out;
  std::remove((base + ".Q14").c_str());
}

TEST(CliFiles, AFileHoldingNoValuesIsRefusedBeforeTheDriveIsAsked) {
  Drive drive({"QM11"});
  const std::string file = temporaryPath("good.Q11");
  ASSERT_EQ(drive.cli({"save", file}).exitCode, 0);
  const std::string good = readText(file);
  ASSERT_EQ(good.size(), 572u);
  // The save has already talked to the drive, so the later check compares with this count and not
  // with zero.
  const std::size_t heardBefore = drive.commands().size();

  // The first 8 bytes stay, so the file still passes for a QM11's and fails on its values alone.
  // The fixed seed and the unsigned arithmetic, which wraps at 32 bits, give the same bytes in
  // every run: the first step yields 3429651764, shifted by 16 bits 52332, whose low byte is 108,
  // the letter l. The upper bits are taken because the low bits of such a generator repeat after
  // short cycles.
  std::string noise = good;
  std::uint32_t seed = 7;
  for (std::size_t i = 8; i < noise.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    noise[i] = static_cast<char>(seed >> 16);
  }
  // Overwrites exactly as many bytes as it is given, so the size stays 572 and the size check
  // cannot be what refuses the file. It works on a copy; `good` stays whole for the next case.
  const auto damaged = [&good](std::size_t at, const std::string& bytes) {
    std::string copy = good;
    copy.replace(at, bytes.size(), bytes);
    return copy;
  };
  // The offsets follow the file's layout: e0 at 124 with 8 characters, g03 at 184 + 21 = 205 with
  // 5, the mode at 569 with 2. A control byte is expected in escaped form, \x0d, not raw.
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;  // on stderr
  } cases[] = {
      {"a start and a reset inside a value",
       damaged(124, "m\rS11100"),
       {"e0 holds \"m\\x0dS11100\", not a value (a sign and 7 digits)\n"}},
      {"a g-row with a letter",
       damaged(184 + 7 * 3, "0045m"),
       {"g03 holds \"0045m\", not a value (5 digits)\n"}},
      {"a damaged mode text",
       damaged(569, "G1"),
       {"mode holds \"G1\", not a value (two hexadecimal digits)\n"}},
      {"a random body", noise, {": e0 holds \"", ": g44 holds \"", ": mode holds \""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = temporaryPath("damaged.Q11");
    writeText(path, c.bytes);
    const ProcessResult r = drive.cli({"load", path, "--yes"});
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    // The random body has to be reported for its first e row, its last g row and the mode, so the
    // program may not stop at the first bad value.
    for (const std::string& line : c.lines) EXPECT_TRUE(has(r.err, line)) << r.err;
    EXPECT_TRUE(has(r.err, "kinexa-cli: nothing was written\n")) << r.err;
    std::remove(path.c_str());
  }
  EXPECT_EQ(drive.commands().size(), heardBefore);  // not even the search

  // show and diff mark the rows.
  const std::string crafted = temporaryPath("crafted.Q11");
  // Puts two damages into one file; the 8 new characters at 124 replace 8 old ones, so the mode
  // stays at 569.
  writeText(crafted, damaged(569, "G1").replace(124, 8, "m\rS11100"));
  const ProcessResult shown = runWithInput({kCli, "show", crafted}, Input::ClosedPipe);
  // Looking at such a file is allowed and ends in exit 0; only a load refuses it.
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_TRUE(has(shown.out, "(not a value: \"m\\x0dS11100\")\n")) << shown.out;
  EXPECT_TRUE(has(shown.out, "\nmode      G1 (not a value: \"G1\")\n")) << shown.out;
  const ProcessResult json = runWithInput({kCli, "show", "--json", crafted}, Input::ClosedPipe);
  const nlohmann::json document = nlohmann::json::parse(json.out);
  EXPECT_EQ(document["parameters"][0]["note"], "(not a value: \"m\\x0dS11100\")");
  // The note is present only where it is needed: e0 at index 0 has one, the intact row after it
  // has none.
  EXPECT_FALSE(document["parameters"][1].contains("note"));
  const ProcessResult differ = runWithInput({kCli, "diff", file, crafted}, Input::ClosedPipe);
  EXPECT_EQ(differ.exitCode, 1);
  EXPECT_TRUE(has(differ.out, " (not a value: B)\n")) << differ.out;
  std::remove(crafted.c_str());
  std::remove(file.c_str());
}

// What a save could not write to is refused before the drive is asked (exit 2), like the
// report's file; nothing is made of an empty name or a folder's.
TEST(CliFiles, SaveRefusesWhatItCouldNotWriteBeforeTheReadOut) {
  Drive drive({"QM11"});
  const std::string folder = temporaryPath("save-targets");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder + "/sub");
  // Nobody reads from these FIFOs. Opening one for writing would normally wait for a reader, so a
  // program that tried it would hang here.
  ASSERT_EQ(mkfifo((folder + "/pipe").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((folder + "/pipe2.Q11").c_str(), 0600), 0);
  // "pipe" is refused under the name as given, "pipe2" only once .Q11 has been added, so both
  // forms of the name have to be looked at.
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {"", "wants a file name"},
      {folder + "/sub/", "names a folder"},
      {folder + "/sub", "is a directory, not a regular file"},
      {folder + "/.", "names a folder"},
      {folder + "/pipe", "is a FIFO, not a regular file"},
      {folder + "/pipe2", "pipe2.Q11: is a FIFO, not a regular file"},
      {"/dev/null", "is a character device, not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const ProcessResult r = drive.cli({"save", c.path});
    EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
    EXPECT_TRUE(has(r.err, c.reason)) << r.err;
  }
  EXPECT_TRUE(drive.commands().empty()) << drive.heard();
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    left.insert(entry.path().lexically_relative(folder).string());
  // An exact set, gathered through the subfolders too, shows that no file was made anywhere, not
  // even one named by the ending alone.
  EXPECT_EQ(left, (std::set<std::string>{"sub", "pipe", "pipe2.Q11"}));
  std::filesystem::remove_all(folder);
}

// A full disk (here the file size limit of 512 bytes, below a parameter file's and a log's
// size, above what the program prints) is said and ends in exit 1: the program is not
// killed by the limit, leaves no temporary file, and the log that could not be written is
// said at once instead of being left empty.
TEST(CliFiles, AFullDiskIsSaidAndLeavesNoTemporaryFile) {
  const std::string folder = temporaryPath("full-disk");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The shell sets the limit and then replaces itself with the program through exec, so the limit
  // holds for that program and its exit code comes back directly. The word after the script
  // becomes $0, here the program's path, and "$@" passes the others on unsplit.
  const std::vector<std::string> limited = {
      "/bin/sh", "-c", "ulimit -f 1; exec \"$0\" \"$@\"", kCli, "--simulate", "QM11"};
  const auto run = [&](std::vector<std::string> rest) {
    std::vector<std::string> argv = limited;
    argv.insert(argv.end(), rest.begin(), rest.end());
    return runWithInput(argv, Input::ClosedPipe);
  };
  const ProcessResult saved = run({"save", folder + "/set"});
  EXPECT_EQ(saved.exitCode, 1) << saved.out << saved.err;
  EXPECT_TRUE(has(saved.err, "cannot save " + folder + "/set.Q11: File too large\n")) << saved.err;

  const std::string log = folder + "/comm.log";
  const ProcessResult logged = run({"--log", log, "identify"});
  EXPECT_EQ(logged.exitCode, 1) << logged.out << logged.err;
  EXPECT_TRUE(has(logged.out, "QM11")) << logged.out;  // the command itself went on
  EXPECT_TRUE(has(logged.err, "the communication log cannot be written, it ends here: " + log +
                                  ": File too large\n"))
      << logged.err;
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    left.insert(entry.path().filename().string());
  // Neither set.Q11 nor a partial file under another name may remain; the log stays with what
  // fitted in it.
  EXPECT_EQ(left, std::set<std::string>{"comm.log"});
  std::filesystem::remove_all(folder);
}

// Files and options the command line cannot use are refused with exit 2, and a path is named
// as it is: its size whole, its control bytes escaped, once.
TEST(CliFiles, RefusedFilesAndOptionsAreNamedAsTheyAre) {
  const std::string big = temporaryPath("big.Q11");
  writeText(big, std::string(1 << 20, 'x'));
  const std::string foreign = temporaryPath("foreign.Q11");
  // Size and first four characters are right, so the unknown model name is the only thing left to
  // refuse.
  std::string bytes(572, '\0');
  bytes.replace(0, 8, "KX**ABCD");
  writeText(foreign, bytes);
  // This file is never created: the message about the missing file is what has to show the newline
  // as \n and the escape byte as \x1b.
  const std::string strange = temporaryPath("new\nline\x1b[2J.Q11");
  const std::string notPort = temporaryPath("no\nport");
  writeText(notPort, "");
  const struct {
    std::vector<std::string> args;
    std::string said;  // on stderr
  } cases[] = {
      {{"show", big}, big + " is no parameter file: 1048576 bytes"},
      {{"show", foreign}, foreign + " names no drive model"},
      {{"--simulate", "", "identify"}, "--simulate: a value wanted"},
      {{"show", strange},
       "kinexa-cli: cannot read " + temporaryPath("new\\nline\\x1b[2J.Q11") + ": no such file\n"},
      {{"--com", "1=" + notPort, "identify"},
       "--com 1=" + temporaryPath("no\\nport") + ": not a serial device\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = c.args;
    // No simulated drive runs in this test; each refusal must come without one.
    argv.insert(argv.begin(), kCli);
    const ProcessResult r = runWithInput(argv, Input::ClosedPipe);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_TRUE(has(r.err, c.said)) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  for (const std::string& f : {big, foreign, notPort}) std::remove(f.c_str());
}

}  // namespace
}  // namespace kinexa::test
