// Parameter files from the command line: save a drive's set-up, load one into a drive,
// show a file without a drive, compare a file with a drive or with another file.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>

#include "app/window_design.h"
#include "base/bilingual_text.h"
#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/parameter_files.h"
#include "cli/runner.h"
#include "cli/text.h"
#include "cli/window_scope.h"
#include "diag/diagnosis_reads.h"
#include "files/parameter_file.h"
#include "files/parameter_load.h"
#include "link/drive_link.h"
#include "link/parameter_load_phases.h"
#include "params/catalogue.h"
#include "params/parameter_list.h"
#include "params/store.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/logging_serial.h"
#include "platform/shown_text.h"
#include "profile/drive_profile.h"
#include "protocol/serial_port.h"

namespace kinexa::cli {

namespace {

int languageOf(const FileOptions& options) {
  return options.language == "en" ? 1 : 0;
}

// A file's bytes for a message: control bytes as '?'.
std::string shown(const std::string& bytes) {
  return toTerminal(bytes);
}

}  // namespace

bool readParameterFile(const std::string& path, ParameterFile& file) {
  std::vector<std::uint8_t> bytes;
  Status read = readFileStart(path, kLongFileSize + 1, bytes);
  if (read.code == StatusCode::Absent) read.text = escapeControls(path) + ": no such file";
  if (!read.ok()) {
    std::fprintf(stderr, "kinexa-cli: cannot read %s\n", read.text.c_str());
    return false;
  }
  if (parseParameterFile(bytes, file) != kParsed) {
    // Only the start was read: the size is the file's own.
    std::uint64_t size = 0;
    if (!regularFileSize(path, size).ok()) size = bytes.size();
    std::fprintf(stderr,
                 "kinexa-cli: %s is no parameter file: %llu bytes, where a file has %d (QM18: "
                 "%d)\n",
                 escapeControls(path).c_str(), static_cast<unsigned long long>(size),
                 kShortFileSize, kLongFileSize);
    return false;
  }
  return true;
}

int modelOfFile(const std::string& path, const ParameterFile& file) {
  const int model = fileModel(file);
  if (model != 0) return model;
  std::fprintf(stderr, "kinexa-cli: %s names no drive model (header \"%s\")\n",
               escapeControls(path).c_str(), shown(fileHeader(file)).c_str());
  return 0;
}

namespace {

// What a row must hold, for the messages.
const char* fieldShape(const BadFileRow& row) {
  if (row.number < 0) return "two hexadecimal digits";
  return row.family == Family::E ? "a sign and 7 digits" : "5 digits";
}

// The mark of a row that holds no value: (not a value: "m\x0dS11100").
std::string notValueMark(std::string_view bytes) {
  return "(not a value: \"" + escapeBytes(bytes) + "\")";
}

// A row's bytes as a value of its field, or the mark when they are none (zero bytes only
// are a row nothing filled: no mark).
std::string rowMark(Family family, std::string_view bytes) {
  if (bytes.empty() || isRowValue(family, bytes) || isUnfilledRow(bytes)) return {};
  return notValueMark(bytes);
}

std::string modeMark(std::string_view modeText) {
  return isModeText(modeText) ? std::string() : notValueMark(modeText.substr(0, 2));
}

// "name   value" of each diagnostic value the model keeps a row of.
std::vector<std::pair<std::string, std::string>> diagnosticLines(int model,
                                                                 const ParameterFile& file) {
  std::vector<std::pair<std::string, std::string>> lines;
  for (const DiagnosticRead& read : driveProfile(model).diagnosticReads) {
    const std::size_t at = static_cast<std::size_t>(read.row) * kDiagnosticRowSize;
    if (at + kDiagnosticRowSize > file.diagnostics.size()) continue;  // a row files do not keep
    std::string value = file.diagnostics.substr(at, static_cast<std::size_t>(read.read.digits));
    lines.emplace_back(read.read.command, value.substr(0, value.find('\0')));
  }
  return lines;
}

// The name to save under: the model's extension added when the file name has none.
std::string withExtension(const std::string& path, const char* extension) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || (name.find('.') != std::string::npos && name.back() != '.')) return path;
  std::string result = path;
  if (result.back() != '.') result.push_back('.');
  return result.append(extension);
}

