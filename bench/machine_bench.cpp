// kinexa-bench machine: eight simulated drives on eight ptys, of mixed models and rates, as a
// machine's axes. Times `kinexa-cli scan` against the slowest single `identify` and
// `kinexa-cli backup` against the slowest single `save`, and the processor time kinexa-cli
// takes per link while the links wait on their lines.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli_process.h"
#include "drive_process.h"

namespace kinexa::bench {

namespace {}  // namespace

// The drives stay up for the whole run. Each is first measured alone on its port, then all eight
// together through one kinexa-cli process, so the single runs give the baseline for the combined
// ones.
int machineMain(int, char**) {
  const char* specs[] = {"QM11@9600",   "QM12@19200",  "QM13@38400",   "QM14@57600",
                         "QM15@115200", "QM16LV@9600", "QM17TS@38400", "QM18@57600"};
  // Held by pointer because ~DriveProcess kills its process: growing the vector then moves
  // pointers and leaves the running drives alone. An early return also stops those already
  // started.
  std::vector<std::unique_ptr<DriveProcess>> drives;
  std::vector<std::string> mappings;
  for (const char* spec : specs) {
    drives.push_back(std::make_unique<DriveProcess>(spec));
    if (drives.back()->path.empty()) {
      std::printf("%s: the simulated drive did not start\n", spec);
      return 1;
    }
    mappings.push_back("--com");
    // The size is read after the push, so numbering starts at 1: the first drive gives "1=" and
    // its pty, the last "8=".
    mappings.push_back(std::to_string(drives.size()) + "=" + drives.back()->path);
  }
  const std::string folder =
      (std::filesystem::temp_directory_path() / "kinexa-bench-machine").string();
  // The rates kinexa-cli remembers stay in the benchmark's folder, not the user's cache.
  setenv("XDG_CACHE_HOME", (folder + "-cache").c_str(), 1);
  double slowestIdentify = 0;
  double slowestSave = 0;
  for (std::size_t i = 0; i < drives.size(); ++i) {
    const Timed identify = runCli({"--com", "1=" + drives[i]->path, "identify"});
    // Emptied for each drive, so no save meets the files of the one before.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const Timed save = runCli({"--com", "1=" + drives[i]->path, "save", folder + "/single"});
    if (identify.exitCode != 0 || save.exitCode != 0) {
      std::printf("%s: identify exit %d, save exit %d\n", specs[i], identify.exitCode,
                  save.exitCode);
      return 1;
    }
    std::printf("  %-13s identify %6.2f s   save %6.2f s\n", specs[i], identify.wallSeconds,
                save.wallSeconds);
    // Links served in parallel can finish no sooner than the slowest one, so the maximum is the
    // yardstick, not the sum or the mean.
    slowestIdentify = std::max(slowestIdentify, identify.wallSeconds);
    slowestSave = std::max(slowestSave, save.wallSeconds);
  }
  std::vector<std::string> args = mappings;
  args.push_back("scan");
  const Timed scan = runCli(args);
  // Unlike in the loop, the folder is not created again: backup gets a path where nothing exists
  // yet.
  std::filesystem::remove_all(folder);
  args = mappings;
  args.insert(args.end(), {"backup", folder});
  const Timed backup = runCli(args);
  // Cleaned up before the exit codes are checked, so a failed scan or backup leaves no folders
  // behind either.
  std::filesystem::remove_all(folder);
  std::filesystem::remove_all(folder + "-cache");
  if (scan.exitCode != 0 || backup.exitCode != 0) {
    std::printf("scan exit %d, backup exit %d\n", scan.exitCode, backup.exitCode);
    return 1;
  }
  const double links = static_cast<double>(drives.size());
  std::printf("eight drives on eight ptys at once\n");
  std::printf(
      "  scan                       %.2f s = %.3f x the slowest identify (%.2f s; "
      "target under 1.3)\n",
      scan.wallSeconds, scan.wallSeconds / slowestIdentify, slowestIdentify);
  std::printf(
      "  backup                     %.2f s = %.3f x the slowest save (%.2f s; target "
      "under 1.3)\n",
      backup.wallSeconds, backup.wallSeconds / slowestSave, slowestSave);
  // With 0.8 s of CPU in a 10 s scan, 100 * 0.8 / 10 / 8 gives 1.00 % per link.
  std::printf(
      "  kinexa-cli CPU per link    scan %.2f %%, backup %.2f %% of one core (target "
      "under 2 %%)\n",
      100.0 * scan.cpuSeconds / scan.wallSeconds / links,
      100.0 * backup.cpuSeconds / backup.wallSeconds / links);
  // The targets are only printed; missing one does not change the exit code.
  return 0;
}

}  // namespace kinexa::bench
