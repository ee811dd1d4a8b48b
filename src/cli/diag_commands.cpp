// The page " Diagnose / Fehler " from the command line: the diagnostic values and the failure
// memory, read as the window reads them while the page is shown.
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "app/texts.h"
#include "app/window_design.h"
#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/messages.h"
#include "cli/runner.h"
#include "cli/text.h"
#include "cli/window_scope.h"
#include "diag/diagnosis_reads.h"
#include "diag/diagnostic_values.h"
#include "diag/failure_memory.h"
#include "diag/failure_texts.h"
#include "platform/files.h"
#include "platform/shown_text.h"
#include "profile/drive_profile.h"

namespace kinexa::cli {

namespace {

using C = ControlId;

// What the command line calls each diagnostic value, its label on the page and its unit.
struct Quantity {
  C field;
  TextEntry label;
  const char* name;
  const char* unit;
};

constexpr Quantity kQuantities[] = {
    {C::Memo42, TextEntry::Label42, "power_stage_temperature",
     "\xB0"
     "C"},
    {C::Memo43, TextEntry::Label47, "control_voltage", "V"},
    {C::Memo44, TextEntry::Label48, "power_stage_voltage", "V"},
    {C::Memo45, TextEntry::Label49, "battery_voltage", "V"},
    {C::Memo46, TextEntry::Label50, "motor_current", "mA"},
    {C::Memo90, TextEntry::Label114, "digital_inputs", ""},
    {C::Memo152, TextEntry::Label166, "digital_output", ""},
    {C::Memo153, TextEntry::Label167, "motor_temperature",
     "\xB0"
     "C"},
    {C::Memo154, TextEntry::Label168, "overload", "%"},
};

const Quantity* findQuantity(C field) {
  for (const Quantity& quantity : kQuantities)
    if (quantity.field == field) return &quantity;
  return nullptr;
}

// A UTF-8 text padded with blanks to `columns` characters.
std::string padded(const std::string& utf8, std::size_t columns) {
  std::size_t characters = 0;
  for (char c : utf8) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return utf8 + std::string(characters < columns ? columns - characters : 0, ' ');
}

// Finds the drive, reads it out, shows the diagnosis page and runs the ticks until its
// diagnostic values and its failure memory were read once.
bool readDiagnosisPage(Kinexa& k, Runner& runner, double timeoutSeconds) {
  const std::int64_t startUs = k.clock.nowUs();
  if (!runner.readOut(timeoutSeconds)) return false;
  const double left = timeoutSeconds - static_cast<double>(k.clock.nowUs() - startUs) / 1e6;
  return runner.diagnosisRound(left > 0 ? left : 0);
}

// Why the page was not read: a drive that kept moving, else why the ticks ended.
int readFailed(const Kinexa& k, const Runner& runner, double timeoutSeconds) {
  const bool lost = interrupted != 0 || runner.losses() > 0 || !runner.everFound();
  if (!lost && (k.live.driveMoving != 0 || k.cycle.cycleRunning != 0)) {
    tell({"der Antrieb fuhr weiter; sein Fehlerspeicher wird im Stillstand gelesen",
          "the drive kept moving; its failure memory is read at rest"});
    return kExitFailed;
  }
  return runner.failureStatus(timeoutSeconds);
}

// Reads the page once with its labels and texts in the language asked, and closes the
// window; the command ends when the page was not read.
Ending readDiagnosis(Kinexa& k, int languageIndex, double timeoutSeconds) {
  WindowScope window(k);
  k.settings.languageIndex = languageIndex;
  applyLanguage(k);
  Runner runner(k, DriveAccess::ReadOnly);
  if (!readDiagnosisPage(k, runner, timeoutSeconds)) return readFailed(k, runner, timeoutSeconds);
  return std::nullopt;
}

// The failure memory for scripts: the form the drive keeps it in, and each entry with its
// code (or letter) and the text the page shows for it, without the blank that sets it off.
Json failuresJson(const Kinexa& k, int languageIndex) {
  const bool letters = letterFailureForm(k);
  Json entries = Json::array();
  for (int n = 1; n <= kFailureLetterCount; ++n) {
    Json entry = {{"entry", n}};
    const char* text = nullptr;
    if (letters) {
      const char letter = k.diagnostics.failureLetters[static_cast<std::size_t>(n - 1)];
      entry["letter"] = letter == '\0' ? std::string() : toUtf8(std::string(1, letter));
      text = failureLetterText(letter, languageIndex);
    } else {
      const int code = failureCode(k, n);
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>(code));
      entry["code"] = code;
      entry["code_hex"] = hex;
      text = failureCodeText(code, languageIndex);
    }
    entry["text"] = toUtf8(trimmed(text));
    entries.push_back(std::move(entry));
  }
  return {{"model", toUtf8(modelName(k.link.modelCode))},
          {"form", letters ? "letters" : "codes"},
          {"entries", std::move(entries)}};
}

}  // namespace

