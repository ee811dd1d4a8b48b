#include "params/display.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "params/store.h"
#include "profile/drive_profile.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

using C = ControlId;

struct FieldRow {
  int number;
  ControlId field;
};

// A read-only field and, where the parameter is a choice, its list (Count: none).
struct GRow {
  int number;
  ControlId field;
  ControlId list;
};

constexpr FieldRow kEFields[] = {
    {0, C::Memo2},    {1, C::Memo4},    {2, C::Memo5},    {3, C::Memo6},    {4, C::Memo7},
    {5, C::Memo8},    {10, C::Memo96},  {11, C::Memo111}, {12, C::Memo119}, {13, C::Memo127},
    {14, C::Memo135}, {15, C::Memo143}, {16, C::Memo151},
};

constexpr GRow kGRowsBeforeUnit[] = {
    {0, C::Memo9, C::None},   {1, C::Memo10, C::None},  {2, C::Memo11, C::None},
    {3, C::Memo12, C::None},  {4, C::Memo13, C::None},  {5, C::Memo14, C::None},
    {7, C::Memo15, C::None},  {8, C::Memo16, C::None},  {9, C::Memo17, C::None},
    {10, C::Memo18, C::None}, {11, C::Memo19, C::None}, {12, C::Memo48, C::None},
    {13, C::Memo20, C::None},
};

// Rows 14 to 43; Memo29 (row 27) is handled apart, model 6 keeps its jog-2 offset in 26.
constexpr GRow kGRowsMain[] = {
    {14, C::Memo21, C::None},       {15, C::Memo22, C::ComboBox9},  {16, C::Memo23, C::ComboBox8},
    {17, C::Memo24, C::None},       {18, C::Memo25, C::None},       {24, C::Memo26, C::None},
    {25, C::Memo27, C::ComboBox6},  {26, C::Memo28, C::None},       {28, C::Memo30, C::ComboBox14},
    {29, C::Memo31, C::None},       {30, C::Memo32, C::ComboBox11}, {31, C::Memo33, C::ComboBox3},
    {32, C::Memo3, C::ComboBox4},   {33, C::Memo34, C::ComboBox13}, {34, C::Memo35, C::None},
    {36, C::Memo80, C::ComboBox17}, {37, C::Memo81, C::ComboBox18}, {38, C::Memo82, C::ComboBox19},
    {39, C::Memo36, C::ComboBox10}, {40, C::Memo37, C::ComboBox7},  {41, C::Memo38, C::None},
    {42, C::Memo39, C::ComboBox15}, {43, C::Memo40, C::ComboBox12},
};

// The digital output and inputs: lists without a field.
constexpr GRow kIoLists[] = {
    {46, C::None, C::ComboBox25}, {48, C::None, C::ComboBox26}, {49, C::None, C::ComboBox27},
    {50, C::None, C::ComboBox28}, {51, C::None, C::ComboBox29}, {52, C::None, C::ComboBox30},
};

// Model 8's PCM sets, load trigger, current limits and generic mapped parameter.
constexpr GRow kGRowsPcmAndLimits[] = {
    {100, C::Memo97, C::None},  {101, C::Memo110, C::None}, {102, C::Memo118, C::None},
    {103, C::Memo126, C::None}, {104, C::Memo134, C::None}, {105, C::Memo142, C::None},
    {106, C::Memo150, C::None}, {120, C::Memo98, C::None},  {121, C::Memo109, C::None},
    {122, C::Memo117, C::None}, {123, C::Memo125, C::None}, {124, C::Memo133, C::None},
    {125, C::Memo141, C::None}, {126, C::Memo149, C::None}, {140, C::Memo99, C::None},
    {141, C::Memo108, C::None}, {142, C::Memo116, C::None}, {143, C::Memo124, C::None},
    {144, C::Memo132, C::None}, {145, C::Memo140, C::None}, {146, C::Memo148, C::None},
    {70, C::Memo155, C::None},  {71, C::Memo156, C::None},  {80, C::Memo157, C::None},
    {81, C::Memo158, C::None},  {82, C::Memo159, C::None},  {160, C::Memo165, C::ComboBox35},
};

// Input polarities (row 54, bit k = input k+1 low active) and the six services of the
// bus module (row 61), one list per bit.
constexpr ControlId kInputPolarityLists[] = {C::ComboBox31, C::ComboBox32, C::ComboBox33,
                                             C::ComboBox34};
