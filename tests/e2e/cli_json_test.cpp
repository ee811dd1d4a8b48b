// kinexa-cli --json for scripts, against simulated drives on ptys: failures, diff, load,
// compare, cycle and do print JSON and nothing else on stdout, with the exit status of their
// text form.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "e2e/process.h"
#include "sim/posix/pty_host.h"
#include "sim/simulated_drive.h"

namespace kinexa::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

ProcessResult run(const LoggedDrive& drive, std::vector<std::string> args) {
  return runProcess(drive.cliArgs(std::move(args)), 120);
}

// The whole of stdout as one document; a failed parse (anything else on stdout) is null.
json document(const ProcessResult& r) {
  return json::parse(r.out, nullptr, false);
}

// Each line of stdout as a JSON object; a line that is none shows as a discarded value.
std::vector<json> jsonLines(const std::string& out) {
  std::vector<json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);)
    lines.push_back(json::parse(line, nullptr, false));
  return lines;
}

TEST(CliJson, FailuresGiveEachEntryWithItsCodeOrLetterAndText) {
  // The failure memories the simulated drives hold: a QM18 keeps codes (entry 1 0Bh), a QM12
  // letters (entry 1 "B"); the texts are the page's, in the language asked.
  const struct {
    const char* model;
    const char* lang;
    const char* form;
    const char* key;
    json first;
    const char* text;
    const char* shownLine;
  } cases[] = {
      {"QM18", "en", "codes", "code", 11, "Contouring error",
       " Error  1:  0bh    Contouring error"},
      {"QM18", "de", "codes", "code", 11, "Schleppfehler",
       " St\xC3\xB6rung  1:  0bh    Schleppfehler"},
      {"QM12", "en", "letters", "letter", "B", "Drive shaft gets stuck",
       " Error  1:  B    Drive shaft gets stuck"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.lang);
    LoggedDrive drive({c.model});
    ASSERT_FALSE(drive.path.empty());
    const ProcessResult r = run(drive, {"failures", "--json", "--lang", c.lang});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json d = document(r);
    ASSERT_TRUE(d.is_object()) << r.out;
    EXPECT_EQ(d["model"], c.model);
    EXPECT_EQ(d["form"], c.form);
    ASSERT_EQ(d["entries"].size(), 10u) << r.out;
    for (int n = 0; n < 10; ++n) EXPECT_EQ(d["entries"][n]["entry"], n + 1);
    EXPECT_EQ(d["entries"][0][c.key], c.first);
    EXPECT_EQ(d["entries"][0]["text"], c.text);
    if (std::string(c.form) == "codes") {
      EXPECT_EQ(d["entries"][0]["code_hex"], "0b");
    }
    // The same memory as the page shows it.
    const ProcessResult shown = run(drive, {"failures", "--lang", c.lang});
    EXPECT_TRUE(has(shown.out, std::string(c.shownLine) + "\n")) << shown.out;
  }
}

