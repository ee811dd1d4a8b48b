// What the port listing reads from the running system (/dev, /sys, /proc), behind one small
// interface so that tests can hand it a tree of their own.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kinexa {

struct FileStatus {
  unsigned uid = 0;
  unsigned gid = 0;
  unsigned mode = 0;  // permission bits, e.g. 0660
  bool characterDevice = false;
  unsigned major = 0;  // of a device
  unsigned minor = 0;
};

class SystemTree {
 public:
  virtual ~SystemTree() = default;
  // The names in a directory (no "." or ".."), in no particular order; empty when it cannot
  // be read.
  virtual std::vector<std::string> listDirectory(const std::string& path) const = 0;
  // The start of a small text file (sysfs attributes, /proc/PID/comm); nothing when it cannot
  // be read.
  virtual std::optional<std::string> readText(const std::string& path) const = 0;
  // The target of a symbolic link as stored; empty when `path` is no link or cannot be read.
  virtual std::string readLink(const std::string& path) const = 0;
  // `path` with every link resolved; empty when it names nothing.
  virtual std::string canonical(const std::string& path) const = 0;
  // Owner, mode and kind of what `path` names (links followed); nothing when it names nothing.
  virtual std::optional<FileStatus> status(const std::string& path) const = 0;
  // 0 when this user can open the device for reading and writing and take its lock, else the
  // errno value that stood in the way (EBUSY when a lock is held). Opens and closes at once.
  virtual int canOpen(const std::string& path) const = 0;
  // The group's name; empty when the system knows none for `gid`.
  virtual std::string groupName(unsigned gid) const = 0;
  // This process's id, so that a scan of /proc can leave it out.
  virtual int ownProcessId() const = 0;
};

// The running machine.
const SystemTree& realSystemTree();

}  // namespace kinexa