int runDiag(Kinexa& k, double timeoutSeconds, const DiagOptions& options) {
  if (const Ending end = readDiagnosis(k, options.languageIndex, timeoutSeconds)) return *end;

  const std::vector<C> fields = diagnosticReadOutFields(k);
  if (options.json) {
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (C field : fields) {
      const Quantity* quantity = findQuantity(field);
      if (quantity == nullptr) continue;
      const std::string text = trimmed(diagnosticFieldText(k, field));
      // The number as the field shows it, with the digits shown.
      values.push_back({{"name", quantity->name},
                        {"value", std::strtod(text.c_str(), nullptr)},
                        {"unit", toUtf8(quantity->unit)},
                        {"text", toUtf8(text)}});
    }
    const nlohmann::ordered_json document = {{"model", toUtf8(modelName(k.link.modelCode))},
                                             {"values", std::move(values)}};
    std::printf(
        "%s\n",
        document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace).c_str());
    return kExitOk;
  }
  if (fields.empty())
    tell({"ein %1 meldet keine Diagnosewerte", "a %1 reports no diagnostic values"},
         {modelName(k.link.modelCode)});
  for (C field : fields) {
    const Quantity* quantity = findQuantity(field);
    if (quantity == nullptr) continue;
    std::printf("%s %s\n", padded(toTerminal(tableText(k, quantity->label)), 24).c_str(),
                toTerminal(trimmed(diagnosticFieldText(k, field))).c_str());
  }
  return kExitOk;
}

int runFailures(Kinexa& k, double timeoutSeconds, const FailuresOptions& options) {
  if (!options.exportPath.empty()) {
    // Refused before the drive is asked: the file would never be written.
    if (Status check = checkRegularOrAbsent(options.exportPath); check.code == StatusCode::Failed)
      return usageError("--export " + check.text);
  }
  if (const Ending end = readDiagnosis(k, options.languageIndex, timeoutSeconds)) return *end;

  if (options.json) {
    if (!printJson(failuresJson(k, options.languageIndex))) return kExitFailed;
  } else {
    // The ten entries as the page shows them, one a line.
    const std::string shown = failureMemoryText(k);
    std::size_t start = 0;
    while (start < shown.size()) {
      std::size_t end = shown.find("\r\n", start);
      if (end == std::string::npos) end = shown.size();
      const std::string line = shown.substr(start, end - start);
      if (!line.empty()) std::printf("%s\n", toTerminal(line).c_str());
      start = end + 2;
    }
  }
  if (options.exportPath.empty()) return kExitOk;
  if (Status written = writeFailureMemoryFile(k, options.exportPath); !written.ok()) {
    tell({"der Fehlerspeicher wurde nicht geschrieben: %1",
          "the failure memory was not written: %1"},
         {written.text});
    return kExitFailed;
  }
  tell({"Fehlerspeicher geschrieben nach %1", "failure memory written to %1"},
       {escapeControls(options.exportPath)});
  return kExitOk;
}

}  // namespace kinexa::cli