// Whether a save could write to `path`, with the extension of each model it might get: empty
// when it could, else the reason. Asked before the drive, so that a read-out is never made
// for a file that would not be written.
std::string saveTargetRefusal(const std::string& path) {
  if (path.empty()) return "save wants a file name, not an empty text";
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..")
    return escapeControls(path) + ": names a folder, not a file";
  // What the name stands for as typed (a folder, a FIFO, a device), then the name it is
  // given with an extension.
  if (Status check = checkRegularOrAbsent(path); check.code == StatusCode::Failed)
    return check.text;
  for (int model = 1; model <= 8; ++model) {
    const std::string target = withExtension(path, driveProfile(model).fileExtension);
    if (Status check = checkRegularOrAbsent(target); check.code == StatusCode::Failed)
      return check.text;
  }
  return {};
}

int runSave(Kinexa& k, double timeoutSeconds, const FileOptions& options) {
  if (const std::string refusal = saveTargetRefusal(options.files.front()); !refusal.empty())
    return usageError(refusal);
  WindowScope window(k);
  Runner runner(k, DriveAccess::ReadOnly);
  // The diagnostic values are read while the diagnosis page is shown and the drive rests,
  // in one round that ends with the failure memory: the file keeps them as the window's does.
  bool diagnosed = false;
  const bool done = runner.readOutForFile(timeoutSeconds, diagnosed);
  window.close();
  if (interrupted != 0) return kExitInterrupted;
  if (!done) return runner.failureStatus(timeoutSeconds);
  if (!diagnosed)
    std::fprintf(stderr,
                 "kinexa-cli: the diagnostic values were not read (the drive moves?); the file "
                 "holds none\n");
  const DriveProfile& profile = driveProfile(k.link.modelCode);
  const std::string path = withExtension(options.files.front(), profile.fileExtension);
  const std::vector<std::uint8_t> bytes = buildParameterFile(k, profile.fileLayout);
  if (Status written = writeFileAtomically(path, bytes); !written.ok()) {
    std::fprintf(stderr, "kinexa-cli: cannot save %s\n", written.text.c_str());
    return kExitFailed;
  }
  std::printf("saved the parameters of the %s on %s to %s (%zu bytes)\n", profile.name,
              portText(k).c_str(), escapeControls(path).c_str(), bytes.size());
  return kExitOk;
}

// Asks on the terminal; true only for a typed yes. Ctrl-C, Ctrl-\ or a kill while the question
// waits ends it at once (interrupted is then set), as does the end of the input.
bool askToOverwrite(const Kinexa& k, const std::string& path) {
  std::fprintf(stderr, "Overwrite the motor parameters of the %s on %s with %s? [y/N] ",
               modelName(k.link.modelCode), portText(k).c_str(), escapeControls(path).c_str());
  std::fflush(stderr);
  std::string answer;
  const AnswerRead read = readAnswerLine(answer);
  // The terminal shows "^C" after the question: the next message on a line of its own.
  if (read != AnswerRead::Line) std::fputc('\n', stderr);
  if (read != AnswerRead::Line || interrupted != 0) return false;
  return answer == "y" || answer == "Y" || answer == "yes" || answer == "YES";
}

const char* answerText(WriteAnswer answer) {
  switch (answer) {
    case WriteAnswer::Acknowledged:
      return "acknowledged";
    case WriteAnswer::Refused:
      return "REFUSED by the drive";
    case WriteAnswer::NoAnswer:
      break;
  }
  return "NO ANSWER";
}

// Reads the file to load; the command ends when it is none, or when a row holds anything
// but a value of its field. Every byte a load sends is a value of its field, so such a file
// is refused before the drive is asked at all. (A file naming no model fails the header test
// once the drive's model is known.)
Ending readLoadableFile(const std::string& path, ParameterFile& file) {
  if (!readParameterFile(path, file)) return kExitUsage;
  const int ofFile = fileModel(file);
  if (ofFile == 0) return std::nullopt;
  const std::vector<BadFileRow> bad = checkFileRows(ofFile, file);
  for (const BadFileRow& row : bad)
    std::fprintf(stderr, "kinexa-cli: %s: %s holds \"%s\", not a value (%s)\n",
                 escapeControls(path).c_str(), badRowName(ofFile, row).c_str(),
                 escapeBytes(row.bytes).c_str(), fieldShape(row));
  if (bad.empty()) return std::nullopt;
  std::fprintf(stderr, "kinexa-cli: nothing was written\n");
  return kExitUsage;
}

