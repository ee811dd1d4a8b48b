// kinexa-cli's round through the real POSIX port on a pty, against kinexa-drive-sim in every
// dialect on models 1, 2, 6, 7 and 8: read out, change a parameter, save, load the file back,
// diagnosis and failure memory. What the drive heard comes from its own log.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/process.h"
#include "files/parameter_file.h"
#include "sim/dialect.h"
#include "sim/simulated_drive.h"

namespace kinexa::test {
namespace {

struct Case {
  std::string dialect;
  int model;
};

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (const sim::Dialect& d : sim::namedDialects())
    for (int model : {1, 2, 6, 7, 8}) cases.push_back({d.name, model});
  return cases;
}

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.dialect << " " << sim::modelName(c.model);
}

class CliDialect : public testing::TestWithParam<Case> {};

TEST_P(CliDialect, TheRoundThroughThePort) {
  const Case& c = GetParam();
  const bool m8 = c.model == 8;
  const std::string name = sim::modelName(c.model);
  LoggedDrive drive({name, "--dialect", c.dialect});
  ASSERT_FALSE(drive.path.empty());
  const auto cli = [&](std::vector<std::string> args) {
    return runProcess(drive.cliArgs(std::move(args)), 60);
  };

  // Identity (the read-out is checked in the saved file).
  const ProcessResult identify = cli({"identify"});
  ASSERT_EQ(identify.exitCode, 0) << identify.err;
  EXPECT_TRUE(has(identify.out, "  " + name + " ")) << identify.out;
  EXPECT_TRUE(identify.out.size() > name.size() + 1 &&
              identify.out.compare(identify.out.size() - name.size() - 1, std::string::npos,
                                   name + "\n") == 0)
      << identify.out;

  // A parameter change, written once and read back.
  const ProcessResult set = cli({"set", "e3", "1234"});
  ASSERT_EQ(set.exitCode, 0) << set.err;
  EXPECT_TRUE(has(set.out, "+0001234")) << set.out;
  const std::string write = std::string(m8 ? "f03" : "f3") + "+0001234";
  const std::vector<std::string> heard = drive.commands();
  EXPECT_EQ(std::count(heard.begin(), heard.end(), write), 1) << drive.heard();

  // Save: the file holds what the drive holds, every parameter as the read-out took it.
  const std::string file = temporaryPath("dialect-" + c.dialect + "-" + name);
  const ProcessResult save = cli({"save", file});
  ASSERT_EQ(save.exitCode, 0) << save.err;
  // "saved the parameters of the QM11 on COM1 (/dev/pts/3) to FILE.Q11 (572 bytes)"
  const std::size_t to = save.out.find(" to ") + 4;
  const std::string saved = save.out.substr(to, save.out.rfind(" (") - to);
  std::ifstream in(saved, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  ParameterFile parsed;
  ASSERT_EQ(parseParameterFile(bytes, parsed), 0) << saved;
  EXPECT_EQ(fileModel(parsed), c.model);
  EXPECT_EQ(fileValueText(parsed, Family::E, 3), "+0001234");
  EXPECT_EQ(fileValueText(parsed, Family::G, 0), "00400");
  EXPECT_EQ(fileValueText(parsed, Family::G, 4), "00300");
  EXPECT_EQ(fileValueText(parsed, Family::E, 1), "+1000000");

  // Load it back: every write is answered in the drive's words, none goes unanswered.
  const ProcessResult load = cli({"load", "--yes", saved});
  EXPECT_TRUE(load.exitCode == 0 || load.exitCode == 1) << load.err;  // refusals exit 1
  EXPECT_TRUE(has(load.out, ", 0 not answered")) << load.out << load.err;
  EXPECT_TRUE(has(drive.heard(), std::string("\n") + (m8 ? "F03" : "F3") + "+0001234\n"));
  std::remove(saved.c_str());

  // Diagnosis (a QM12 at rest reads no values) and failure memory.
  if (c.model != 2) {
    const ProcessResult diag = cli({"diag", "--lang", "en"});
    ASSERT_EQ(diag.exitCode, 0) << diag.err;
    EXPECT_TRUE(has(diag.out, "31.2 ")) << diag.out;
    EXPECT_TRUE(has(diag.out, "120 mA")) << diag.out;
  }
  const ProcessResult failures = cli({"failures"});
  ASSERT_EQ(failures.exitCode, 0) << failures.err;
  const bool letters = c.model == 2 || c.model == 7;
  EXPECT_TRUE(has(failures.out, letters ? " 1:  B " : " 1:  0bh")) << failures.out;
  EXPECT_TRUE(has(failures.out, letters ? " 2:  A " : " 2:  06h")) << failures.out;

  // Only the operator's change and the load changed the drive: no mode command, no start.
  for (const std::string& command : drive.commands())
    EXPECT_TRUE(command.empty() ||
                std::string("asegbjzrqvFHTLX").find(command[0]) != std::string::npos ||
                command == write)
        << command;
}

INSTANTIATE_TEST_SUITE_P(Dialects, CliDialect, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<Case>& info) {
                           return info.param.dialect + "_" + sim::modelName(info.param.model);
                         });

}  // namespace
}  // namespace kinexa::test
