// kinexa-cli's read-only commands against simulated drives on pseudo-terminals: every drive
// they talk to hears nothing but reads, so showing what a drive reports (its mode among it)
// never turns into a write, a mode command or a move.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

// The reads of the tool: identification ("a0".."a8", a QM16LV's "s11107"/"s11111"), parameters
// ("e", "g"), live values ("z", "r", "q", "v", "b"), failure memory ("j").
bool isRead(const std::string& command) {
  if (command.empty()) return false;
  if (command.rfind("s111", 0) == 0) return true;
  return std::string("aegzrqvbj").find(command[0]) != std::string::npos;
}

TEST(CliReadOnly, EveryReadOnlyCommandSendsTheDriveOnlyReads) {
  const std::string folder = temporaryPath("read-only-backup");
  std::filesystem::remove_all(folder);
  const struct {
    const char* name;
    std::vector<std::string> drives;  // COM 1, COM 2, ...
    std::vector<std::string> args;
    bool polls;  // the command reads the mode flags (where a mode used to be sent back)
  } cases[] = {
      {"identify", {"QM11@115200"}, {"identify"}, false},
      {"params", {"QM16LV@57600"}, {"params"}, false},
      {"save", {"QM11@115200"}, {"save", temporaryPath("read-only-save")}, true},
      {"diag", {"QM12@115200"}, {"diag"}, true},
      {"failures", {"QM14@115200"}, {"failures"}, true},
      {"monitor", {"QM16LV@115200"}, {"monitor", "--ticks", "12"}, true},
      {"report", {"QM18@115200"}, {"report", temporaryPath("read-only-report.html")}, true},
      {"scan", {"QM11@115200", "QM17TS@57600"}, {"scan"}, false},
      {"backup", {"QM13@115200", "QM17TS@38400"}, {"backup", folder}, true},
  };
  // Each case on drives of its own, all at once: the whole table takes about its slowest case.
  struct Run {
    std::vector<std::unique_ptr<LoggedDrive>> drives;
    ProcessResult result;
  };
  std::vector<Run> runs(std::size(cases));
  std::vector<std::vector<std::string>> argvs;
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    std::vector<std::string> argv = {KINEXA_CLI_PATH};
    for (const std::string& spec : cases[n].drives) {
      runs[n].drives.push_back(std::make_unique<LoggedDrive>(std::vector<std::string>{spec}));
      ASSERT_FALSE(runs[n].drives.back()->path.empty()) << spec;
      argv.insert(argv.end(), {"--com", std::to_string(runs[n].drives.size()) + "=" +
                                            runs[n].drives.back()->path});
    }
    argv.insert(argv.end(), cases[n].args.begin(), cases[n].args.end());
    argvs.push_back(argv);
  }
  std::vector<std::thread> threads;
  for (std::size_t n = 0; n < std::size(cases); ++n)
    threads.emplace_back([&runs, &argvs, n] { runs[n].result = runProcess(argvs[n], 120); });
  for (std::thread& thread : threads) thread.join();

  for (std::size_t n = 0; n < std::size(cases); ++n) {
    const auto& c = cases[n];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(runs[n].result.exitCode, 0) << runs[n].result.err;
    for (std::size_t i = 0; i < runs[n].drives.size(); ++i) {
      SCOPED_TRACE(c.drives[i]);
      const std::vector<std::string> heard = runs[n].drives[i]->commands();
      ASSERT_FALSE(heard.empty());
      std::string notReads;
      for (const std::string& command : heard)
        if (!isRead(command)) notReads += " " + command;
      EXPECT_EQ(notReads, "");
      if (c.polls) {
        EXPECT_NE(std::find(heard.begin(), heard.end(), "q"), heard.end());
      }
    }
  }
}

}  // namespace
}  // namespace kinexa::test
