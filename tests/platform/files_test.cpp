// The files module: atomic whole-file writes that survive kills and a second writer, links
// written through, modes kept, and nothing but regular files read or written. What needs fork,
// links, modes or POSIX file types runs on POSIX only; the rest on Windows too.
#include "platform/files.h"

#ifdef _WIN32
#include <windows.h>

#include <process.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#ifndef _WIN32
#include "platform/child_process.h"
#endif
#include "scratch_folder.h"

namespace kinexa::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A status as the tables below show it: the code's words, then the reason (empty on success).
std::ostream& operator<<(std::ostream& out, const Status& status) {
  return out << (status.ok() ? "ok" : statusCodeText(status.code)) << ' ' << status.text;
}

::testing::AssertionResult hasCode(const Status& status, StatusCode code) {
  if (status.code == code) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "code \"" << statusCodeText(status.code) << "\": " << status.text;
}

std::string freshFolder(const std::string& name) {
  static int counter = 0;
  const std::string path = (scratchFolder() / (name + '-' + std::to_string(++counter))).string();
  fs::remove_all(path);
  fs::create_directories(path);
  return path;
}

Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

Bytes text(const std::string& s) {
  return {s.begin(), s.end()};
}

std::set<std::string> entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// Holds `path` as a save still running holds its temporary file: locked on POSIX, open and
// not shared on Windows. Released when it goes.
class HeldFile {
 public:
  explicit HeldFile(const std::string& path) {
#ifdef _WIN32
    handle_ = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    held_ = handle_ != INVALID_HANDLE_VALUE;
#else
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0;
#endif
  }
  ~HeldFile() {
#ifdef _WIN32
    if (handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
#else
    if (fd_ >= 0) ::close(fd_);
#endif
  }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;
  bool held() const {
    return held_;
  }

 private:
#ifdef _WIN32
  HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
  int fd_ = -1;
#endif
  bool held_ = false;
};

// Every function of the module on each of `names` in `folder`, one line a call: the result,
// the reason and what came back.
std::string tryEveryCall(const std::string& folder, const std::vector<std::string>& names) {
  std::ostringstream out;
  for (const std::string& name : names) {
    const std::string path = folder + '/' + name;
    Bytes bytes{1, 2, 3};
    out << name << " check " << checkRegularOrAbsent(path) << '\n';
    out << name << " read " << readFileStart(path, 150, bytes) << " bytes=" << bytes.size() << '\n';
    out << name << " write " << writeFileAtomically(path, text("x")) << '\n';
    std::FILE* file = nullptr;
    out << name << " log " << openAppendLog(path, file) << " file=" << (file != nullptr) << '\n';
    if (file != nullptr) std::fclose(file);
  }
  return out.str();
}

// What tryEveryCall gives when each call refuses `said` (the path and its reason) for `name`.
std::string everyCallRefused(const std::string& name, const std::string& said) {
  return name + " check failed " + said + '\n' + name + " read failed " + said + " bytes=0\n" +
         name + " write failed " + said + '\n' + name + " log failed " + said + " file=0\n";
}

#ifndef _WIN32
mode_t modeOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode;
}

// A listening Unix socket at `path`; the caller closes the descriptor.
int bindSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
  return fd;
}

