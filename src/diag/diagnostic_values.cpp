#include "diag/diagnostic_values.h"

#include <string>
#include <string_view>

#include "base/number_text.h"
#include "profile/drive_profile.h"
#include "protocol/exchange.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

using C = ControlId;

constexpr int kConvertedChars = 8;        // of a "b" reply, sign and seven digits
constexpr int kModel7ConvertedChars = 5;  // of a "g" reply
constexpr int kAlwaysShownRows = 5;       // rows 0 to 4; the others where the model reads them

// The fields of the diagnostic rows, as the page shows them.
constexpr DiagnosticField kRowFields[kDiagnosticRows] = {
    {C::Memo42, 0.1,
     "%6.1f \xB0"
     "C "},                         // power-stage temperature, 0.1 degrees
    {C::Memo43, 0.1, "%6.1f V "},   // control-unit supply, 0.1 V
    {C::Memo44, 0.1, "%6.1f V "},   // power-stage supply, 0.1 V
    {C::Memo45, 0.01, "%6.2f V "},  // battery, 0.01 V
    {C::Memo46, 1, "%6.0f mA "},    // motor current
    {C::Memo90, 0, "%d "},          // digital inputs, a number
    {C::Memo152, 0, "%d "},         // digital output, a number
    {C::Memo153, 0.1,
     "%6.1f \xB0"
     "C "},                        // virtual motor temperature, 0.1 degrees
    {C::Memo154, 1, "%6.0f %% "},  // overload, percent
};

// The values the poll reads while the drive moves: temperature, control and battery voltage.
constexpr int kLiveRows[] = {0, 1, 3};

// Model 7's four reads, shown as each reply arrives.
constexpr DiagnosticField kModel7Fields[] = {
    {C::Memo42, 0.1,
     "%4.1f \xB0"
     "C "},
    {C::Memo44, 0.1, "%4.1f V "},
    {C::Memo46, 0, "%d mA "},
    {C::Memo90, 0, "%d "},
};

// The leading number of a reply read as a floating-point number: blanks, a sign, digits and
// a decimal point with digits; no digits give 0. Independent of the locale, as the drive is.
double parseLeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  double value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, scale /= 10)
      value += (text[i] - '0') * scale;
  }
  return negative ? -value : value;
}

std::string_view rowText(const Kinexa& k, int row) {
  return std::string_view(k.diagnostics.diagnosticRows[row].data(), kConvertedChars);
}

std::string_view replyText(const Kinexa& k, int chars) {
  return std::string_view(k.exchange.replyBuffer.data(), chars);
}

// The row whose field `field` is; -1 for none.
int fieldRow(ControlId field) {
  for (int row = 0; row < kDiagnosticRows; ++row)
    if (kRowFields[row].field == field) return row;
  return -1;
}

void noteShown(Kinexa& k, int row, DiagnosticSource source, double value) {
  if (row < 0 || row >= kDiagnosticRows) return;
  k.diagnostics.shownSources[static_cast<std::size_t>(row)] = source;
  k.diagnostics.shownReadings[static_cast<std::size_t>(row)] = value;
}

bool rowShown(int modelCode, int row) {
  if (row < kAlwaysShownRows) return true;
  for (const DiagnosticRead& read : driveProfile(modelCode).diagnosticReads)
    if (read.row == row && read.read.length == kDiagnosticRowSize) return true;
  return false;
}

}  // namespace

std::string diagnosticValueText(const DiagnosticField& field, double value) {
  // With a decimal point whatever the process locale.
  if (field.scale == 0) return formatNumber(field.format, static_cast<int>(value));
  return formatNumber(field.format, value * field.scale);
}

const DiagnosticField& diagnosticRowField(int row) {
  return kRowFields[row < 0 || row >= kDiagnosticRows ? 0 : row];
}

