// The language switch of the window: every text of the text tables (state/text_tables.h)
// written into the window in the operator's language.
#pragma once

#include "state/text_tables.h"

namespace kinexa {

struct Kinexa;

// Writes the texts of k.settings.languageIndex into the whole window: captions, radio
// items, and the items of the parameter choice lists (with the model's items and the
// selection the store gives). Sends nothing to the drive and fires no change handler.
void applyLanguage(Kinexa& k);

}  // namespace kinexa
