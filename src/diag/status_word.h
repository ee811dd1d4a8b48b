// The drive's status word as sixteen plain-language lines in the "Systemstatus" group of the
// first page. What a bit means depends on the model and on positioning or speed mode.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "base/bilingual_text.h"

namespace kinexa {

struct Kinexa;

// One bilingual text of a status line (German slot, then English slot, W bytes each).
template <std::size_t W>
using StatusTextEntry = BilingualText<W>;

// The two texts of one status line: shown when its bit is set, shown when it is clear.
template <std::size_t W>
struct StatusTextPair {
  StatusTextEntry<W> set;
  StatusTextEntry<W> clear;
};

inline constexpr const char kStatusLineUnused[] = "---";     // the bit means nothing here
inline constexpr const char kStatusLineUnknown[] = "-----";  // no drive identified yet

// Writes the sixteen status lines for k.live.statusWord by k.link.modelCode,
// k.live.speedMode and k.settings.languageIndex. A line whose bit has no meaning for the
// model and mode shows "---"; without an identified model (code 0 or unknown) every line
// shows "-----", as before the first status word.
void decodeStatusWord(Kinexa& k);

// The sixteen status lines as the group shows them now, bit 0 first (Windows-1252).
std::array<std::string, 16> statusLineTexts(const Kinexa& k);

}  // namespace kinexa