// The window's own tests of a file against the drive read out: the layout of the model,
// then the header of the model. The command ends when the file fails one.
Ending checkFileFitsDrive(const Kinexa& k, const std::string& path, const ParameterFile& file) {
  const int model = k.link.modelCode;
  const DriveProfile& profile = driveProfile(model);
  if (file.layout == profile.fileLayout && fileHeader(file) == expectedHeader(model))
    return std::nullopt;
  const int ofFile = fileModel(file);
  if (file.layout != profile.fileLayout)
    std::fprintf(stderr, "kinexa-cli: %s has %d bytes; a %s parameter file has %d\n",
                 escapeControls(path).c_str(), fileSize(file.layout), profile.name,
                 fileSize(profile.fileLayout));
  else if (ofFile != 0)
    std::fprintf(stderr, "kinexa-cli: %s is a %s file; the drive on %s is a %s\n",
                 escapeControls(path).c_str(), modelName(ofFile), portText(k).c_str(),
                 profile.name);
  else
    std::fprintf(stderr, "kinexa-cli: %s is no %s file (header \"%s\")\n",
                 escapeControls(path).c_str(), profile.name, shown(fileHeader(file)).c_str());
  std::fprintf(stderr, "kinexa-cli: nothing was written\n");
  return kExitUsage;
}

// One write's line: its command, its data and the drive's answer. Returns whether the
// answer tells of a value the drive did not take (a refusal or silence counts unless the
// model's read-out never asks for that value, so that the file holds none of the drive's).
// Whether the model's read-out asks for the value a write sends (a mode command always).
bool readOutAsks(const FileCommand& command, int model) {
  return command.number < 0 || readByModel(model, command.family, command.number);
}

bool notTaken(const WriteOutcome& outcome, int model) {
  return outcome.answer != WriteAnswer::Acknowledged && readOutAsks(outcome.command, model);
}

bool printWriteLine(const WriteOutcome& outcome, int model) {
  const FileCommand& command = outcome.command;
  std::string line = answerText(outcome.answer);
  if (outcome.answer == WriteAnswer::Refused) line += " (" + shown(outcome.reply) + ")";
  const bool kept = readOutAsks(command, model);
  const bool counted = notTaken(outcome, model);
  if (outcome.answer != WriteAnswer::Acknowledged && !kept)
    line += "; not counted: the read-out of the " + std::string(modelName(model)) +
            " never asks for it, so the file holds no value of the drive's";
  std::printf("%-5s %-9s %s\n", command.text.c_str(), shown(command.data).c_str(), line.c_str());
  flushOutput();
  return counted;
}

// Loads the file into the drive: the link sends the writes, one per tick, as the window's
// load does (never a read-back), and each write's line is printed as soon as its tick has
// sent it (for JSON, the writes are told once the load ends). Ctrl-C ends the ticks, and so
// the load, between two writes.
struct LoadTally {
  int planned = 0;  // the writes the file makes
  int counted = 0;  // the values the drive did not take
};

LoadTally sendFile(Runner& runner, const ParameterFile& file, bool json) {
  Kinexa& k = runner.k();
  applyParameterFile(k, file);
  startParameterLoad(k, false);
  LoadTally tally;
  tally.planned = static_cast<int>(k.parameterLoad.commands.size());
  // The link's own status texts (the count of the writes) stay off stderr: the lines say more.
  runner.echoStatus(false);
  const std::vector<WriteOutcome>& outcomes = k.parameterLoad.outcomes;
  std::size_t told = 0;
  while (parameterLoadRunning(k) && runner.tick()) {
    for (; told < outcomes.size(); ++told)
      if (json ? notTaken(outcomes[told], k.link.modelCode)
               : printWriteLine(outcomes[told], k.link.modelCode))
        ++tally.counted;
  }
  stopParameterLoad(k);
  return tally;
}

