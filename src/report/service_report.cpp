#include "report/service_report.h"

#include "kinexa_version.h"

#include <algorithm>
#include <cstdio>

#include "app/texts.h"
#include "diag/diagnostic_values.h"
#include "diag/failure_memory.h"
#include "files/parameter_file.h"
#include "link/drive_link.h"
#include "params/parameter_list.h"
#include "params/store.h"
#include "platform/files.h"
#include "profile/drive_profile.h"
#include "state/kinexa.h"
#include "state/windows1252.h"

namespace kinexa {

namespace {

using C = ControlId;
using K = ReportSectionKind;

constexpr const char* kToolName = "Kinexa " KINEXA_VERSION;

std::string tr(int language, const char* german, const char* english) {
  return language == 1 ? english : german;
}

// A number the tool formats ("23.8 V") in the report language's convention: German "23,8 V".
std::string inLanguage(std::string text, int language) {
  const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  for (std::size_t i = 1; language == 0 && i + 1 < text.size(); ++i)
    if (text[i] == '.' && digit(i - 1) && digit(i + 1)) text[i] = ',';
  return text;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The label the page " Diagnose / Fehler " puts beside each value field.
struct FieldLabel {
  C field;
  TextEntry label;
};
constexpr FieldLabel kDiagnosticLabels[] = {
    {C::Memo42, TextEntry::Label42},   {C::Memo43, TextEntry::Label47},
    {C::Memo44, TextEntry::Label48},   {C::Memo45, TextEntry::Label49},
    {C::Memo46, TextEntry::Label50},   {C::Memo90, TextEntry::Label114},
    {C::Memo152, TextEntry::Label166}, {C::Memo153, TextEntry::Label167},
    {C::Memo154, TextEntry::Label168},
};

ReportSection overview(const Kinexa& k, const ReportOptions& options, int lang) {
  const int port = k.settings.comPortIndex;
  std::string device = port >= 0 && port < kComPortCount ? k.port.comDevices[port] : "";
  if (port == 0 && !k.port.simulatedDrive.empty())
    device = tr(lang, "simulierter ", "simulated ") + k.port.simulatedDrive;
  ReportSection s{K::Overview,
                  tr(lang,
                     "\xDC"
                     "bersicht",
                     "Overview"),
                  {},
                  {},
                  {}};
  s.rows = {
      {tr(lang, "Datum", "Date"), options.createdAt},
      {tr(lang, "Programm", "Tool"), kToolName},
      {tr(lang, "Schnittstelle", "Port"),
       "COM " + std::to_string(port + 1) + " (" + fromUtf8(device) + ")"},
      {tr(lang, "Antrieb", "Drive"), modelName(k.link.modelCode)},
      {tr(lang, "Kennung", "Identity"), trimmed(buildIdentityLine(k))},
  };
  return s;
}

// Each identification row under the name the identity line gives it.
ReportSection identity(const Kinexa& k, int lang) {
  ReportSection s{
      K::Identity,
      tr(lang, "Identifikation", "Identification"),
      {tr(lang, "Abfrage", "Read"), tr(lang, "Feld", "Field"), tr(lang, "Inhalt", "Text")},
      {},
      {}};
  const DriveProfile& profile = driveProfile(k.link.modelCode);
  if (k.link.modelCode == 0) return s;
  for (int row = 0; row <= lastIdentityRow(profile); ++row) {
    const IdentityRead* read = identityRead(profile, row);
    std::string field = row == 0 ? tr(lang, "Typ", "Type") : "";
    for (const IdentityField& piece : profile.identityLine)
      if (piece.row == row && row != 0) field = trimmed(piece.label);
    s.rows.push_back(
        {read != nullptr ? read->command : "", field, trimmed(identityRowText(k, row))});
  }
  return s;
}

// The PIN that guards the drive's keys: a report goes to people who should not learn it, so
// its value is never printed (the parameter file keeps it for a restore).
bool isPin(const ParameterLine& line) {
  return line.family == Family::G && line.number == 41;
}
constexpr const char* kHiddenPin = "****";

ReportSection parameters(const Kinexa& k, int lang) {
  ReportSection s{
      K::Parameters,
      tr(lang, "Parameter", "Parameters"),
      {tr(lang, "Nr.", "No."), tr(lang, "Wert", "Value"), tr(lang, "Bezeichnung", "Label")},
      {},
      {}};
  for (const ParameterLine& line : driveParameterLines(k, lang)) {
    if (isPin(line)) {
      s.rows.push_back({line.name, kHiddenPin, line.label});
      s.note = std::string(tr(lang, "Die PIN (", "The PIN (")) + line.name +
               tr(lang, ") ist nicht abgedruckt.", ") is not printed.");
    } else {
      s.rows.push_back({line.name, line.value, line.label});
    }
  }
  return s;
}

// The values the page shows, from the records they are shown from, with the page's labels.
ReportSection diagnostics(const Kinexa& k, int lang) {
  ReportSection s{K::Diagnostics,
                  tr(lang, "Diagnosewerte", "Diagnostic values"),
                  {tr(lang,
                      "Gr\xF6\xDF"
                      "e",
                      "Quantity"),
                   tr(lang, "Wert", "Value")},
                  {},
                  {}};
  for (C field : diagnosticReadOutFields(k)) {
    std::string label;
    for (const FieldLabel& pair : kDiagnosticLabels)
      if (pair.field == field) label = trimmed(tableText(pair.label, lang));
    s.rows.push_back({label, trimmed(diagnosticFieldText(k, field))});
  }
  if (s.rows.empty())
    s.note = tr(lang, "Dieses Modell meldet keine Diagnosewerte.",
                "This model reports no diagnostic values.");
  return s;
}

// The ten entries as the page lists them, one a row.
ReportSection failures(const Kinexa& k, int lang) {
  ReportSection s{K::Failures, tr(lang, "Fehlerspeicher", "Failure memory"), {}, {}, {}};
  if (k.link.modelCode == 0) return s;
  const std::string text = failureMemoryText(k);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = trimmed(text.substr(start, end - start));
    if (!line.empty()) s.rows.push_back({line});
    start = end + 2;
  }
  return s;
}

ReportSection recording(const Kinexa& k, ReportRecording& samples, int lang) {
  ReportSection s{K::Recording, tr(lang, "Trenddiagramm", "Trend diagram"), {}, {}, {}};
  const TrendRecorder& r = k.recorder;
  const auto count =
      static_cast<std::size_t>(std::clamp(r.recorderSampleCount, 0, kRecorderMaxSamples));
  samples.position.assign(r.position.begin(), r.position.begin() + count);
  samples.speed.assign(r.speed.begin(), r.speed.begin() + count);
  samples.current.assign(r.current.begin(), r.current.begin() + count);
  samples.voltage.assign(r.voltage.begin(), r.voltage.begin() + count);
  char text[96];
  if (count == 0) {
    s.note = tr(lang, "Keine Aufzeichnung.", "No recording.");
  } else {
    std::snprintf(text, sizeof text,
                  lang == 1 ? "%zu samples, 10 a second (%zu.%zu s)"
                            : "%zu Messwerte, 10 je Sekunde (%zu,%zu s)",
                  count, count / 10, count % 10);
    s.note = text;
  }
  return s;
}

// Reads the parameter file at `path`: its model code, or 0 with the reason.
int readCompareFile(const std::string& path, int lang, ParameterFile& file, std::string& reason) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  const int read = readFileStart(path, kLongFileSize + 1, bytes, error);
  if (read == kFileAbsent) {
    reason = tr(lang, "Datei nicht gefunden", "no such file");
    return 0;
  }
  if (read != kFileOk) {
    reason = tr(lang, "nicht lesbar: ", "cannot be read: ") + error;
    return 0;
  }
  if (parseParameterFile(bytes, file) != kParsed) {
    reason = tr(lang, "keine Parameterdatei", "no parameter file");
    return 0;
  }
  const int model = fileModel(file);
  if (model == 0)
    reason = tr(lang, "die Datei nennt kein Antriebsmodell", "the file names no drive model");
  return model;
}

// The file's values beside the drive's, for every parameter where they differ.
ReportSection comparison(const Kinexa& k, const std::string& path, int lang,
                         CompareOutcome& outcome) {
  ReportSection s{K::Comparison,
                  tr(lang, "Vergleich mit Parameterdatei", "Comparison with a parameter file"),
                  {tr(lang, "Nr.", "No."), tr(lang, "Datei", "File"), tr(lang, "Antrieb", "Drive"),
                   tr(lang, "Bezeichnung", "Label")},
                  {},
                  {}};
  const std::string shownPath = fromUtf8(path);
  std::string reason;
  ParameterFile file;
  const int model = readCompareFile(path, lang, file, reason);
  if (model == 0) {
    outcome = CompareOutcome::Unreadable;
    s.note = shownPath + ": " + reason;
    return s;
  }
  if (model != k.link.modelCode) {
    outcome = CompareOutcome::OtherModel;
    s.note = shownPath + ": " +
             (lang == 1
                  ? std::string("a ") + modelName(model) + " file; the drive is a " +
                        modelName(k.link.modelCode) + ". Not compared."
                  : std::string("eine Datei eines ") + modelName(model) + "; der Antrieb ist ein " +
                        modelName(k.link.modelCode) + ". Nicht verglichen.");
    return s;
  }
  outcome = CompareOutcome::Compared;
  const auto lines = parameterLines(model, lang, [&file](Family family, int number) {
    return fileValueText(file, family, number);
  });
  for (const ParameterLine& line : lines) {
    const std::string drive = rowText(k.params, line.family, line.number);
    if (drive == line.value) continue;
    if (isPin(line))
      s.rows.push_back({line.name, kHiddenPin, kHiddenPin, line.label});
    else
      s.rows.push_back({line.name, line.value, drive, line.label});
  }
  char count[64];
  std::snprintf(
      count, sizeof count,
      lang == 1 ? ": %zu of %zu parameters differ." : ": %zu von %zu Parametern weichen ab.",
      s.rows.size(), lines.size());
  s.note = shownPath + count;
  return s;
}

}  // namespace

int compareFileModel(const std::string& path, int lang, std::string& reason) {
  ParameterFile file;
  return readCompareFile(path, lang, file, reason);
}

ServiceReport buildServiceReport(const Kinexa& k, const ReportOptions& options) {
  const int lang = k.settings.languageIndex == 1 ? 1 : 0;
  ServiceReport report;
  report.languageIndex = lang;
  report.title = tr(lang, "Servicebericht", "Service report");
  report.sections.push_back(overview(k, options, lang));
  report.sections.push_back(identity(k, lang));
  report.sections.push_back(parameters(k, lang));
  report.sections.push_back(diagnostics(k, lang));
  for (auto& row : report.sections.back().rows) row.back() = inLanguage(row.back(), lang);
  report.sections.push_back(failures(k, lang));
  report.sections.push_back(recording(k, report.recording, lang));
  if (!options.comparePath.empty())
    report.sections.push_back(comparison(k, options.comparePath, lang, report.compare));
  return report;
}

const ReportSection* findSection(const ServiceReport& report, ReportSectionKind kind) {
  for (const ReportSection& section : report.sections)
    if (section.kind == kind) return &section;
  return nullptr;
}

}  // namespace kinexa
