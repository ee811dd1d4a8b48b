#include "diag/failure_memory.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "base/bilingual_text.h"
#include "diag/failure_texts.h"
#include "platform/files.h"
#include "platform/shown_text.h"
#include "profile/drive_profile.h"
#include "protocol/exchange.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

using C = ControlId;

constexpr int kEntries = 10;
constexpr const char* kLineEnd = "\r\n";
// The writer's error names the file: "PATH: reason".
constexpr BilingualText<64> kWritten = {"  St\xF6rungsspeicher gespeichert: %1",
                                        "  Failure memory written: %1"};
constexpr BilingualText<64> kNotWritten = {"  St\xF6rungsspeicher NICHT gespeichert: %1",
                                           "  Failure memory NOT written: %1"};

// " Störung  3:  " / " Error  3:  ": the start of every line of an entry.
std::string entryStart(int entry, int languageIndex) {
  std::string text = failureWord().text(languageIndex);
  char number[16];
  std::snprintf(number, sizeof number, "%2d:  ", entry);
  text.append(number);
  return text;
}

// "0bh   ": the code in two lower-case hex digits, a leading blank shown as "0".
std::string codePiece(int code) {
  char text[16];
  std::snprintf(text, sizeof text, "%2xh   ", static_cast<unsigned>(code));
  if (text[0] == ' ') text[0] = '0';
  return text;
}

// The letter of entry n (1 to 10); a NUL (nothing read) shows as a blank, so that the line
// keeps its columns.
char failureLetter(const Kinexa& k, int entry) {
  const char letter = k.diagnostics.failureLetters[entry - 1];
  return letter == '\0' ? ' ' : letter;
}

std::string codeLines(const Kinexa& k) {
  const int language = k.settings.languageIndex;
  std::string text = kLineEnd;
  for (int n = 1; n <= kEntries; ++n) {
    const int code = failureCode(k, n);
    text.append(entryStart(n, language));
    text.append(codePiece(code));
    text.append(failureCodeText(code, language));
    text.append(kLineEnd).append(kLineEnd);
  }
  return text;
}

std::string letterLines(const Kinexa& k) {
  const int language = k.settings.languageIndex;
  std::string text = kLineEnd;
  for (int n = 1; n <= kEntries; ++n) {
    const char letter = failureLetter(k, n);
    text.append(entryStart(n, language));
    text.push_back(letter);
    text.append("   ");
    text.append(failureLetterText(letter, language));
    text.append(kLineEnd).append(kLineEnd);
  }
  return text;
}

}  // namespace

int failureCode(const Kinexa& k, int entry) {
  if (entry < 0 || entry >= kFailureCodeRows) return 0;
  const auto& row = k.diagnostics.failureCodeRows[entry];
  return parseHex2(std::string_view(row.data() + 2, 2));
}

std::string failureMemoryText(const Kinexa& k) {
  return letterFailureForm(k) ? letterLines(k) : codeLines(k);
}

void showFailureCodes(Kinexa& k) {
  k.window.setCaption(kFailureMemoryField, codeLines(k));
}

void showFailureLetters(Kinexa& k) {
  k.window.setCaption(kFailureMemoryField, letterLines(k));
}

namespace {

bool lettersFor(const DriveProfile& profile, const IdentityRows& identity) {
  switch (profile.failureForm) {
    case FailureForm::Letters:
      return true;
    case FailureForm::CodesBehindTavonBus:
      // Only a drive behind a "TAVON" bus keeps codes.
      return std::strncmp(identity[profile.busTypeRow].data(), "TAVONTZ5", 5) != 0;
    case FailureForm::Codes:
    case FailureForm::None:
      return false;
  }
  return false;
}

}  // namespace

bool letterFailureForm(const Kinexa& k) {
  return lettersFor(driveProfile(k.link.modelCode), k.link.identityBuffer);
}

void noteFailureMemoryDrive(Kinexa& k) {
  Diagnostics& d = k.diagnostics;
  d.memoryModelCode = k.link.modelCode;
  d.memoryIdentity = k.link.identityBuffer;
}

std::vector<std::uint8_t> failureMemoryExport(const Kinexa& k) {
  const int language = k.settings.languageIndex;
  const Diagnostics& d = k.diagnostics;
  const bool noted = d.memoryModelCode != 0;
  const DriveProfile& profile = driveProfile(noted ? d.memoryModelCode : k.link.modelCode);
  const IdentityRows& identity = noted ? d.memoryIdentity : k.link.identityBuffer;
  const int identityRows = lastIdentityRow(profile) + 1;
  std::string text;
  for (int row = 0; row < profile.failureExportHeaderRows; ++row) {
    // A row the model does not report (or a zero byte in one) is written as blanks: the
    // file stays text, and no row of a drive read before stands in this drive's file.
    for (int i = 0; i < 9; ++i) {
      const char c = row < identityRows ? identity[row][i] : '\0';
      text.push_back(c == '\0' ? ' ' : c);
    }
    text.append(kLineEnd);
  }
  text.append(kLineEnd);
  const bool letters = lettersFor(profile, identity);
  for (int n = 1; n <= kEntries; ++n) {
    text.append(entryStart(n, language));
    if (letters) {
      text.append(failureLetterText(failureLetter(k, n), language));
    } else if (profile.failureExportKnowsEveryCode) {
      text.append(failureCodeText(failureCode(k, n), language));
    } else {
      text.append(exportedFailureCodeText(failureCode(k, n), language));
    }
    text.append(kLineEnd);
  }
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

Status writeFailureMemoryFile(const Kinexa& k, const std::string& path) {
  return writeFileAtomically(path, failureMemoryExport(k));
}

void exportFailureMemory(Kinexa& k) {
  FileDialogSpec spec;
  spec.defaultExtension = "TXT";
  spec.fileName = "*.txt";
  spec.filters = {"Text (*.txt *.TXT)", "All files (*)"};
  const std::string path = askSaveFileName(k, spec);
  if (path.empty()) return;
  const Status written = writeFailureMemoryFile(k, path);
  // The technician must know whether the file he will take away was written.
  const int language = k.settings.languageIndex;
  showMessage(k, written.ok() ? fillText(kWritten, language, {escapeControls(path)})
                              : fillText(kNotWritten, language, {pathFailure(path, written.text)}));
}

}  // namespace kinexa
