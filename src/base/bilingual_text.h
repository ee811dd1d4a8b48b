// One text of the window in both languages, kept as the window's text tables keep them: a
// German slot of W bytes, then an English slot of W bytes, each a Windows-1252 text ended and
// padded with NUL bytes.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kinexa {

// A text that does not fit its slot (W - 1 characters at most) matches no constructor, so
// it fails to compile.
template <std::size_t W>
struct BilingualText {
  template <std::size_t G, std::size_t E>
  requires(G <= W && E <= W) consteval BilingualText(const char (&german)[G],
                                                     const char (&english)[E]) {
    for (std::size_t i = 0; i + 1 < G; ++i) slots[i] = german[i];
    for (std::size_t i = 0; i + 1 < E; ++i) slots[W + i] = english[i];
  }
  // languageIndex 1 is English; any other value (a damaged settings file) German.
  constexpr const char* text(int languageIndex) const {
    return slots.data() + (languageIndex == 1 ? W : 0);
  }
  // The same text with its length counted within the slot (GCC cannot see that a slot
  // always holds its NUL and warns about strlen on it in optimised builds).
  constexpr std::string_view view(int languageIndex) const {
    const char* start = text(languageIndex);
    std::size_t length = 0;
    while (length + 1 < W && start[length] != '\0') ++length;
    return {start, length};
  }
  std::array<char, 2 * W> slots{};
};

// The text of `pattern` in the operator's language with "%1", "%2", ... replaced by the
// values in turn, in one pass: a "%2" inside a value (a path may hold one) stays as it is.
template <std::size_t W>
std::string fillText(const BilingualText<W>& pattern, int languageIndex,
                     std::initializer_list<std::string_view> values) {
  const std::string_view from = pattern.view(languageIndex);
  std::string text;
  for (std::size_t i = 0; i < from.size(); ++i) {
    const std::size_t n = i + 1 < from.size() ? static_cast<std::size_t>(from[i + 1] - '1') : 9;
    if (from[i] == '%' && n < values.size()) {
      text.append(values.begin()[n]);
      ++i;
    } else {
      text.push_back(from[i]);
    }
  }
  return text;
}

}  // namespace kinexa
