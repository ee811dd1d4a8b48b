// What backup writes into its folder and what compare reads from it, where the folder is not
// empty: symbolic links planted in it, a second backup writing into it at the same moment,
// an earlier visit's index, a drive one visit could not back up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "e2e/process.h"

namespace kinexa::test {
namespace {

namespace fs = std::filesystem;

// Simulated drives, each started once; a visit maps some of them to ports.
struct Drives {
  explicit Drives(const std::vector<std::vector<std::string>>& specs) {
    for (const auto& spec : specs) drives.push_back(std::make_unique<LoggedDrive>(spec));
  }
  bool ready() const {
    for (const auto& drive : drives)
      if (drive->path.empty()) return false;
    return true;
  }
  // kinexa-cli with COM N = drive `onPort[N-1]` (-1 leaves the port out), then `args`.
  std::vector<std::string> cli(const std::vector<int>& onPort,
                               const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {KINEXA_CLI_PATH};
    for (std::size_t n = 0; n < onPort.size(); ++n)
      if (onPort[n] >= 0)
        argv.insert(argv.end(), {"--com", std::to_string(n + 1) + "=" +
                                              drives[static_cast<std::size_t>(onPort[n])]->path});
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
  }
  std::vector<std::unique_ptr<LoggedDrive>> drives;
};

nlohmann::json readIndex(const std::string& path) {
  return nlohmann::json::parse(readText(path), nullptr, false);
}

// The files an index names, each checked to be in the folder.
std::set<std::string> filesNamedBy(const std::string& folder, const std::string& indexName) {
  std::set<std::string> named;
  const nlohmann::json index = readIndex(folder + "/" + indexName);
  EXPECT_TRUE(index.is_object()) << indexName;
  if (!index.is_object()) return named;
  for (const auto& port : index["ports"])
    for (const char* key : {"parameterFile", "report"})
      if (port.contains(key)) {
        const std::string name = port[key];
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + "/" + name))) << name;
        named.insert(name);
      }
  return named;
}

std::set<std::string> folderEntries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(CliBackupFolder, ALinkInTheFolderIsNeverWrittenThroughTheNextFreeNameIsTakenAndSaid) {
  Drives machine({{"QM11@19200"}});
  ASSERT_TRUE(machine.ready());
  const std::string root = freshFolder("links");
  const std::string outside = root + "/outside";
  const std::string folder = root + "/visit";
  fs::create_directory(outside);
  fs::create_directory(folder);
  std::ofstream(outside + "/victim.txt") << "not yours";
  std::ofstream(outside + "/probe.txt") << "not yours either";
  fs::create_symlink("../outside/victim.txt", folder + "/index.json");
  fs::create_symlink("../outside/x.Q11", folder + "/COM1_QM11_11004711.Q11");  // dangling
  fs::create_symlink("../outside/probe.txt", folder + "/.kinexa-write-check");

  const ProcessResult r = runProcess(machine.cli({0}, {"backup", folder}), 120);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Nothing outside the folder was written or made; the links stay links.
  EXPECT_EQ(folderEntries(outside), (std::set<std::string>{"probe.txt", "victim.txt"}));
  EXPECT_EQ(readText(outside + "/victim.txt"), "not yours");
  EXPECT_EQ(readText(outside + "/probe.txt"), "not yours either");
  for (const char* link : {"index.json", "COM1_QM11_11004711.Q11", ".kinexa-write-check"})
    EXPECT_TRUE(fs::is_symlink(folder + "/" + link)) << link;
  // What was passed over is said, and the names taken instead.
  EXPECT_TRUE(has(r.err,
                  "COM1_QM11_11004711.Q11 is a symbolic link: not written through, the "
                  "next free name is taken\n"))
      << r.err;
  EXPECT_TRUE(has(r.err, "saved COM1_QM11_11004711-2.Q11 and COM1_QM11_11004711-2.pdf\n")) << r.err;
  EXPECT_TRUE(has(r.err, "kinexa-cli: index.json is a symbolic link: not written through"))
      << r.err;
  EXPECT_TRUE(has(r.out, "(index-2.html, index-2.json)")) << r.out;
  EXPECT_FALSE(fs::exists(folder + "/COM1_QM11_11004711.pdf"));  // the pair keeps one number
  EXPECT_FALSE(fs::exists(folder + "/index.html"));
  EXPECT_EQ(filesNamedBy(folder, "index-2.json"),
            (std::set<std::string>{"COM1_QM11_11004711-2.Q11", "COM1_QM11_11004711-2.pdf"}));
  EXPECT_TRUE(has(readText(folder + "/index-2.html"), "<a href=\"index-2.json\">"));
}

