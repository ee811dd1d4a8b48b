#include "files/file_handlers.h"

#include <cstdio>
#include <string>
#include <vector>

#include "base/bilingual_text.h"
#include "diag/diagnostic_values.h"
#include "files/parameter_file.h"
#include "files/parameter_load.h"
#include "params/catalogue.h"
#include "params/display.h"
#include "params/model_controls.h"
#include "params/store.h"
#include "platform/files.h"
#include "platform/shown_text.h"
#include "protocol/exchange.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

using C = ControlId;

// The questions asked before a load and before its read-back.
constexpr BilingualText<50> kOverwriteQuestion = {
    " Motorparameter \xFC"
    "berschreiben ? ",
    " Overwrite motor parameters ? "};
constexpr BilingualText<80> kReadBackQuestion = {
    " Antrieb zur\xFC"
    "cklesen und pr\xFC"
    "fen, ob er alle Werte \xFC"
    "bernommen hat ? ",
    " Read the drive back and check that it took every value ? "};
// The read-back's list of differences: its heading and the words of each line.
constexpr BilingualText<40> kNotTakenHeading = {
    "Vom Antrieb nicht \xFC"
    "bernommen:",
    "Not taken by the drive:"};
constexpr BilingualText<10> kFileWord = {"Datei", "file"};
constexpr BilingualText<10> kDriveWord = {"Antrieb", "drive"};
constexpr BilingualText<20> kNoAnswerWord = {"keine Antwort", "no answer"};
// The file's mode row as a list of rows names it.
constexpr BilingualText<10> kModeRow = {"Modus", "mode"};

// The messages of the file features: a value stands at "%1", "%2", ... in turn.
using Message = BilingualText<96>;
// A file error names its file: "PATH: reason".
constexpr Message kSaved = {"  Parameter gespeichert: %1", "  Parameters saved: %1"};
constexpr Message kNotSaved = {"  Parameter NICHT gespeichert: %1", "  Parameters NOT saved: %1"};
constexpr Message kAbsent = {"  Nicht geladen: %1 existiert nicht",
                             "  Not loaded: %1 does not exist"};
constexpr Message kUnreadable = {"  Nicht geladen: %1", "  Not loaded: %1"};
constexpr Message kAnySize = {
    "  Nicht geladen: %1 hat %2 Bytes; eine Parameterdatei hat %3 "
    "(QM18: %4)",
    "  Not loaded: %1 has %2 bytes; a parameter file has %3 (QM18: %4)"};
constexpr Message kModelSize = {"  Nicht geladen: %1 hat %2 Bytes; eine %3-Parameterdatei hat %4",
                                "  Not loaded: %1 has %2 bytes; a %3 parameter file has %4"};
constexpr Message kModelFile = {"eine %1-Datei", "a %1 file"};
constexpr Message kHeaderFile = {"Dateikopf \"%1\"", "header \"%1\""};
constexpr Message kShown = {"  Angezeigt aus %1 (%2); nichts an einen Antrieb gesendet",
                            "  Shown from %1 (%2); nothing was sent to a drive"};
constexpr Message kNotViewed = {"  Nicht angezeigt: %1; die Seiten zeigen den angeschlossenen %2",
                                "  Not shown: %1; the pages show the connected %2"};
constexpr Message kShownOnly = {"  Nur angezeigt, nicht geschrieben: %1 ist keine QM18-Datei (%2)",
                                "  Shown only, not written: %1 is no QM18 file (%2)"};
constexpr Message kOtherModel = {"  Nicht geladen: %1 ist %2; der Antrieb ist ein %3",
                                 "  Not loaded: %1 is %2; the drive is a %3"};
constexpr Message kNoValues = {"  Nicht geladen: %1 enth\xE4lt keinen Wert in%2; nichts gesendet",
                               "  Not loaded: %1 holds no value in%2; nothing was sent"};
constexpr Message kMoreRows = {" ... (%1 insgesamt)", " ... (%1 in all)"};
constexpr Message kReadingBack = {
    "  Lese Parameter zur\xFC"
    "ck...",
    "  Reading parameters back..."};
constexpr Message kWritten = {"  Parameter geschrieben: %1 von %2 best\xE4tigt",
                              "  Parameters written: %1 of %2 acknowledged"};
