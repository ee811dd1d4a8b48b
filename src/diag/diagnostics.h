// What the diagnosis reads of the link keep: the measured values and the failure memory,
// each row exactly as the drive sent it. Converted only where shown.
#pragma once

#include <array>

namespace kinexa {

constexpr int kDiagnosticRows = 9;
constexpr int kDiagnosticRowSize = 10;  // reply of a "b" read
constexpr int kFailureCodeRows = 11;    // replies to "j00" to "j10"
constexpr int kFailureCodeRowSize = 6;
constexpr int kFailureLetterCount = 10;  // first 10 characters of the reply to "j1"

struct Diagnostics {
  std::array<std::array<char, kDiagnosticRowSize>, kDiagnosticRows> diagnosticRows{};
  std::array<std::array<char, kFailureCodeRowSize>, kFailureCodeRows> failureCodeRows{};
  std::array<char, kFailureLetterCount> failureLetters{};
  int failRow = 0;  // next failure-memory row to read, 0 when idle
};

}  // namespace kinexa
