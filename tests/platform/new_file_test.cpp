// A new file under a name nobody has: written whole, never over anything that stands at the
// name (a file, a folder, a symbolic link, dangling or not), and of writers claiming one name
// at once exactly one gets it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"

namespace kinexa::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::string readText(const fs::path& path) {
  // Binary mode keeps the bytes as they are on disk; text mode on Windows would turn CR LF into
  // LF.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct NewFileTest : ::testing::Test {
  void SetUp() override {
    // Each test works in a folder named after itself, so two tests of this fixture never share
    // files.
    folder = fs::temp_directory_path() /
             ("kinexa-new-file-" +
              std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what a run that ended before TearDown may have left; an old a.Q11 would make the
    // first write answer Taken.
    fs::remove_all(folder);
    fs::create_directories(folder / "inside");
  }
  void TearDown() override { fs::remove_all(folder); }
  std::string path(const char* name) const { return (folder / "inside" / name).string(); }
  // Every name in the folder the new file goes to: no temporary file may be left.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder / "inside"))
      found.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted to compare with a literal
    // list.
    std::sort(found.begin(), found.end());
    return found;
  }
  fs::path folder;
};

TEST_F(NewFileTest, AFreeNameGetsTheWholeFileAndATakenOneIsLeftAsItIs) {
  const Bytes bytes = {'n', 'e', 'w', 0, 0xff};
  EXPECT_EQ(writeNewFileAtomically(path("a.Q11"), bytes).code, StatusCode::Ok);
  // The length 5 is needed: without it the string would end at the zero byte, as "new".
  EXPECT_EQ(readText(path("a.Q11")), std::string("new\0\xff", 5));
  EXPECT_EQ(writeNewFileAtomically(path("a.Q11"), {'x'}).code, StatusCode::Taken);
  EXPECT_EQ(readText(path("a.Q11")), std::string("new\0\xff", 5));
  fs::create_directory(path("folder"));
  EXPECT_EQ(writeNewFileAtomically(path("folder"), {'x'}).code, StatusCode::Taken);
  EXPECT_TRUE(fs::is_directory(path("folder")));
  EXPECT_EQ(names(), (std::vector<std::string>{"a.Q11", "folder"}));
  EXPECT_FALSE(isSymbolicLink(path("a.Q11")));
}

#ifndef _WIN32
TEST_F(NewFileTest, ASymbolicLinkAtTheNameIsNeverWrittenThrough) {
  std::ofstream(folder / "victim.txt") << "kept";
  // A relative target is resolved from the link's own folder, so this one leads to victim.txt one
  // level above "inside", where names() does not look.
  fs::create_symlink("../victim.txt", path("index.json"));
  fs::create_symlink("../created.Q11", path("dangling.Q11"));
  for (const char* name : {"index.json", "dangling.Q11"}) {
    EXPECT_EQ(writeNewFileAtomically(path(name), {'x'}).code, StatusCode::Taken) << name;
    EXPECT_TRUE(isSymbolicLink(path(name))) << name;
  }
  EXPECT_EQ(readText(folder / "victim.txt"), "kept");
  // symlink_status does not follow links, so even a dangling link created there would count as
  // existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "created.Q11")));
  EXPECT_EQ(names(), (std::vector<std::string>{"dangling.Q11", "index.json"}));
}
#endif

TEST_F(NewFileTest, OfWritersClaimingOneNameAtOnceExactlyOneGetsIt) {
  constexpr int kWriters = 8;
  for (int round = 0; round < 20; ++round) {
    const std::string name = path(("race-" + std::to_string(round)).c_str());
    // Sized before the threads start: each writes only its own element, so no lock is needed.
    std::vector<StatusCode> codes(kWriters);
    std::vector<std::thread> writers;
    for (int i = 0; i < kWriters; ++i)
      writers.emplace_back([&, i] {
        codes[static_cast<std::size_t>(i)] =
            writeNewFileAtomically(name, Bytes(4096, static_cast<std::uint8_t>('a' + i))).code;
      });
    for (std::thread& writer : writers) writer.join();
    int winner = -1;
    for (int i = 0; i < kWriters; ++i) {
      const StatusCode code = codes[static_cast<std::size_t>(i)];
      EXPECT_TRUE(code == StatusCode::Ok || code == StatusCode::Taken) << statusCodeText(code);
      if (code != StatusCode::Ok) continue;
      EXPECT_EQ(winner, -1) << "two writers got " << name;
      winner = i;
    }
    // Stops the test when nobody won, as -1 gives no letter to compare with.
    ASSERT_GE(winner, 0) << name;
    EXPECT_EQ(readText(name), std::string(4096, static_cast<char>('a' + winner)));
  }
  // One file for each of the 20 rounds; a single leftover would make it 21.
  EXPECT_EQ(names().size(), 20u);  // no temporary file left
}

}  // namespace
}  // namespace kinexa::test
