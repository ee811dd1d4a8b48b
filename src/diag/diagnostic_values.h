// The diagnostic values on the page " Diagnose / Fehler ": each converted from the rows the
// diagnosis reads keep, or from the reply just read.
#pragma once

#include <cstdint>

namespace kinexa {

struct Kinexa;

// Shows the values of diagnosticRows.
void showDiagnosticValues(Kinexa& k);
// Model 7 keeps no rows: shows diagnosis read `read` (0 to 3) from replyBuffer.
void showModel7DiagnosticValue(Kinexa& k, int read);
// Shows one of the values the poll reads while the drive moves: 0 temperature, 1 control
// voltage, 2 battery voltage.
void showLiveDiagnosticValue(Kinexa& k, int step, std::int32_t value);

}  // namespace kinexa
