#include "profile/drive_profile.h"

#include <algorithm>

namespace kinexa {

namespace {

using C = ControlId;
using P = LinkPhase;

// ---- identification ----

constexpr IdentityRead kIdentityRows8[] = {{"a0", 10}, {"a1", 10}, {"a2", 10},
                                           {"a3", 10}, {"a4", 10}, {"a5", 10},
                                           {"a6", 10}, {"a7", 10}, {"a8", 10}};
// Models 1, 3, 4 and 5 end at row 6, model 2 at row 3.
constexpr std::span<const IdentityRead> kIdentityRows6(kIdentityRows8, 7);
// The digit in these names is the last row, not the count: four entries are rows 0 to 3, "a0" to
// "a3".
constexpr std::span<const IdentityRead> kIdentityRows3(kIdentityRows8, 4);
// Rows 0 to 5, used by model 7.
constexpr std::span<const IdentityRead> kIdentityRows5(kIdentityRows8, 6);
// Model 6 reads its rows 4 and 5 with service reads of 11 bytes.
constexpr IdentityRead kIdentityRowsQM16[] = {{"a0", 10}, {"a1", 10},     {"a2", 10},
                                              {"a3", 10}, {"s11107", 11}, {"s11111", 11}};

// The middle number is the identity row a piece comes from, so it must lie within the
// identityReads of each model using the line. The row labelled "Bus" has to agree with the
// profile's busTypeRow, here 3.
constexpr IdentityField kLineDisplay[] = {
    {"  ", 0, 5},     {"      FW ", 1, 5}, {"    Disp ", 2, 8}, {"    Bus ", 3, 8},
    {"    G ", 4, 5}, {"    SN ", 5, 8},   {"    Date ", 6, 8},
};
// Differs from kLineDisplay only in the label of row 2.
constexpr IdentityField kLineEncoder[] = {
    {"  ", 0, 5},     {"      FW ", 1, 5}, {"    EC ", 2, 8},   {"    Bus ", 3, 8},
    {"    G ", 4, 5}, {"    SN ", 5, 8},   {"    Date ", 6, 8},
};
// The bus stands in row 2 here, one earlier than in the standard line, so busTypeRow is 2 for this
// model.
constexpr IdentityField kLineQM12[] = {
    {"  ", 0, 5}, {"      FW ", 1, 5}, {"    Bus ", 2, 8}, {"    G ", 3, 5}};
constexpr IdentityField kLineQM16[] = {
    {"  ", 0, 6},     {"      FW ", 1, 5}, {"    Bus ", 2, 8},
    {"    G ", 3, 5}, {"     ", 4, 9},     {"     ", 5, 9},
};
constexpr IdentityField kLineQM17[] = {
    {"  ", 0, 8},     {"      FW ", 1, 5}, {"    ", 2, 8},
    {"    G ", 3, 8}, {"    ENC ", 4, 5},  {"     ", 5, 8},
};
// Row 7 is read during identification but has no place in this line; the last piece comes from row
// 8.
constexpr IdentityField kLineQM18[] = {
    {"  ", 0, 5},    {"   FW ", 1, 5}, {"   Disp ", 2, 8}, {"   Bus ", 3, 8},
    {"   G ", 4, 5}, {"   SN ", 5, 8}, {"   Date ", 6, 8}, {"   Opt. ", 8, 8},
};

// ---- parameter read-outs ----

constexpr NumberRange kE0to4[] = {{0, 4}};
constexpr NumberRange kE0to5[] = {{0, 5}};
constexpr NumberRange kEQM18[] = {{0, 5}, {10, 16}};

constexpr NumberRange kGStandard[] = {{0, 5}, {7, 11}, {13, 18}, {24, 34}, {36, 44}};
constexpr NumberRange kGQM12[] = {{0, 5}, {7, 14}};
// Models 4 and 5 read g44 (deceleration) after identification only.
constexpr NumberRange kGQM14[] = {{0, 5},   {7, 11},  {13, 13}, {15, 18}, {24, 25}, {27, 27},
                                  {34, 34}, {39, 39}, {44, 44}, {46, 46}, {48, 52}, {54, 54}};
constexpr NumberRange kGQM14ReRead[] = {{0, 5},   {7, 11},  {13, 13}, {15, 18}, {24, 25}, {27, 27},
                                        {34, 34}, {39, 39}, {46, 46}, {48, 52}, {54, 54}};
constexpr NumberRange kGQM16[] = {{0, 5}, {7, 11}, {13, 17}, {24, 24}, {26, 26}};
constexpr NumberRange kGQM17[] = {{0, 5}, {7, 11}, {13, 24}};
// Control voltage, temperature and motor current.
constexpr NumberRange kLiveGQM17[] = {{19, 20}, {22, 22}};
constexpr NumberRange kGQM18[] = {
    {0, 5},   {7, 11},  {13, 13},   {15, 18},   {25, 25},   {27, 35},
    {39, 39}, {41, 44}, {46, 46},   {48, 52},   {54, 54},   {60, 61},
    {70, 71}, {80, 82}, {100, 106}, {120, 126}, {140, 146}, {160, 160},
};

// ---- parameter file loads ----

// Models 1, 3, 4 and 5 write e5 as well; models 2, 6 and 7 end at e4 (model 7 reads e5 but
// its load leaves it alone).
constexpr std::span<const NumberRange> kFileE0to5 = kE0to5;
constexpr std::span<const NumberRange> kFileE0to4 = kE0to4;
// Ends its fourth range at 33 where the read-out goes to 34: none of the load lists contains g34,
// although several models read it.
constexpr NumberRange kFileGQM11[] = {{0, 5}, {7, 11}, {13, 18}, {24, 33}, {36, 44}};
constexpr NumberRange kFileGQM12[] = {{0, 5}, {7, 11}, {13, 14}};
// Not a copy of the read-out: it also writes numbers that kGQM14 skips, such as g14, g26 and g36.
// Changing one list does not change the other.
constexpr NumberRange kFileGQM14[] = {{0, 5},   {7, 11},  {13, 18}, {24, 33},
                                      {36, 44}, {46, 46}, {48, 52}, {54, 54}};
constexpr NumberRange kFileGQM16[] = {{0, 5}, {7, 11}, {13, 17}, {24, 24}, {26, 27}};
constexpr NumberRange kFileGQM17[] = {{0, 5}, {7, 11}, {13, 13}, {15, 18}, {24, 24}};
constexpr NumberRange kFileEQM18[] = {{0, 5}, {10, 16}};
constexpr NumberRange kFileGQM18[] = {
    {0, 5},   {7, 11},    {13, 13},   {15, 18},   {24, 25},   {27, 33}, {35, 35},
    {39, 39}, {41, 44},   {46, 46},   {48, 52},   {54, 54},   {60, 61}, {70, 71},
    {80, 82}, {100, 106}, {120, 126}, {140, 146}, {160, 160},
};

// ---- poll and diagnosis ----

constexpr ValueRead kNone{};
// b and g leave the fourth member of ValueRead at its default. A read that needs another value
// there is written out in full, as model 7 does for its current.
constexpr ValueRead b(const char* command) {
  return {command, 10, 8};
}
constexpr ValueRead g(const char* command) {
  return {command, 7, 5};
}

// b02 and b04 are absent because the standard profile polls them separately, as voltage and
// current.
constexpr std::array<ValueRead, 3> kLiveDiagnosticsStandard = {b("b00"), b("b01"), b("b03")};

constexpr DiagnosticRead kDiagnosticsStandard[] = {
    {b("b00"), 0}, {b("b01"), 1}, {b("b02"), 2}, {b("b03"), 3}, {b("b04"), 4}};
constexpr DiagnosticRead kDiagnosticsQM14[] = {{b("b00"), 0}, {b("b01"), 1}, {b("b02"), 2},
                                               {b("b03"), 3}, {b("b04"), 4}, {b("b05"), 5}};
// The commands differ from the standard list but the rows keep their meaning: 0, 1 and 3 are the
// live diagnostics, 2 is the voltage and 4 the current.
constexpr DiagnosticRead kDiagnosticsQM16[] = {
    {b("b16"), 0}, {b("b54"), 1}, {b("b53"), 2}, {b("b55"), 3}, {b("b22"), 4}};
// Model 7 shows each value as it arrives; the row numbers only count the reads.
constexpr DiagnosticRead kDiagnosticsQM17[] = {
    {g("g20"), 0}, {g("g19"), 1}, {g("g22"), 2}, {b("b24"), 3}};
// Model 8 has no value behind "b003".
constexpr DiagnosticRead kDiagnosticsQM18[] = {{b("b000"), 0}, {b("b001"), 1}, {b("b002"), 2},
                                               {b("b004"), 4}, {b("b005"), 5}, {b("b006"), 6},
                                               {b("b007"), 7}, {b("b008"), 8}};

constexpr int kTickLimit = 5;
constexpr int kTickLimitQM18 = 10;

// The rows most models share; each model below states where it differs.
constexpr DriveProfile standardProfile() {
  return DriveProfile{
      .modelCode = 0,
      .name = "",
      .picture = C::None,
      .comparedChars = 4,
      .identityReads = kIdentityRows6,
      .identityLine = {},
      .busTypeRow = 3,
      .pcmPage = false,
      .eDigits = 1,
      .gDigits = 2,
      .eReads = kE0to5,
      .gReads = kGStandard,
      .gReReads = kGStandard,
      .decimalValueGReads = {},
      .gReadPhase = P::ReadG,
      .gReReadPhase = P::ReReadG,
      .extendedListItems = false,
      .displayDivisorRow = 44,
      .hasDecelerationRow = false,
      .jogOffsetRow = 27,
      .rotatingPoll = false,
      .shortLiveReplies = false,
      .wholePositionUnits = false,
      .cycleStopsOnlyOnFailure = false,
      .resetFailureAfterStop = false,
      .current = b("b04"),
      .currentResetsDiagRow = true,
      .voltage = b("b02"),
      .liveDiagnostics = kLiveDiagnosticsStandard,
      .diagnosisPhase = P::ReadDiagnostics,
      .diagnosticReads = kDiagnosticsStandard,
      .diagnosisTickLimit = kTickLimit,
      .failureForm = FailureForm::Codes,
      .afterFailureMemoryClear = P::ReadDiagnostics,
      .failureExportHeaderRows = 7,
      .failureExportKnowsEveryCode = false,
      .fileExtension = "Qxx",
      .fileLayout = FileLayout::Short,
      .fileEWrites = kFileE0to5,
      .fileGWrites = kFileGQM11,
      .fileLoadShowsDiagnostics = true,
  };
}

constexpr DriveProfile noModel() {
  // Keeps the standard read-outs and poll values; only identification, failure handling and file
  // writes are taken away.
  DriveProfile p = standardProfile();
  p.identityReads = {};
  p.failureForm = FailureForm::None;
  p.afterFailureMemoryClear = P::Poll;
  // A file is only viewed while no model is identified; nothing is written.
  p.fileEWrites = {};
  // With an empty list lastNumber gives -1 and nextNumber(-1) gives 0, which is already past the
  // end.
  p.fileGWrites = {};
  return p;
}

// Closest to the standard: only the code, name, picture, identity line and file extension are set.
// qm13 is built on this profile, so an override added here applies to model 3 too.
constexpr DriveProfile qm11() {
  DriveProfile p = standardProfile();
  p.modelCode = 1;
  p.name = "QM11";
  p.picture = C::Image3;
  p.identityLine = kLineDisplay;
  p.fileExtension = "Q11";
  return p;
}

constexpr DriveProfile qm12() {
  DriveProfile p = standardProfile();
  p.modelCode = 2;
  p.name = "QM12";
  p.picture = C::Image4;
  p.identityReads = kIdentityRows3;
  p.identityLine = kLineQM12;
  p.busTypeRow = 2;
  p.eReads = kE0to4;
  p.gReads = kGQM12;
  p.gReReads = kGQM12;
  p.shortLiveReplies = true;
  p.wholePositionUnits = true;
  // Model 2 measures neither current nor voltage and keeps no diagnostic values.
  p.current = kNone;
  p.voltage = kNone;
  p.diagnosisPhase = P::ReadFailureLetters;
  // Must stay in step with diagnosisPhase: with no values to read, diagnosis starts at the failure
  // letters instead of the diagnostic reads.
  p.diagnosticReads = {};
  p.failureForm = FailureForm::Letters;
  p.afterFailureMemoryClear = P::ReadFailureLetters;
  p.failureExportHeaderRows = 4;
  p.fileExtension = "Q12";
  p.fileEWrites = kFileE0to4;
  p.fileGWrites = kFileGQM12;
  p.fileLoadShowsDiagnostics = false;
  return p;
}

constexpr DriveProfile qm13() {
  DriveProfile p = qm11();
  p.modelCode = 3;
  p.name = "QM13";
  p.picture = C::Image5;
  p.fileExtension = "Q13";
  return p;
}

// Also the base of qm15, which changes nothing but code, name, picture and file extension.
constexpr DriveProfile qm14() {
  DriveProfile p = standardProfile();
  p.modelCode = 4;
  p.name = "QM14";
  p.picture = C::Image6;
  p.identityLine = kLineEncoder;
  p.gReads = kGQM14;
  p.gReReads = kGQM14ReRead;
  // Row 44, the standard place of the display divisor, holds the deceleration on models 4 and 5;
  // -1 is no valid row number.
  p.displayDivisorRow = -1;
  p.hasDecelerationRow = true;
  p.wholePositionUnits = true;
  p.diagnosticReads = kDiagnosticsQM14;
  p.fileExtension = "Q14";
  p.fileGWrites = kFileGQM14;
  return p;
}

constexpr DriveProfile qm15() {
  DriveProfile p = qm14();
  p.modelCode = 5;
  p.name = "QM15";
  p.picture = C::Image7;
  p.fileExtension = "Q15";
  return p;
}

constexpr DriveProfile qm16() {
  DriveProfile p = standardProfile();
  p.modelCode = 6;
  p.name = "QM16LV";
  p.picture = C::Image8;
  // The length of "QM16LV". Each model's value matches its name: four for names like "QM11", six
  // for this one and "QM17TS".
  p.comparedChars = 6;
  p.identityReads = kIdentityRowsQM16;
  p.identityLine = kLineQM16;
  p.busTypeRow = 2;
  p.eReads = kE0to4;
  p.gReads = kGQM16;
  p.gReReads = kGQM16;
  // The read-out of this model contains g26 but not g27, the standard row.
  p.jogOffsetRow = 26;
  p.rotatingPoll = true;
  p.shortLiveReplies = true;
  p.wholePositionUnits = true;
  p.cycleStopsOnlyOnFailure = true;
  p.resetFailureAfterStop = true;
  p.current = b("b22");
  p.voltage = b("b53");
  // Replaces all three entries, since this model keeps these values under other b numbers than the
  // standard.
  p.liveDiagnostics = {b("b16"), b("b54"), b("b55")};
  p.diagnosticReads = kDiagnosticsQM16;
  p.failureForm = FailureForm::CodesBehindTavonBus;
  p.afterFailureMemoryClear = P::Poll;
  p.failureExportHeaderRows = 4;
  p.failureExportKnowsEveryCode = true;
  p.fileExtension = "Q16";
  p.fileEWrites = kFileE0to4;
  p.fileGWrites = kFileGQM16;
  p.fileLoadShowsDiagnostics = false;
  return p;
}

constexpr DriveProfile qm17() {
  DriveProfile p = standardProfile();
  p.modelCode = 7;
  p.name = "QM17TS";
  p.picture = C::Image9;
  p.comparedChars = 6;
  p.identityReads = kIdentityRows5;
  p.identityLine = kLineQM17;
  p.busTypeRow = 2;
  p.gReads = kGQM17;
  p.gReReads = kGQM17;
  p.decimalValueGReads = kLiveGQM17;
  p.rotatingPoll = true;
  p.shortLiveReplies = true;
  p.wholePositionUnits = true;
  p.cycleStopsOnlyOnFailure = true;
  // The current is also one of the diagnosis reads: it goes out without a purge and
  // leaves the diagnosis counter alone.
  p.current = {"g22", 7, 5, false};
  p.currentResetsDiagRow = false;
  p.voltage = g("g19");
  p.liveDiagnostics = {g("g20"), g("g19"), b("b03")};
  p.diagnosisPhase = P::ReadDiagnosticsModel7;
  p.diagnosticReads = kDiagnosticsQM17;
  p.failureForm = FailureForm::Letters;
  p.afterFailureMemoryClear = P::Poll;
  p.fileExtension = "Q17";
  p.fileEWrites = kFileE0to4;
  p.fileGWrites = kFileGQM17;
  p.fileLoadShowsDiagnostics = false;
  return p;
}

constexpr DriveProfile qm18() {
  DriveProfile p = standardProfile();
  p.modelCode = 8;
  p.name = "QM18";
  p.picture = C::Image12;
  p.identityReads = kIdentityRows8;
  p.identityLine = kLineQM18;
  p.pcmPage = true;
  // Wide enough for the highest numbers in its ranges, e16 and g160; the standard widths of one
  // and two digits would not hold them.
  p.eDigits = 2;
  p.gDigits = 3;
  p.eReads = kEQM18;
  p.gReads = kGQM18;
  p.gReReads = kGQM18;
  p.gReadPhase = P::ReadGModel8;
  p.gReReadPhase = P::ReReadGModel8;
  p.extendedListItems = true;
  // Row 35 is part of this model's read-out and of its file load.
  p.displayDivisorRow = 35;
  p.hasDecelerationRow = true;
  p.current = b("b004");
  p.voltage = b("b002");
  p.liveDiagnostics = {b("b000"), b("b001"), kNone};  // no battery
  p.diagnosisPhase = P::ReadDiagnosticsModel8;
  p.diagnosticReads = kDiagnosticsQM18;
  p.diagnosisTickLimit = kTickLimitQM18;
  p.afterFailureMemoryClear = P::Poll;
  p.failureExportKnowsEveryCode = true;
  p.fileExtension = "Q18";
  p.fileLayout = FileLayout::Long;
  p.fileEWrites = kFileEQM18;
  p.fileGWrites = kFileGQM18;
  return p;
}

// The position is the model code, because driveProfile indexes the array directly.
constexpr DriveProfile kProfiles[] = {noModel(), qm11(), qm12(), qm13(), qm14(),
                                      qm15(),    qm16(), qm17(), qm18()};

// Stops the build when an entry is out of place or has kept a copied code, for instance a profile
// derived from qm11 without its own modelCode.
static_assert([] {
  // A further model needs this bound raised, and also the upper limit of 8 in driveProfile.
  for (int code = 0; code < 9; ++code)
    if (kProfiles[code].modelCode != code) return false;
  return true;
}());

}  // namespace

const DriveProfile& driveProfile(int modelCode) {
  // Codes such as -1, 0 or 9 get the no-model entry, so callers always receive a usable reference.
  if (modelCode < 1 || modelCode > 8) return kProfiles[0];
  return kProfiles[modelCode];
}

std::span<const DriveProfile> identifiableModels() {
  // Drops entry 0, which has an empty name and nothing to identify; the first element is therefore
  // model 1.
  return std::span<const DriveProfile>(kProfiles).subspan(1);
}

const char* modelName(int modelCode) {
  // An unknown code yields the empty string of entry 0, not null.
  return driveProfile(modelCode).name;
}

const IdentityRead* identityRead(const DriveProfile& profile, int row) {
  // Null marks the end of the rows: model 2 has rows 0 to 3, so row 4 gives null. The size is cast
  // to int to keep the comparison signed.
  if (row < 0 || row >= static_cast<int>(profile.identityReads.size())) return nullptr;
  return &profile.identityReads[row];
}

int lastIdentityRow(const DriveProfile& profile) {
  // -1 when the profile has no identity reads.
  return static_cast<int>(profile.identityReads.size()) - 1;
}

// Gives the number to read or write after n, skipping the gaps; start with -1 to get the first. In
// kGStandard, 4 leads to 5, 5 leads to 7 because 6 lies in no range, and 44 leads to 45, which is
// past the end.
int nextNumber(std::span<const NumberRange> reads, int n) {
  for (const NumberRange& range : reads) {
    if (n + 1 >= range.first && n + 1 <= range.last) return n + 1;
    // n + 1 fell into a gap, or n lies before the first range; since ranges ascend, this start is
    // the nearest number left.
    if (range.first > n) return range.first;
  }
  // Beyond both n and the last number, so a loop that compares with lastNumber ends and cannot
  // step back.
  return std::max(n, lastNumber(reads)) + 1;
}

int lastNumber(std::span<const NumberRange> reads) {
  // Relies on ascending order, where the final range holds the highest number.
  return reads.empty() ? -1 : reads.back().last;
}

bool inRanges(std::span<const NumberRange> ranges, int number) {
  return std::any_of(ranges.begin(), ranges.end(), [number](const NumberRange& r) {
    return number >= r.first && number <= r.last;
  });
}

}  // namespace kinexa
