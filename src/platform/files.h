// File operations the tool needs beyond the standard library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kinexa {

// Replaces `path` with `bytes`: written to a temporary file in the same folder, flushed to
// the disk, then renamed over the old file, so a crash never leaves half a file.
// Returns 0, or -1 with the reason in `error`.
int writeFileAtomically(const std::string& path, const std::vector<std::uint8_t>& bytes,
                        std::string& error);

}  // namespace kinexa
