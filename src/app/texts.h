// The bilingual text tables and the language switch.
#pragma once

namespace kinexa {

struct Kinexa;

// Writes the texts of k.settings.languageIndex into the whole window.
void applyLanguage(Kinexa& k);

}  // namespace kinexa
