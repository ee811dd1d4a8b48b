// The bilingual text tables of the window.
//
// Every text that differs between German and English is one entry of a byte table: two
// slots of the entry's width, German first, English right after, each a Windows-1252 text
// NUL-padded to the width. The text of a language is the slot at the entry's start +
// column * width, with column 0 for German and 1 for English.
#pragma once

#include <cstdint>
#include <span>

namespace kinexa {

struct Kinexa;

enum class TextEntry : int {
#define KINEXA_TEXT(name, width, german, english) name,
#include "state/texts.def"
#undef KINEXA_TEXT
  Count,  // keep last
};

constexpr int kTextEntryCount = static_cast<int>(TextEntry::Count);

// The slot a language index reads: 1 for English, 0 (German) for every other value, so a
// damaged index still shows a text and never reads outside its entry.
constexpr int textColumn(std::int32_t languageIndex) {
  return languageIndex == 1 ? 1 : 0;
}

// The width of one slot of the entry, in bytes.
int textWidth(TextEntry entry);
// Both slots of the entry, 2 * width bytes.
std::span<const char> textSlots(TextEntry entry);
// The NUL-terminated text of the entry for a language index.
const char* tableText(TextEntry entry, std::int32_t languageIndex);
// The text of the entry in the language the operator chose (k.settings.languageIndex).
const char* tableText(const Kinexa& k, TextEntry entry);

}  // namespace kinexa
