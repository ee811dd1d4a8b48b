#include "platform/files.h"

#include <filesystem>

namespace kinexa {

Status makeWritableFolder(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) {
    if (!fs::create_directory(path, error) && error)
      return failed(path + ": cannot make the folder: " + error.message());
  } else if (error) {
    return failed(path + ": " + error.message());
  } else if (status.type() != fs::file_type::directory) {
    return failed(path + ": is not a folder");
  }
  // A name of its own, never written through a link that stands at it.
  for (int n = 1; n <= 100; ++n) {
    std::string name = ".kinexa-write-check";
    if (n > 1) name.append("-").append(std::to_string(n));
    const std::string probe = (fs::path(path) / name).string();
    const Status written = writeNewFileAtomically(probe, {});
    if (written.code == StatusCode::Taken) continue;
    if (!written.ok()) return written;
    fs::remove(probe, error);
    return okStatus();
  }
  return failed(path + ": no free name for a probe file");
}

bool folderCanBeSearched(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  // "FOLDER/." is looked up through the folder itself, so it needs the right to search it.
  const fs::file_status status = fs::status(fs::path(folder) / ".", error);
  return !error && status.type() == fs::file_type::directory;
}

}  // namespace kinexa