const char* answerName(WriteAnswer answer) {
  switch (answer) {
    case WriteAnswer::Acknowledged:
      return "acknowledged";
    case WriteAnswer::Refused:
      return "refused";
    case WriteAnswer::NoAnswer:
      break;
  }
  return "no_answer";
}

// The load for scripts: every write with the drive's answer, and the sums.
Json loadJson(const Kinexa& k, const std::string& path, const LoadTally& tally,
              const WriteSummary& summary) {
  const int model = k.link.modelCode;
  Json writes = Json::array();
  for (const WriteOutcome& outcome : k.parameterLoad.outcomes) {
    Json write = {{"command", toUtf8(outcome.command.text)},
                  {"data", toUtf8(outcome.command.data)},
                  {"answer", answerName(outcome.answer)}};
    if (outcome.answer == WriteAnswer::Refused) write["reply"] = toUtf8(outcome.reply);
    write["in_read_out"] = readOutAsks(outcome.command, model);
    writes.push_back(std::move(write));
  }
  return {{"file", path},
          {"model", modelName(model)},
          {"drive", drivePortJson(k)},
          {"writes", std::move(writes)},
          {"planned", tally.planned},
          {"sent", summary.total},
          {"acknowledged", summary.acknowledged},
          {"refused", summary.refused},
          {"not_answered", summary.unanswered},
          {"not_taken", tally.counted},
          {"interrupted", interrupted != 0}};
}

// Sums the load up and returns the exit status: 0 only when every value went out and the
// drive took each one it was counted for. With `json` the sums go into the document.
int reportLoad(const Runner& runner, const std::string& path, const LoadTally& tally, bool json) {
  const int planned = tally.planned;
  const int counted = tally.counted;
  const WriteSummary summary = summarize(runner.k().parameterLoad.outcomes);
  if (json && !printJson(loadJson(runner.k(), path, tally, summary))) return kExitFailed;
  if (interrupted != 0 && summary.total < planned) {
    if (summary.total == 0) {
      std::fprintf(stderr, "kinexa-cli: interrupted; nothing was written\n");
    } else if (json) {
      std::fprintf(stderr,
                   "kinexa-cli: the load was interrupted; the drive holds only part of %s\n",
                   escapeControls(path).c_str());
    } else {
      std::printf(
          "interrupted after %d of %d commands: %d acknowledged, %d refused, %d not "
          "answered\n",
          summary.total, planned, summary.acknowledged, summary.refused, summary.unanswered);
      std::fprintf(stderr,
                   "kinexa-cli: the load was interrupted; the drive holds only part of %s\n",
                   escapeControls(path).c_str());
    }
    return kExitInterrupted;
  }
  if (!json)
    std::printf("%d of %d commands acknowledged, %d refused, %d not answered\n",
                summary.acknowledged, summary.total, summary.refused, summary.unanswered);
  if (summary.acknowledged == 0) {
    std::fprintf(stderr, "kinexa-cli: %s during the load\n", runner.lostText().c_str());
    return kExitFailed;
  }
  if (counted > 0)
    std::fprintf(stderr, "kinexa-cli: the drive did not take %d of the file's values\n", counted);
  // The stop came once the last write had been answered: nothing of the file was left out.
  if (interrupted != 0) {
    std::fprintf(stderr,
                 "kinexa-cli: interrupted after the last write: all %d commands of %s went out\n",
                 planned, escapeControls(path).c_str());
    return kExitInterrupted;
  }
  return counted > 0 ? kExitFailed : kExitOk;
}

