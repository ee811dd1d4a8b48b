// Drive profiles: everything the tool knows about one drive model, one row per model code
// (0 for "no model identified", 1 to 8 for QM11 to QM18). The link, the parameter read-outs,
// the poll and the diagnosis ask the profile instead of testing model codes.
#pragma once

#include <array>
#include <span>

#include "state/control_ids.h"
#include "state/link_phase.h"

namespace kinexa {

// One read of a value: command, reply length, and the characters of the number at the
// reply's start.
struct ValueRead {
  const char* command = nullptr;  // nullptr: the model has no such value
  int length = 0;
  int digits = 0;
  bool purge = true;  // the receive queue is purged before the command goes out
};

constexpr bool hasValue(const ValueRead& read) {
  return read.command != nullptr;
}

// The read of one identification row.
struct IdentityRead {
  const char* command;
  int replyLength;
};

// One piece of the identity line: a literal, then identification row `row` cut after at
// most `maxChars` characters.
struct IdentityField {
  const char* label;
  int row;
  int maxChars;
};

// A run of parameter numbers read one after the other.
struct NumberRange {
  int first;
  int last;
};

// A diagnostic value read in the diagnosis phase, and the row of diagnosticRows it fills.
struct DiagnosticRead {
  ValueRead read;
  int row;
};

// How the drive keeps its failure memory: ten codes read one by one ("j00" to "j10"), or
// ten letters in one reply ("j1").
enum class FailureForm {
  None,  // no model identified
  Codes,
  Letters,
  CodesBehindTavonBus,  // codes when the bus type text begins with "TAVON", else letters
};

// The two parameter-file layouts: 572 bytes for models 1 to 7 (and no model), 1775 bytes
// for model 8.
enum class FileLayout { Short, Long };

struct DriveProfile {
  int modelCode;
  const char* name;   // the model text the drive reports, "" for no model
  ControlId picture;  // the model's picture on the first page

  // ---- identification ----
  int comparedChars;  // characters of the "a0" reply compared with the name
  std::span<const IdentityRead> identityReads;  // rows 0 to the last, in order
  std::span<const IdentityField> identityLine;  // the identity line in the status bar
  int busTypeRow;                               // the identification row holding the bus type text
  bool pcmPage;  // the PCM parameter page (TabSheet14) is shown from identification on

  // ---- parameters ----
  int eDigits;                            // digits of e- and f-numbers in commands ("e3" / "e03")
  int gDigits;                            // digits of g- and h-numbers ("g09" / "g009")
  std::span<const NumberRange> eReads;    // e-numbers read, in order
  std::span<const NumberRange> gReads;    // g-numbers read after identification
  std::span<const NumberRange> gReReads;  // g-numbers read again after a g-write
  // g-numbers that hold a live value (a temperature, a voltage, a current): the drive gives
  // them as a decimal value, where a sign or blanks may stand, not as five digits.
  std::span<const NumberRange> decimalValueGReads;
  LinkPhase gReadPhase;
  LinkPhase gReReadPhase;
  bool extendedListItems;   // the parameter lists have items of the model's own
  int displayDivisorRow;    // g-row of the display divisor ("ADI Anw."), -1: none
  bool hasDecelerationRow;  // g44 is the deceleration (Memo167)
  int jogOffsetRow;         // g-row of the second jog offset ("Tipp 2 Offs.")

  // ---- cyclic poll ----
  bool rotatingPoll;        // one slow value per tick, chosen by pollStep; pause after jog bytes
  bool shortLiveReplies;    // "r", "q" and "v" answered without the two leading characters
  bool wholePositionUnits;  // the position is shown without decimals
  bool cycleStopsOnlyOnFailure;  // a running cycle ignores "not ready"
  bool resetFailureAfterStop;    // a stop is followed by a fault reset after the next poll
  ValueRead current;             // none: the poll sets the current to 0
  bool currentResetsDiagRow;
  ValueRead voltage;  // none: the poll sets the voltage to 0
  // Read one per tick while the drive moves and the diagnosis page is shown:
  // temperature, control voltage, battery voltage.
  std::array<ValueRead, 3> liveDiagnostics;

  // ---- diagnosis and failure memory ----
  LinkPhase diagnosisPhase;  // where the poll goes while the diagnosis page is shown
  std::span<const DiagnosticRead> diagnosticReads;
  int diagnosisTickLimit;
  FailureForm failureForm;
  LinkPhase afterFailureMemoryClear;  // where the link goes once the clear is acknowledged
  // The failure-memory file: identification rows at its head, and whether it names every
  // code the window knows or only the codes of the first drive generation.
  int failureExportHeaderRows;
  bool failureExportKnowsEveryCode;

  // ---- parameter files ----
  const char* fileExtension;
  FileLayout fileLayout;
  // What a file load writes into the drive, in this order: "F" for the e-numbers, then "H"
  // for the g-numbers (rows the read-out never asks for included).
  std::span<const NumberRange> fileEWrites;
  std::span<const NumberRange> fileGWrites;
  bool fileLoadShowsDiagnostics;  // the load shows the file's diagnostic values
};

// The profile of a model code; the row of code 0 for 0 and every unknown code.
const DriveProfile& driveProfile(int modelCode);
// The profiles of models 1 to 8, in code order.
std::span<const DriveProfile> identifiableModels();

// The model text of a code ("QM16LV"), "" for 0 or an unknown code.
const char* modelName(int modelCode);

// The read of identification row `row`, or nullptr past the model's last row.
const IdentityRead* identityRead(const DriveProfile& profile, int row);
int lastIdentityRow(const DriveProfile& profile);

// The number read after `n` in a list of ranges; beyond the last range's end when `n` was
// the last number read.
int nextNumber(std::span<const NumberRange> reads, int n);
int lastNumber(std::span<const NumberRange> reads);
// Whether `number` lies in one of the ranges.
bool inRanges(std::span<const NumberRange> ranges, int number);

}  // namespace kinexa