constexpr Message kWrittenRefused = {", %1 abgelehnt (%2)", ", %1 refused (%2)"};
constexpr Message kWrittenUnanswered = {", %1 ohne Antwort", ", %1 not answered"};
constexpr Message kReadBackSame = {
    "  Zur\xFC"
    "ckgelesen: der Antrieb h\xE4lt jeden Wert der Datei",
    "  Read back: the drive holds every value of the file"};
constexpr Message kReadBackLost = {
    "  Zur\xFC"
    "cklesen abgebrochen: der Antrieb antwortet nicht mehr",
    "  Read back stopped: the drive did not answer; the link was lost"};
constexpr Message kReadBackDiffers = {
    "  Zur\xFC"
    "ckgelesen: %1 Parameter vom Antrieb nicht \xFC"
    "bernommen:%2",
    "  Read back: %1 parameters not taken by the drive:%2"};

int column(const Kinexa& k) {
  return k.settings.languageIndex == 1 ? 1 : 0;
}

// Messages about files go to the status bar's second panel for a few seconds: the first is
// rewritten by every poll tick, and a message there would be gone before it could be read.
void showFileMessage(Kinexa& k, const Message& message,
                     std::initializer_list<std::string_view> values) {
  showMessage(k, fillText(message, k.settings.languageIndex, values));
}

// A file's bytes as a message can show them: control bytes become '?'.
std::string printable(std::string_view bytes) {
  std::string text(bytes);
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return text;
}

std::string modelText(int modelCode) {
  return modelCode >= 1 && modelCode <= 8 ? modelName(modelCode) : "";
}

std::vector<std::string> filtersFor(const char* extension) {
  const std::string ext(extension);
  std::string lower = ext;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::string filter = ext;
  filter.append(" (*.").append(ext).append(" *.").append(lower).append(")");
  return {filter, "All files (*)"};
}

// The file's blocks in memory, shown on the pages; the model taken from the file when it
// names one. Nothing goes to the drive.
void viewFile(Kinexa& k, const ParameterFile& file, int modelCode) {
  applyParameterFile(k, file);
  if (modelCode != 0) k.link.modelCode = modelCode;
  showEParameters(k);
  showGParameters(k);
  if (!driveProfile(k.link.modelCode).diagnosticReads.empty()) showDiagnosticValues(k);
  applyModelControls(k);
  // The choice lists take the items of the file's model and select from the store.
  if (k.shell.applyLanguage != nullptr) k.shell.applyLanguage(k);
}

// "  Not loaded: PATH holds no value in e0 g03 mode; nothing was sent", the first rows named
// and the count of the rest.
std::string notValuesText(const Kinexa& k, const std::string& path,
                          const std::vector<BadFileRow>& bad) {
  constexpr std::size_t kNamed = 8;
  const int language = k.settings.languageIndex;
  std::string names;
  for (std::size_t i = 0; i < bad.size() && i < kNamed; ++i) {
    const std::string name = badRowName(k.link.modelCode, bad[i]);
    names.append(" ").append(bad[i].number < 0 ? kModeRow.view(language) : std::string_view(name));
  }
  if (bad.size() > kNamed) names += fillText(kMoreRows, language, {std::to_string(bad.size())});
  return fillText(kNoValues, language, {path, names});
}

std::string summaryText(const Kinexa& k, const WriteSummary& s) {
  const int language = k.settings.languageIndex;
  std::string line =
      fillText(kWritten, language, {std::to_string(s.acknowledged), std::to_string(s.total)});
  if (s.refused > 0)
    line += fillText(kWrittenRefused, language, {std::to_string(s.refused), s.refusedCommands});
  if (s.unanswered > 0)
    line += fillText(kWrittenUnanswered, language, {std::to_string(s.unanswered)});
  return line;
}

