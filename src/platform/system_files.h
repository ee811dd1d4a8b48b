// Each system's file functions (posix/files.cpp, win32/files.cpp) in the form they are
// written in: a kFile... result and the reason in `error`. Only platform/files.cpp calls
// them; everyone else uses platform/files.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kinexa {

int checkRegularOrAbsentWithReason(const std::string& path, std::string& error);
int readFileStartWithReason(const std::string& path, std::size_t maxBytes,
                            std::vector<std::uint8_t>& bytes, std::string& error);
int writeFileAtomicallyWithReason(const std::string& path, const std::vector<std::uint8_t>& bytes,
                                  std::string& error);
int writeNewFileAtomicallyWithReason(const std::string& path,
                                     const std::vector<std::uint8_t>& bytes, std::string& error);
bool isSymbolicLinkPath(const std::string& path);
int regularFileSizeWithReason(const std::string& path, std::uint64_t& size, std::string& error);
int openAppendLogWithReason(const std::string& path, std::FILE*& file, std::string& error);

}  // namespace kinexa
