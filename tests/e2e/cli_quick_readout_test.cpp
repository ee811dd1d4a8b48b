// kinexa-cli's own schedule on simulated drives on pseudo-terminals: its read-outs send each
// read as soon as the drive's last reply is complete, and never before it; its search starts
// at the rate a drive last answered at on that device, and a rate that no longer answers
// costs one probe and is forgotten.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

// One line of the simulated drive's log: "  4010.205 rx a0", "  4013.292 tx QM18 48V  ",
// "  4010.182 line 115200 8N1".
struct WireEvent {
  double ms = 0;
  std::string kind;  // "rx" (a command heard), "tx" (a reply sent), "line", "serve"
  std::string text;
};

std::vector<WireEvent> wireEvents(const std::string& log) {
  std::vector<WireEvent> events;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    WireEvent event;
    char kind[16] = {};
    int used = 0;
    if (std::sscanf(line.c_str(), "%lf %15s %n", &event.ms, kind, &used) < 2) continue;
    event.kind = kind;
    event.text = line.substr(static_cast<std::size_t>(used));
    events.push_back(event);
  }
  return events;
}

// The rates the search opened the line at, in order.
std::vector<std::string> linesOpened(const std::vector<WireEvent>& events) {
  std::vector<std::string> rates;
  for (const WireEvent& event : events)
    if (event.kind == "line") rates.push_back(event.text.substr(0, event.text.find(' ')));
  return rates;
}

// kinexa-cli with its cache folder in `cacheFolder`.
std::vector<std::string> withCache(const std::string& cacheFolder, std::vector<std::string> argv) {
  argv.insert(argv.begin(), {"/usr/bin/env", "XDG_CACHE_HOME=" + cacheFolder});
  return argv;
}

std::string cachedText(const std::string& cacheFolder) {
  std::string text;
  if (!std::filesystem::is_directory(cacheFolder + "/kinexa")) return text;
  for (const auto& entry : std::filesystem::directory_iterator(cacheFolder + "/kinexa"))
    text += readText(entry.path().string());
  return text;
}

TEST(CliQuickReadOut, EveryModelsReadsFollowEachReplyAtOnceAndNeverOvertakeIt) {
  const char* models[] = {"QM11", "QM12", "QM13", "QM14", "QM15", "QM16LV", "QM17TS", "QM18"};
  std::vector<std::unique_ptr<LoggedDrive>> drives;
  std::vector<ProcessResult> results(std::size(models));
  for (const char* model : models) {
    drives.push_back(
        std::make_unique<LoggedDrive>(std::vector<std::string>{std::string(model) + "@115200"}));
    ASSERT_FALSE(drives.back()->path.empty()) << model;
  }
  // All at once: the table takes about its slowest model.
  std::vector<std::thread> runs;
  for (std::size_t n = 0; n < std::size(models); ++n)
    runs.emplace_back([&, n] {
      results[n] = runProcess(withCache(freshFolder(std::string("quick-") + models[n]),
                                        drives[n]->cliArgs({"params"})));
    });
  for (std::thread& run : runs) run.join();

  for (std::size_t n = 0; n < std::size(models); ++n) {
    SCOPED_TRACE(models[n]);
    ASSERT_EQ(results[n].exitCode, 0) << results[n].err;
    const std::vector<WireEvent> events = wireEvents(drives[n]->log);
    // From the first reply on: every command comes after the reply to the one before it
    // (the drive's log has each reply complete when it is sent), and the read-out of the
    // parameters ("e", "g") sends its next read within a few milliseconds of the last reply,
    // where a 20 ms timer would wait for its next tick.
    std::vector<double> gaps;
    double lastReplyMs = -1;
    bool replyPending = false;
    for (const WireEvent& event : events) {
      if (event.kind == "tx") {
        lastReplyMs = event.ms;
        replyPending = false;
      } else if (event.kind == "rx") {
        EXPECT_FALSE(replyPending) << "\"" << event.text << "\" at " << event.ms
                                   << " ms came before the reply to the command before it";
        replyPending = true;
        const char c = event.text.empty() ? ' ' : event.text[0];
        if (lastReplyMs >= 0 && (c == 'e' || c == 'g')) gaps.push_back(event.ms - lastReplyMs);
      } else if (event.kind == "line") {
        replyPending = false;  // a new line setting: the search's silence is no overtaking
      }
    }
    ASSERT_GT(gaps.size(), 10u);
    std::sort(gaps.begin(), gaps.end());
    EXPECT_LT(gaps[gaps.size() / 2], 10.0) << "median time from a reply to the next read";
  }
}

