// The operator's controls of the page " Diagnose / Fehler " that act here rather than through
// a drive request: the failure memory's export and the terminal.
#pragma once

namespace kinexa {

struct Kinexa;

// Binds Button43 (export the failure memory), Button51 (terminal on and off) and the keys
// typed into Memo93 (to the drive at once).
void bindDiagnosisHandlers(Kinexa& k);

}  // namespace kinexa
