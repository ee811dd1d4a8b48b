/*
 * Builds and recognises the names that saving a file needs, and words the refusals, from strings
 * alone and without touching the disk. The maker and the recogniser of temporary names share the
 * same constants for the random part and the suffix, so a change to one pattern must keep the
 * other in step. The device check reuses the path split and then looks at the last component only.
 * Case is folded for ASCII letters alone.
 */
#include "platform/file_names.h"

#include <cstddef>
#include <cstring>
#include <random>

#include "base/number_text.h"
#include "platform/shown_text.h"

namespace kinexa {

namespace {

constexpr std::size_t kRandomChars = 6;
constexpr char kNameChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr char kSuffix[] = ".tmp";

char upper(char c) {
  return asciiUpper(c);
}

// Compares only as much of `a` as `b` is long, so a true result means a match at `from`, not
// equality; callers that need equality compare the sizes too.
bool sameText(const std::string& a, std::size_t from, const std::string& b, bool ignoreCase) {
  if (a.size() < from + b.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i) {
    const char x = a[from + i];
    const char y = b[i];
    if (ignoreCase ? upper(x) != upper(y) : x != y) return false;
  }
  return true;
}

}  // namespace

std::string fileFailure(const std::string& path, const std::string& reason) {
  return escapeControls(path) + ": " + reason;
}

const char* notRegularFileReason(FileKind kind) {
  switch (kind) {
    case FileKind::Directory:
      return "is a directory, not a regular file";
    case FileKind::Fifo:
      return "is a FIFO, not a regular file";
    case FileKind::CharacterDevice:
      return "is a character device, not a regular file";
    case FileKind::BlockDevice:
      return "is a block device, not a regular file";
    case FileKind::Socket:
      return "is a socket, not a regular file";
    case FileKind::Other:
      break;
  }
  return "is not a regular file";
}

std::string temporaryFileFailure(const std::string& folder, const std::string& reason) {
  return fileFailure(folder, "cannot create a temporary file: " + reason);
}

void splitPath(const std::string& path, const char* separators, std::string& folder,
               std::string& name) {
  const std::size_t slash = path.find_last_of(separators);
  // Built with assign and substr: GCC 12 warns falsely (-Wrestrict) on literals here.
  if (slash == std::string::npos) {
    folder.assign(1, '.');
    name = path;
  } else {
    // A slash at index 0 is kept, so "/a" gives "/" and "a", while "x/a" gives "x" and "a".
    folder = path.substr(0, slash == 0 ? 1 : slash);
    name = path.substr(slash + 1);
  }
}

std::string temporaryNameFor(const std::string& name) {
  std::random_device random;
  // Both bounds are inclusive: the array holds 62 characters and a terminator, so 63 - 2 = 61 is
  // the last usable index.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kNameChars - 2);
  std::string temporary = '.' + name + '.';
  for (std::size_t i = 0; i < kRandomChars; ++i) temporary += kNameChars[pick(random)];
  return temporary + kSuffix;
}

bool isTemporaryNameOf(const std::string& entry, const std::string& name, bool ignoreCase) {
  const std::string prefix = '.' + name + '.';
  const std::string suffix = kSuffix;
  // For the name "a" this is 3 + 6 + 4 = 13. The exact length keeps every index below in range.
  if (entry.size() != prefix.size() + kRandomChars + suffix.size()) return false;
  if (!sameText(entry, 0, prefix, ignoreCase)) return false;
  if (!sameText(entry, entry.size() - suffix.size(), suffix, false)) return false;
  for (std::size_t i = prefix.size(); i < prefix.size() + kRandomChars; ++i) {
    // strchr also finds the terminator, so a NUL byte must be ruled out first.
    if (entry[i] == '\0' || std::strchr(kNameChars, entry[i]) == nullptr) return false;
  }
  return true;
}

bool isWindowsDeviceName(const std::string& path) {
  if (path.rfind("\\\\.\\", 0) == 0 || path.rfind("//./", 0) == 0) return true;
  std::string folder, name;
  splitPath(path, "/\\", folder, name);
  // Cuts at the first dot, so "nul.tar.gz" is tested as "nul"; without a dot the whole name stays.
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (name.size() == std::strlen(device) && sameText(name, 0, device, true)) return true;
  }
  return name.size() == 4 && (sameText(name, 0, "COM", true) || sameText(name, 0, "LPT", true)) &&
         name[3] >= '1' && name[3] <= '9';
}

}  // namespace kinexa