TEST(CliBackupFolder, TwoBackupsIntoOneFolderAtOnceKeepEveryFileOfEachUnderItsOwnIndex) {
  // Two machines of the same drives: every file name of one is a file name of the other.
  const std::vector<std::vector<std::string>> axes = {
      {"QM11@115200"}, {"QM12@115200"}, {"QM13@115200"}, {"QM14@115200"}};
  Drives first(axes);
  Drives second(axes);
  ASSERT_TRUE(first.ready() && second.ready());
  const std::string folder = freshFolder("neighbours");
  auto a = std::async(std::launch::async, [&] {
    return runProcess(first.cli({0, 1, 2, 3}, {"backup", folder}), 120);
  });
  auto b = std::async(std::launch::async, [&] {
    return runProcess(second.cli({0, 1, 2, 3}, {"backup", folder}), 120);
  });
  const ProcessResult ra = a.get();
  const ProcessResult rb = b.get();
  EXPECT_EQ(ra.exitCode, 0) << ra.err;
  EXPECT_EQ(rb.exitCode, 0) << rb.err;
  // Each visit has an index of its own naming its own eight files; none is named twice, none
  // was replaced (eight of each), and no other file is in the folder.
  const std::set<std::string> one = filesNamedBy(folder, "index.json");
  const std::set<std::string> two = filesNamedBy(folder, "index-2.json");
  EXPECT_EQ(one.size(), 8u);
  EXPECT_EQ(two.size(), 8u);
  std::set<std::string> all = one;
  all.insert(two.begin(), two.end());
  EXPECT_EQ(all.size(), 16u);
  for (const char* index : {"index.json", "index.html", "index-2.json", "index-2.html"})
    all.insert(index);
  EXPECT_EQ(folderEntries(folder), all);
  EXPECT_TRUE(has(readText(folder + "/index.html"), "<a href=\"index.json\">"));
  EXPECT_TRUE(has(readText(folder + "/index-2.html"), "<a href=\"index-2.json\">"));
  // The two visits of the same drives: nothing changed between them.
  const ProcessResult same = runProcess({KINEXA_CLI_PATH, "compare", folder});
  EXPECT_EQ(same.exitCode, 0) << same.out << same.err;
}

