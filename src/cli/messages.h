// The tool's own messages (errors, notes, progress) in German and in English, kept as the
// window keeps its texts: both languages side by side in one Windows-1252 record, the language
// chosen once for the run.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/bilingual_text.h"

namespace kinexa::cli {

// Room for the longest message in each language; a longer one does not compile.
constexpr std::size_t kMessageWidth = 200;
using Message = BilingualText<kMessageWidth>;

constexpr int kGerman = 0;
constexpr int kEnglish = 1;

// The language of a locale name as the system gives it ("de_DE.UTF-8", "de", "en_GB", "C"):
// German for "de" and its regions, English for every other (and for none).
int languageOfLocale(std::string_view locale);
// The operator's language when --lang is not given: on Windows the user's display language,
// elsewhere LC_ALL, LC_MESSAGES or LANG, the first one set.
int systemLanguage();

// Chosen once in main, before any command runs; English until then.
void chooseMessageLanguage(int languageIndex);
int messageLanguage();

// The message in the chosen language, ready for a terminal (UTF-8), with "%1", "%2", ...
// replaced by `values` in one pass. The values are terminal text already (paths, numbers,
// texts converted by the caller), so they go in unchanged.
std::string said(const Message& message, std::initializer_list<std::string_view> values = {});
// A number of seconds as the messages give it: 60, 0.5.
std::string secondsText(double seconds);
// "kinexa-cli: " and the message, as one line on stderr.
void tell(const Message& message, std::initializer_list<std::string_view> values = {});

}  // namespace kinexa::cli