TEST(CliQuickReadOut, TheNextSearchStartsAtTheRateLastFoundOnTheDevice) {
  LoggedDrive drive({"QM18@115200"});
  ASSERT_FALSE(drive.path.empty());
  const std::string cache = freshFolder("rate-cache");

  // The first run climbs the whole order and keeps the rate it found.
  ProcessResult first = runProcess(withCache(cache, drive.cliArgs({"identify"})));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(linesOpened(wireEvents(drive.log)),
            (std::vector<std::string>{"9600", "19200", "38400", "57600", "115200"}));
  EXPECT_TRUE(has(cachedText(cache), "115200")) << cachedText(cache);
  EXPECT_TRUE(has(cachedText(cache), drive.path)) << cachedText(cache);

  // The next one opens the line at that rate first and at no other: the line the drive
  // hears never changes its setting.
  std::size_t before = wireEvents(drive.log).size();
  const std::string saved = temporaryPath("rate-cache.par");
  ProcessResult second = runProcess(withCache(cache, drive.cliArgs({"save", saved})));
  ASSERT_EQ(second.exitCode, 0) << second.err;
  std::vector<WireEvent> events = wireEvents(drive.log);
  EXPECT_EQ(linesOpened({events.begin() + static_cast<long>(before), events.end()}),
            std::vector<std::string>{});
  EXPECT_TRUE(has(drive.heard(), "\ne1")) << "the parameters were read";
}

TEST(CliQuickReadOut, AWrongRememberedRateCostsOneProbeAndIsReplaced) {
  LoggedDrive drive({"QM11@19200"});
  ASSERT_FALSE(drive.path.empty());
  const std::string cache = freshFolder("wrong-rate-cache");
  ProcessResult first = runProcess(withCache(cache, drive.cliArgs({"identify"})));
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // The drive's rate changed since: what the cache holds names 57600 for its device.
  for (const auto& entry : std::filesystem::directory_iterator(cache + "/kinexa")) {
    std::string text = readText(entry.path().string());
    const std::size_t at = text.find("19200");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, 5, "57600");
    std::ofstream(entry.path()) << text;
  }
  const std::size_t before = wireEvents(drive.log).size();
  ProcessResult second = runProcess(withCache(cache, drive.cliArgs({"identify"})));
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_TRUE(has(second.out, "QM11")) << second.out;
  std::vector<WireEvent> events = wireEvents(drive.log);
  EXPECT_EQ(linesOpened({events.begin() + static_cast<long>(before), events.end()}),
            (std::vector<std::string>{"57600", "9600", "19200"}));
  EXPECT_TRUE(has(cachedText(cache), "19200")) << cachedText(cache);
  EXPECT_FALSE(has(cachedText(cache), "57600")) << cachedText(cache);
}

// A rate the operator gives is tried first, before the cache's and the search's order; it
// is not written to the cache, and a wrong one costs one probe.
TEST(CliQuickReadOut, AGivenRateIsTriedFirstAndNotRemembered) {
  const struct {
    const char* given;
    std::vector<std::string> opened;  // the line's settings the drive heard change to
  } cases[] = {
      {"57600", {}},  // the line never leaves the drive's own rate
      {"115200", {"115200", "9600", "19200", "38400", "57600"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    LoggedDrive drive({"QM18@57600"});
    ASSERT_FALSE(drive.path.empty());
    const std::string cache = freshFolder(std::string("given-rate-") + c.given);
    ProcessResult run =
        runProcess(withCache(cache, drive.cliArgs({"--baud", c.given, "identify"})));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(has(run.out, "QM18")) << run.out;
    EXPECT_EQ(linesOpened(wireEvents(drive.log)), c.opened);
    EXPECT_FALSE(has(cachedText(cache), c.given)) << cachedText(cache);
  }
}

// A drive command that needs no parameter goes out after the identification and one status
// poll: the drive hears no parameter read before it. A command that changes the set-up reads
// the drive out first, as before.
TEST(CliQuickReadOut, DriveCommandsSkipTheReadOut) {
  const struct {
    std::vector<std::string> command;
    bool readOut;
  } cases[] = {
      {{"do", "stop"}, false},           {{"do", "fast-stop"}, false},
      {{"do", "release"}, false},        {{"do", "reset-failure"}, false},
      {{"do", "target", "1000"}, false}, {{"do", "clear-failure-memory"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command[1]);
    LoggedDrive drive({"QM11@115200"});
    ASSERT_FALSE(drive.path.empty());
    const ProcessResult run = runProcess(drive.cliArgs(c.command));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> heard = drive.commands();
    const bool parameterRead = std::any_of(heard.begin(), heard.end(), [](const std::string& s) {
      return s.size() >= 2 && (s[0] == 'e' || s[0] == 'g') && s[1] >= '1' && s[1] <= '9';
    });
    EXPECT_EQ(parameterRead, c.readOut) << drive.heard();
    // The identification came first all the same.
    EXPECT_TRUE(has(drive.heard(), "\na1\n")) << drive.heard();
  }
}

TEST(CliQuickReadOut, ACacheFolderThatCannotBeWrittenIsToldOnceAndIgnored) {
  LoggedDrive drive({"QM12@38400"});
  ASSERT_FALSE(drive.path.empty());
  const std::string notAFolder = temporaryPath("cache-is-a-file");
  std::ofstream(notAFolder) << "x";
  ProcessResult r = runProcess(withCache(notAFolder, drive.cliArgs({"params"})));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(r.out.empty());
  EXPECT_EQ(countOf(r.err, notAFolder), 1) << r.err;
}

}  // namespace
}  // namespace kinexa::test