int runLoad(Kinexa& k, double timeoutSeconds, const FileOptions& options) {
  const std::string& path = options.files.front();
  ParameterFile file;
  if (const Ending end = readLoadableFile(path, file)) return *end;
  if (!options.yes && !standardInputIsTerminal())
    return usageError("load overwrites the drive's parameters: give --yes where no one can answer");

  WindowScope window(k);
  Runner runner(k);
  if (!runner.readOut(timeoutSeconds)) return runner.failureStatus(timeoutSeconds);
  if (const Ending end = checkFileFitsDrive(k, path, file)) return *end;
  // The window locks its load button once a poll has seen the drive move.
  if (const Ending end = runner.atRest(
          timeoutSeconds, "load is not possible now: the drive moves; nothing was written"))
    return *end;
  if (!options.yes && !askToOverwrite(k, path)) {
    std::fprintf(stderr, "kinexa-cli: not loaded; the drive was left as it was\n");
    return interrupted != 0 ? kExitInterrupted : kExitFailed;
  }
  const LoadTally tally = sendFile(runner, file, options.json);
  window.close();
  return reportLoad(runner, path, tally, options.json);
}

int runShow(Kinexa& k, const FileOptions& options) {
  const std::string& path = options.files.front();
  ParameterFile file;
  if (!readParameterFile(path, file)) return kExitUsage;
  const int model = modelOfFile(path, file);
  // With no model there is no parameter list to show the file by.
  if (model == 0) return kExitUsage;
  applyParameterFile(k, file);
  k.link.modelCode = model;
  const int lang = languageOf(options);
  const auto lines = parameterLines(
      model, lang, [&](Family family, int number) { return fileValueText(file, family, number); });
  const auto diagnostics = diagnosticLines(model, file);
  const std::string mode = file.modeText.substr(0, file.modeText.find('\0'));
  const auto markOf = [&file](const ParameterLine& line) {
    return rowMark(line.family, fileValueBytes(file, line.family, line.number));
  };
  // Rows a load sends that the model's read-out does not list, marked too.
  std::vector<BadFileRow> unlisted;
  for (const BadFileRow& row : checkFileRows(model, file)) {
    const bool listed = std::any_of(lines.begin(), lines.end(), [&row](const ParameterLine& l) {
      return l.family == row.family && l.number == row.number;
    });
    if (row.number >= 0 && !listed) unlisted.push_back(row);
  }
  if (options.json) {
    nlohmann::ordered_json parameters = nlohmann::ordered_json::array();
    for (const ParameterLine& line : lines) {
      nlohmann::ordered_json entry = {{"name", toUtf8(line.name)},
                                      {"value", toUtf8(line.value)},
                                      {"label", toUtf8(line.label)}};
      const std::string mark = markOf(line);
      if (!mark.empty()) entry["note"] = mark;
      parameters.push_back(std::move(entry));
    }
    for (const BadFileRow& row : unlisted)
      parameters.push_back({{"name", badRowName(model, row)},
                            {"value", toUtf8(row.bytes.substr(0, row.bytes.find('\0')))},
                            {"label", ""},
                            {"note", notValueMark(row.bytes)}});
    nlohmann::ordered_json values = nlohmann::ordered_json::array();
    for (const auto& [name, value] : diagnostics)
      values.push_back({{"name", name}, {"value", toUtf8(value)}});
    return printJson({{"file", path},
                      {"model", toUtf8(model != 0 ? modelName(model) : "")},
                      {"identity", toUtf8(buildIdentityLine(k))},
                      {"parameters", std::move(parameters)},
                      {"diagnostics", std::move(values)},
                      {"mode", toUtf8(mode)},
                      {"mode_note", modeMark(file.modeText)}})
               ? kExitOk
               : kExitFailed;
  }
  std::printf("model     %s\n", model != 0 ? modelName(model) : "unknown");
  std::printf("identity  %s\n", toTerminal(buildIdentityLine(k)).c_str());
  for (const ParameterLine& line : lines) {
    std::string label = toTerminal(line.label);
    const std::string mark = markOf(line);
    if (!mark.empty()) label.append(label.empty() ? "" : " ").append(mark);
    std::printf("%-5s %-9s %s\n", line.name.c_str(), toTerminal(line.value).c_str(), label.c_str());
  }
  for (const BadFileRow& row : unlisted)
    std::printf("%-5s %-9s %s\n", badRowName(model, row).c_str(),
                toTerminal(row.bytes.substr(0, row.bytes.find('\0'))).c_str(),
                notValueMark(row.bytes).c_str());
  constexpr BilingualText<20> kDiagnosticMark = {"Diagnosewert", "diagnostic value"};
  for (const auto& [name, value] : diagnostics)
    std::printf("%-5s %-9s %s\n", name.c_str(), toTerminal(value).c_str(),
                kDiagnosticMark.text(lang));
  const std::string modeNote = modeMark(file.modeText);
  std::printf("mode      %s%s%s\n", toTerminal(mode).c_str(), modeNote.empty() ? "" : " ",
              modeNote.c_str());
  return kExitOk;
}

