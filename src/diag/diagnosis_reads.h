// The diagnosis reads: while the page " Diagnose / Fehler " is shown, the poll hands over to
// the diagnostic values and the failure memory (phases ReadDiagnostics to
// ReadDiagnosticsModel8), and while the drive moves it reads one extra value per tick.
// Which commands a model answers is in its drive profile.
#pragma once

namespace kinexa {

struct Kinexa;

constexpr int kDiagnosisPageIndex = 3;  // " Diagnose / Fehler " while all pages are shown

bool diagnosisPageShown(const Kinexa& k);

// The poll's extra read: with the drive moving (or a cycle running) and the diagnosis page
// shown, one of temperature, control voltage and battery voltage per tick, and the page's
// command buttons disabled; otherwise the buttons enabled and nothing read. False when the
// reply did not come.
bool readLiveDiagnostics(Kinexa& k);

// One step of the diagnosis and failure-memory reads.
void diagnosisStep(Kinexa& k);

}  // namespace kinexa
