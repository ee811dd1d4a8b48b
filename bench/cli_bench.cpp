// kinexa-bench cli: kinexa-cli's own schedule against the wire's limit. For every model at
// 9600 and 115200 baud, on a pty of its own with a cache folder of its own: `params`, `save`
// (the search climbs from 9600 baud), a second `save` (the rate remembered) and `backup`. The
// wire's limit of a run is the bytes of its exchanges times 10 over the rate plus the drive's
// turnaround, both from the drive's log (a reply is logged once it is on the wire); a run's
// read-out is the time from its first answered command to its last, and the search the rest of its
// wall time.
#include <fcntl.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "cli_process.h"
#include "drive_process.h"

namespace kinexa::bench {

namespace {

// The wall time of a kinexa-cli run; -1 when it did not end with exit 0.
double runCliSeconds(const std::vector<std::string>& args) {
  const Timed run = runCli(args);
  return run.exitCode == 0 ? run.wallSeconds : -1;
}

// The bytes of a logged text: "\x0d" stands for one.
std::size_t loggedBytes(const std::string& text) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < text.size(); ++i, ++bytes)
    if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') i += 3;
  return bytes;
}

struct WireFigures {
  double readOutMs = 0;  // first answered command to the last reply
  double limitMs = 0;    // the wire's limit of those exchanges
};

// The figures of the log's lines from `from` on.
WireFigures wireFigures(const std::string& log, std::size_t from, int baudRate) {
  std::ifstream in(log);
  std::string line;
  std::vector<std::pair<double, std::string>> rx;  // commands heard
  WireFigures figures;
  double firstMs = -1;
  double lastMs = 0;
  for (std::size_t n = 0; std::getline(in, line); ++n) {
    if (n < from) continue;
    double ms = 0;
    char kind[16] = {};
    int used = 0;
    if (std::sscanf(line.c_str(), "%lf %15s %n", &ms, kind, &used) < 2) continue;
    const std::string text = line.substr(static_cast<std::size_t>(used));
    const std::string what = kind;
    if (what == "rx") {
      rx.clear();
      rx.emplace_back(ms, text);
    } else if (what == "tx" && !rx.empty()) {
      if (firstMs < 0) firstMs = rx.front().first;
      // The drive logs a reply once it is on the wire: from the command heard to then is its
      // turnaround and the reply's wire time.
      lastMs = ms;
      figures.limitMs +=
          (ms - rx.front().first) + loggedBytes(rx.front().second) * 10000.0 / baudRate;
      rx.clear();
    }
  }
  figures.readOutMs = firstMs < 0 ? 0 : lastMs - firstMs;
  return figures;
}

std::size_t lineCount(const std::string& path) {
  std::ifstream in(path);
  std::size_t count = 0;
  for (std::string line; std::getline(in, line);) ++count;
  return count;
}

}  // namespace

int cliMain(int, char**) {
  const char* models[] = {"QM11", "QM12", "QM13", "QM14", "QM15", "QM16LV", "QM17TS", "QM18"};
  const int rates[] = {9600, 115200};
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kinexa-bench-cli";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::printf(
      "kinexa-cli against the wire's limit (read-out s / limit s = ratio; target under "
      "2), search s\n");
  int failures = 0;
  for (int rate : rates) {
    for (const char* model : models) {
      const std::string spec = std::string(model) + "@" + std::to_string(rate);
      const std::string log = (folder / (spec + ".log")).string();
      // The rates kinexa-cli remembers go to a folder of this drive's, not the user's cache:
      // its first run searches from 9600 baud whatever an earlier drive on a pty of the same
      // name answered at.
      setenv("XDG_CACHE_HOME", (folder / ("cache-" + spec)).c_str(), 1);
      DriveProcess drive(spec, log);
      if (drive.path.empty()) {
        std::printf("%s: the simulated drive did not start\n", spec.c_str());
        return 1;
      }
      const std::vector<std::string> port = {"--com", "1=" + drive.path};
      struct Step {
        const char* name;
        std::vector<std::string> args;
      } steps[] = {
          {"params", {"params"}},
          {"save", {"save", (folder / "first").string()}},
          {"save again", {"save", (folder / "second").string()}},
          {"backup", {"backup", (folder / ("backup-" + spec)).string()}},
      };
      std::printf("%s\n", spec.c_str());
      for (Step& step : steps) {
        std::vector<std::string> args = port;
        args.insert(args.end(), step.args.begin(), step.args.end());
        const std::size_t from = lineCount(log);
        const double seconds = runCliSeconds(args);
        if (seconds < 0) {
          std::printf("  %-11s failed\n", step.name);
          ++failures;
          continue;
        }
        const WireFigures wire = wireFigures(log, from, rate);
        std::printf("  %-11s %6.2f s: read-out %6.3f s / limit %6.3f s = %5.2f, search %5.2f s\n",
                    step.name, seconds, wire.readOutMs / 1000, wire.limitMs / 1000,
                    wire.limitMs > 0 ? wire.readOutMs / wire.limitMs : 0,
                    seconds - wire.readOutMs / 1000);
      }
    }
  }
  std::filesystem::remove_all(folder);
  return failures == 0 ? 0 : 1;
}

}  // namespace kinexa::bench