constexpr ControlId kServiceLists[] = {C::ComboBox36, C::ComboBox37, C::ComboBox38,
                                       C::ComboBox39, C::ComboBox40, C::ComboBox41};

constexpr int kUnitRow = 13;
constexpr int kDecimalsRow = 32;
constexpr int kOutputPolarityRow = 48;
constexpr int kInputPolarityRow = 54;
constexpr int kServicesRow = 61;

const char* gRow(const Kinexa& k, int number) {
  return k.params.gRows[number].data();
}

void showText(Kinexa& k, Family family, int number, ControlId field) {
  k.window.setCaption(field, rowText(k.params, family, number));
}

// An index outside the list's items leaves it with no selection.
void showIndex(Kinexa& k, int number, ControlId list) {
  k.window.setItemIndex(list, rowValue(k.params, Family::G, number));
}

void showRows(Kinexa& k, std::span<const GRow> rows, bool texts, bool lists) {
  for (const GRow& row : rows) {
    if (texts && row.field != C::None) showText(k, Family::G, row.number, row.field);
    if (lists && row.list != C::None) showIndex(k, row.number, row.list);
  }
}

// The bit field in the fourth and fifth characters of a row, one list per bit.
void showBits(Kinexa& k, int number, std::span<const ControlId> lists) {
  const char* row = gRow(k, number);
  const std::int32_t bits = rowNumber(std::string_view(row + 3, 2));
  for (std::size_t bit = 0; bit < lists.size(); ++bit)
    k.window.setItemIndex(lists[bit], static_cast<int>((bits >> bit) & 1));
}

// Every list selects the item of its row's value; an index outside the list's items
// leaves it with no selection.
void showListSelections(Kinexa& k) {
  showRows(k, kGRowsMain, false, true);
  const int divisorRow = driveProfile(k.link.modelCode).displayDivisorRow;
  if (divisorRow >= 0) showIndex(k, divisorRow, C::ComboBox5);
  showRows(k, kIoLists, false, true);
  // The output polarity follows the last digit alone, so "00010" selects item 0.
  const char polarity = gRow(k, kOutputPolarityRow)[4];
  if (polarity == '0' || polarity == '1') k.window.setItemIndex(C::ComboBox26, polarity - '0');
  showBits(k, kInputPolarityRow, kInputPolarityLists);
  showIndex(k, 160, C::ComboBox35);
  showBits(k, kServicesRow, kServiceLists);
}

}  // namespace

void showEParameters(Kinexa& k) {
  for (const FieldRow& row : kEFields) showText(k, Family::E, row.number, row.field);
  const ParameterStore& store = k.params;
  if (store.hasTargetReadBack) {
    const auto& target = store.targetReadBack;
    k.window.setCaption(C::Memo2,
                        std::string(target.data(), std::find(target.begin(), target.end(), '\0')));
  }
}

void showTargetReadBack(Kinexa& k) {
  ParameterStore& store = k.params;
  std::copy_n(k.exchange.replyBuffer.begin(), kEValueSize, store.targetReadBack.begin());
  store.hasTargetReadBack = true;
  const auto& target = store.targetReadBack;
  k.window.setCaption(C::Memo2,
                      std::string(target.data(), std::find(target.begin(), target.end(), '\0')));
}

void showGParameters(Kinexa& k) {
  const DriveProfile& profile = driveProfile(k.link.modelCode);
  showRows(k, kGRowsBeforeUnit, true, false);
  k.window.setCaption(C::Label68, rowValue(k.params, Family::G, kUnitRow) != 0 ? "mm" : "Inkr.");
  showRows(k, kGRowsMain, true, false);
  showText(k, Family::G, profile.jogOffsetRow, C::Memo29);
  if (profile.displayDivisorRow >= 0) showText(k, Family::G, profile.displayDivisorRow, C::Memo41);
  if (profile.hasDecelerationRow) showText(k, Family::G, 44, C::Memo167);
  showRows(k, kGRowsPcmAndLimits, true, false);
  showText(k, Family::G, kServicesRow, C::Memo166);
  // Taken as it is: a row never read or refused gives a value outside 0 to 4, which the
  // position display deals with.
  k.params.positionDecimals = static_cast<unsigned char>(gRow(k, kDecimalsRow)[4]) - '0';
  showListSelections(k);
}

}  // namespace kinexa
