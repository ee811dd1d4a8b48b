// The drive's status word as sixteen plain-language lines in the "Systemstatus" group of the
// first page. What a bit means depends on the model and on positioning or speed mode.
#pragma once

#include <array>
#include <cstddef>

namespace kinexa {

struct Kinexa;

// One bilingual text: a German slot of W bytes, then an English slot of W bytes, each a
// Windows-1252 text ended and padded with NUL bytes. A text that does not fit its slot
// (W - 1 characters at most) matches no constructor, so it fails to compile.
template <std::size_t W>
struct StatusTextEntry {
  template <std::size_t G, std::size_t E>
  requires(G <= W && E <= W) consteval StatusTextEntry(const char (&german)[G],
                                                       const char (&english)[E]) {
    for (std::size_t i = 0; i + 1 < G; ++i) slots[i] = german[i];
    for (std::size_t i = 0; i + 1 < E; ++i) slots[W + i] = english[i];
  }
  // languageIndex 1 is English; any other value (a damaged settings file) German.
  constexpr const char* text(int languageIndex) const {
    return slots.data() + (languageIndex == 1 ? W : 0);
  }
  std::array<char, 2 * W> slots{};
};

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

}  // namespace kinexa
