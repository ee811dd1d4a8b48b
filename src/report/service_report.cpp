/*
 * Gathers what the program holds about the drive into a ServiceReport: titled sections of text
 * cells that the HTML and PDF renderers lay out in the same order. buildServiceReport settles the
 * language once and calls one builder per section; each returns its rows, with a note where one is
 * needed. Two results travel beside the sections: the recorded samples go into report.recording
 * and the outcome of a file comparison into report.compare. Cells hold Windows-1252 text, which
 * the HTML renderer converts to UTF-8, so device names and the compared file's path pass through
 * fromUtf8 first.
 */
#include "report/service_report.h"

#include "kinexa_version.h"

#include <algorithm>
#include <utility>

#include "base/bilingual_text.h"
#include "base/cp1252.h"
#include "diag/diagnostic_values.h"
#include "diag/failure_memory.h"
#include "files/parameter_file.h"
#include "link/drive_link.h"
#include "params/parameter_list.h"
#include "params/store.h"
#include "platform/files.h"
#include "platform/shown_text.h"
#include "profile/drive_profile.h"
#include "state/kinexa.h"
#include "state/text_tables.h"

namespace kinexa {

namespace {

using C = ControlId;
using K = ReportSectionKind;

// KINEXA_VERSION has to be a string literal, as the two pieces are joined at compile time.
constexpr const char* kToolName = "Kinexa " KINEXA_VERSION;

// The slot of the report's texts; a longer one names a wider slot of its own.
using Text = BilingualText<64>;

// `text` in the report's language as a cell, title or note of its own.
std::string tr(const Text& text, int language) {
  // Copies the view into a string, so the cell owns its text.
  return std::string(text.view(language));
}

// A number the tool formats ("23.8 V") in the report language's convention: German "23,8 V".
std::string inLanguage(std::string text, int language) {
  // Reads text[i] unchecked; the loop below keeps i - 1 and i + 1 inside the text.
  const auto digit = [&](std::size_t i) { return text[i] >= '0' && text[i] <= '9'; };
  // Runs for German (0) alone. A point changes when digits stand on both sides, so "23.8 V"
  // becomes "23,8 V" while the point in "5." or "Nr. 5" stays. Texts shorter than three characters
  // skip the loop.
  for (std::size_t i = 1; language == 0 && i + 1 < text.size(); ++i)
    if (text[i] == '.' && digit(i - 1) && digit(i + 1)) text[i] = ',';
  return text;
}

// The label the page " Diagnose / Fehler " puts beside each value field.
struct FieldLabel {
  C field;
  TextEntry label;
};
// Searched by field, so the order is free. A field without an entry here still gets its row, with
// an empty label.
constexpr FieldLabel kDiagnosticLabels[] = {
    {C::Memo42, TextEntry::Label42},   {C::Memo43, TextEntry::Label47},
    {C::Memo44, TextEntry::Label48},   {C::Memo45, TextEntry::Label49},
    {C::Memo46, TextEntry::Label50},   {C::Memo90, TextEntry::Label114},
    {C::Memo152, TextEntry::Label166}, {C::Memo153, TextEntry::Label167},
    {C::Memo154, TextEntry::Label168},
};

// The space at the end belongs to the text: the simulated drive's name follows directly.
constexpr Text kSimulated = {"simulierter ", "simulated "};
// The literal is split after \xDC because a hex escape takes in every hex digit that follows, and
// the "be" of "bersicht" would be read as part of it.
constexpr Text kOverviewTitle = {
    "\xDC"
    "bersicht",
    "Overview"};
constexpr Text kDateRow = {"Datum", "Date"};
constexpr Text kToolRow = {"Programm", "Tool"};
constexpr Text kPortRow = {"Schnittstelle", "Port"};
constexpr Text kDriveRow = {"Antrieb", "Drive"};
constexpr Text kIdentityRow = {"Kennung", "Identity"};
constexpr Text kTechnicianRow = {"Techniker", "Technician"};
constexpr Text kCustomerRow = {"Kunde", "Customer"};
constexpr Text kMachineRow = {"Maschine", "Machine"};
constexpr Text kNoteRow = {"Bemerkung", "Note"};

// The first five rows are present in every report; the visit's details follow as far as they were
// given.
ReportSection overview(const Kinexa& k, const ReportOptions& options, int lang) {
  const int port = k.settings.comPortIndex;
  // The index counts from 0 and the printed name from 1: index 2 prints as "COM 3". An index
  // outside the table leaves the device empty instead of reading past it.
  std::string device = port >= 0 && port < kComPortCount ? k.port.comDevices[port] : "";
  // A simulated drive takes the place of the device name on the first port alone.
  if (port == 0 && !k.port.simulatedDrive.empty())
    device = tr(kSimulated, lang) + k.port.simulatedDrive;
  ReportSection s{K::Overview, tr(kOverviewTitle, lang), {}, {}, {}};
  // The order matters: the document titles in HTML and PDF take the date from row 0 and the drive
  // from row 3 by position. New rows belong after these.
  s.rows = {
      {tr(kDateRow, lang), options.createdAt},
      {tr(kToolRow, lang), kToolName},
      {tr(kPortRow, lang), "COM " + std::to_string(port + 1) + " (" + fromUtf8(device) + ")"},
      {tr(kDriveRow, lang), modelName(k.link.modelCode)},
      {tr(kIdentityRow, lang), trimmed(buildIdentityLine(k))},
  };
  // Holds pointers to the labels and to the caller's options, so no text is copied until a row is
  // made.
  const std::pair<const Text*, const std::string*> visit[] = {
      {&kTechnicianRow, &options.technician},
      {&kCustomerRow, &options.customer},
      {&kMachineRow, &options.machine},
      {&kNoteRow, &options.note},
  };
  for (const auto& [label, value] : visit)
    if (!value->empty()) s.rows.push_back({tr(*label, lang), *value});
  return s;
}

constexpr Text kIdentityTitle = {"Identifikation", "Identification"};
constexpr Text kReadColumn = {"Abfrage", "Read"};
constexpr Text kFieldColumn = {"Feld", "Field"};
constexpr Text kTextColumn = {"Inhalt", "Text"};
constexpr Text kTypeField = {"Typ", "Type"};

// Each identification row under the name the identity line gives it.
ReportSection identity(const Kinexa& k, int lang) {
  ReportSection s{K::Identity,
                  tr(kIdentityTitle, lang),
                  {tr(kReadColumn, lang), tr(kFieldColumn, lang), tr(kTextColumn, lang)},
                  {},
                  {}};
  const DriveProfile& profile = driveProfile(k.link.modelCode);
  // Without a model there are no rows to name; the section keeps its title and column headings.
  if (k.link.modelCode == 0) return s;
  for (int row = 0; row <= lastIdentityRow(profile); ++row) {
    const IdentityRead* read = identityRead(profile, row);
    // Row 0 has a fixed name, the drive's type; the other rows take the label of the identity
    // line's piece that refers to them. A row without such a piece keeps an empty name.
    std::string field = row == 0 ? tr(kTypeField, lang) : "";
    for (const IdentityField& piece : profile.identityLine)
      if (piece.row == row && row != 0) field = trimmed(piece.label);
    // A row without a read command is still listed, with an empty first cell.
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
// One fixed text for every PIN, so that its length does not show either.
constexpr const char* kHiddenPin = "****";

constexpr Text kParametersTitle = {"Parameter", "Parameters"};
constexpr Text kNumberColumn = {"Nr.", "No."};
constexpr Text kValueColumn = {"Wert", "Value"};
constexpr Text kLabelColumn = {"Bezeichnung", "Label"};
constexpr Text kPinNotPrinted = {"Die PIN (%1) ist nicht abgedruckt.",
                                 "The PIN (%1) is not printed."};

ReportSection parameters(const Kinexa& k, int lang) {
  ReportSection s{K::Parameters,
                  tr(kParametersTitle, lang),
                  {tr(kNumberColumn, lang), tr(kValueColumn, lang), tr(kLabelColumn, lang)},
                  {},
                  {}};
  for (const ParameterLine& line : driveParameterLines(k, lang)) {
    // The row stays, with name and label, so a reader sees that the parameter exists; the note
    // says why its value is missing.
    if (isPin(line)) {
      s.rows.push_back({line.name, kHiddenPin, line.label});
      s.note = fillText(kPinNotPrinted, lang, {line.name});
    } else {
      s.rows.push_back({line.name, line.value, line.label});
    }
  }
  return s;
}

constexpr Text kDiagnosticsTitle = {"Diagnosewerte", "Diagnostic values"};
// Split after \xDF for the same reason as the overview's title: the "e" is a hex digit.
constexpr Text kQuantityColumn = {
    "Gr\xF6\xDF"
    "e",
    "Quantity"};
constexpr Text kNoDiagnostics = {"Dieses Modell meldet keine Diagnosewerte.",
                                 "This model reports no diagnostic values."};

// The values the page shows, from the records they are shown from, with the page's labels.
ReportSection diagnostics(const Kinexa& k, int lang) {
  ReportSection s{K::Diagnostics,
                  tr(kDiagnosticsTitle, lang),
                  {tr(kQuantityColumn, lang), tr(kValueColumn, lang)},
                  {},
                  {}};
  // The model's own read-out fields decide which rows appear and in what order; the label table
  // just names them.
  for (C field : diagnosticReadOutFields(k)) {
    std::string label;
    for (const FieldLabel& pair : kDiagnosticLabels)
      if (pair.field == field) label = trimmed(tableText(pair.label, lang));
    s.rows.push_back({label, trimmed(diagnosticFieldText(k, field))});
  }
  // No rows means that the model has no read-out fields, which the note says in place of a table.
  if (s.rows.empty()) s.note = tr(kNoDiagnostics, lang);
  return s;
}

constexpr Text kFailuresTitle = {"Fehlerspeicher", "Failure memory"};

// The ten entries as the page lists them, one a row.
ReportSection failures(const Kinexa& k, int lang) {
  ReportSection s{K::Failures, tr(kFailuresTitle, lang), {}, {}, {}};
  if (k.link.modelCode == 0) return s;
  // The page's text is one string with CR LF between the entries; the loop below cuts it apart and
  // drops blank lines.
  const std::string text = failureMemoryText(k);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = trimmed(text.substr(start, end - start));
    if (!line.empty()) s.rows.push_back({line});
    // Steps over the CR LF. After a last line without one this lands beyond the end, which ends
    // the loop: for "A\r\nB" (size 4) start runs 0, 3, 6.
    start = end + 2;
  }
  return s;
}

constexpr Text kRecordingTitle = {"Trenddiagramm", "Trend diagram"};
constexpr Text kNoRecording = {"Keine Aufzeichnung.", "No recording."};
// The count, then the seconds and their tenth.
constexpr Text kRecordedSamples = {"%1 Messwerte, 10 je Sekunde (%2,%3 s)",
                                   "%1 samples, 10 a second (%2.%3 s)"};

ReportSection recording(const Kinexa& k, ReportRecording& samples, int lang) {
  ReportSection s{K::Recording, tr(kRecordingTitle, lang), {}, {}, {}};
  const TrendRecorder& r = k.recorder;
  // The clamp keeps a negative or too large count from moving the iterators below outside the
  // recorder's buffers.
  const auto count =
      static_cast<std::size_t>(std::clamp(r.recorderSampleCount, 0, kRecorderMaxSamples));
  // The four channels are cut to the same count, so one index means the same moment in each. The
  // samples replace whatever `samples` held.
  samples.position.assign(r.position.begin(), r.position.begin() + count);
  samples.speed.assign(r.speed.begin(), r.speed.begin() + count);
  samples.current.assign(r.current.begin(), r.current.begin() + count);
  samples.voltage.assign(r.voltage.begin(), r.voltage.begin() + count);
  // At ten samples a second, count / 10 gives the whole seconds and count % 10 the tenths: 123
  // samples print as "12,3 s" in German and "12.3 s" in English.
  if (count == 0)
    s.note = tr(kNoRecording, lang);
  else
    s.note =
        fillText(kRecordedSamples, lang,
                 {std::to_string(count), std::to_string(count / 10), std::to_string(count % 10)});
  return s;
}

constexpr Text kNoSuchFile = {"Datei nicht gefunden", "no such file"};
constexpr Text kCannotRead = {"nicht lesbar: %1", "cannot be read: %1"};
constexpr Text kNoParameterFile = {"keine Parameterdatei", "no parameter file"};
constexpr Text kNoModel = {"die Datei nennt kein Antriebsmodell", "the file names no drive model"};

// Reads the parameter file at `path`: its model code, or 0 with the reason.
int readCompareFile(const std::string& path, int lang, ParameterFile& file, std::string& reason) {
  std::vector<std::uint8_t> bytes;
  // Asks for one byte more than the long file form has, so that a longer file is not cut down to
  // exactly that size.
  const Status read = readFileStart(path, kLongFileSize + 1, bytes);
  // Tested before the general failure, so a missing file gets its own plain reason.
  if (read.code == StatusCode::Absent) {
    reason = tr(kNoSuchFile, lang);
    return 0;
  }
  if (!read.ok()) {
    reason = fillText(kCannotRead, lang, {read.text});
    return 0;
  }
  if (parseParameterFile(bytes, file) != kParsed) {
    reason = tr(kNoParameterFile, lang);
    return 0;
  }
  // A file can parse and still name no model. Every way to return 0 fills `reason`, so callers may
  // print it unchecked; on success it is left untouched.
  const int model = fileModel(file);
  if (model == 0) reason = tr(kNoModel, lang);
  return model;
}

constexpr Text kComparisonTitle = {"Vergleich mit Parameterdatei",
                                   "Comparison with a parameter file"};
constexpr Text kFileColumn = {"Datei", "File"};
// The path, the file's model, the drive's model.
constexpr BilingualText<72> kOtherModel = {
    "%1: eine Datei eines %2; der Antrieb ist ein %3. Nicht verglichen.",
    "%1: a %2 file; the drive is a %3. Not compared."};
// The path, the differing parameters, all parameters.
constexpr Text kDiffering = {"%1: %2 von %3 Parametern weichen ab.",
                             "%1: %2 of %3 parameters differ."};

// The file's values beside the drive's, for every parameter where they differ.
ReportSection comparison(const Kinexa& k, const std::string& path, int lang,
                         CompareOutcome& outcome) {
  ReportSection s{
      K::Comparison,
      tr(kComparisonTitle, lang),
      {tr(kNumberColumn, lang), tr(kFileColumn, lang), tr(kDriveRow, lang), tr(kLabelColumn, lang)},
      {},
      {}};
  // For the notes alone; the file itself is opened by the path as given.
  const std::string shownPath = fromUtf8(path);
  std::string reason;
  ParameterFile file;
  const int model = readCompareFile(path, lang, file, reason);
  // Each of the three endings sets `outcome`, so the caller can tell them apart without reading
  // the note.
  if (model == 0) {
    outcome = CompareOutcome::Unreadable;
    s.note = shownPath + ": " + reason;
    return s;
  }
  // Parameters of different models are not set side by side. `model` is not 0 here, so a drive
  // whose model is still unknown (0) ends here as well.
  if (model != k.link.modelCode) {
    outcome = CompareOutcome::OtherModel;
    s.note =
        fillText(kOtherModel, lang, {shownPath, modelName(model), modelName(k.link.modelCode)});
    return s;
  }
  outcome = CompareOutcome::Compared;
  // The list is built for the file's model, by now the same as the drive's, with each value taken
  // from the file through the callback.
  const auto lines = parameterLines(model, lang, [&file](Family family, int number) {
    return fileValueText(file, family, number);
  });
  for (const ParameterLine& line : lines) {
    const std::string drive = rowText(k.params, line.family, line.number);
    // Compares the texts as shown, so both sides must be formatted alike: "5" and "5.0" would
    // count as different.
    if (drive == line.value) continue;
    // A differing PIN keeps its row and is counted, but both values are masked: the report tells
    // that they differ, not what they are.
    if (isPin(line))
      s.rows.push_back({line.name, kHiddenPin, kHiddenPin, line.label});
    else
      s.rows.push_back({line.name, line.value, drive, line.label});
  }
  // `rows` holds the differing parameters alone, so its size is their number; 0 means that file
  // and drive agree.
  s.note = fillText(kDiffering, lang,
                    {shownPath, std::to_string(s.rows.size()), std::to_string(lines.size())});
  return s;
}

}  // namespace

// Answers which model a file is for without a drive or a report: the model code, or 0 with
// `reason` in the language `lang`. The parsed contents are dropped.
int compareFileModel(const std::string& path, int lang, std::string& reason) {
  ParameterFile file;
  return readCompareFile(path, lang, file, reason);
}

constexpr Text kReportTitle = {"Servicebericht", "Service report"};

ServiceReport buildServiceReport(const Kinexa& k, const ReportOptions& options) {
  // Any index other than 1 counts as German, so the builders and renderers get 0 or 1.
  const int lang = k.settings.languageIndex == 1 ? 1 : 0;
  ServiceReport report;
  report.languageIndex = lang;
  report.title = tr(kReportTitle, lang);
  // The order of these calls is the order of the sections in the printed document.
  report.sections.push_back(overview(k, options, lang));
  report.sections.push_back(identity(k, lang));
  report.sections.push_back(parameters(k, lang));
  report.sections.push_back(diagnostics(k, lang));
  // Must run before the next section is added, while back() is still the diagnostics. It changes
  // the value, the last cell of each row, and leaves the label alone.
  for (auto& row : report.sections.back().rows) row.back() = inLanguage(row.back(), lang);
  report.sections.push_back(failures(k, lang));
  report.sections.push_back(recording(k, report.recording, lang));
  // Without a path the section is left out and report.compare keeps its initial value.
  if (!options.comparePath.empty())
    report.sections.push_back(comparison(k, options.comparePath, lang, report.compare));
  return report;
}

// Gives the first section of that kind, or null: the comparison, for one, may be absent. The
// pointer leads into `report`, so it holds as long as the report lives and its sections are not
// changed.
const ReportSection* findSection(const ServiceReport& report, ReportSectionKind kind) {
  for (const ReportSection& section : report.sections)
    if (section.kind == kind) return &section;
  return nullptr;
}

}  // namespace kinexa
