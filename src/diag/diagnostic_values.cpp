#include "diag/diagnostic_values.h"

#include <cstdio>
#include <string>

#include "state/kinexa.h"

namespace kinexa {

namespace {

struct LiveField {
  ControlId field;
  float scale;
  const char* format;
};

constexpr LiveField kLiveFields[] = {
    {ControlId::Memo42, 0.1f,
     "%6.1f \xB0"
     "C "},
    {ControlId::Memo43, 0.1f, "%6.1f V "},
    {ControlId::Memo45, 0.01f, "%6.2f V "},
};

}  // namespace

// The page's own display arrives with the diagnosis page; the rows are kept meanwhile.
void showDiagnosticValues(Kinexa&) {}
void showModel7DiagnosticValue(Kinexa&, int) {}

void showLiveDiagnosticValue(Kinexa& k, int step, std::int32_t value) {
  if (step < 0 || step > 2) return;
  const LiveField& f = kLiveFields[step];
  char text[64];
  std::snprintf(text, sizeof text, f.format, static_cast<float>(value) * f.scale);
  k.window.setCaption(f.field, text);
}

}  // namespace kinexa