TEST(WriteFileAtomically, TwoWritersKilledAtRandomLeaveTheOldOrANewWholeFile) {
  const std::string folder = freshFolder("race");
  const std::string path = folder + "/vtkx.ini";
  // Of different sizes, so that half a file of one is never the whole of another.
  const Bytes old(150, 'A'), first(150, 'B'), second(4000, 'C');
  ASSERT_TRUE(hasCode(writeFileAtomically(path, old), StatusCode::Ok));

  std::mt19937 random(17);
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kRounds = 250;  // a fork costs ten times as much under the sanitizers
#else
  constexpr int kRounds = 1000;
#endif
  for (int round = 0; round < kRounds; ++round) {
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
      writers[w] = ::fork();
      ASSERT_GE(writers[w], 0);
      if (writers[w] == 0) {
        for (;;) writeFileAtomically(path, w == 0 ? first : second);
      }
    }
    ::usleep(static_cast<useconds_t>(random() % 1500));
    for (const pid_t writer : writers) {
      ::kill(writer, SIGKILL);
      ::waitpid(writer, nullptr, 0);
    }
    const Bytes now = readBytes(path);
    ASSERT_TRUE(now == old || now == first || now == second)
        << "round " << round << ": " << now.size() << " bytes";
  }
  // Temporary files of the killed writers are gone after the next save.
  ASSERT_TRUE(hasCode(writeFileAtomically(path, first), StatusCode::Ok));
  EXPECT_EQ(readBytes(path), first);
  EXPECT_EQ(entries(folder), std::set<std::string>{"vtkx.ini"});
}

#endif  // _WIN32

TEST(WriteFileAtomically, RemovesOnlyLeftoversOfCrashedSavesOfThisFile) {
  const std::string folder = freshFolder("leftovers");
#ifdef _WIN32
  constexpr bool kCaseBlind = true;  // the file system's names ignore case
#else
  constexpr bool kCaseBlind = false;
#endif
  const struct {
    const char* name;
    bool removed;
  } cases[] = {
      {".vtkx.ini.Ab3xYz.tmp", true},        // a save of this file that was killed
      {".vtkx.ini.000000.tmp", true},        //
      {".vtkx.ini.Locked.tmp", false},       // a save of this file still running (holds it)
      {".VTKX.INI.Qw3xYz.tmp", kCaseBlind},  // this file's under another case
      {".vtkx.ini.abc.tmp", false},          // not the pattern: too short
      {".vtkx.ini.Ab3x-z.tmp", false},       // not the pattern: a character mkstemp does not use
      {".other.ini.Ab3xYz.tmp", false},      // another file's
      {"vtkx.ini.tmp", false},               // not ours
      {"vtkx.ini.Ab3xYz.tmp", false},        // not hidden: not ours
  };
  for (const auto& c : cases) writeBytes(folder + '/' + c.name, text("half"));
  {
    const HeldFile running(folder + "/.vtkx.ini.Locked.tmp");
    ASSERT_TRUE(running.held());
    ASSERT_TRUE(hasCode(writeFileAtomically(folder + "/vtkx.ini", text("whole")), StatusCode::Ok));
  }
  const std::set<std::string> left = entries(folder);
  for (const auto& c : cases) EXPECT_EQ(left.count(c.name) == 0, c.removed) << c.name;
  EXPECT_EQ(left.count("vtkx.ini"), 1u);
  EXPECT_EQ(readBytes(folder + "/vtkx.ini"), text("whole"));
}

