// kinexa-cli's parameter and live commands through the real POSIX port on a pty.
#include <gtest/gtest.h>

#include <ctime>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>

#include "e2e/process.h"
#include "sim/posix/pty_host.h"
#include "sim/simulated_drive.h"

namespace kinexa::test {
namespace {

// Starts kinexa-cli as a child process and judges it by its exit code, stdout and stderr. The
// drive behind the pty comes in two forms: a separate simulator process, started through
// DriveOnPty or directly when it needs a fault option, or a SimulatedDrive inside the test, served
// by a PtyHost, when the test sets the drive's texts or replies itself. Either way the pty's path
// reaches the program as port 1 of --com. In these tests exit code 1 means the drive did not
// acknowledge a command, and 2 means the arguments could not be used.
const std::string kCli = KINEXA_CLI_PATH;
const std::string kDriveSim = KINEXA_DRIVE_SIM_PATH;

// getline drops the newline and adds no entry after a final one, so "a\nb\n" gives two entries and
// the size is the number of printed lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

struct DriveOnPty {
  // The simulator reports the pty it serves in its first line, so cli() has a path to pass only
  // once that line has been read.
  explicit DriveOnPty(const std::string& spec) : process({kDriveSim, spec}) {
    path = process.firstLine();
  }
  ProcessResult cli(std::vector<std::string> args) {
    // The port option goes in front of the command: {"do", "stop"} becomes the program, --com,
    // 1=<path>, do, stop.
    args.insert(args.begin(), {kCli, "--com", "1=" + path});
    return runProcess(args, 90);
  }
  BackgroundProcess process;
  std::string path;
};

TEST(CliParams, ListsEveryParameterInReadOrderInBothLanguages) {
  const struct {
    const char* spec;
    std::size_t count;  // e and g numbers the model reads
    const char* first;
    const char* last;
    const char* englishLabel;  // a label of the model in English
  } cases[] = {
      {"QM12@19200", 5 + 14, "e0", "g14", "Ratio denom."},
      {"QM18@57600", 13 + 67, "e00", "g160", "Configuration HICP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec);
    DriveOnPty drive(c.spec);
    const ProcessResult german = drive.cli({"params"});
    ASSERT_EQ(german.exitCode, 0) << german.err;
    const auto rows = lines(german.out);
    // Fatal on purpose: front() and back() below need a non-empty list. For the QM12 the count is
    // 5 + 14 = 19 lines, one for each parameter.
    ASSERT_EQ(rows.size(), c.count);
    // rfind with position 0 can match only at the start, so this is a prefix test that leaves the
    // value and label open.
    EXPECT_EQ(rows.front().rfind(c.first, 0), 0u) << rows.front();
    EXPECT_EQ(rows.back().rfind(c.last, 0), 0u) << rows.back();
    EXPECT_NE(german.out.find("Grenzwert 1"), std::string::npos);

    const ProcessResult english = drive.cli({"params", "--lang", "en", "--json"});
    ASSERT_EQ(english.exitCode, 0) << english.err;
    EXPECT_NE(english.out.find("\"label\": \"Limit 1\""), std::string::npos) << english.out;
    EXPECT_NE(english.out.find("\"label\": \"" + std::string(c.englishLabel) + "\""),
              std::string::npos)
        << english.out;
    EXPECT_NE(english.out.find("\"name\": \"" + std::string(c.last) + "\""), std::string::npos);
  }
}

// The drive's texts may hold any byte: JSON output stays valid and carries them as they are.
TEST(CliParams, JsonCarriesControlAndHighBytesOfTheDrivesTexts) {
  sim::SimulatedDrive drive(sim::DriveChoice{1, 9600, ""});  // a QM11
  // Sent on unchanged, either byte would break the JSON: a raw TAB is not allowed inside a string,
  // and B0h alone is not valid UTF-8. The parse below therefore fails unless the TAB is escaped
  // and B0h is converted.
  drive.setBusType("PRO\tB\xB0");  // Windows-1252: a TAB and a degree sign
  sim::PtyHost host(drive);
  ASSERT_TRUE(host.start());

  const ProcessResult r = runProcess({kCli, "--com", "1=" + host.path(), "params", "--json"}, 90);
  // The host is stopped before the first check, because a failing ASSERT leaves the test at once.
  host.stop();
  ASSERT_EQ(r.exitCode, 0) << r.err;
  nlohmann::json parsed;
  ASSERT_NO_THROW(parsed = nlohmann::json::parse(r.out)) << r.out;
  EXPECT_EQ(parsed.at("model"), "QM11");
  const std::string identity = parsed.at("identity").get<std::string>();
  EXPECT_NE(identity.find("Bus PRO\tB\u00B0"), std::string::npos) << identity;
  ASSERT_TRUE(parsed.at("parameters").is_array());
  EXPECT_EQ(parsed.at("parameters").front().at("name"), "e0");
  // German labels with umlauts arrive as UTF-8.
  bool umlaut = false;
  for (const auto& parameter : parsed.at("parameters")) {
    const std::string label = parameter.at("label").get<std::string>();
    umlaut = umlaut || label.find("\u00FC") != std::string::npos ||
             label.find("\u00E4") != std::string::npos || label.find("\u00F6") != std::string::npos;
  }
  EXPECT_TRUE(umlaut) << r.out;
}

TEST(CliMonitor, PrintsOneLinePerPollTick) {
  DriveOnPty drive("QM11@38400");
  const ProcessResult r = drive.cli({"monitor", "--ticks", "4", "--csv"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto rows = lines(r.out);
  ASSERT_EQ(rows.size(), 5u) << r.out;
  EXPECT_EQ(rows[0], "time_s,time,position,speed_rpm,current_ma,voltage_v,status,mode");
  // The mode is shown once two reads of it have said the same: empty on the first line.
  EXPECT_EQ(rows[1].back(), ',') << rows[1];
  EXPECT_NE(rows.back().find(",position"), std::string::npos) << rows.back();
  // Beside the seconds since the watch began, the moment itself in ISO 8601 (UTC); the two
  // agree from line to line.
  const std::regex timed(
      R"(^([0-9]+\.[0-9]{3}),([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})\.([0-9]{3})Z,)");
  std::smatch first;
  std::smatch last;
  ASSERT_TRUE(std::regex_search(rows[1], first, timed)) << rows[1];
  ASSERT_TRUE(std::regex_search(rows.back(), last, timed)) << rows.back();
  const auto moment = [](const std::smatch& m) {
    std::tm t{};
    t.tm_year = std::stoi(m[2]) - 1900;
    t.tm_mon = std::stoi(m[3]) - 1;
    t.tm_mday = std::stoi(m[4]);
    t.tm_hour = std::stoi(m[5]);
    t.tm_min = std::stoi(m[6]);
    t.tm_sec = std::stoi(m[7]);
    return static_cast<double>(timegm(&t)) + std::stoi(m[8]) / 1000.0;
  };
  EXPECT_NEAR(moment(last) - moment(first), std::stod(last[1]) - std::stod(first[1]), 0.0015)
      << rows[1] << "\n"
      << rows.back();
  EXPECT_NEAR(moment(first), static_cast<double>(std::time(nullptr)), 120) << rows[1];
}

// On request each line also holds the status word's lines, as the window's group shows them.
TEST(CliMonitor, PrintsTheDecodedStatusLinesOnRequest) {
  DriveOnPty drive("QM11@38400");
  const struct {
    std::vector<std::string> args;
    const char* heading;  // the CSV heading; empty: no heading
    const char* between;  // what comes before the status lines
  } cases[] = {
      {{"monitor", "--ticks", "2", "--csv", "--status-lines"},
       "time_s,time,position,speed_rpm,current_ma,voltage_v,status,mode,status_lines",
       ",\""},
      {{"monitor", "--ticks", "2", "--status-lines", "--lang", "en"}, "", "  | "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    const ProcessResult r = drive.cli(c.args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto rows = lines(r.out);
    ASSERT_EQ(rows.size(), std::string(c.heading).empty() ? 2u : 3u) << r.out;
    if (!std::string(c.heading).empty()) {
      EXPECT_EQ(rows[0], c.heading);
    }
    const std::string& line = rows.back();
    const std::size_t at = line.find(c.between);
    ASSERT_NE(at, std::string::npos) << line;
    // A line for each bit that means something on a QM11, parted by "; ".
    const std::string statusLines = line.substr(at + std::string(c.between).size());
    EXPECT_GE(countOf(statusLines, "; "), 5) << line;
    EXPECT_FALSE(has(statusLines, "---")) << line;
  }
}

TEST(CliDo, SendsDriveCommandsAndReportsTheAcknowledgement) {
  DriveOnPty drive("QM11@9600");
  const ProcessResult target = drive.cli({"do", "target", "2500"});
  EXPECT_EQ(target.exitCode, 0) << target.err;
  EXPECT_EQ(target.out, "acknowledged: target 2500\n");
  const ProcessResult stop = drive.cli({"do", "stop"});
  EXPECT_EQ(stop.exitCode, 0) << stop.err;
  // An unknown command word is a usage error and gives 2, unlike a refusal by the drive, which
  // gives 1.
  const ProcessResult bad = drive.cli({"do", "dance"});
  EXPECT_EQ(bad.exitCode, 2);
}

TEST(CliDo, AFailedAcknowledgementIsReportedAsSuch) {
  // Started without DriveOnPty, which passes on a model spec only. The fault makes the simulator
  // answer "o", the stop command, with an error.
  BackgroundProcess process({kDriveSim, "QM11@9600", "--fault", "error-for=o"});
  const std::string path = process.firstLine();
  const ProcessResult r = runProcess({kCli, "--com", "1=" + path, "do", "stop"}, 90);
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("refused by the drive: stop"), std::string::npos) << r.out;
}

// Only the drive's own "OK" acknowledges a command: an error reply is a refusal, anything
// else a failure, each with exit 1.
// Any two bytes but a refusal are the drive's answer, in its own words; fewer are none.
TEST(CliDo, AnyTwoBytesButARefusalAcknowledge) {
  const struct {
    const char* reply;  // the drive's answer to "o"; empty: its own
    int exitCode;
    const char* out;
    const char* err;
  } cases[] = {
      {"", 0, "acknowledged: stop\n", ""},
      {"?E", 1, "refused by the drive: stop (reply ?E)\n", ""},
      {"DD", 0, "acknowledged: stop\n", ""},
      {"ok", 0, "acknowledged: stop\n", ""},
      {"K", 1, "", "the drive did not acknowledge stop"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    sim::SimulatedDrive drive(sim::DriveChoice{1, 9600, ""});
    drive.setReplyOverride("o", c.reply);
    sim::PtyHost host(drive);
    ASSERT_TRUE(host.start());
    const ProcessResult r = runProcess({kCli, "--com", "1=" + host.path(), "do", "stop"}, 90);
    host.stop();
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace kinexa::test

namespace kinexa::test {
namespace {

TEST(CliSet, ChangesAParameterThroughItsControlAndShowsTheDrivesValue) {
  const struct {
    const char* spec;
    std::vector<std::string> args;
    int exitCode;
    const char* out;
  } cases[] = {
      {"QM11@19200", {"set", "e3", "1234"}, 0, "e3    +0001234  Kalibrierwert\n"},
      {"QM18@9600", {"set", "g25", "2"}, 0, "g025  00002     Baudrate\n"},
      {"QM14@9600",
       {"set", "g54", "5"},
       0,
       "g54   00005     Polarit\xC3\xA4t dig. Eing\xC3\xA4nge\n"},
      {"QM11@9600", {"set", "g54", "5"}, 2, ""},   // the model has no such control
      {"QM11@9600", {"set", "g25", "9"}, 2, ""},   // not an item of the list
      {"QM11@9600", {"set", "e3", "abc"}, 2, ""},  // not a number
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.spec + (" " + c.args[1]));
    DriveOnPty drive(c.spec);
    const ProcessResult r = drive.cli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

// A control counts as the operator's only where the window lets the operator get to it: the
// "Visualisierung" page, which holds the decimal places (g32), shows on a QM11 and is hidden
// on a QM14, whose window keeps the list itself enabled. Refused there before anything is sent.
TEST(CliSet, AControlOnAPageTheModelHidesIsNotWritten) {
  const struct {
    const char* drive;
    int exitCode;
    const char* err;  // a piece of the refusal
    bool written;
  } cases[] = {
      {"QM11@38400", 0, "", true},
      {"QM14@38400", 2, "QM14 does not offer g32: its control sits on a page the model hides",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drive);
    LoggedDrive drive({c.drive});
    const ProcessResult r = runProcess(drive.cliArgs({"set", "g32", "1"}), 90);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_TRUE(has(r.err, c.err)) << r.err;
    EXPECT_EQ(has(drive.heard(), "\nh3200001\n"), c.written) << drive.heard();
  }
}

// A bit field goes to the drive in one write of the value asked: the drive never holds a
// value on the way (an input polarity through 0, a service switched off and on again). A bit
// whose list the window does not offer on the drive is refused before anything is sent. (The
// operator interface's own test holds the other buses and values.)
TEST(CliSet, ABitFieldIsOneWriteOfTheValueAsked) {
  const struct {
    const char* name;
    const char* drive;
    std::vector<std::string> before;  // a `set` that brings the drive to the value it holds
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> writes;  // the writes the drive heard from the last command
    const char* err;                  // a piece of the refusal
  } cases[] = {
      {"QM14 1 to 2", "QM14", {"set", "g54", "1"}, {"set", "g54", "2"}, 0, {"h5400002"}, ""},
      {"QM14 held", "QM14", {}, {"set", "g54", "0"}, 0, {"h5400000"}, ""},
      {"QM18 EPN 63 to 5", "QM18/EPN", {}, {"set", "g061", "5"}, 0, {"h06100005"}, ""},
      {"QM18 EIP clearing bit 5",
       "QM18/EIP",
       {},
       {"set", "g061", "5"},
       2,
       {},
       "set g061 5: bit 5 of g061 cannot be changed on this QM18 (bus EIP), the window offers "
       "no list for it; bit 5 stays set (e.g. set g061 37); nothing sent\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LoggedDrive drive({c.drive});
    ASSERT_FALSE(drive.path.empty());
    if (!c.before.empty()) {
      const ProcessResult before = runProcess(drive.cliArgs(c.before), 90);
      ASSERT_EQ(before.exitCode, 0) << before.err;
    }
    const std::size_t heardBefore = drive.commands().size();
    const ProcessResult r = runProcess(drive.cliArgs(c.args), 90);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    const std::vector<std::string> heard = drive.commands();
    std::vector<std::string> writes;
    for (std::size_t i = heardBefore; i < heard.size(); ++i)
      if (heard[i][0] == 'h') writes.push_back(heard[i]);
    EXPECT_EQ(writes, c.writes);
    if (c.exitCode == 0) {
      // What the drive read back, as it now holds it.
      EXPECT_EQ(r.out.substr(6, 5), c.writes.front().substr(c.writes.front().size() - 5)) << r.out;
    }
  }
}

}  // namespace
}  // namespace kinexa::test