// "g025 Label: file 00002, drive 00000", one line per parameter, under a heading.
std::string differenceList(const Kinexa& k, const std::vector<ReadBackDifference>& differences) {
  const int col = column(k);
  const int model = k.link.modelCode;
  std::string text(kNotTakenHeading.view(col));
  for (const ReadBackDifference& d : differences) {
    const bool e = d.family == Family::E;
    text.append("\r\n").append(parameterCommand(model, e ? 'e' : 'g', d.number));
    const std::string label = parameterLabel(d.family, d.number, model, col);
    if (!label.empty()) text.append(" ").append(label);
    text.append(": ").append(kFileWord.view(col)).append(" ").append(printable(d.fileValue));
    text.append(", ").append(kDriveWord.view(col)).append(" ");
    if (d.driveValue.empty())
      text.append(kNoAnswerWord.view(col));
    else
      text.append(printable(d.driveValue));
  }
  return text;
}

}  // namespace

const char* overwriteQuestion(int languageIndex) {
  return kOverwriteQuestion.text(languageIndex);
}

const char* readBackQuestion(int languageIndex) {
  return kReadBackQuestion.text(languageIndex);
}

FileDialogSpec saveDialogSpec(int modelCode) {
  const char* extension = driveProfile(modelCode).fileExtension;
  return {extension, "", filtersFor(extension), {}};
}

FileDialogSpec openDialogSpec(int modelCode) {
  if (modelCode < 1 || modelCode > 8) return {"*", "*.*", {"All files (*)"}, {}};
  const std::string extension = driveProfile(modelCode).fileExtension;
  return {extension, "*." + extension, filtersFor(extension.c_str()), {}};
}

void saveParameterFile(Kinexa& k) {
  const DriveProfile& profile = driveProfile(k.link.modelCode);
  const std::string path = askSaveFileName(k, saveDialogSpec(k.link.modelCode));
  if (path.empty()) return;
  const Status written = writeFileAtomically(path, buildParameterFile(k, profile.fileLayout));
  // The technician learns that the file he takes away is there, as well as when it is not.
  if (written.ok())
    showFileMessage(k, kSaved, {escapeControls(path)});
  else
    showFileMessage(k, kNotSaved, {pathFailure(path, written.text)});
}

namespace {

// Reads the parameter file at `path` as a load or a view takes it: there, of a layout the
// connected model takes (either layout while `viewing`), and whole. False once the operator
// was told why not; `shown` is the path as messages name it.
bool readParameterFile(Kinexa& k, const std::string& path, const std::string& shown, bool viewing,
                       ParameterFile& file) {
  const int model = k.link.modelCode;
  const DriveProfile& profile = driveProfile(model);
  std::vector<std::uint8_t> bytes;
  // One byte more than the longest layout tells an over-long file from one that fits.
  const Status read = readFileStart(path, kLongFileSize + 1, bytes);
  if (read.code == StatusCode::Absent) {
    showFileMessage(k, kAbsent, {shown});
    return false;
  }
  if (!read.ok()) {
    showFileMessage(k, kUnreadable, {pathFailure(path, read.text)});
    return false;
  }

  // A drive takes only a file of its own layout; a file is viewed in either layout.
  const int size = static_cast<int>(bytes.size());
  const bool sizeFits = size == fileSize(profile.fileLayout) || (viewing && size == kLongFileSize);
  if (sizeFits && parseParameterFile(bytes, file) == kParsed) return true;
  // Only the start of a long file was read: its size is named as the system gives it.
  std::uint64_t wholeSize = bytes.size();
  if (size > kLongFileSize) regularFileSize(path, wholeSize);
  if (viewing)
    showFileMessage(k, kAnySize,
                    {shown, std::to_string(wholeSize), std::to_string(kShortFileSize),
                     std::to_string(kLongFileSize)});
  else
    showFileMessage(k, kModelSize,
                    {shown, std::to_string(wholeSize), modelName(model),
                     std::to_string(fileSize(profile.fileLayout))});
  return false;
}

// "a QM14 file", or the header as it is when it names no model.
std::string fileKindText(const Kinexa& k, const ParameterFile& file) {
  const int ofFile = fileModel(file);
  return ofFile != 0
             ? fillText(kModelFile, k.settings.languageIndex, {modelText(ofFile)})
             : fillText(kHeaderFile, k.settings.languageIndex, {printable(fileHeader(file))});
}

// Shows a file read while no model is identified, and says so.
void viewReadFile(Kinexa& k, const ParameterFile& file, const std::string& shown) {
  const int ofFile = fileModel(file);
  viewFile(k, file, ofFile);
  showFileMessage(k, kShown, {shown, ofFile != 0 ? modelText(ofFile) : fileKindText(k, file)});
}

}  // namespace