TEST(CliJson, DiffAndLoadTellEachParameterAndEachWrite) {
  LoggedDrive drive({"QM14"});
  ASSERT_FALSE(drive.path.empty());
  const std::string file = temporaryPath("json-load.Q14");
  ASSERT_EQ(run(drive, {"save", file}).exitCode, 0);
  ASSERT_EQ(run(drive, {"set", "e3", "1234"}).exitCode, 0);

  // The file against the drive: e3 differs; side B is the drive on its port.
  const ProcessResult diff = run(drive, {"diff", file, "--json", "--lang", "en"});
  EXPECT_EQ(diff.exitCode, 1) << diff.err;
  const json d = document(diff);
  ASSERT_TRUE(d.is_object()) << diff.out;
  EXPECT_EQ(d["a"], json({{"file", file}}));
  EXPECT_EQ(d["b"]["port"], "COM1");
  EXPECT_EQ(d["b"]["device"], drive.path);
  EXPECT_EQ(d["model"], "QM14");
  ASSERT_EQ(d["differences"].size(), 1u) << diff.out;
  EXPECT_EQ(d["differences"][0]["name"], "e3");
  EXPECT_EQ(d["differences"][0]["a"], "+0000000");
  EXPECT_EQ(d["differences"][0]["b"], "+0001234");

  // The load puts the file's e3 back; every write is told with the drive's answer.
  const ProcessResult load = run(drive, {"load", file, "--yes", "--json"});
  EXPECT_EQ(load.exitCode, 0) << load.err;
  const json l = document(load);
  ASSERT_TRUE(l.is_object()) << load.out;
  EXPECT_EQ(l["file"], file);
  EXPECT_EQ(l["model"], "QM14");
  const json& writes = l["writes"];
  EXPECT_EQ(writes.size(), l["planned"].get<std::size_t>());
  EXPECT_EQ(l["sent"], l["planned"]);
  EXPECT_EQ(l["acknowledged"].get<int>() + l["refused"].get<int>() + l["not_answered"].get<int>(),
            l["sent"].get<int>());
  EXPECT_EQ(l["not_taken"], 0);
  EXPECT_EQ(l["interrupted"], false);
  int e3Writes = 0;
  for (const json& write : writes) {
    if (write["command"] == "F3") {
      ++e3Writes;
      EXPECT_EQ(write["data"], "+0000000");
      EXPECT_EQ(write["answer"], "acknowledged");
      EXPECT_EQ(write["in_read_out"], true);
    }
    // A refusal counts only for a value the model's read-out asks for (a QM14 refuses rows
    // it never reads, which the file holds as zero bytes).
    if (write["answer"] != "acknowledged") {
      EXPECT_EQ(write["in_read_out"], false) << write;
    }
  }
  EXPECT_EQ(e3Writes, 1) << load.out;
  EXPECT_TRUE(has(drive.heard(), "\nF3+0000000\n")) << drive.heard();

  // Loaded: nothing differs any more, and two equal files neither.
  const ProcessResult same = run(drive, {"diff", file, "--json"});
  EXPECT_EQ(same.exitCode, 0) << same.err;
  EXPECT_EQ(document(same)["differences"], json::array());
  const ProcessResult files = runProcess({KINEXA_CLI_PATH, "diff", file, file, "--json"});
  EXPECT_EQ(files.exitCode, 0) << files.err;
  EXPECT_EQ(document(files)["b"], json({{"file", file}}));
}

