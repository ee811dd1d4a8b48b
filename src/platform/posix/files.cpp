#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/file_names.h"
#include "platform/shown_text.h"

namespace kinexa {

namespace {

// Links followed at most, as the kernel does (ELOOP beyond).
constexpr int kMaxLinks = 40;
constexpr int kNameTries = 100;

std::string systemFailure(const std::string& path, int code) {
  return fileFailure(path, std::strerror(code));
}

const char* describeType(mode_t mode) {
  if (S_ISDIR(mode)) return notRegularFileReason(FileKind::Directory);
  if (S_ISFIFO(mode)) return notRegularFileReason(FileKind::Fifo);
  if (S_ISCHR(mode)) return notRegularFileReason(FileKind::CharacterDevice);
  if (S_ISBLK(mode)) return notRegularFileReason(FileKind::BlockDevice);
  if (S_ISSOCK(mode)) return notRegularFileReason(FileKind::Socket);
  return notRegularFileReason(FileKind::Other);
}

void splitPath(const std::string& path, std::string& folder, std::string& name) {
  kinexa::splitPath(path, "/", folder, name);
}

// Follows symbolic links at `path` to the file they name (which need not exist), so that a
// save replaces the target and keeps the link.
Status resolveLinks(const std::string& path, std::string& resolved) {
  resolved = path;
  for (int i = 0; i < kMaxLinks; ++i) {
    struct stat info {};
    if (::lstat(resolved.c_str(), &info) != 0) {
      if (errno == ENOENT) return okStatus();
      return failed(systemFailure(path, errno));
    }
    if (!S_ISLNK(info.st_mode)) return okStatus();
    std::string linkFolder, linkName;
    splitPath(resolved, linkFolder, linkName);
    struct stat folder {};
    if (::stat(linkFolder.c_str(), &folder) != 0) {
      return failed(systemFailure(path, errno));
    }
    if (!linkMayBeFollowed({folder.st_mode, folder.st_uid, info.st_uid, ::geteuid()})) {
      return failed(fileFailure(path, "is a symbolic link of another user in a shared folder (" +
                                          escapeControls(resolved) + "); it is not followed"));
    }
    std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(resolved.c_str(), target.data(), target.size());
    if (n < 0) {
      return failed(systemFailure(path, errno));
    }
    target.resize(static_cast<std::size_t>(n));
    if (!target.empty() && target[0] != '/') {
      std::string folder, name;
      splitPath(resolved, folder, name);
      target = folder + '/' + target;
    }
    resolved = target;
  }
  return failed(systemFailure(path, ELOOP));
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A temporary file of another name is taken for a leftover only once it is this old: a
// program that writes names of the same shape without locking them is long done with it.
constexpr time_t kLeftoverAgeSeconds = 60;

// The NAME of ".NAME.XXXXXX.tmp" when `entry` is a temporary name of this module's shape;
// empty otherwise.
std::string savedNameOf(const std::string& entry) {
  constexpr std::size_t kTail = sizeof ".XXXXXX.tmp" - 1;
  if (entry.size() < 2 + kTail || entry[0] != '.') return {};
  std::string name = entry.substr(1, entry.size() - 1 - kTail);
  return isTemporaryNameOf(entry, name, false) ? name : std::string();
}

// A save holds an exclusive lock on its temporary file from creation to rename. One that
// nobody holds is what a killed save left behind: it is removed, whichever file of the folder
// it was for, so that leftovers of names never saved again go too. One of another name is
// removed only when this user made it and it is older than a minute. Links are never
// followed, only regular files removed. The lock is taken before the name is removed, so a
// save that has just created the file (and not yet locked it) notices that its name is gone
// and takes another.
void removeLeftovers(const std::string& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const time_t now = ::time(nullptr);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string saved = savedNameOf(entry->d_name);
    if (saved.empty()) continue;
    const std::string path = folder + '/' + entry->d_name;
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened = {};
    struct stat named = {};
    const bool ours = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
                      S_ISREG(opened.st_mode) && ::lstat(path.c_str(), &named) == 0 &&
                      sameFile(opened, named);
    const bool left = saved == name || (opened.st_uid == ::geteuid() &&
                                        now - opened.st_mtime >= kLeftoverAgeSeconds);
    if (ours && left) ::unlink(path.c_str());
    ::close(fd);
  }
  ::closedir(dir);
}

// Creates and locks a temporary file of its own for a save of `name` in `folder`; `fd` is its
// descriptor on success.
Status createTemporary(const std::string& folder, const std::string& name, std::string& temporary,
                       int& fd) {
  for (int i = 0; i < kNameTries; ++i) {
    temporary = folder + '/' + temporaryNameFor(name);
    fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return failed(temporaryFileFailure(folder, std::strerror(errno)));
    }
    int locked = -1;
    do {
      locked = ::flock(fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    // Where the file system has no locks, no other save can take the file for a leftover.
    if (locked != 0) return okStatus();
    struct stat opened = {};
    struct stat named = {};
    if (::fstat(fd, &opened) == 0 && ::lstat(temporary.c_str(), &named) == 0 &&
        sameFile(opened, named)) {
      return okStatus();
    }
    ::close(fd);  // another save took it for a leftover in between: take another name
  }
  fd = -1;
  return failed(temporaryFileFailure(folder, "no free name"));
}

int writeAll(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

// Opens `path` without blocking on a FIFO or a device, refuses what is not a regular file,
// and leaves a regular file's descriptor blocking; `fd` is the descriptor on success.
Status openRegular(const std::string& path, int flags, int& fd) {
  fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return failed(systemFailure(path, errno));
  const auto fail = [&](std::string reason) {
    ::close(fd);
    fd = -1;
    return failed(std::move(reason));
  };
  struct stat info {};
  if (::fstat(fd, &info) != 0) return fail(systemFailure(path, errno));
  if (!S_ISREG(info.st_mode)) return fail(fileFailure(path, describeType(info.st_mode)));
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
    return fail(systemFailure(path, errno));
  return okStatus();
}

}  // namespace

bool linkMayBeFollowed(const LinkFacts& facts) {
  const bool shared = (facts.folderMode & S_ISVTX) != 0 && (facts.folderMode & S_IWOTH) != 0;
  return !shared || facts.linkOwner == facts.folderOwner || facts.linkOwner == facts.user;
}

void ignoreFileSizeSignal() {
  std::signal(SIGXFSZ, SIG_IGN);
}

Status regularFileSize(const std::string& path, std::uint64_t& size) {
  size = 0;
  if (Status check = checkRegularOrAbsent(path); !check.ok()) return check;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return failed(systemFailure(path, errno));
  }
  size = static_cast<std::uint64_t>(info.st_size);
  return okStatus();
}

Status checkRegularOrAbsent(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return {StatusCode::Absent, {}};
    return failed(systemFailure(path, errno));
  }
  if (!S_ISREG(info.st_mode)) {
    return failed(fileFailure(path, describeType(info.st_mode)));
  }
  return okStatus();
}

Status readFileStart(const std::string& path, std::size_t maxBytes,
                     std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (Status check = checkRegularOrAbsent(path); !check.ok()) return check;
  int fd = -1;
  if (Status opened = openRegular(path, O_RDONLY, fd); !opened.ok()) return opened;
  bytes.resize(maxBytes);
  std::size_t done = 0;
  while (done < maxBytes) {
    const ssize_t n = ::read(fd, bytes.data() + done, maxBytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Status failure = failed(systemFailure(path, errno));
      ::close(fd);
      bytes.clear();
      return failure;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  bytes.resize(done);
  return okStatus();
}

Status writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::string target;
  if (Status resolved = resolveLinks(path, target); !resolved.ok()) return resolved;
  std::string folder, name;
  splitPath(target, folder, name);
  if (name.empty()) {
    return failed(fileFailure(path, "names no file"));
  }

  struct stat old {};
  bool exists = true;
  if (::lstat(target.c_str(), &old) != 0) {
    if (errno != ENOENT) {
      return failed(systemFailure(path, errno));
    }
    exists = false;
  }
  if (exists && !S_ISREG(old.st_mode)) {
    return failed(fileFailure(path, describeType(old.st_mode)));
  }
  // Only what could be written in place is replaced: a read-only file stays as it is.
  if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return failed(fileFailure(path, std::string("is kept unchanged: ") + std::strerror(errno)));
  }

  removeLeftovers(folder, name);
  std::string temporary;
  int fd = -1;
  if (Status created = createTemporary(folder, name, temporary, fd); !created.ok()) return created;

  auto fail = [&](std::string reason) {
    ::unlink(temporary.c_str());
    ::close(fd);
    return failed(std::move(reason));
  };
  if (exists) {
    // The owner only where the user may give it (as root); the mode after it, since a change
    // of owner clears the set-id bits.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) return fail(systemFailure(path, errno));
  }
  if (const int code = writeAll(fd, bytes); code != 0) return fail(systemFailure(path, code));
  if (::fsync(fd) != 0) return fail(systemFailure(path, errno));
  // Renamed while still locked, so no other save takes it for a leftover.
  if (::rename(temporary.c_str(), target.c_str()) != 0) return fail(systemFailure(path, errno));
  ::close(fd);

  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    return failed(
        fileFailure(folder, std::string("cannot sync the folder: ") + std::strerror(errno)));
  }
  // Some file systems cannot sync a folder (EINVAL); the rename is then as safe as they get.
  if (::fsync(dir) != 0 && errno != EINVAL) {
    Status failure =
        failed(fileFailure(folder, std::string("cannot sync the folder: ") + std::strerror(errno)));
    ::close(dir);
    return failure;
  }
  ::close(dir);
  return okStatus();
}

