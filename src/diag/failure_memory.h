// The failure memory on the page " Diagnose / Fehler ", in the form the drive keeps it, and
// its export into a text file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/status.h"

namespace kinexa {

struct Kinexa;

// Shows failureCodeRows (code form) in Memo91.
void showFailureCodes(Kinexa& k);
// Shows failureLetters (letter form) in Memo91.
void showFailureLetters(Kinexa& k);
// True when the identified drive keeps its failure memory as letters.
bool letterFailureForm(const Kinexa& k);
// Notes the identified drive as the one whose failure memory the rows now hold.
void noteFailureMemoryDrive(Kinexa& k);

// The text Memo91 shows for the records as they are (code or letter form by the model).
std::string failureMemoryText(const Kinexa& k);
// The failure code of entry n (1 to 10) of failureCodeRows.
int failureCode(const Kinexa& k, int entry);

// The bytes of the failure memory file: the identification rows of the drive whose memory
// was read (the identified drive when none was noted), an empty line and one line per entry,
// in the operator's language, from the records as they are.
std::vector<std::uint8_t> failureMemoryExport(const Kinexa& k);
// Writes that file at `path` (never over anything but a regular file).
Status writeFailureMemoryFile(const Kinexa& k, const std::string& path);

// Click of Button43: asks for the file with the save dialog and writes it; a file that could
// not be written is named with the reason in the status bar.
void exportFailureMemory(Kinexa& k);

}  // namespace kinexa