// File B of a diff between two files; the command ends when it cannot be read or is of
// another model than file A's.
Ending readFileB(const std::string& pathA, int model, const std::string& pathB, ParameterFile& b) {
  if (!readParameterFile(pathB, b)) return kExitUsage;
  const int modelB = modelOfFile(pathB, b);
  if (modelB == 0) return kExitUsage;
  if (modelB == model) return std::nullopt;
  std::fprintf(stderr, "kinexa-cli: %s is a %s file, %s a %s file\n", escapeControls(pathA).c_str(),
               modelName(model), escapeControls(pathB).c_str(), modelName(modelB));
  return kExitUsage;
}

// The drive as side B of a diff, read out (only reads go out); the command ends when that did
// not happen or the drive is of another model than file A's.
Ending readDriveB(Kinexa& k, double timeoutSeconds, const std::string& pathA, int model) {
  WindowScope window(k);
  Runner runner(k, DriveAccess::ReadOnly);
  const bool done = runner.readOut(timeoutSeconds);
  window.close();
  if (!done) return runner.failureStatus(timeoutSeconds);
  if (k.link.modelCode == model) return std::nullopt;
  std::fprintf(stderr, "kinexa-cli: %s is a %s file; the drive on %s is a %s\n",
               escapeControls(pathA).c_str(), modelName(model), portText(k).c_str(),
               modelName(k.link.modelCode));
  return kExitUsage;
}

// A parameter whose value differs between file A and side B, its values as read.
struct Difference {
  std::string name;
  std::string valueA;
  std::string valueB;
  std::string label;
  bool notValueA = false;  // the side's row holds no value of its field
  bool notValueB = false;
};

// Each parameter whose value differs between file A and side B (file B, or the drive read
// out into `k`), in read order.
std::vector<Difference> findDifferences(const Kinexa& k, int model, int lang,
                                        const ParameterFile& a, const ParameterFile* b) {
  const auto valueB = [&](Family family, int number) {
    return b != nullptr ? fileValueText(*b, family, number) : rowText(k.params, family, number);
  };
  const auto bytesB = [&](Family family, int number) {
    if (b != nullptr) return fileValueBytes(*b, family, number);
    return family == Family::E ? std::string(k.params.eRows[number].data(), kEValueSize)
                               : std::string(k.params.gRows[number].data(), kGValueSize);
  };
  std::vector<Difference> differences;
  for (const ParameterLine& line :
       parameterLines(model, lang, [&](Family f, int n) { return fileValueText(a, f, n); })) {
    const std::string other = valueB(line.family, line.number);
    if (other == line.value) continue;
    differences.push_back(
        {line.name, line.value, other, line.label,
         !rowMark(line.family, fileValueBytes(a, line.family, line.number)).empty(),
         !rowMark(line.family, bytesB(line.family, line.number)).empty()});
  }
  return differences;
}

// One line each, both values and the label; a side whose row is no value is marked:
// "(not a value: A)".
void printDifferences(const std::vector<Difference>& differences) {
  if (!differences.empty()) std::printf("%-5s %-9s %-9s %s\n", "", "A", "B", "");
  for (const Difference& d : differences) {
    std::string mark;
    if (d.notValueA || d.notValueB)
      mark = std::string(" (not a value: ") +
             (d.notValueA && d.notValueB ? "A, B"
              : d.notValueA              ? "A"
                                         : "B") +
             ")";
    std::printf("%-5s %-9s %-9s %s%s\n", d.name.c_str(), toTerminal(d.valueA).c_str(),
                toTerminal(d.valueB).c_str(), toTerminal(d.label).c_str(), mark.c_str());
  }
}