TEST(CliBackupFolder, ASecondVisitKeepsTheFirstIndexAndEitherVisitCanBeCompared) {
  Drives machine({{"QM11@19200"}, {"QM14@38400"}});
  ASSERT_TRUE(machine.ready());
  const std::string folder = freshFolder("two-visits");
  ASSERT_EQ(runProcess(machine.cli({0, 1}, {"backup", folder}), 120).exitCode, 0);
  const ProcessResult alone = runProcess({KINEXA_CLI_PATH, "compare", folder});
  EXPECT_EQ(alone.exitCode, 2);
  EXPECT_TRUE(has(alone.err, folder + ": holds one visit only (index.json)")) << alone.err;

  const std::string firstJson = readText(folder + "/index.json");
  const std::string firstPage = readText(folder + "/index.html");
  ASSERT_EQ(runProcess(machine.cli({1}, {"set", "e3", "1234"})).exitCode, 0);
  const ProcessResult second = runProcess(machine.cli({0, 1}, {"backup", folder}), 120);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_TRUE(has(second.out, "(index-2.html, index-2.json)")) << second.out;
  // The first visit's index is as it was, and each index names only its own files.
  EXPECT_EQ(readText(folder + "/index.json"), firstJson);
  EXPECT_EQ(readText(folder + "/index.html"), firstPage);
  EXPECT_EQ(filesNamedBy(folder, "index.json"),
            (std::set<std::string>{"COM1_QM11_11004711.Q11", "COM1_QM11_11004711.pdf",
                                   "COM2_QM14_14000318.Q14", "COM2_QM14_14000318.pdf"}));
  EXPECT_EQ(filesNamedBy(folder, "index-2.json"),
            (std::set<std::string>{"COM1_QM11_11004711-2.Q11", "COM1_QM11_11004711-2.pdf",
                                   "COM2_QM14_14000318-2.Q14", "COM2_QM14_14000318-2.pdf"}));

  const std::string change = "COM2  QM14 SN 14000318:\n      e3    +0000000  +0001234  ";
  const struct {
    std::vector<std::string> visits;
    std::string summary;
  } changed[] = {
      // A folder of two visits: each named by its own index.
      {{folder},
       "A = " + folder + "/index.json, B = " + folder + "/index-2.json: 2 drives in A, 2 in B; "},
      {{folder + "/index.json", folder + "/index-2.json"},
       "A = " + folder + "/index.json, B = " + folder + "/index-2.json: "},
  };
  for (const auto& c : changed) {
    std::vector<std::string> argv = {KINEXA_CLI_PATH, "compare"};
    argv.insert(argv.end(), c.visits.begin(), c.visits.end());
    argv.insert(argv.end(), {"--lang", "en"});
    const ProcessResult r = runProcess(argv);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, change + "Calibr. value\n") << r.out;
    EXPECT_TRUE(has(r.err, c.summary)) << r.err;
    EXPECT_TRUE(has(r.err, "0 added, 0 removed, 0 moved, 1 parameters changed on 1 drives"))
        << r.err;
  }
  // The first visit against itself; a folder beside an index stands for its latest visit.
  const ProcessResult first =
      runProcess({KINEXA_CLI_PATH, "compare", folder + "/index.json", folder + "/index.json"});
  EXPECT_EQ(first.exitCode, 0) << first.out << first.err;
  const ProcessResult latest =
      runProcess({KINEXA_CLI_PATH, "compare", folder + "/index-2.json", folder});
  EXPECT_EQ(latest.exitCode, 0) << latest.out << latest.err;
}

TEST(CliBackupFolder, ADriveThatFailedItsBackupIsToldOnceNeitherRemovedNorAdded) {
  Drives machine({{"QM11@19200"}, {"QM14@38400"}, {"QM14@38400", "--fault", "silent-after=20"}});
  ASSERT_TRUE(machine.ready());
  const std::string before = freshFolder("saved");
  const std::string after = freshFolder("failed");
  ASSERT_EQ(runProcess(machine.cli({0, 1}, {"backup", before}), 120).exitCode, 0);
  const ProcessResult partial =
      runProcess(machine.cli({0, 2}, {"backup", after, "--timeout", "10"}), 120);
  ASSERT_EQ(partial.exitCode, 1) << partial.err;

  const struct {
    std::string a, b;
    const char* visit;
  } cases[] = {{before, after, "B"}, {after, before, "A"}};
  for (const auto& c : cases) {
    const ProcessResult r = runProcess({KINEXA_CLI_PATH, "compare", c.a, c.b});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.out, std::string("COM2  QM14 SN 14000318: not backed up in ") + c.visit +
                         " (the link was lost during the read-out)\n")
        << r.out;
    EXPECT_TRUE(has(r.err,
                    "2 drives in A, 2 in B; 0 added, 0 removed, 0 moved, 0 parameters "
                    "changed on 0 drives, 1 not compared"))
        << r.err;
  }
}

}  // namespace
}  // namespace kinexa::test