std::string diagnosticRowText(const Kinexa& k, int row) {
  if (row < 0 || row >= kDiagnosticRows) return {};
  return diagnosticValueText(kRowFields[row], parseDecimal(rowText(k, row)));
}

bool diagnosticRowShown(const Kinexa& k, int row) {
  return row >= 0 && row < kDiagnosticRows && rowShown(k.link.modelCode, row);
}

std::vector<ControlId> diagnosticReadOutFields(const Kinexa& k) {
  const DriveProfile& profile = driveProfile(k.link.modelCode);
  std::vector<ControlId> fields;
  if (profile.diagnosticReads.empty()) return fields;
  if (profile.diagnosisPhase == LinkPhase::ReadDiagnosticsModel7) {
    for (const DiagnosticField& field : kModel7Fields) fields.push_back(field.field);
    return fields;
  }
  // A row the model shows but never reads (model 8's battery) holds no value of this drive.
  for (int row = 0; row < kDiagnosticRows; ++row)
    for (const DiagnosticRead& read : profile.diagnosticReads)
      if (read.row == row) fields.push_back(kRowFields[row].field);
  return fields;
}

void showDiagnosticValues(Kinexa& k) {
  for (int row = 0; row < kDiagnosticRows; ++row)
    if (diagnosticRowShown(k, row)) {
      noteShown(k, row, DiagnosticSource::Row, parseDecimal(rowText(k, row)));
      k.window.setCaption(kRowFields[row].field, diagnosticRowText(k, row));
    }
}

void showModel7DiagnosticValue(Kinexa& k, int read) {
  if (read < 0 || read > 3) return;
  const DiagnosticField& field = kModel7Fields[read];
  // Temperature and voltage are tenths; the current and the inputs whole numbers.
  double value = 0;
  if (read <= 1) {
    value = parseLeadingNumber(replyText(k, kModel7ConvertedChars));
  } else {
    value = parseDecimal(replyText(k, read == 2 ? kModel7ConvertedChars : kConvertedChars));
  }
  noteShown(k, fieldRow(field.field), DiagnosticSource::Model7, value);
  k.window.setCaption(field.field, diagnosticValueText(field, value));
}

void showLiveDiagnosticValue(Kinexa& k, int step, std::int32_t value) {
  if (step < 0 || step > 2) return;
  const DiagnosticField& field = kRowFields[kLiveRows[step]];
  noteShown(k, kLiveRows[step], DiagnosticSource::Row, value);
  k.window.setCaption(field.field, diagnosticValueText(field, value));
}

void noteLiveValueShown(Kinexa& k, DiagnosticSource source) {
  noteShown(k,
            fieldRow(source == DiagnosticSource::LiveCurrent ? kMotorCurrentField
                                                             : kPowerStageVoltageField),
            source, 0);
}

std::string diagnosticFieldText(const Kinexa& k, ControlId field) {
  const int row = fieldRow(field);
  if (row < 0) return {};
  const Diagnostics& d = k.diagnostics;
  const double value = d.shownReadings[static_cast<std::size_t>(row)];
  switch (d.shownSources[static_cast<std::size_t>(row)]) {
    case DiagnosticSource::None:
      break;
    case DiagnosticSource::Row:
      return diagnosticValueText(kRowFields[row], value);
    case DiagnosticSource::Model7:
      for (const DiagnosticField& model7 : kModel7Fields)
        if (model7.field == field) return diagnosticValueText(model7, value);
      break;
    case DiagnosticSource::LiveCurrent:
      return liveCurrentText(k.live.liveCurrent);
    case DiagnosticSource::LiveVoltage:
      return liveVoltageText(k.live.liveVoltage);
  }
  return {};
}

std::string liveCurrentText(std::int32_t current) {
  return formatNumber("%6.0f mA ", static_cast<float>(current));
}

std::string liveVoltageText(std::int32_t voltage) {
  return formatNumber("%6.1f V ", static_cast<float>(voltage) * 0.1f);
}

}  // namespace kinexa
