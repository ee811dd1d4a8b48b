// The failure memory on the page " Diagnose / Fehler ", in the form the drive keeps it.
#pragma once

namespace kinexa {

struct Kinexa;

// Shows failureCodeRows (code form).
void showFailureCodes(Kinexa& k);
// Shows failureLetters (letter form).
void showFailureLetters(Kinexa& k);
// True when the identified drive keeps its failure memory as letters.
bool letterFailureForm(const Kinexa& k);

}  // namespace kinexa
