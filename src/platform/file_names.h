// What both systems' implementations of files.h share: the names of a save's temporary files,
// the split of a path into folder and name, device names, and the words of a refusal.
#pragma once

#include <string>

namespace kinexa {

// "PATH: REASON", the path's control characters escaped.
std::string fileFailure(const std::string& path, const std::string& reason);

// What stands at a path that is not a regular file.
enum class FileKind { Directory, Fifo, CharacterDevice, BlockDevice, Socket, Other };

// Why such a path is refused: "is a directory, not a regular file", ...
const char* notRegularFileReason(FileKind kind);

// "FOLDER: cannot create a temporary file: REASON".
std::string temporaryFileFailure(const std::string& folder, const std::string& reason);

// The folder part of `path` ("." when it has none, the root itself for a name in the root) and
// its last component; every character of `separators` separates.
void splitPath(const std::string& path, const char* separators, std::string& folder,
               std::string& name);

// A fresh temporary name for a save of `name`: ".NAME.XXXXXX.tmp", X a random letter or digit.
std::string temporaryNameFor(const std::string& name);

// Whether `entry` is a temporary name of a save of `name`. `ignoreCase` compares NAME as a
// file system that ignores case does, so that leftovers under another case are found.
bool isTemporaryNameOf(const std::string& entry, const std::string& name, bool ignoreCase);

// Whether `path` names a Windows device rather than a file: "\\.\..." and CON, PRN, AUX, NUL,
// CONIN$, CONOUT$, COM1-9 and LPT1-9 in any folder, in any case, with any extension.
bool isWindowsDeviceName(const std::string& path);

}  // namespace kinexa
