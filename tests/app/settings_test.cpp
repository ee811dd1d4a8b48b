/*
 * Starts and closes the window's core on settings files of many lengths, contents and file types,
 * then checks what the window shows and what is left on disk. The record is 150 bytes of
 * little-endian 32-bit integers: left, top, port index and language index from 0, five cycle
 * positions from 60, five delays from 80 and the "Comp." flag at 100. Bytes 16 to 59 and 104 to
 * 149 have no use here but must survive a save. A run goes from writing the file to start(), which
 * loads it, and closeMainWindow(), which saves it. Starts that could block run in a child process.
 */
#include "app/settings.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <random>

#include "app_fixture.h"
#include "platform/child_process.h"

namespace kinexa::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The first four values and the check mark come from the window's controls, positions and delays
// from the settings record, so both sides of a load are covered.
struct Seen {
  int left, top, comIndex, languageIndex;
  std::array<std::int32_t, 5> positions;
  std::array<std::int32_t, 5> delays;
  bool compressed;
};

// What a start shows for a given settings file (nullptr = no file).
Seen startWith(const Bytes* file) {
  const std::string folder = freshFolder("settings");
  // An empty vector still writes a file of length 0, which is a different case from no file.
  if (file != nullptr) writeBytes(folder + "/vtkx.ini", *file);
  AppFixture f(folder);
  f.start();
  const auto& s = f.k.settings;
  return {f.window.state(ControlId::Form1).geometry.left,
          f.window.state(ControlId::Form1).geometry.top,
          f.window.state(ControlId::ComboBox2).itemIndex,
          f.window.state(ControlId::ComboBox1).itemIndex,
          s.cyclePositions,
          s.cycleDelayIndices,
          f.window.state(ControlId::CheckBox2).checked};
}

