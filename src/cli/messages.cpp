/*
 * Turns bilingual message records into terminal text in one language held for the whole process.
 * Looking up the system's language only returns an index; chooseMessageLanguage stores it, and
 * said, which tell builds on, reads it at each call.
 */
#include "cli/messages.h"

#include <cstdio>
#include <cstdlib>

#include "base/cp1252.h"
#include "cli/progress.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace kinexa::cli {

namespace {

// Set once in main before the commands run, read afterwards (also by the threads of scan
// and backup, which start later).
int chosenLanguage = kEnglish;

}  // namespace

int languageOfLocale(std::string_view locale) {
  // The third character must end the language code: "de_AT" is German, "den" is not.
  const bool german = locale.size() >= 2 && (locale[0] == 'd' || locale[0] == 'D') &&
                      (locale[1] == 'e' || locale[1] == 'E') &&
                      (locale.size() == 2 || locale[2] == '_' || locale[2] == '-' ||
                       locale[2] == '.' || locale[2] == '@');
  return german ? kGerman : kEnglish;
}

int systemLanguage() {
#ifdef _WIN32
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_GERMAN ? kGerman : kEnglish;
#else
  // The order in which the C library picks the messages' locale.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset; the first filled one decides, so LC_ALL=C beats
    // LANG=de_DE.
    if (value != nullptr && *value != '\0') return languageOfLocale(value);
  }
  return kEnglish;
#endif
}

void chooseMessageLanguage(int languageIndex) {
  chosenLanguage = languageIndex == kGerman ? kGerman : kEnglish;
}

int messageLanguage() {
  return chosenLanguage;
}

std::string said(const Message& message, std::initializer_list<std::string_view> values) {
  // Converted before the values go in, since those are terminal text already.
  const std::string pattern = toTerminal(message.view(chosenLanguage));
  std::string text;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // "%1" gives index 0; a character below '1' wraps to a huge index, so that '%' stays literal.
    const std::size_t n =
        i + 1 < pattern.size() ? static_cast<std::size_t>(pattern[i + 1] - '1') : 9;
    if (pattern[i] == '%' && n < values.size()) {
      text.append(values.begin()[n]);
      ++i;
    } else {
      text.push_back(pattern[i]);
    }
  }
  return text;
}

std::string secondsText(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

void tell(const Message& message, std::initializer_list<std::string_view> values) {
  clearProgress();
  std::fprintf(stderr, "kinexa-cli: %s\n", said(message, values).c_str());
}

}  // namespace kinexa::cli
