/*
 * Answers questions about the machine's files, links, owners and groups by asking the system anew
 * on each call; the object itself holds no state. Failed lookups come back as an empty value,
 * nullopt or an errno number. Callers share the one instance that realSystemTree() hands out.
 */
#include "platform/system_tree.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace kinexa {

namespace {

namespace fs = std::filesystem;

// sysfs attributes and /proc entries are short; a damaged or odd file is cut here.
constexpr std::streamsize kTextLimit = 4096;

class RealSystemTree final : public SystemTree {
 public:
  // Names only, in whatever order the system gives them. A folder that cannot be opened yields an
  // empty list, and an error midway ends the loop with the names gathered so far.
  std::vector<std::string> listDirectory(const std::string& path) const override {
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator it(path, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error))
      names.push_back(it->path().filename().string());
    return names;
  }

  std::optional<std::string> readText(const std::string& path) const override {
    // Only regular files: a FIFO or a device named by odd input would block or act.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text(static_cast<std::size_t>(kTextLimit), '\0');
    in.read(text.data(), kTextLimit);
    // A file shorter than the limit sets eof and fail but not bad, so only a real read error gives
    // nullopt; gcount() then trims the buffer to what arrived.
    if (in.bad()) return std::nullopt;
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
  }

  std::string readLink(const std::string& path) const override {
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    return error ? std::string() : target.string();
  }

  std::string canonical(const std::string& path) const override {
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    return error ? std::string() : resolved.string();
  }

  // stat follows symlinks, so a link to a device reports the device's own owner, mode and numbers.
  std::optional<FileStatus> status(const std::string& path) const override {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileStatus{info.st_uid,           info.st_gid,         info.st_mode & 07777u,
                      S_ISCHR(info.st_mode), major(info.st_rdev), minor(info.st_rdev)};
  }

  // Returns 0 or a positive errno value. O_NONBLOCK keeps the open from waiting for carrier, and
  // closing the descriptor drops the trial lock again.
  int canOpen(const std::string& path) const override {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    // The tool locks the port while it holds it: a second copy of it shows up here.
    int result = 0;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) result = errno == EWOULDBLOCK ? EBUSY : errno;
    ::close(fd);
    return result;
  }

  std::string groupName(unsigned gid) const override {
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    // An unknown gid returns 0 with `found` null, hence both tests. The name points into `buffer`,
    // so it is copied out on return.
    if (getgrgid_r(static_cast<gid_t>(gid), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr)
      return {};
    return found->gr_name;
  }

  int ownProcessId() const override { return static_cast<int>(::getpid()); }
};

}  // namespace

const SystemTree& realSystemTree() {
  static const RealSystemTree tree;
  return tree;
}

}  // namespace kinexa