// A save killed before its rename may be of a name that is never saved again (a backup's
// file that took the next free name, an index): the next save of any file into the folder
// removes it once it is older than a minute and this user's. Only regular files of the
// temporary pattern go; a link is never followed or removed.
TEST(WriteFileAtomically, RemovesOldLeftoversOfOtherFilesInTheFolderButNoLink) {
  const std::string folder = freshFolder("old-leftovers");
  const std::string outside = freshFolder("outside") + "/victim.txt";
  writeBytes(outside, text("keep"));
  enum class Kind { File, Held, Link, DanglingLink, Folder, OtherUser };
#ifdef _WIN32
  const bool root = false;
#else
  const bool root = ::geteuid() == 0;
#endif
  const struct {
    const char* name;
    int ageSeconds;
    Kind kind;
    bool removed;
  } cases[] = {
      {".COM1_QM11_11004711.Q11.Ab3xYz.tmp", 120, Kind::File, true},
      {".index.json.Qw3xYz.tmp", 3600, Kind::File, true},
      {".index.html.Zz9aB0.tmp", 10, Kind::File, false},  // perhaps a save still going on
      {".index.json.Held01.tmp", 3600, Kind::Held, false},
      {".notes.Ab3xYz.tmp", 3600, Kind::Folder, false},
      {".notes.Ab3x.tmp", 3600, Kind::File, false},  // not the pattern
      {"notes.Ab3xYz.tmp", 3600, Kind::File, false},
#ifndef _WIN32
      {".report.pdf.Ab3xYz.tmp", 3600, Kind::Link, false},
      {".gone.pdf.Ab3xYz.tmp", 3600, Kind::DanglingLink, false},
      {".shared.txt.Ab3xYz.tmp", 3600, Kind::OtherUser, false},
#endif
  };
  for (const auto& c : cases) {
    const std::string path = folder + '/' + c.name;
    switch (c.kind) {
      case Kind::Link:
        fs::create_symlink(outside, path);
        break;
      case Kind::DanglingLink:
        fs::create_symlink(folder + "/../nowhere.pdf", path);
        break;
      case Kind::Folder:
        fs::create_directory(path);
        break;
      default:
        writeBytes(path, text("half"));
    }
#ifndef _WIN32
    if (c.kind == Kind::OtherUser && root) {
      ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
    }
    if (c.kind == Kind::Link || c.kind == Kind::DanglingLink) {
      const timespec times[2] = {{::time(nullptr) - c.ageSeconds, 0},
                                 {::time(nullptr) - c.ageSeconds, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << c.name;
      continue;
    }
#endif
#ifdef _WIN32
    if (c.kind == Kind::Folder) continue;  // the library cannot set a folder's time there
#endif
    fs::last_write_time(path,
                        fs::file_time_type::clock::now() - std::chrono::seconds(c.ageSeconds));
  }
  {
    const HeldFile running(folder + "/.index.json.Held01.tmp");
    ASSERT_TRUE(running.held());
    ASSERT_TRUE(hasCode(writeFileAtomically(folder + "/vtkx.ini", text("whole")), StatusCode::Ok));
  }
  const std::set<std::string> left = entries(folder);
  for (const auto& c : cases) {
    if (c.kind == Kind::OtherUser && !root) continue;  // only root makes another user's file
    EXPECT_EQ(left.count(c.name) == 0, c.removed) << c.name;
  }
  EXPECT_EQ(readBytes(outside), text("keep"));
  EXPECT_EQ(readBytes(folder + "/vtkx.ini"), text("whole"));
}

#ifndef _WIN32
TEST(WriteFileAtomically, AFailedWriteKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const std::string folder = freshFolder("full");
  const std::string path = folder + "/vtkx.ini";
  writeBytes(path, text("old"));
  // A disk that is full after 100 bytes: the write stops part way.
  const auto result = runInChild(20, [&] {
    ignoreFileSizeSignal();  // else the limit ends the program
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const Status written = writeFileAtomically(path, Bytes(150, 'x'));
    return std::string(written.code == StatusCode::Failed ? "failed" : "not failed") + ' ' +
           written.text;
  });
  ASSERT_TRUE(result.has_value());
  EXPECT_NE(result->find("File too large"), std::string::npos) << *result;
  // Named by the file asked for, not by a temporary file that is gone again.
  EXPECT_EQ(*result, "failed " + path + ": File too large");
  EXPECT_EQ(readBytes(path), text("old"));
  EXPECT_EQ(entries(folder), std::set<std::string>{"vtkx.ini"});
}

// A link in a sticky world-writable folder (as /tmp) is followed only when it belongs to the
// folder's owner or to the user, as the kernel's protected_symlinks rule decides: another
// user's link there could point a save at any file the user may write.
TEST(WriteFileAtomically, FollowsNoLinkAnotherUserPlantedInASharedFolder) {
  constexpr unsigned kShared = S_IFDIR | S_ISVTX | 0777;
  const struct {
    const char* name;
    LinkFacts facts;  // folder mode, folder owner, link owner, user
    bool followed;
  } cases[] = {
      {"a stranger's link in a shared folder", {kShared, 0, 2000, 1000}, false},
      {"the user's own link there", {kShared, 0, 1000, 1000}, true},
      {"the folder owner's link there", {kShared, 0, 0, 1000}, true},
      {"a stranger's link in a sticky folder others cannot write",
       {S_IFDIR | S_ISVTX | 0775, 0, 2000, 1000},
       true},
      {"a stranger's link in a world-writable folder without the sticky bit",
       {S_IFDIR | 0777, 0, 2000, 1000},
       true},
  };
  for (const auto& c : cases) EXPECT_EQ(linkMayBeFollowed(c.facts), c.followed) << c.name;

  // The situation itself, where the test may give files away (as root).
  if (::geteuid() != 0) GTEST_SKIP() << "only root can build another user's link";
  const std::string folder = freshFolder("shared");
  const std::string shared = folder + "/tmp";
  fs::create_directories(shared);
  ASSERT_EQ(::chmod(shared.c_str(), S_ISVTX | 0777), 0);
  ASSERT_EQ(::chown(shared.c_str(), 1000, 1000), 0);
  const std::string victim = folder + "/victim";
  writeBytes(victim, text("kept"));
  const std::string link = shared + "/report.html";
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  ASSERT_EQ(::lchown(link.c_str(), 2000, 2000), 0);
  const Status refused = writeFileAtomically(link, text("new"));
  EXPECT_EQ(refused.code, StatusCode::Failed);
  EXPECT_NE(refused.text.find("is a symbolic link of another user in a shared folder"),
            std::string::npos)
      << refused.text;
  std::FILE* log = nullptr;
  EXPECT_TRUE(hasCode(openAppendLog(link, log), StatusCode::Failed));
  EXPECT_EQ(log, nullptr);
  EXPECT_EQ(readBytes(victim), text("kept"));
  // The folder owner's link is followed.
  ASSERT_EQ(::lchown(link.c_str(), 1000, 1000), 0);
  EXPECT_TRUE(hasCode(writeFileAtomically(link, text("new")), StatusCode::Ok));
  EXPECT_EQ(readBytes(victim), text("new"));
}

TEST(WriteFileAtomically, WritesThroughSymbolicLinksAndKeepsTheMode) {
  const std::string folder = freshFolder("links");
  fs::create_directories(folder + "/real");
  const struct {
    const char* name;
    const char* link;      // the path written
    const char* target;    // where the bytes must land
    const char* pointsTo;  // what the link holds; null: no link
    mode_t mode;           // of the existing target; 0: none
  } cases[] = {
      {"a plain file keeps 0600", "private.ini", "private.ini", nullptr, 0600},
      {"a plain file keeps 0751", "odd.ini", "odd.ini", nullptr, 0751},
      {"a new file", "new.ini", "new.ini", nullptr, 0},
      {"an absolute link", "abs.ini", "real/abs.ini", "REAL/abs.ini", 0640},
      {"a relative link into another folder", "rel.ini", "real/rel.ini", "real/rel.ini", 0600},
      {"a link to a link", "chain.ini", "real/rel2.ini", "rel2.ini", 0644},
      {"a link to a file not yet there", "dangling.ini", "real/later.ini", "real/later.ini", 0},
  };
  // The second link of the chain.
  ASSERT_EQ(::symlink("real/rel2.ini", (folder + "/rel2.ini").c_str()), 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string target = folder + '/' + c.target;
    const std::string link = folder + '/' + c.link;
    if (c.mode != 0) {
      writeBytes(target, text("old"));
      ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
    }
    if (c.pointsTo != nullptr) {
      std::string pointsTo = c.pointsTo;
      if (pointsTo.rfind("REAL/", 0) == 0) pointsTo = folder + "/real/" + pointsTo.substr(5);
      ASSERT_EQ(::symlink(pointsTo.c_str(), link.c_str()), 0);
    }
    ASSERT_TRUE(hasCode(writeFileAtomically(link, text(c.name)), StatusCode::Ok));
    EXPECT_EQ(readBytes(target), text(c.name));
    if (c.pointsTo != nullptr) {
      EXPECT_TRUE(S_ISLNK(modeOf(link))) << "the link stays a link";
    }
    EXPECT_TRUE(S_ISREG(modeOf(target)));
    const mode_t umask = ::umask(0);
    ::umask(umask);
    EXPECT_EQ(modeOf(target) & 07777, c.mode != 0 ? c.mode : 0644 & ~umask);
  }
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_directory()) {
      EXPECT_EQ(entry.path().extension(), ".ini") << entry.path();
    }
  }
}

