// The byte table of all bilingual texts, built at compile time from state/texts.def.
#include <array>
#include <cstddef>

#include "state/kinexa.h"
#include "state/text_tables.h"

namespace kinexa {

namespace {

// A text that does not fit its slot with its NUL, or a width not in use, stops the build.
#define KINEXA_TEXT(name, width, german, english)                                       \
  static_assert((width) == 10 || (width) == 20 || (width) == 30 || (width) == 40 ||     \
                    (width) == 50 || (width) == 60,                                     \
                #name ": slot width not in use");                                       \
  static_assert(sizeof(german) <= (width), #name ": German text longer than its slot"); \
  static_assert(sizeof(english) <= (width), #name ": English text longer than its slot");
#include "state/texts.def"
#undef KINEXA_TEXT

struct Source {
  int width;
  const char* german;
  const char* english;
};

constexpr Source kSources[] = {
#define KINEXA_TEXT(name, width, german, english) {width, german, english},
#include "state/texts.def"
#undef KINEXA_TEXT
};
static_assert(std::size(kSources) == kTextEntryCount);

// Start of each entry in the table; the last element is the table's size.
constexpr std::array<int, kTextEntryCount + 1> kOffsets = [] {
  std::array<int, kTextEntryCount + 1> offsets{};
  for (int i = 0; i < kTextEntryCount; ++i) offsets[i + 1] = offsets[i] + 2 * kSources[i].width;
  return offsets;
}();

constexpr std::size_t kTableSize = kOffsets[kTextEntryCount];

constexpr void copySlot(std::array<char, kTableSize>& bytes, int at, const char* text) {
  for (int i = 0; text[i] != '\0'; ++i) bytes[at + i] = text[i];
}

// Every entry: German slot, English slot, each NUL-padded to the entry's width.
constexpr std::array<char, kTableSize> kTextTable = [] {
  std::array<char, kTableSize> bytes{};
  for (int i = 0; i < kTextEntryCount; ++i) {
    copySlot(bytes, kOffsets[i], kSources[i].german);
    copySlot(bytes, kOffsets[i] + kSources[i].width, kSources[i].english);
  }
  return bytes;
}();

int indexOf(TextEntry entry) {
  const int i = static_cast<int>(entry);
  return i >= 0 && i < kTextEntryCount ? i : 0;
}

}  // namespace

int textWidth(TextEntry entry) {
  return kSources[indexOf(entry)].width;
}

std::span<const char> textSlots(TextEntry entry) {
  const int i = indexOf(entry);
  return std::span<const char>(kTextTable).subspan(kOffsets[i], 2 * kSources[i].width);
}

const char* tableText(TextEntry entry, std::int32_t languageIndex) {
  const int i = indexOf(entry);
  return kTextTable.data() + kOffsets[i] + textColumn(languageIndex) * kSources[i].width;
}

const char* tableText(const Kinexa& k, TextEntry entry) {
  return tableText(entry, k.settings.languageIndex);
}

}  // namespace kinexa
