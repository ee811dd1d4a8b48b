#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/file_names.h"
#include "platform/files.h"
#include "platform/win32/win32_text.h"

namespace kinexa {

namespace {

// Bounds the search for a free temporary name, so that a save ends with an error instead of trying
// forever.
constexpr int kNameTries = 100;

std::string systemFailure(const std::string& path, DWORD code) {
  return fileFailure(path, win32ErrorText(code));
}

bool isAbsentError(DWORD code) {
  return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND;
}

// Both separators.
void splitPath(const std::string& path, std::string& folder, std::string& name) {
  kinexa::splitPath(path, "/\\", folder, name);
}

// With -1 as input length the count includes the terminator: 1 means an empty name and 0 a failed
// conversion, and both give an empty string.
std::string narrow(const wchar_t* wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string text(static_cast<std::size_t>(length - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
  return text;
}

// A temporary file of another name is taken for a leftover only once it is this old (in the
// 100 ns steps of FILETIME): a program that writes names of the same shape and shares them is
// long done with it.
constexpr ULONGLONG kLeftoverAge = 60ULL * 10000000ULL;

ULONGLONG fileTimeValue(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

// Whether `entry` is a temporary name of this module's shape, of any file.
bool isAnyTemporaryName(const std::string& entry) {
  constexpr std::size_t kTail = sizeof ".XXXXXX.tmp" - 1;
  if (entry.size() < 2 + kTail || entry[0] != '.') return false;
  return isTemporaryNameOf(entry, entry.substr(1, entry.size() - 1 - kTail), false);
}

// A save holds its temporary file open without sharing from creation to its last write, so
// the system refuses to delete it; one that can be deleted is what a killed save left behind.
// Those of other files of the folder go too once a minute old, so that leftovers of names
// never saved again do not stay. A link (a reparse point) is never removed or followed.
void removeLeftovers(const std::string& folder, const std::string& name) {
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileW(toWide(folder + "\\.*.tmp").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  do {
    if ((entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
      continue;
    const std::string found = narrow(entry.cFileName);
    const bool old = fileTimeValue(now) >= fileTimeValue(entry.ftLastWriteTime) + kLeftoverAge;
    if (isTemporaryNameOf(found, name, true) || (old && isAnyTemporaryName(found)))
      DeleteFileW(toWide(folder + '\\' + found).c_str());
  } while (FindNextFileW(search, &entry));
  FindClose(search);
}

// Creates a temporary file of its own for a save of `name` in `folder`, not shared; `file` is
// its handle on success.
Status createTemporary(const std::string& folder, const std::string& name, std::string& temporary,
                       HANDLE& file) {
  for (int i = 0; i < kNameTries; ++i) {
    temporary = folder + '\\' + temporaryNameFor(name);
    file = CreateFileW(toWide(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return okStatus();
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS) continue;
    return failed(temporaryFileFailure(folder, win32ErrorText(code)));
  }
  return failed(temporaryFileFailure(folder, "no free name"));
}

bool writeAll(HANDLE file, const std::vector<std::uint8_t>& bytes, DWORD& code) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // At most 1 MiB per call, so the size fits a DWORD however large the vector: 2.5 MiB goes out
    // as 1, 1 and 0.5 MiB if each write is complete.
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
    DWORD put = 0;
    if (!WriteFile(file, bytes.data() + done, chunk, &put, nullptr)) {
      code = GetLastError();
      return false;
    }
    // A write that succeeds without progress would otherwise loop forever; it gets an error code
    // of its own, as the system set none.
    if (put == 0) {
      code = ERROR_WRITE_FAULT;
      return false;
    }
    done += put;
  }
  return true;
}

// Opens `path` for `access` with `disposition` and refuses what is not a regular file: a
// device is refused by its name before any open, a directory by its attributes. `file` is the
// handle on success.
Status openRegular(const std::string& path, DWORD access, DWORD disposition, HANDLE& file) {
  file = INVALID_HANDLE_VALUE;
  if (isWindowsDeviceName(path))
    return failed(fileFailure(path, notRegularFileReason(FileKind::CharacterDevice)));
  file = CreateFileW(toWide(path).c_str(), access,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    const DWORD attributes = GetFileAttributesW(toWide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      return failed(fileFailure(path, notRegularFileReason(FileKind::Directory)));
    return failed(systemFailure(path, code));
  }
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    return failed(fileFailure(path, notRegularFileReason(FileKind::Other)));
  }
  return okStatus();
}

}  // namespace

bool linkMayBeFollowed(const LinkFacts&) {
  return true;  // no sticky shared folders
}

void ignoreFileSizeSignal() {}

Status regularFileSize(const std::string& path, std::uint64_t& size) {
  size = 0;
  if (Status check = checkRegularOrAbsent(path); !check.ok()) return check;
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (!GetFileAttributesExW(toWide(path).c_str(), GetFileExInfoStandard, &info)) {
    return failed(systemFailure(path, GetLastError()));
  }
  size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return okStatus();
}

Status checkRegularOrAbsent(const std::string& path) {
  if (isWindowsDeviceName(path)) {
    return failed(fileFailure(path, notRegularFileReason(FileKind::CharacterDevice)));
  }
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (!GetFileAttributesExW(toWide(path).c_str(), GetFileExInfoStandard, &info)) {
    const DWORD code = GetLastError();
    if (isAbsentError(code)) return {StatusCode::Absent, {}};
    return failed(systemFailure(path, code));
  }
  if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return failed(fileFailure(path, notRegularFileReason(FileKind::Directory)));
  }
  return okStatus();
}

Status readFileStart(const std::string& path, std::size_t maxBytes,
                     std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  if (Status check = checkRegularOrAbsent(path); !check.ok()) return check;
  HANDLE file = INVALID_HANDLE_VALUE;
  if (Status opened = openRegular(path, GENERIC_READ, OPEN_EXISTING, file); !opened.ok())
    return opened;
  bytes.resize(maxBytes);
  std::size_t done = 0;
  while (done < maxBytes) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(maxBytes - done, 1 << 20));
    DWORD got = 0;
    if (!ReadFile(file, bytes.data() + done, chunk, &got, nullptr)) {
      Status failure = failed(systemFailure(path, GetLastError()));
      CloseHandle(file);
      bytes.clear();
      return failure;
    }
    if (got == 0) break;
    done += got;
  }
  CloseHandle(file);
  bytes.resize(done);
  return okStatus();
}

namespace {

// Whether `path` names a file a save may write (not a folder's own name, not a device such as
// NUL or COM1), split into its folder and name; else the reason.
Status namesAFileToWrite(const std::string& path, std::string& folder, std::string& name) {
  splitPath(path, folder, name);
  if (name.empty()) return failed(fileFailure(path, "names no file"));
  if (isWindowsDeviceName(path))
    return failed(fileFailure(path, notRegularFileReason(FileKind::CharacterDevice)));
  return okStatus();
}

}  // namespace

Status writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::string folder, name;
  if (Status named = namesAFileToWrite(path, folder, name); !named.ok()) return named;
  const DWORD attributes = GetFileAttributesW(toWide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    if (!isAbsentError(code)) {
      return failed(systemFailure(path, code));
    }
  } else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return failed(fileFailure(path, notRegularFileReason(FileKind::Directory)));
  } else if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    // Only what could be written in place is replaced: a read-only file stays as it is.
    return failed(fileFailure(path, "is kept unchanged: Permission denied"));
  }

