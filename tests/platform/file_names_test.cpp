// The names and path checks both systems' file functions share.
#include "platform/file_names.h"

#include <string>

#include <gtest/gtest.h>

namespace kinexa::test {
namespace {

// The cut falls at the last separator, which belongs to neither part unless the folder is the
// root: "/vtkx.ini" gives "/" and "vtkx.ini". A path without a separator gets the folder ".", and
// one that ends in a separator gets an empty name.
TEST(FileNames, SplitsAPathAtTheGivenSeparators) {
  const struct {
    const char* path;
    // Each character separates on its own, so "/\\" cuts "C:\\Temp/x/vtkx.ini" at its last slash,
    // whichever kind came before.
    const char* separators;
    const char* folder;
    const char* name;
  } cases[] = {
      {"vtkx.ini", "/", ".", "vtkx.ini"},
      {"/vtkx.ini", "/", "/", "vtkx.ini"},
      {"/home/op/vtkx.ini", "/", "/home/op", "vtkx.ini"},
      {"/home/op/", "/", "/home/op", ""},
      {"C:\\Users\\op\\vtkx.ini", "/\\", "C:\\Users\\op", "vtkx.ini"},
      {"C:\\Temp/x/vtkx.ini", "/\\", "C:\\Temp/x", "vtkx.ini"},
      {"\\vtkx.ini", "/\\", "\\", "vtkx.ini"},
      {"a\\b.ini", "/", ".", "a\\b.ini"},  // a backslash is a letter on POSIX
  };
  for (const auto& c : cases) {
    std::string folder, name;
    splitPath(c.path, c.separators, folder, name);
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
}

TEST(FileNames, ATemporaryNameIsKnownAsOneOfItsFileOnly) {
  const std::string fresh = temporaryNameFor("vtkx.ini");
  // A dot, the 8 characters of the name, a dot, 6 varying characters and ".tmp" make 20.
  EXPECT_EQ(fresh.size(), std::string(".vtkx.ini.XXXXXX.tmp").size()) << fresh;
  EXPECT_NE(fresh, temporaryNameFor("vtkx.ini"));
  const struct {
    // A std::string, not a const char*, because one entry holds a zero byte; its explicit length
    // of 20 keeps the bytes after it.
    std::string entry;
    bool exact;
    bool ignoringCase;
  } cases[] = {
      {fresh, true, true},
      {".VTKX.INI.Ab3xYz.tmp", false, true},
      {".vtkx.ini.Ab3xYz.TMP", false, false},  // the save's own suffix is lower case
      {".vtkx.ini.Ab3x-z.tmp", false, false},
      {".vtkx.ini.Ab3xYzz.tmp", false, false},
      {".vtkx.inj.Ab3xYz.tmp", false, false},
      {"vtkx.ini.Ab3xYz.tmp", false, false},
      {std::string(".vtkx.ini.Ab3\0Yz.tmp", 20), false, false},
  };
  for (const auto& c : cases) {
    // The last argument loosens only the comparison of the file's name; the suffix must match
    // exactly either way.
    EXPECT_EQ(isTemporaryNameOf(c.entry, "vtkx.ini", false), c.exact) << c.entry;
    EXPECT_EQ(isTemporaryNameOf(c.entry, "vtkx.ini", true), c.ignoringCase) << c.entry;
  }
}

// Only the last path component counts, in any case and without its extension or blanks before it,
// while the prefix "\\\\.\\" or "//./" alone makes a device: COM10 is none, yet "\\\\.\\COM12" is.
TEST(FileNames, KnowsWindowsDeviceNamesInEveryFolder) {
  const struct {
    const char* path;
    bool device;
  } cases[] = {
      {"NUL", true},
      {"nul", true},
      {"C:\\logs\\nul.txt", true},
      {"logs/Con .log", true},
      {"COM1", true},
      {"lpt9.ini", true},
      {"CONOUT$", true},
      {"\\\\.\\COM12", true},
      {"//./pipe/x", true},
      {"COM0", false},
      {"COM10", false},
      {"console.log", false},
      {"nul\\vtkx.ini", false},  // a folder of that name is no device
      {"vtkx.ini", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isWindowsDeviceName(c.path), c.device) << c.path;
}

}  // namespace
}  // namespace kinexa::test