TEST(CliJson, CompareTellsEveryDriveOfBothVisits) {
  LoggedDrive qm14({"QM14@38400"});
  LoggedDrive qm11({"QM11"});
  ASSERT_FALSE(qm14.path.empty() || qm11.path.empty());
  const std::string before = freshFolder("json-visit-1");
  const std::string after = freshFolder("json-visit-2");
  ASSERT_EQ(runProcess({KINEXA_CLI_PATH, "--com", "1=" + qm14.path, "--com", "2=" + qm11.path,
                        "backup", before},
                       120)
                .exitCode,
            0);
  // Between the visits the QM14 is recalibrated and the QM11 moves to COM3.
  ASSERT_EQ(run(qm14, {"set", "e3", "1234"}).exitCode, 0);
  ASSERT_EQ(runProcess({KINEXA_CLI_PATH, "--com", "1=" + qm14.path, "--com", "3=" + qm11.path,
                        "backup", after},
                       120)
                .exitCode,
            0);

  const ProcessResult r =
      runProcess({KINEXA_CLI_PATH, "compare", before, after, "--json", "--lang", "en"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  const json d = document(r);
  ASSERT_TRUE(d.is_object()) << r.out;
  EXPECT_EQ(d["a"], before);
  EXPECT_EQ(d["b"], after);
  ASSERT_EQ(d["drives"].size(), 2u) << r.out;
  json changed;
  json moved;
  for (const json& drive : d["drives"]) (drive["model"] == "QM14" ? changed : moved) = drive;
  EXPECT_EQ(changed["port"], "COM1");
  EXPECT_EQ(changed["serial"], "14000318");
  EXPECT_EQ(changed["outcome"], "changed");
  EXPECT_FALSE(changed.contains("moved_from"));
  ASSERT_EQ(changed["parameters"].size(), 1u) << r.out;
  EXPECT_EQ(changed["parameters"][0]["name"], "e3");
  EXPECT_EQ(changed["parameters"][0]["a"], "+0000000");
  EXPECT_EQ(changed["parameters"][0]["b"], "+0001234");
  // Moved, with the same parameters: told as unchanged, from where it moved.
  EXPECT_EQ(moved["port"], "COM3");
  EXPECT_EQ(moved["moved_from"], "COM2");
  EXPECT_EQ(moved["outcome"], "unchanged");
  const json expected = {{"drives_a", 2},       {"drives_b", 2},    {"added", 0},
                         {"removed", 0},        {"moved", 1},       {"changed_parameters", 1},
                         {"changed_drives", 1}, {"not_compared", 0}};
  EXPECT_EQ(d["summary"], expected);

  const ProcessResult same = runProcess({KINEXA_CLI_PATH, "compare", after, after, "--json"});
  EXPECT_EQ(same.exitCode, 0) << same.err;
  const json sameDocument = document(same);  // kept: the loop walks one of its members
  for (const json& drive : sameDocument["drives"]) EXPECT_EQ(drive["outcome"], "unchanged");
}

TEST(CliJson, CycleTellsItsProgramEachStepAndTheStopAsLines) {
  LoggedDrive drive({"QM11"});
  ASSERT_FALSE(drive.path.empty());
  const ProcessResult r = run(
      drive, {"cycle", "--positions", "100,-250", "--delays", "1,1", "--cycles", "1", "--json"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::vector<json> lines = jsonLines(r.out);
  ASSERT_GE(lines.size(), 3u) << r.out;
  for (const json& line : lines) ASSERT_TRUE(line.is_object() && line.contains("event")) << r.out;
  const json program = {{"event", "program"},
                        {"settings_file", nullptr},
                        {"positions",
                         {{{"position", 1},
                           {"target", 100},
                           {"target_from", "--positions"},
                           {"delay_s", 1},
                           {"delay_from", "--delays"}},
                          {{"position", 2},
                           {"target", -250},
                           {"target_from", "--positions"},
                           {"delay_s", 1},
                           {"delay_from", "--delays"}}}}};
  EXPECT_EQ(lines.front(), program);
  EXPECT_EQ(lines.back(), json({{"event", "end"}, {"cycles", 1}, {"stopped", true}}));
  std::vector<std::string> steps;
  for (const json& line : lines) {
    const std::string event = line["event"];
    if (event == "target_sent") {
      steps.push_back("sent " + line["target"].dump() + " held " + line["held"].get<std::string>());
    } else if (event == "in_position") {
      steps.push_back("at " + line["at"].dump());
    }
  }
  const std::vector<std::string> expected = {"sent 100 held +0000100", "at 100",
                                             "sent -250 held -0000250", "at -250"};
  EXPECT_EQ(steps, expected) << r.out;
  EXPECT_TRUE(has(drive.heard(), "\nF0-0000250\n")) << drive.heard();
}

// The drive's answer to a command as the outcome's JSON: any two bytes but a refusal
// acknowledge; a refusal does not, nor does a shorter answer, which is no answer in time (the
// link is lost), told on stderr as well.
TEST(CliJson, DoTellsWhatCameOfTheCommand) {
  const struct {
    std::vector<std::string> action;
    const char* command;  // what the button sends
    const char* reply;    // the drive's answer to it; empty: its own
    int exitCode;
    const char* outcome;
  } cases[] = {
      {{"stop"}, "o", "", 0, "acknowledged"},
      {{"fast-stop"}, "n", "DD", 0, "acknowledged"},
      {{"stop"}, "o", "?E", 1, "refused"},
      {{"stop"}, "o", "K", 1, "lost"},
      {{"target", "2500"}, "F0+0002500", "", 0, "acknowledged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " answered \"" + c.reply + "\"");
    sim::SimulatedDrive drive(sim::DriveChoice{1, 9600, ""});
    if (*c.reply != '\0') drive.setReplyOverride(c.command, c.reply);
    sim::PtyHost host(drive);
    ASSERT_TRUE(host.start());
    std::vector<std::string> argv = {KINEXA_CLI_PATH, "--com", "1=" + host.path(), "do"};
    argv.insert(argv.end(), c.action.begin(), c.action.end());
    argv.push_back("--json");
    const ProcessResult r = runProcess(argv, 90);
    host.stop();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    const json d = document(r);
    ASSERT_TRUE(d.is_object()) << r.out;
    std::string action;
    for (const std::string& word : c.action) action += (action.empty() ? "" : " ") + word;
    EXPECT_EQ(d["action"], action);
    EXPECT_EQ(d["model"], "QM11");
    EXPECT_EQ(d["outcome"], c.outcome);
    if (std::string(c.outcome) == "lost") {
      EXPECT_FALSE(d.contains("reply")) << r.out;
      EXPECT_TRUE(has(r.err, "did not acknowledge stop")) << r.err;
    } else if (*c.reply != '\0') {
      EXPECT_EQ(d["reply"], c.reply);
    }
  }
}

}  // namespace
}  // namespace kinexa::test
