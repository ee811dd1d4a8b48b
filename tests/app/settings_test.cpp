#include "app/settings.h"

#include <gtest/gtest.h>

#include <random>

#include "app_fixture.h"

namespace kinexa::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Seen {
  int left, top, comIndex, languageIndex;
  std::array<std::int32_t, 5> positions;
  std::array<std::int32_t, 5> delays;
  bool compressed;
};

// What a start shows for a given settings file (nullptr = no file).
Seen startWith(const Bytes* file) {
  const std::string folder = freshFolder("settings");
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

TEST(SettingsFile, StartsFromWhatTheFileHolds) {
  Bytes twenty(20, 0);
  putInt(twenty, 0, 300);
  putInt(twenty, 4, 200);
  putInt(twenty, 8, 2);
  putInt(twenty, 12, 1);
  Bytes full(150, 0);
  putInt(full, 8, 4);
  for (int i = 0; i < 5; ++i) putInt(full, 60 + 4 * i, -1000 * i);
  for (int i = 0; i < 5; ++i) putInt(full, 80 + 4 * i, i);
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
  EXPECT_EQ(part.positions, (std::array<std::int32_t, 5>{}));

  const Seen whole = startWith(&full);
  EXPECT_EQ(whole.comIndex, 4);
  EXPECT_EQ(whole.positions, (std::array<std::int32_t, 5>{0, -1000, -2000, -3000, -4000}));
  EXPECT_EQ(whole.delays, (std::array<std::int32_t, 5>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(whole.compressed);
}

TEST(SettingsFile, NoFileCreatesAZeroPaddedRecordAtClose) {
  const std::string folder = freshFolder("settings");
  AppFixture f(folder + "/not/yet/there");
  f.start();
  ASSERT_EQ(closeMainWindow(f.k), 0);
  const Bytes saved = readBytes(folder + "/not/yet/there/vtkx.ini");
  ASSERT_EQ(saved.size(), 150u);
  EXPECT_EQ(intAt(saved, 0), 10);  // where the window stood at close
  EXPECT_EQ(intAt(saved, 60), 100);
  EXPECT_EQ(intAt(saved, 80), 2);
  EXPECT_TRUE(std::all_of(saved.begin() + 16, saved.begin() + 60, [](auto b) { return b == 0; }));
  EXPECT_TRUE(std::all_of(saved.begin() + 104, saved.end(), [](auto b) { return b == 0; }));
}

TEST(SettingsFile, KeepsTheBytesItDoesNotUseAndRewritesLongFilesAs150) {
  const std::string folder = freshFolder("settings");
  Bytes file(200);
  std::mt19937 random(7);
  for (auto& b : file) b = static_cast<std::uint8_t>(random());
  putInt(file, 8, 1);
  putInt(file, 12, 0);
  putInt(file, 100, 7);
  writeBytes(folder + "/vtkx.ini", file);
  AppFixture f(folder);
  f.start();
  ASSERT_EQ(closeMainWindow(f.k), 0);
  const Bytes saved = readBytes(folder + "/vtkx.ini");
  ASSERT_EQ(saved.size(), 150u);
  EXPECT_TRUE(std::equal(file.begin() + 16, file.begin() + 60, saved.begin() + 16));
  EXPECT_TRUE(std::equal(file.begin() + 104, file.begin() + 150, saved.begin() + 104));
  EXPECT_EQ(intAt(saved, 100), 1);  // "Comp." was checked and is saved as 1
}

TEST(SettingsFile, ChoicesOfARunAreThereAtTheNextStart) {
  const std::string folder = freshFolder("settings");
  {
    AppFixture f(folder);
    f.start();
    f.window.choose(ControlId::ComboBox2, 2);
    f.window.choose(ControlId::ComboBox1, 1);
    f.window.setGeometry(ControlId::Form1, {120, 80, 784, 562});
    ASSERT_EQ(closeMainWindow(f.k), 0);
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

TEST(SettingsFile, OutOfRangeChoicesAreBroughtBackBeforeUse) {
  const std::string folder = freshFolder("settings");
  Bytes file(150, 0);
  putInt(file, 8, 77);
  putInt(file, 12, -3);
  writeBytes(folder + "/vtkx.ini", file);
  AppFixture f(folder);
  f.start();
  EXPECT_EQ(f.k.settings.comPortIndex, 0);
  EXPECT_EQ(f.k.settings.languageIndex, 0);
  EXPECT_EQ(f.window.state(ControlId::ComboBox2).itemIndex, 0);
  // Typed text that names no port keeps the port chosen before.
  f.window.choose(ControlId::ComboBox2, 3);
  f.window.typeText(ControlId::ComboBox2, "COM 12");
  EXPECT_EQ(f.k.settings.comPortIndex, 3);
  f.window.typeText(ControlId::ComboBox2, "COM 5");
  EXPECT_EQ(f.k.settings.comPortIndex, 4);
}

TEST(SettingsFile, AnyFileContentStartsAndEndsInAValidRecord) {
  std::mt19937 random(11);
  for (int size : {1, 3, 149, 151, 4096}) {
    SCOPED_TRACE(size);
    const std::string folder = freshFolder("settings");
    Bytes file(size);
    for (auto& b : file) b = static_cast<std::uint8_t>(random());
    writeBytes(folder + "/vtkx.ini", file);
    AppFixture f(folder);
    f.start();
    ASSERT_EQ(closeMainWindow(f.k), 0);
    const Bytes saved = readBytes(folder + "/vtkx.ini");
    ASSERT_EQ(saved.size(), 150u);
    EXPECT_GE(intAt(saved, 8), 0);
    EXPECT_LE(intAt(saved, 8), 8);
    EXPECT_GE(intAt(saved, 12), 0);
    EXPECT_LE(intAt(saved, 12), 1);
  }
}

TEST(SettingsFile, AFolderThatCannotBeWrittenLosesOnlyThisRunsChoices) {
  const std::string folder = freshFolder("settings");
  // A folder in place of the file: nothing can be written there, whoever runs the test.
  AppFixture f(folder);
  f.k.settingsPath = folder;
  f.start();
  EXPECT_EQ(closeMainWindow(f.k), -1);
  EXPECT_FALSE(f.k.settingsError.empty());
  EXPECT_FALSE(std::filesystem::exists(folder + ".tmp"));
}

}  // namespace
}  // namespace kinexa::test