// Four cases: no file gives the defaults, while an empty or short file counts as a record whose
// missing bytes are zero.
TEST(SettingsFile, StartsFromWhatTheFileHolds) {
  // Ends after the four leading integers and one unused one, well before the positions at 60.
  Bytes twenty(20, 0);
  putInt(twenty, 0, 300);
  putInt(twenty, 4, 200);
  putInt(twenty, 8, 2);
  putInt(twenty, 12, 1);
  Bytes full(150, 0);
  putInt(full, 8, 4);
  // One integer every 4 bytes: i = 3 puts -3000 at offset 72. The delays below follow at 80 to 96
  // in the same way.
  for (int i = 0; i < 5; ++i) putInt(full, 60 + 4 * i, -1000 * i);
  for (int i = 0; i < 5; ++i) putInt(full, 80 + 4 * i, i);
  // A value other than 0 and 1, to show that it still counts as checked.
  putInt(full, 100, 7);
  const Bytes empty;

  const Seen none = startWith(nullptr);
  EXPECT_EQ(none.left, 10);
  EXPECT_EQ(none.top, 10);
  EXPECT_EQ(none.positions, (std::array<std::int32_t, 5>{100, 200, 300, 400, 500}));
  EXPECT_EQ(none.delays, (std::array<std::int32_t, 5>{2, 2, 0, 0, 0}));
  EXPECT_FALSE(none.compressed);
  EXPECT_EQ(none.comIndex, 0);  // without a file the lists keep their designed "COM 1"
  EXPECT_EQ(none.languageIndex, 0);

  // Zeros and not the defaults: left is 0 where a start without a file gives 10.
  const Seen zero = startWith(&empty);
  EXPECT_EQ(zero.left, 0);
  EXPECT_EQ(zero.comIndex, 0);
  EXPECT_EQ(zero.languageIndex, 0);
  EXPECT_EQ(zero.positions, (std::array<std::int32_t, 5>{}));
  EXPECT_EQ(zero.delays, (std::array<std::int32_t, 5>{}));

  const Seen part = startWith(&twenty);
  EXPECT_EQ(part.left, 300);
  EXPECT_EQ(part.top, 200);
  EXPECT_EQ(part.comIndex, 2);
  EXPECT_EQ(part.languageIndex, 1);
  // The positions lie past the end of the 20 bytes, so they are 0 and not 100 to 500.
  EXPECT_EQ(part.positions, (std::array<std::int32_t, 5>{}));

  const Seen whole = startWith(&full);
  EXPECT_EQ(whole.comIndex, 4);
  EXPECT_EQ(whole.positions, (std::array<std::int32_t, 5>{0, -1000, -2000, -3000, -4000}));
  EXPECT_EQ(whole.delays, (std::array<std::int32_t, 5>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(whole.compressed);
}

// The folders in the path do not exist yet, so the close has to create them before it can write.
TEST(SettingsFile, NoFileCreatesAZeroPaddedRecordAtClose) {
  const std::string folder = freshFolder("settings");
  AppFixture f(folder + "/not/yet/there");
  f.start();
  ASSERT_TRUE(closeMainWindow(f.k).ok());
  const Bytes saved = readBytes(folder + "/not/yet/there/vtkx.ini");
  ASSERT_EQ(saved.size(), 150u);
  EXPECT_EQ(intAt(saved, 0), 10);  // where the window stood at close
  EXPECT_EQ(intAt(saved, 60), 100);
  EXPECT_EQ(intAt(saved, 80), 2);
  // The two unused ranges, 44 and 46 bytes long; with no earlier file to take them from they must
  // be zero.
  EXPECT_TRUE(std::all_of(saved.begin() + 16, saved.begin() + 60, [](auto b) { return b == 0; }));
  EXPECT_TRUE(std::all_of(saved.begin() + 104, saved.end(), [](auto b) { return b == 0; }));
}

TEST(SettingsFile, KeepsTheBytesItDoesNotUseAndRewritesLongFilesAs150) {
  const std::string folder = freshFolder("settings");
  Bytes file(200);
  // A fixed seed gives the same bytes in each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (auto& b : file) b = static_cast<std::uint8_t>(random());
  // Port and language get valid values, and the flag a known one, so that random bytes do not
  // decide them.
  putInt(file, 8, 1);
  putInt(file, 12, 0);
  putInt(file, 100, 7);
  writeBytes(folder + "/vtkx.ini", file);
  AppFixture f(folder);
  f.start();
  ASSERT_TRUE(closeMainWindow(f.k).ok());
  const Bytes saved = readBytes(folder + "/vtkx.ini");
  ASSERT_EQ(saved.size(), 150u);
  EXPECT_TRUE(std::equal(file.begin() + 16, file.begin() + 60, saved.begin() + 16));
  // Stops at 150: the last 50 of the 200 bytes are dropped by the save.
  EXPECT_TRUE(std::equal(file.begin() + 104, file.begin() + 150, saved.begin() + 104));
  EXPECT_EQ(intAt(saved, 100), 1);  // "Comp." was checked and is saved as 1
}

// The first fixture is gone before the second is built, so the choices can reach the second run
// only through the file.
TEST(SettingsFile, ChoicesOfARunAreThereAtTheNextStart) {
  const std::string folder = freshFolder("settings");
  {
    AppFixture f(folder);
    f.start();
    f.window.choose(ControlId::ComboBox2, 2);
    f.window.choose(ControlId::ComboBox1, 1);
    f.window.setGeometry(ControlId::Form1, {120, 80, 784, 562});
    ASSERT_TRUE(closeMainWindow(f.k).ok());
  }
  const Bytes saved = readBytes(folder + "/vtkx.ini");
  EXPECT_EQ(intAt(saved, 0), 120);
  EXPECT_EQ(intAt(saved, 4), 80);
  EXPECT_EQ(intAt(saved, 8), 2);
  EXPECT_EQ(intAt(saved, 12), 1);
  AppFixture again(folder);
  again.start();
  EXPECT_EQ(again.window.state(ControlId::ComboBox2).itemIndex, 2);
  EXPECT_EQ(again.window.state(ControlId::ComboBox1).itemIndex, 1);
  EXPECT_EQ(again.k.settings.comPortIndex, 2);
}

// An index out of range falls back to 0 and not to the nearest valid one: 99 becomes 0, and so
// does -3.
TEST(SettingsFile, OutOfRangeChoicesAreBroughtBackBeforeUse) {
  const std::string folder = freshFolder("settings");
  Bytes file(150, 0);
  putInt(file, 8, 99);  // "COM 100": beyond every port the tool offers
  putInt(file, 12, -3);
  writeBytes(folder + "/vtkx.ini", file);
  AppFixture f(folder);
  f.start();
  EXPECT_EQ(f.k.settings.comPortIndex, 0);
  EXPECT_EQ(f.k.settings.languageIndex, 0);
  EXPECT_EQ(f.window.state(ControlId::ComboBox2).itemIndex, 0);
  // Typed text that names no port keeps the port chosen before.
  f.window.choose(ControlId::ComboBox2, 3);
  // The text counts from 1 and the index from 0: "COM 12" would be index 11, beyond the list, so 3
  // stays; "COM 5" gives 4.
  f.window.typeText(ControlId::ComboBox2, "COM 12");
  EXPECT_EQ(f.k.settings.comPortIndex, 3);
  f.window.typeText(ControlId::ComboBox2, "COM 5");
  EXPECT_EQ(f.k.settings.comPortIndex, 4);
}

TEST(SettingsFile, AnyFileContentStartsAndEndsInAValidRecord) {
  std::mt19937 random(11);
  // 1 and 3 end inside the first integer, 149 and 151 lie either side of the record's length, and
  // 4096 is far beyond it.
  for (int size : {1, 3, 149, 151, 4096}) {
    SCOPED_TRACE(size);
    const std::string folder = freshFolder("settings");
    Bytes file(size);
    for (auto& b : file) b = static_cast<std::uint8_t>(random());
    writeBytes(folder + "/vtkx.ini", file);
    AppFixture f(folder);
    f.start();
    ASSERT_TRUE(closeMainWindow(f.k).ok());
    const Bytes saved = readBytes(folder + "/vtkx.ini");
    ASSERT_EQ(saved.size(), 150u);
    // Whatever the random bytes held, the saved port index is within 0 to 8 and the language index
    // is 0 or 1.
    EXPECT_GE(intAt(saved, 8), 0);
    EXPECT_LE(intAt(saved, 8), 8);
    EXPECT_GE(intAt(saved, 12), 0);
    EXPECT_LE(intAt(saved, 12), 1);
  }
}

// lstat reports a link itself and not its target, which the link tests rely on. The result holds
// file type and permission bits; callers mask with 07777 to compare the permissions alone.
mode_t modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

// Starts and closes the window on the settings file at `path`, in a child so that a start
// that waits (for a FIFO's other end) fails the test: "LOAD ERROR|saved or not saved|SAVE ERROR".
std::optional<std::string> startAndCloseOn(const std::string& folder, const std::string& path,
                                           bool unprivileged = false) {
  // The fixture lives and dies in the child, so what the test needs comes back as one string; no
  // value means that the child did not deliver it.
  return runInChild(
      20,
      [&] {
        AppFixture f(folder);
        // Replaces the path set by the constructor, and must come before start(), which reads the
        // file.
        f.k.settingsPath = path;
        f.start();
        const std::string loaded = f.k.settingsLoadError + " left=" +
                                   std::to_string(f.window.state(ControlId::Form1).geometry.left);
        // Close first, then read settingsError in the next line: the close is what sets it.
        const std::string saved = closeMainWindow(f.k).ok() ? "saved" : "not saved";
        return loaded + '|' + saved + '|' + f.k.settingsError;
      },
      unprivileged);
}

TEST(SettingsFile, APathThatIsNotARegularFileIsNeitherWaitedForNorReplaced) {
  const std::string folder = freshFolder("settings");
  std::filesystem::create_directories(folder + "/folder");
  // Opening a FIFO for reading normally blocks until a writer opens it, so a plain open at start
  // would hang.
  ASSERT_EQ(::mkfifo((folder + "/fifo").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("/dev/null", (folder + "/null").c_str()), 0);
  const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  // Zeroed first, and the copy leaves out the last byte, so the path stays null-terminated.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  (folder + "/socket").copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(::bind(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // The reason describes what the path leads to, while stillIs tests the path itself. They differ
  // for "null": a character device is reported, but the entry must still be a link.
  const struct {
    const char* name;
    const char* reason;
    bool (*stillIs)(mode_t);
  } cases[] = {
      {"folder", "is a directory, not a regular file", [](mode_t m) { return S_ISDIR(m); }},
      {"fifo", "is a FIFO, not a regular file", [](mode_t m) { return S_ISFIFO(m); }},
      {"socket", "is a socket, not a regular file", [](mode_t m) { return S_ISSOCK(m); }},
      {"null", "is a character device, not a regular file", [](mode_t m) { return S_ISLNK(m); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + '/' + c.name;
    const auto result = startAndCloseOn(folder, path);
    ASSERT_TRUE(result.has_value()) << "the start waited";
    const std::string why = path + ": " + c.reason;
    // The defaults, and the file is kept with the reason.
    EXPECT_EQ(*result,
              why + " left=10|not saved|kept as it is, since it could not be read at start: " + why);
    EXPECT_TRUE(c.stillIs(modeOf(path)));
  }
  ::close(socketFd);
  // The link's target must not have been replaced by a regular file either.
  EXPECT_TRUE(S_ISCHR(modeOf("/dev/null")));
  EXPECT_TRUE(std::filesystem::is_empty(folder + "/folder"));
  // The four entries made above; a temporary file left by a save would be a fifth.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            4)
      << "no file was added beside them";
}

TEST(SettingsFile, AFileThatCouldNotBeReadIsKeptAsItIs) {
  const std::string folder = freshFolder("settings");
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);  // the folder would let the save replace it
  const std::string path = folder + "/vtkx.ini";
  Bytes file(150, 0);
  // Differs from the default 10, so "left=10" below proves that the file's content was not used.
  putInt(file, 0, 300);
  writeBytes(path, file);
  // Writable but not readable, and so for a user other than root.
  ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
  // Root may read a file whatever its permission bits say, so the child has to run without that
  // privilege.
  const auto result = startAndCloseOn(folder, path, /*unprivileged=*/true);
  ASSERT_TRUE(result.has_value());
  const std::string why = path + ": Permission denied";
  EXPECT_EQ(*result,
            why + " left=10|not saved|kept as it is, since it could not be read at start: " + why);
  EXPECT_EQ(readBytes(path), file);
  EXPECT_EQ(modeOf(path) & 07777, 0200u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);
}

// A save that simply put a new file at the path would turn the link into a regular file and leave
// the target with its old content.
TEST(SettingsFile, IsSavedThroughALinkAndKeepsItsMode) {
  const std::string folder = freshFolder("settings");
  std::filesystem::create_directories(folder + "/real");
  const std::string target = folder + "/real/kinexa.bin";
  Bytes file(150, 0);
  putInt(file, 0, 300);
  putInt(file, 8, 3);
  writeBytes(target, file);
  // Narrower than the usual mode of a new file, so a save that lost the old mode would show.
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  // A relative target is resolved from the link's own folder, not from the working directory.
  ASSERT_EQ(::symlink("real/kinexa.bin", (folder + "/vtkx.ini").c_str()), 0);
  AppFixture f(folder);
  f.start();
  EXPECT_EQ(f.k.settings.comPortIndex, 3);
  f.window.setGeometry(ControlId::Form1, {120, 80, 784, 562});
  ASSERT_TRUE(closeMainWindow(f.k).ok()) << f.k.settingsError;
  EXPECT_TRUE(S_ISLNK(modeOf(folder + "/vtkx.ini")));
  const Bytes saved = readBytes(target);
  ASSERT_EQ(saved.size(), 150u);
  EXPECT_EQ(intAt(saved, 0), 120);
  EXPECT_EQ(intAt(saved, 8), 3);
  EXPECT_EQ(modeOf(target) & 07777, 0600u);
}

TEST(SettingsFile, AFolderThatCannotBeWrittenLosesOnlyThisRunsChoices) {
  const std::string folder = freshFolder("settings");
  // A folder in place of the file: nothing can be written there, whoever runs the test.
  AppFixture f(folder);
  f.k.settingsPath = folder;
  f.start();
  EXPECT_FALSE(closeMainWindow(f.k).ok());
  EXPECT_FALSE(f.k.settingsError.empty());
  // A failed save must not leave its temporary file beside the path.
  EXPECT_FALSE(std::filesystem::exists(folder + ".tmp"));
}

}  // namespace
}  // namespace kinexa::test