bool viewParameterFile(Kinexa& k, const std::string& path) {
  const std::string shown = escapeControls(path);
  const int model = k.link.modelCode;
  // A drive's own values stay: the file would pass for them, and its model for the drive's.
  if (model >= 1 && model <= 8) {
    showFileMessage(k, kNotViewed, {shown, modelName(model)});
    return false;
  }
  ParameterFile file;
  if (!readParameterFile(k, path, shown, true, file)) return false;
  viewReadFile(k, file, shown);
  return true;
}

void loadParameterFile(Kinexa& k) {
  // One load at a time: a click while one runs is not taken.
  if (parameterLoadRunning(k)) return;
  const int model = k.link.modelCode;
  const DriveProfile& profile = driveProfile(model);
  const bool viewing = model < 1 || model > 8;
  const std::string path = askOpenFileName(k, openDialogSpec(model));
  if (path.empty()) return;
  // As messages show it: a control byte in a name cannot garble the status bar.
  const std::string shown = escapeControls(path);
  ParameterFile file;
  if (!readParameterFile(k, path, shown, viewing, file)) return;

  const std::string header = fileHeader(file);
  const std::string fileKind = fileKindText(k, file);
  if (viewing) return viewReadFile(k, file, shown);
  if (header != expectedHeader(model)) {
    if (model == 8) {
      viewFile(k, file, 8);
      return showFileMessage(k, kShownOnly, {shown, fileKind});
    }
    return showFileMessage(k, kOtherModel, {shown, fileKind, modelName(model)});
  }
  // Every byte the load would send is a value of its field, or nothing goes out.
  const std::vector<BadFileRow> bad = checkFileRows(model, file);
  if (!bad.empty()) return showMessage(k, notValuesText(k, shown, bad));
  if (!k.dialogs->confirmWarning(std::string(kOverwriteQuestion.view(k.settings.languageIndex))))
    return;

  applyParameterFile(k, file);
  // The status line's texts of the link are the drive's English ones in either language.
  showStatusText(k, "  Writing parameters...");
  showEParameters(k);
  showGParameters(k);
  if (profile.fileLoadShowsDiagnostics) showDiagnosticValues(k);
  // The link sends the writes from the next tick on, one per tick; the poll pauses meanwhile.
  if (!startParameterLoad(k, true)) showStatusText(k, " ");
}

void showLoadSummary(Kinexa& k) {
  showMessage(k, summaryText(k, summarize(k.parameterLoad.outcomes)));
}

bool askForReadBack(Kinexa& k) {
  if (summarize(k.parameterLoad.outcomes).acknowledged == 0 ||
      !k.dialogs->confirmWarning(std::string(kReadBackQuestion.view(k.settings.languageIndex))))
    return false;
  // The last write's count would otherwise stand in the status line while the reads run.
  showStatusText(k, std::string(kReadingBack.view(k.settings.languageIndex)));
  return true;
}

void showReadBackResult(Kinexa& k, bool linkLost) {
  const std::vector<ReadBackDifference>& differences = k.parameterLoad.differences;
  showEParameters(k);
  showGParameters(k);
  if (linkLost) return showFileMessage(k, kReadBackLost, {});
  if (differences.empty()) return showFileMessage(k, kReadBackSame, {});
  std::string names;
  for (const ReadBackDifference& d : differences)
    names.append(" ").append(
        parameterCommand(k.link.modelCode, d.family == Family::E ? 'e' : 'g', d.number));
  showFileMessage(k, kReadBackDiffers, {std::to_string(differences.size()), names});
}

void listReadBackDifferences(Kinexa& k) {
  const std::vector<ReadBackDifference>& differences = k.parameterLoad.differences;
  if (!differences.empty()) k.dialogs->confirmWarning(differenceList(k, differences));
}

void bindParameterFileHandlers(Kinexa& k) {
  k.window.bind(kSaveFileButton, ControlEvent::Click, [&k] { saveParameterFile(k); });
  k.window.bind(kLoadFileButton, ControlEvent::Click, [&k] { loadParameterFile(k); });
}

}  // namespace kinexa