// The table of things that are not regular files, for every function of the module.
struct NotRegular {
  const char* name;
  const char* reason;
};
constexpr NotRegular kNotRegular[] = {
    {"folder", "is a directory, not a regular file"},
    {"fifo", "is a FIFO, not a regular file"},
    {"socket", "is a socket, not a regular file"},
    {"null", "is a character device, not a regular file"},  // a link to /dev/null
};

std::string makeNotRegular(const std::string& folder, int& socketFd) {
  const std::string things = folder + "/things";
  fs::create_directories(things + "/folder");
  EXPECT_EQ(::mkfifo((things + "/fifo").c_str(), 0644), 0);
  socketFd = bindSocket(things + "/socket");
  EXPECT_EQ(::symlink("/dev/null", (things + "/null").c_str()), 0);
  return things;
}

TEST(Files, NothingButARegularFileIsReadOrWrittenAndNothingWaitsForAFifo) {
  const std::string folder = freshFolder("types");
  int socketFd = -1;
  const std::string things = makeNotRegular(folder, socketFd);
  // In a child, so that a call that waits for the FIFO's other end fails the test.
  std::vector<std::string> names;
  std::string expected;
  for (const NotRegular& c : kNotRegular) {
    names.push_back(c.name);
    expected += everyCallRefused(c.name, things + '/' + c.name + ": " + c.reason);
  }
  const auto result = runInChild(20, [&] { return tryEveryCall(things, names); });
  ::close(socketFd);
  ASSERT_TRUE(result.has_value()) << "a call waited for the FIFO";
  EXPECT_EQ(*result, expected);
  // Each is still what it was, and nothing was added beside them.
  EXPECT_TRUE(S_ISDIR(modeOf(things + "/folder")));
  EXPECT_TRUE(fs::is_empty(things + "/folder"));
  EXPECT_TRUE(S_ISFIFO(modeOf(things + "/fifo")));
  EXPECT_TRUE(S_ISSOCK(modeOf(things + "/socket")));
  EXPECT_TRUE(S_ISLNK(modeOf(things + "/null")));
  EXPECT_TRUE(S_ISCHR(modeOf("/dev/null")));
  EXPECT_EQ(entries(things), (std::set<std::string>{"fifo", "folder", "null", "socket"}));
}
#else
// Windows has its devices under reserved names in every folder: they are refused by name
// before any open, as a folder is by its attributes.
TEST(Files, NothingButARegularFileIsReadOrWrittenOnWindows) {
  const std::string things = freshFolder("types");
  fs::create_directories(things + "/folder");
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"folder", "is a directory, not a regular file"},
      {"NUL", "is a character device, not a regular file"},
      {"nul.txt", "is a character device, not a regular file"},
      {"COM1", "is a character device, not a regular file"},
      {"con .log", "is a character device, not a regular file"},
  };
  std::vector<std::string> names;
  std::string expected;
  for (const auto& c : cases) {
    names.push_back(c.name);
    expected += everyCallRefused(c.name, things + '/' + c.name + ": " + c.reason);
  }
  EXPECT_EQ(tryEveryCall(things, names), expected);
  EXPECT_EQ(entries(things), std::set<std::string>{"folder"});
  EXPECT_TRUE(fs::is_empty(things + "/folder"));
}
#endif  // _WIN32