  removeLeftovers(folder, name);
  std::string temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  if (Status created = createTemporary(folder, name, temporary, file); !created.ok())
    return created;
  DWORD code = 0;
  const bool written = writeAll(file, bytes, code) && (FlushFileBuffers(file) || [&] {
                         code = GetLastError();
                         return false;
                       }());
  CloseHandle(file);
  if (!written) {
    DeleteFileW(toWide(temporary).c_str());
    return failed(systemFailure(temporary, code));
  }
  // Write-through: the call returns once the rename is on the disk.
  if (!MoveFileExW(toWide(temporary).c_str(), toWide(path).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    Status failure = failed(systemFailure(path, GetLastError()));
    DeleteFileW(toWide(temporary).c_str());
    return failure;
  }
  return okStatus();
}

Status writeNewFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::string folder, name;
  if (Status named = namesAFileToWrite(path, folder, name); !named.ok()) return named;
  if (GetFileAttributesW(toWide(path).c_str()) != INVALID_FILE_ATTRIBUTES)
    return {StatusCode::Taken, {}};
  removeLeftovers(folder, name);
  // Created with the right to rename it and shared with nobody, then renamed through its own
  // handle: no other save can take it for a leftover and delete it before it has its name.
  std::string temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD code = 0;
  for (int i = 0; i < kNameTries && file == INVALID_HANDLE_VALUE; ++i) {
    temporary = folder + '\\' + temporaryNameFor(name);
    file = CreateFileW(toWide(temporary).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) break;
    code = GetLastError();
    if (code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS) {
      return failed(temporaryFileFailure(folder, win32ErrorText(code)));
    }
  }
  if (file == INVALID_HANDLE_VALUE) {
    return failed(temporaryFileFailure(folder, "no free name"));
  }
  const auto discard = [&] {
    FILE_DISPOSITION_INFO gone{};
    gone.DeleteFile = TRUE;
    SetFileInformationByHandle(file, FileDispositionInfo, &gone, sizeof gone);
    CloseHandle(file);
  };
  bool written = writeAll(file, bytes, code);
  if (written && !FlushFileBuffers(file)) {
    code = GetLastError();
    written = false;
  }
  if (!written) {
    discard();
    return failed(systemFailure(temporary, code));
  }
  // The rename names the target by its full path in the system's own form; without
  // ReplaceIfExists it never replaces what stands at the name, a link included.
  std::wstring full(MAX_PATH, L'\0');
  const std::wstring wide = toWide(path);
  DWORD length =
      GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length >= full.size()) {
    full.resize(length + 1);
    length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  }
  if (length == 0 || length >= full.size()) {
    Status failure = failed(systemFailure(path, GetLastError()));
    discard();
    return failure;
  }
  full.resize(length);
  std::wstring target;
  if (full.rfind(L"\\\\?\\", 0) == 0)
    target = L"\\??\\" + full.substr(4);
  else if (full.rfind(L"\\\\", 0) == 0)
    target = L"\\??\\UNC\\" + full.substr(2);
  else
    target = L"\\??\\" + full;
  std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::copy(target.begin(), target.end(), rename->FileName);
  if (!SetFileInformationByHandle(file, FileRenameInfo, rename,
                                  static_cast<DWORD>(buffer.size()))) {
    code = GetLastError();
    discard();
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return {StatusCode::Taken, {}};
    return failed(systemFailure(path, code));
  }
  CloseHandle(file);
  return okStatus();
}

bool isSymbolicLink(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(toWide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

Status openAppendLog(const std::string& path, std::FILE*& file) {
  file = nullptr;
  if (Status check = checkRegularOrAbsent(path); check.code == StatusCode::Failed) return check;
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (Status opened = openRegular(path, FILE_APPEND_DATA, OPEN_ALWAYS, handle); !opened.ok())
    return opened;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_APPEND | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    return failed(fileFailure(path, "cannot open the log"));
  }
  file = _fdopen(fd, "ab");
  if (file == nullptr) {
    Status failure = failed(fileFailure(path, std::strerror(errno)));
    _close(fd);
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
