// The texts of the failure memory: the word before each entry, the failure codes' texts and
// the failure letters' texts, German and English, in slots of the window's text tables.
#pragma once

#include "base/bilingual_text.h"

namespace kinexa {

constexpr std::size_t kFailureWordSlot = 30;
constexpr std::size_t kFailureTextSlot = 50;

// Marks a code or letter the tables do not know, in both languages.
inline constexpr const char kUnknownFailureText[] = " ---";

struct FailureCodeText {
  int code;
  BilingualText<kFailureTextSlot> text;
};

struct FailureLetterText {
  char letter;
  BilingualText<kFailureTextSlot> text;
};

// " Störung " / " Error ": the word each line of the failure memory begins with.
const BilingualText<kFailureWordSlot>& failureWord();

// The text of a failure code as the failure memory shows it, " ---" for a code it does not
// know.
const char* failureCodeText(int code, int languageIndex);
// The text of a failure code as the failure memory file has always carried it: the codes
// of the drives' first generation only (01 to 13, 80, 81), " ---" for every other code.
const char* exportedFailureCodeText(int code, int languageIndex);
// The text of a failure letter ("A" to "F"), " ---" for any other character.
const char* failureLetterText(char letter, int languageIndex);

}  // namespace kinexa