Json differencesJson(const std::vector<Difference>& differences) {
  Json list = Json::array();
  for (const Difference& d : differences) {
    Json entry = {{"name", toUtf8(d.name)},
                  {"a", toUtf8(d.valueA)},
                  {"b", toUtf8(d.valueB)},
                  {"label", toUtf8(d.label)}};
    if (d.notValueA || d.notValueB) {
      Json sides = Json::array();
      if (d.notValueA) sides.push_back("A");
      if (d.notValueB) sides.push_back("B");
      entry["not_a_value"] = std::move(sides);
    }
    list.push_back(std::move(entry));
  }
  return list;
}

int runDiff(Kinexa& k, double timeoutSeconds, const FileOptions& options) {
  const std::string& pathA = options.files.front();
  ParameterFile a;
  if (!readParameterFile(pathA, a)) return kExitUsage;
  const int model = modelOfFile(pathA, a);
  if (model == 0) return kExitUsage;
  const bool twoFiles = options.files.size() > 1;
  ParameterFile b;
  if (const Ending end = twoFiles ? readFileB(pathA, model, options.files[1], b)
                                  : readDriveB(k, timeoutSeconds, pathA, model))
    return *end;
  const std::vector<Difference> differences =
      findDifferences(k, model, languageOf(options), a, twoFiles ? &b : nullptr);
  const int differing = static_cast<int>(differences.size());
  if (options.json) {
    const Json sideB = twoFiles ? Json{{"file", options.files[1]}} : drivePortJson(k);
    if (!printJson({{"a", {{"file", pathA}}},
                    {"b", sideB},
                    {"model", modelName(model)},
                    {"differences", differencesJson(differences)}}))
      return kExitFailed;
  } else {
    printDifferences(differences);
  }
  std::fprintf(stderr, "A = %s, B = %s: %d parameters differ\n", escapeControls(pathA).c_str(),
               twoFiles ? escapeControls(options.files[1]).c_str() : "the drive", differing);
  return differing == 0 ? kExitOk : kExitFailed;
}

}  // namespace

void describeFileCommands(CLI::App& app, FileOptions& options) {
  CLI::App* save = app.add_subcommand(
      "save",
      "read out the drive and save its parameters in a file (the model's extension "
      "added to a name without one)");
  save->add_option("FILE", options.files, "the file to write")->required()->expected(1);

  CLI::App* load = app.add_subcommand(
      "load", "write a parameter file of the drive's model into the drive, after asking");
  load->add_option("FILE", options.files, "the parameter file")->required()->expected(1);
  load->add_flag("--yes", options.yes, "do not ask (needed where no one can answer)");
  load->add_flag("--json", options.json, "print JSON: every write and the sums, once it ends");

  CLI::App* show = app.add_subcommand(
      "show",
      "print a parameter file's model, identity, parameters and diagnostic values "
      "(no drive needed)");
  show->add_option("FILE", options.files, "the parameter file")->required()->expected(1);
  show->add_flag("--json", options.json, "print JSON");
  show->add_option("--lang", options.language, "language of the labels")
      ->check(CLI::IsMember({"de", "en"}));

  CLI::App* diff = app.add_subcommand(
      "diff",
      "list the parameters whose values differ: file A against the drive, or against "
      "file B (exit 0 same, 1 different, 2 other models or unreadable)");
  diff->add_option("FILES", options.files, "A [B]")->required()->expected(1, 2);
  diff->add_option("--lang", options.language, "language of the labels")
      ->check(CLI::IsMember({"de", "en"}));
  diff->add_flag("--json", options.json, "print JSON");
}

bool isFileCommand(const std::string& command) {
  return command == "save" || command == "load" || command == "show" || command == "diff";
}

bool needsDrive(const std::string& command, const FileOptions& options) {
  return command != "show" && !(command == "diff" && options.files.size() > 1);
}

int runFileCommand(Kinexa& k, const std::string& command, double timeoutSeconds,
                   const FileOptions& options) {
  if (command == "save") return runSave(k, timeoutSeconds, options);
  if (command == "load") return runLoad(k, timeoutSeconds, options);
  if (command == "show") return runShow(k, options);
  return runDiff(k, timeoutSeconds, options);
}

}  // namespace kinexa::cli