namespace {

// Gives the temporary file the name `path` unless something stands there: a rename that never
// replaces where the system has one, else a hard link (which never replaces either) and the
// temporary name removed. 0, or the errno (EEXIST when the name is in use).
int claimName(const std::string& temporary, const std::string& path) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
    return 0;
  // A file system without the flag says EINVAL; an old kernel ENOSYS.
  if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
  if (::link(temporary.c_str(), path.c_str()) != 0) return errno;
  ::unlink(temporary.c_str());
  return 0;
}

}  // namespace

Status writeNewFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::string folder, name;
  splitPath(path, folder, name);
  if (name.empty()) {
    return failed(fileFailure(path, "names no file"));
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0)
    return {StatusCode::Taken, {}};  // nothing written for nothing
  removeLeftovers(folder, name);
  std::string temporary;
  int fd = -1;
  if (Status created = createTemporary(folder, name, temporary, fd); !created.ok()) return created;
  auto fail = [&](int code) {
    ::unlink(temporary.c_str());
    ::close(fd);
    if (code == EEXIST) return Status{StatusCode::Taken, {}};
    return failed(systemFailure(path, code));
  };
  if (const int code = writeAll(fd, bytes); code != 0) return fail(code);
  if (::fsync(fd) != 0) return fail(errno);
  // Named while still locked, so no other save takes it for a leftover.
  if (const int code = claimName(temporary, path); code != 0) return fail(code);
  ::close(fd);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    // The file is in place either way; a folder that cannot be synced is as safe as it gets.
    ::fsync(dir);
    ::close(dir);
  }
  return okStatus();
}

bool isSymbolicLink(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

Status openAppendLog(const std::string& path, std::FILE*& file) {
  file = nullptr;
  std::string target;
  if (Status resolved = resolveLinks(path, target); !resolved.ok()) return resolved;
  if (Status check = checkRegularOrAbsent(path); check.code == StatusCode::Failed) return check;
  int fd = -1;
  if (Status opened = openRegular(target, O_WRONLY | O_APPEND | O_CREAT, fd); !opened.ok())
    return opened;
  file = ::fdopen(fd, "a");
  if (file == nullptr) {
    Status failure = failed(systemFailure(path, errno));
    ::close(fd);
    return failure;
  }
  return okStatus();
}

std::string folderOfPath(const std::string& path) {
  std::string folder;
  std::string name;
  splitPath(path, folder, name);
  return folder;
}

}  // namespace kinexa