TEST(Files, ReadsAndAppendsRegularFilesThroughLinks) {
  const std::string folder = freshFolder("regular");
  const std::string file = folder + "/data.bin";
  writeBytes(file, text("0123456789"));
#ifdef _WIN32
  const std::string link = file;  // the links are POSIX's
#else
  const std::string link = folder + "/link.bin";
  ASSERT_EQ(::symlink("data.bin", link.c_str()), 0);
#endif
  const struct {
    std::size_t maxBytes;
    const char* expected;
  } reads[] = {{4, "0123"}, {10, "0123456789"}, {150, "0123456789"}, {0, ""}};
  for (const auto& r : reads) {
    Bytes bytes;
    EXPECT_TRUE(hasCode(readFileStart(link, r.maxBytes, bytes), StatusCode::Ok));
    EXPECT_EQ(bytes, text(r.expected));
  }
  Bytes bytes{1};
  EXPECT_TRUE(hasCode(readFileStart(folder + "/none", 150, bytes), StatusCode::Absent));
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(hasCode(checkRegularOrAbsent(folder + "/none"), StatusCode::Absent));
  EXPECT_TRUE(hasCode(checkRegularOrAbsent(link), StatusCode::Ok));

  std::FILE* log = nullptr;
  ASSERT_TRUE(hasCode(openAppendLog(link, log), StatusCode::Ok));
  std::fputs("ab", log);
  std::fclose(log);
  EXPECT_EQ(readBytes(file), text("0123456789ab"));
#ifndef _WIN32
  EXPECT_TRUE(S_ISLNK(modeOf(link)));
#endif
  ASSERT_TRUE(hasCode(openAppendLog(folder + "/new.log", log), StatusCode::Ok));
  std::fclose(log);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder + "/new.log")));
  const Status missing = openAppendLog(folder + "/no/such/folder.log", log);
  EXPECT_EQ(missing.code, StatusCode::Failed);
  EXPECT_EQ(log, nullptr);
  EXPECT_EQ(missing.text, folder + "/no/such/folder.log: No such file or directory");
}

