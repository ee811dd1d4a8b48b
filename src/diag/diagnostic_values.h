// The diagnostic values on the page " Diagnose / Fehler ": each converted from the rows the
// diagnosis reads keep, or from the reply just read, and written as the field shows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/control_ids.h"
#include "state/records.h"

namespace kinexa {

struct Kinexa;

// How a value is shown: the field, the scale of the drive's unit (0: a whole number shown
// as it is) and the printf format of the field.
struct DiagnosticField {
  ControlId field;
  double scale;
  const char* format;
};

// Shows the values of diagnosticRows: rows 0 to 4 for every model, the others where the
// model reads them.
void showDiagnosticValues(Kinexa& k);
// Model 7 keeps no rows: shows diagnosis read `read` (0 to 3) from replyBuffer.
void showModel7DiagnosticValue(Kinexa& k, int read);
// Shows one of the values the poll reads while the drive moves: 0 temperature, 1 control
// voltage, 2 battery voltage.
void showLiveDiagnosticValue(Kinexa& k, int step, std::int32_t value);

// The field and format of row `row` (0 to 8).
const DiagnosticField& diagnosticRowField(int row);
// The text the field of row `row` shows for the row as it is, e.g. "  23.5 °C ".
std::string diagnosticRowText(const Kinexa& k, int row);
// Whether the page shows row `row` for the identified model.
bool diagnosticRowShown(const Kinexa& k, int row);
// The fields the diagnostic read-out of the identified model writes, top to bottom on the
// page (none for a model without diagnostic values).
std::vector<ControlId> diagnosticReadOutFields(const Kinexa& k);
// Notes that the poll showed its current or voltage in the field of the diagnosis page that
// shares it, so that the field's text follows the live value.
void noteLiveValueShown(Kinexa& k, DiagnosticSource source);
// The text a field of the diagnosis page shows, from the records of its last source; empty
// before anything was shown there.
std::string diagnosticFieldText(const Kinexa& k, ControlId field);
// The poll's current (mA) and power-stage voltage (0.1 V) as their fields show them.
std::string liveCurrentText(std::int32_t current);
std::string liveVoltageText(std::int32_t voltage);
// `value` in the drive's unit, scaled and formatted as the field shows it.
std::string diagnosticValueText(const DiagnosticField& field, double value);

}  // namespace kinexa
