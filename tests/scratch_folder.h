// The one folder under $TMPDIR where a test program keeps its files: named after the process,
// emptied when it starts and removed with everything in it when the program ends, so that a run
// of the tests leaves nothing behind in $TMPDIR.
#pragma once

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <string>
#include <system_error>

namespace kinexa::test {

namespace scratch_detail {

inline int processId() {
#ifdef _WIN32
  return ::_getpid();
#else
  return static_cast<int>(::getpid());
#endif
}

// Tests make folders read-only to see a save refused; their owner may always open them again.
inline void makeRemovable(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(path, error))) return;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, error);
  for (fs::directory_iterator entry(path, error), end; !error && entry != end;
       entry.increment(error))
    makeRemovable(entry->path());
}

struct Folder {
  std::filesystem::path path;
  int owner = 0;

  Folder() : owner(processId()) {
    path = std::filesystem::temp_directory_path() / ("kinexa-test-" + std::to_string(owner));
    remove();
    std::filesystem::create_directories(path);
  }
  // A forked child that ends through exit() leaves its parent's folder alone.
  ~Folder() {
    if (processId() == owner) remove();
  }
  void remove() const {
    std::error_code error;
    makeRemovable(path);
    std::filesystem::remove_all(path, error);
  }
};

}  // namespace scratch_detail

inline const std::filesystem::path& scratchFolder() {
  static const scratch_detail::Folder folder;
  return folder.path;
}

}  // namespace kinexa::test
