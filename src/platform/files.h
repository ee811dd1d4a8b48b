// Every file the tool reads or writes (the settings file, the communication log, and what
// later writes parameter files, exports and reports) goes through these functions, so they
// all keep the same rules:
// - only regular files are read or written: a device, FIFO, directory or socket at the path
//   is refused with the reason, never opened in a way that could block or replaced;
// - a symbolic link is followed: its target is read and written, the link stays;
// - a whole-file write goes to a temporary file of its own in the target's folder, which is
//   synced and renamed over the target, and the folder is synced: a crash, a kill or a second
//   program saving the same file at once leaves either the old or a new complete file;
// - a replaced file keeps its mode (and owner where the user may keep it); a file the user may
//   not write is kept unchanged.
// Results are a Status whose code is Ok, Absent (nothing at the path; no text), Taken (a new
// file's name in use; no text) or Failed; a failure's text names the file and the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/status.h"

namespace kinexa {

// Ok for a regular file (after following symbolic links), Absent when nothing is there, else
// Failed with the reason ("is a FIFO, not a regular file", "Permission
// denied", ...).
Status checkRegularOrAbsent(const std::string& path);

// Reads at most `maxBytes` from the start of the regular file at `path` into `bytes`; a
// shorter file gives what it holds. Ok, Absent (`bytes` empty) or Failed.
// Never blocks on a FIFO or a device.
Status readFileStart(const std::string& path, std::size_t maxBytes,
                     std::vector<std::uint8_t>& bytes);

// Replaces the file at `path` (or a link's target) with `bytes` under the rules above, creating
// it when absent (mode 0644 less the umask). Temporary files are named ".NAME.XXXXXX.tmp"
// beside it; those a crashed earlier save left behind are removed first, those of a save
// still running are not. Ok or Failed; on failure the old file is unchanged and no
// temporary file is left.
Status writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Writes `bytes` as a new file at `path`, whole or not at all, and only where nothing stands
// at the name: the name is claimed atomically (a rename that never replaces), so that of two
// programs claiming one name at once exactly one gets it. Whatever is at the name, a symbolic
// link too (dangling or not), is neither replaced nor written through. Ok, Taken when the
// name is in use (nothing written), or Failed; no temporary file is left.
Status writeNewFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes);

// Whether `path` itself is a symbolic link (or another redirecting entry), not followed.
bool isSymbolicLink(const std::string& path);

// The size of the regular file at `path` (after following symbolic links): Ok, Absent or
// Failed as checkRegularOrAbsent.
Status regularFileSize(const std::string& path, std::uint64_t& size);

// A write past the file size limit fails with an error (EFBIG) instead of ending the program
// on the spot with the port's settings changed and a temporary file left behind. Both programs
// call it at start; where the system has no such signal it does nothing.
void ignoreFileSizeSignal();

// What is known of a symbolic link on the way to a file and of the folder it stands in.
struct LinkFacts {
  unsigned folderMode = 0;  // st_mode of the folder
  unsigned folderOwner = 0;
  unsigned linkOwner = 0;
  unsigned user = 0;  // the effective user of the program
};
// Whether the link may be followed for a write: not when it stands in a sticky world-writable
// folder (such as /tmp) and belongs to neither the folder's owner nor the user, as the
// kernel's protected_symlinks rule decides; such a link may have been planted by another user
// to make the program overwrite a file of its choice.
bool linkMayBeFollowed(const LinkFacts& facts);

// Opens the regular file at `path` for appending, creating it when absent. Ok with the stream
// in `file` (the caller closes it), or Failed with `file` null and the reason.
Status openAppendLog(const std::string& path, std::FILE*& file);

// Makes the folder `path` when nothing stands there (its parent must exist), and checks that
// a file can be written in it: a probe file is written there and removed again. Ok, or Failed
// with the reason ("is not a folder", "Permission denied", ...). Asked before
// work whose files would go there, so that the work is not done for nothing.
Status makeWritableFolder(const std::string& path);

// Whether `folder` is a folder whose names this user may look up (search permission): if not,
// whether a file stands in it cannot be known.
bool folderCanBeSearched(const std::string& folder);

// The folder part of `path` as this system separates it: "." for a bare name, the root itself
// for a name in the root.
std::string folderOfPath(const std::string& path);

}  // namespace kinexa