// Read-only is a mode on POSIX and an attribute on Windows; std::filesystem sets either.
TEST(WriteFileAtomically, KeepsAFileTheUserMayNotWrite) {
  const std::string folder = freshFolder("readonly");
  fs::permissions(folder, fs::perms::all);  // the folder is not what keeps it
  const std::string locked = folder + "/locked.ini";
  const std::string open = folder + "/open.ini";
  writeBytes(locked, text("old"));
  writeBytes(open, text("old"));
  using fs::perms;
  fs::permissions(locked, perms::owner_read | perms::group_read | perms::others_read);
  fs::permissions(open, perms::owner_read | perms::owner_write | perms::group_read |
                            perms::group_write | perms::others_read | perms::others_write);
  const auto attempt = [&] {
    std::ostringstream out;
    out << writeFileAtomically(locked, text("new")) << '\n'
        << writeFileAtomically(open, text("new"));
    return out.str();
  };
#ifdef _WIN32
  const std::optional<std::string> result = attempt();
#else
  const auto result = runInChild(20, attempt, /*unprivileged=*/true);
#endif
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(*result, "failed " + locked + ": is kept unchanged: Permission denied\nok ");
  EXPECT_EQ(readBytes(locked), text("old"));
  EXPECT_EQ(readBytes(open), text("new"));
#ifndef _WIN32
  EXPECT_EQ(modeOf(locked) & 07777, 0444u);
  EXPECT_EQ(modeOf(open) & 07777, 0666u);
#else
  EXPECT_EQ(fs::status(locked).permissions() & perms::owner_write, perms::none);
  fs::permissions(locked, perms::owner_write, fs::perm_options::add);  // so it can be removed
#endif
  EXPECT_EQ(entries(folder), (std::set<std::string>{"locked.ini", "open.ini"}));
}

}  // namespace
}  // namespace kinexa::test
