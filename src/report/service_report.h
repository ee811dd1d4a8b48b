// The service report: what a technician hands over after a visit, as one plain record built
// from the aggregate. Renderings (HTML, and through it the window's PDF) read only this
// record. Texts are Windows-1252 like every text of the core.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kinexa {

struct Kinexa;

// What a section holds; the renderings lay each kind out in its own way.
enum class ReportSectionKind {
  Overview,     // two columns: what, value
  Identity,     // read, label, text
  Parameters,   // number, value, label
  Diagnostics,  // label, value
  Failures,     // one text a row
  Recording,    // no rows: the diagram of ServiceReport::recording, or the note
  Comparison,   // number, file value, drive value, label
};

struct ReportSection {
  ReportSectionKind kind;
  std::string title;
  std::vector<std::string> columns;            // column headings, empty for none
  std::vector<std::vector<std::string>> rows;  // each as many cells as columns
  std::string note;                            // said under the rows ("no recording", ...)
};

// The recorded samples in the drive's units, oldest first, 10 a second.
struct ReportRecording {
  std::vector<std::int32_t> position;
  std::vector<std::int32_t> speed;    // rpm
  std::vector<std::int32_t> current;  // mA
  std::vector<std::int32_t> voltage;  // 0.1 V
};

// How the comparison with a parameter file went.
enum class CompareOutcome {
  NotAsked,
  Compared,    // the rows list the differing parameters (none: the note says so)
  Unreadable,  // missing, not a regular file, or no parameter file
  OtherModel,  // a file of another model (or of none)
};

struct ServiceReport {
  int languageIndex = 0;  // 0 German, 1 English
  std::string title;
  std::vector<ReportSection> sections;
  ReportRecording recording;
  CompareOutcome compare = CompareOutcome::NotAsked;
};

struct ReportOptions {
  std::string createdAt;    // "2026-12-15 19:40", local time
  std::string comparePath;  // a parameter file to compare the drive with; empty: none
  // The visit, as the technician gives it; an empty one is left out of the overview.
  std::string technician{};
  std::string customer{};
  std::string machine{};
  std::string note{};
};

// The report of the identified drive as the window holds it now, in the operator's language
// (k.settings.languageIndex).
ServiceReport buildServiceReport(const Kinexa& k, const ReportOptions& options);

// Checks that `path` holds a readable parameter file naming a model; the model code, or 0
// with the reason (in the language asked for) in `reason`.
int compareFileModel(const std::string& path, int languageIndex, std::string& reason);

// The section of a kind, or nullptr when the report has none.
const ReportSection* findSection(const ServiceReport& report, ReportSectionKind kind);

}  // namespace kinexa
