/*
 * Puts the window's captions and choice-list items into the language of the settings. Constant
 * tables pair controls with text entries; applyLanguage walks through them in a fixed order and
 * looks each entry up through tableText. Choice lists are emptied and refilled, with items that
 * can depend on the drive model, so their selection is set again afterwards: from the parameter
 * rows in k.params, or from the settings for the language list. The outcome follows from the
 * settings, the link state and the parameter store, so running it again picks up a change in any
 * of them.
 */
#include "app/texts.h"

#include <string>
#include <string_view>
#include <vector>

#include "app/window_design.h"
#include "params/store.h"
#include "profile/drive_profile.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

using C = ControlId;
using T = TextEntry;

// Serves controls with a single text. Lists and radio groups have plain arrays of entries for
// their items, because there the position carries the meaning.
struct Caption {
  ControlId control;
  TextEntry entry;
};

// Captions in the order they are written.
constexpr Caption kMainPages[] = {
    {C::TabSheet1, T::TabSheet1}, {C::TabSheet2, T::TabSheet2}, {C::TabSheet3, T::TabSheet3},
    {C::TabSheet4, T::TabSheet4}, {C::TabSheet5, T::TabSheet5}, {C::TabSheet6, T::TabSheet6},
};

constexpr Caption kFirstPageTexts[] = {
    {C::Label4, T::Label4},   {C::Label51, T::Label51}, {C::Label67, T::Label67},
    {C::Label7, T::Label7},   {C::Label52, T::Label52}, {C::Button3, T::Button3},
    {C::Button4, T::Button4}, {C::Button5, T::Button5}, {C::Button32, T::Button32},
};

// The operator's choice in a radio group is an item's position, so the order of these entries must
// fit the code that reads the choice.
constexpr TextEntry kRadioGroup1Items[] = {T::RadioGroup1Item0, T::RadioGroup1Item1};
constexpr TextEntry kRadioGroup2Items[] = {T::RadioGroup2Item0, T::RadioGroup2Item1,
                                           T::RadioGroup2Item2};
constexpr TextEntry kRadioGroup3Items[] = {T::RadioGroup3Item0, T::RadioGroup3Item1};

constexpr Caption kGroupsAndChecks[] = {
    {C::GroupBox1, T::GroupBox1}, {C::Button44, T::Button44},   {C::RadioGroup4, T::RadioGroup4},
    {C::CheckBox1, T::CheckBox1}, {C::CheckBox2, T::CheckBox2},
};

constexpr Caption kDiagnosisTexts[] = {
    {C::Label42, T::Label42},   {C::Label47, T::Label47},   {C::Label48, T::Label48},
    {C::Label49, T::Label49},   {C::Label50, T::Label50},   {C::Label39, T::Label39},
    {C::Button33, T::Button33}, {C::Button43, T::Button43}, {C::Button34, T::Button34},
};

constexpr Caption kSettingsTexts[] = {
    {C::Label1, T::Label1},     {C::Label2, T::Label2},     {C::Button35, T::Button35},
    {C::Button36, T::Button36}, {C::Button37, T::Button37}, {C::Button38, T::Button38},
    {C::Button39, T::Button39}, {C::Button40, T::Button40}, {C::Button41, T::Button41},
    {C::Button42, T::Button42}, {C::Button88, T::Button88},
};

constexpr Caption kParameterLabels[] = {
    {C::Label8, T::Label8},   {C::Label9, T::Label9},   {C::Label10, T::Label10},
    {C::Label12, T::Label12}, {C::Label5, T::Label5},   {C::Label24, T::Label24},
    {C::Label22, T::Label22}, {C::Label23, T::Label23}, {C::Label37, T::Label37},
    {C::Label41, T::Label41}, {C::Label27, T::Label27}, {C::Label21, T::Label21},
    {C::Label28, T::Label28}, {C::Label29, T::Label29}, {C::Label30, T::Label30},
    {C::Label16, T::Label16}, {C::Label17, T::Label17}, {C::Label18, T::Label18},
    {C::Label25, T::Label25}, {C::Label31, T::Label31}, {C::Label32, T::Label32},
    {C::Label44, T::Label44}, {C::Label19, T::Label19}, {C::Label20, T::Label20},
    {C::Label11, T::Label11}, {C::Label26, T::Label26}, {C::Label43, T::Label43},
    {C::Label33, T::Label33}, {C::Label13, T::Label13}, {C::Label14, T::Label14},
    {C::Label15, T::Label15}, {C::Label45, T::Label45}, {C::Label34, T::Label34},
    {C::Label46, T::Label46}, {C::Label35, T::Label35}, {C::Label36, T::Label36},
    {C::Label40, T::Label40}, {C::Label38, T::Label38}, {C::Label69, T::Label69},
    {C::Label70, T::Label70}, {C::Label71, T::Label71},
};

// The six print buttons share one entry, so a change to its text reaches all of them.
constexpr Caption kPrintAndPageLabels[] = {
    {C::BitBtn1, T::PrintButton}, {C::BitBtn2, T::PrintButton}, {C::BitBtn3, T::PrintButton},
    {C::BitBtn4, T::PrintButton}, {C::BitBtn5, T::PrintButton}, {C::BitBtn6, T::PrintButton},
    {C::Label79, T::Label79},     {C::Label109, T::Label109},   {C::Label110, T::Label110},
    {C::Label111, T::Label111},   {C::Label112, T::Label112},   {C::Label113, T::Label113},
    {C::Label123, T::Label123},   {C::Label124, T::Label124},   {C::Label125, T::Label125},
    {C::Label126, T::Label126},   {C::Label127, T::Label127},   {C::Label128, T::Label128},
    {C::Label129, T::Label129},   {C::Label130, T::Label130},   {C::Label131, T::Label131},
    {C::Label132, T::Label132},
};

constexpr Caption kSubPagesAndServiceLabels[] = {
    {C::TabSheet7, T::TabSheet7},   {C::TabSheet8, T::TabSheet8},   {C::TabSheet9, T::TabSheet9},
    {C::TabSheet10, T::TabSheet10}, {C::TabSheet11, T::TabSheet11}, {C::TabSheet12, T::TabSheet12},
    {C::TabSheet13, T::TabSheet13}, {C::Label114, T::Label114},     {C::Label166, T::Label166},
    {C::Label167, T::Label167},     {C::Label168, T::Label168},     {C::Label169, T::Label169},
    {C::Label170, T::Label170},     {C::Label171, T::Label171},     {C::Label172, T::Label172},
    {C::Label173, T::Label173},
};

constexpr Caption kBusLabels[] = {
    {C::Label174, T::Label174}, {C::Label176, T::Label176}, {C::Label177, T::Label177},
    {C::Label178, T::Label178}, {C::Label179, T::Label179}, {C::Label180, T::Label180},
    {C::Label181, T::Label181},
};

// Position, acceleration, velocity and deceleration of PCM sets 1 to 7, page by page.
constexpr Caption kPcmLabels[] = {
    {C::Label133, T::Label133}, {C::Label139, T::Label139}, {C::Label140, T::Label140},
    {C::Label141, T::Label141}, {C::Label142, T::Label142}, {C::Label143, T::Label143},
    {C::Label144, T::Label144}, {C::Label145, T::Label145}, {C::Label146, T::Label146},
    {C::Label147, T::Label147}, {C::Label148, T::Label148}, {C::Label149, T::Label149},
    {C::Label150, T::Label150}, {C::Label151, T::Label151}, {C::Label152, T::Label152},
    {C::Label153, T::Label153}, {C::Label154, T::Label154}, {C::Label155, T::Label155},
    {C::Label156, T::Label156}, {C::Label157, T::Label157}, {C::Label158, T::Label158},
    {C::Label159, T::Label159}, {C::Label160, T::Label160}, {C::Label161, T::Label161},
    {C::Label162, T::Label162}, {C::Label163, T::Label163}, {C::Label164, T::Label164},
    {C::Label165, T::Label165},
};

// Items of the choice lists.
constexpr TextEntry kLanguageItems[] = {T::ComboBox1Item0, T::ComboBox1Item1};
// In this and the following item tables an entry's position is the index that applyLanguage
// selects from a parameter row. Reordering entries, or inserting one in the middle, would show a
// different text for the same stored value.
constexpr TextEntry kComboBox5Items[] = {T::ComboBox5Item0, T::ComboBox5Item1};
constexpr TextEntry kComboBox8Items[] = {T::ComboBox8Item0, T::ComboBox8Item1, T::ComboBox8Item2};
constexpr TextEntry kComboBox9Items[] = {T::ComboBox9Item0, T::ComboBox9Item1};
constexpr TextEntry kComboBox10Items[] = {T::ComboBox10Item0, T::ComboBox10Item1};
constexpr TextEntry kComboBox14Items[] = {T::ComboBox14Item0, T::ComboBox14Item1};
constexpr TextEntry kComboBox15Items[] = {T::ComboBox15Item0, T::ComboBox15Item1};
constexpr TextEntry kComboBox12Items[] = {
    T::ComboBox12Item0, T::ComboBox12Item1, T::ComboBox12Item2, T::ComboBox12Item3,
    T::ComboBox12Item4, T::ComboBox12Item5, T::ComboBox12Item6, T::ComboBox12Item7,
};
// Used in place of kComboBox12Items when the profile has extendedListItems: ten items instead of
// eight. It is a complete table and not a set of extras, so a change to a common item has to be
// made in both.
constexpr TextEntry kComboBox12Model8Items[] = {
    T::ComboBox12Model8Item0, T::ComboBox12Model8Item1, T::ComboBox12Model8Item2,
    T::ComboBox12Model8Item3, T::ComboBox12Model8Item4, T::ComboBox12Model8Item5,
    T::ComboBox12Model8Item6, T::ComboBox12Model8Item7, T::ComboBox12Model8Item8,
    T::ComboBox12Model8Item9,
};
constexpr TextEntry kComboBox13Items[] = {T::ComboBox13Item0, T::ComboBox13Item1,
                                          T::ComboBox13Item2};
constexpr TextEntry kComboBox17Items[] = {T::ComboBox17Item0, T::ComboBox17Item1};
constexpr TextEntry kComboBox18Items[] = {T::ComboBox18Item0, T::ComboBox18Item1};
constexpr TextEntry kComboBox19Items[] = {T::ComboBox19Item0, T::ComboBox19Item1};
// The model-8 lists are the common items followed by the extras.
constexpr TextEntry kOutputFunctions[] = {
    T::ComboBox25Item0, T::ComboBox25Item1, T::ComboBox25Item2,
    T::ComboBox25Item3, T::ComboBox25Item4, T::ComboBox25Item5,
};
// Models without the extended lists get entries 0 to 3 of the six, so the extras must stay at the
// end of the table.
constexpr int kCommonOutputFunctions = 4;
constexpr TextEntry kInputFunctions[] = {
    T::InputFunction0,  T::InputFunction1,  T::InputFunction2,  T::InputFunction3,
    T::InputFunction4,  T::InputFunction5,  T::InputFunction6,  T::InputFunction7,
    T::InputFunction8,  T::InputFunction9,  T::InputFunction10, T::InputFunction11,
    T::InputFunction12, T::InputFunction13, T::InputFunction14, T::InputFunction15,
};
// Entries 0 to 11 go to each model; 12 to 15 are added only with extendedListItems.
constexpr int kCommonInputFunctions = 12;
constexpr TextEntry kPolarities[] = {T::Polarity0, T::Polarity1};
constexpr TextEntry kComboBox35Items[] = {
    T::ComboBox35Item0, T::ComboBox35Item1, T::ComboBox35Item2,
    T::ComboBox35Item3, T::ComboBox35Item4, T::ComboBox35Item5,
    T::ComboBox35Item6, T::ComboBox35Item7, T::ComboBox35Item8,
};

// The input function lists and the g-rows that select their items.
struct RowList {
  ControlId control;
  // Row number within Family::G, as gValue takes it; the value of that row becomes the selected
  // index.
  int row;
};
constexpr RowList kInputFunctionLists[] = {
    {C::ComboBox27, 49}, {C::ComboBox28, 50}, {C::ComboBox29, 51}, {C::ComboBox30, 52}};

// The input polarity lists, one bit of g-row 54 each.
constexpr ControlId kInputPolarityLists[] = {C::ComboBox31, C::ComboBox32, C::ComboBox33,
                                             C::ComboBox34};

// The tables hold entries and not strings, so one pass serves either language: the text is looked
// up through the aggregate at the time of the call.
void setCaptions(Kinexa& k, std::span<const Caption> captions) {
  for (const Caption& c : captions) k.window.setCaption(c.control, tableText(k, c.entry));
}

// Builds the complete list of strings, since setItems takes all items at once. The order of the
// entries becomes the order of the items.
std::vector<std::string> itemTexts(const Kinexa& k, std::span<const TextEntry> items) {
  std::vector<std::string> texts;
  texts.reserve(items.size());
  for (TextEntry entry : items) texts.emplace_back(tableText(k, entry));
  return texts;
}

// A radio group's caption and item texts; its selection (and so its click handler) is
// left alone.
void setRadioGroup(Kinexa& k, ControlId group, TextEntry caption,
                   std::span<const TextEntry> items) {
  // Caption and items are set separately, and no index is set afterwards, unlike in fillAndSelect.
  k.window.setCaption(group, tableText(k, caption));
  k.window.setItems(group, itemTexts(k, items));
}

// Empties a list as the window library does (items and shown text), then fills it.
void fillList(Kinexa& k, ControlId list, std::span<const TextEntry> items) {
  k.window.setItems(list, {});
  // The shown text is cleared on its own, apart from the items. Otherwise a text in the former
  // language could stay in view when no item is selected after the refill.
  k.window.setCaption(list, std::string());
  k.window.setItems(list, itemTexts(k, items));
}

// Setting the index from code fires no change handler; an index outside the list leaves
// it without a selection.
void fillAndSelect(Kinexa& k, ControlId list, std::span<const TextEntry> items, int index) {
  // Filling has to come first, because the index refers to the new items.
  fillList(k, list, items);
  k.window.setItemIndex(list, index);
}

// For rows whose value is itself an item index. Rows 48 and 54 carry polarity bits and are decoded
// separately in applyLanguage.
int gValue(const Kinexa& k, int row) {
  return rowValue(k.params, Family::G, row);
}

// The value of the two-character text formed by the 4th and 5th characters of a g-row.
int twoDigitValue(const Kinexa& k, int row) {
  const auto& bytes = k.params.gRows[row];
  // The view covers offsets 3 and 4 only, so characters after them do not influence the number and
  // no terminator is needed.
  return rowNumber(std::string_view(bytes.data() + 3, 2));
}

// N is deduced from the table, so `all` gives its full length without a second constant: for
// kInputFunctions 16 entries, otherwise the first 12. The span points into the table, so the table
// must have static storage, and `count` must not exceed N.
template <std::size_t N>
std::span<const TextEntry> firstItems(const TextEntry (&items)[N], int count, bool all) {
  return std::span<const TextEntry>(items, all ? N : static_cast<std::size_t>(count));
}

}  // namespace

// Model, parameter rows and language are read anew on each call, so call it after they have
// changed, not before. The profile is used without a check, which relies on driveProfile giving
// one for whatever model code the link holds.
void applyLanguage(Kinexa& k) {
  WindowModel& w = k.window;
  // The dialogs are told the language separately, since their texts are not in the tables written
  // below.
  k.dialogs->setLanguage(k.settings.languageIndex);
  const DriveProfile& profile = driveProfile(k.link.modelCode);
  // The choice of the longer lists hangs on a profile flag and not on the model number, so a
  // further model with these items needs only its profile set.
  const bool model8 = profile.extendedListItems;
  // A model without the display divisor has its deceleration in row 44, which the list
  // then selects from.
  const int divisorRow = profile.displayDivisorRow >= 0 ? profile.displayDivisorRow : 44;

  setCaptions(k, kMainPages);
  setCaptions(k, kFirstPageTexts);
  // Radio groups are handled apart from the caption tables because they need item texts as well.
  // The operator's present choice is not set again here.
  setRadioGroup(k, C::RadioGroup1, T::RadioGroup1, kRadioGroup1Items);
  setRadioGroup(k, C::RadioGroup2, T::RadioGroup2, kRadioGroup2Items);
  setRadioGroup(k, C::RadioGroup3, T::RadioGroup3, kRadioGroup3Items);
  setCaptions(k, kGroupsAndChecks);
  setCaptions(k, kDiagnosisTexts);
  setCaptions(k, kSettingsTexts);
  setCaptions(k, kParameterLabels);

  // The language list shows the language in use, also for a damaged index.
  fillAndSelect(k, C::ComboBox1, kLanguageItems, textColumn(k.settings.languageIndex));
  // Row 0 would count as a real divisor row, since only a negative displayDivisorRow leads to row
  // 44.
  fillAndSelect(k, C::ComboBox5, kComboBox5Items, gValue(k, divisorRow));
  // The stored value is the index: 2 in row 16 selects the third item, while 3 is beyond this list
  // of three and leaves nothing selected.
  fillAndSelect(k, C::ComboBox8, kComboBox8Items, gValue(k, 16));
  fillAndSelect(k, C::ComboBox9, kComboBox9Items, gValue(k, 15));
  fillAndSelect(k, C::ComboBox10, kComboBox10Items, gValue(k, 39));
  fillAndSelect(k, C::ComboBox14, kComboBox14Items, gValue(k, 28));
  fillAndSelect(k, C::ComboBox15, kComboBox15Items, gValue(k, 42));
  // The span is spelled out because the two tables are arrays of different length, 10 and 8, which
  // the conditional operator could not bring to a common type by itself.
  fillAndSelect(k, C::ComboBox12,
                model8 ? std::span<const TextEntry>(kComboBox12Model8Items) : kComboBox12Items,
                gValue(k, 43));
  fillAndSelect(k, C::ComboBox13, kComboBox13Items, gValue(k, 33));
  fillAndSelect(k, C::ComboBox17, kComboBox17Items, gValue(k, 36));
  fillAndSelect(k, C::ComboBox18, kComboBox18Items, gValue(k, 37));
  fillAndSelect(k, C::ComboBox19, kComboBox19Items, gValue(k, 38));

  setCaptions(k, kPrintAndPageLabels);

  // The value 4 or 5 in row 46 finds its item only with the extended list; with the four common
  // items it leaves no selection.
  fillAndSelect(k, C::ComboBox25, firstItems(kOutputFunctions, kCommonOutputFunctions, model8),
                gValue(k, 46));
  // The four lists share one item table and differ only in their row, from 49 for ComboBox27 to 52
  // for ComboBox30.
  for (const RowList& list : kInputFunctionLists)
    fillAndSelect(k, list.control, firstItems(kInputFunctions, kCommonInputFunctions, model8),
                  gValue(k, list.row));
  // The polarity lists are all filled before any of them is selected.
  fillList(k, C::ComboBox26, kPolarities);
  for (ControlId list : kInputPolarityLists) fillList(k, list, kPolarities);
  // Tests the lowest bit of the row's fifth character directly, without converting the text: '0'
  // is 0x30 and gives 0, '1' is 0x31 and gives 1.
  w.setItemIndex(C::ComboBox26, k.params.gRows[48][4] & 1);
  const int inputPolarities = twoDigitValue(k, 54);
  // Bit 0 belongs to ComboBox31 and bit 3 to ComboBox34. The value 5, binary 0101, selects item 1
  // in ComboBox31 and ComboBox33 and item 0 in the other two.
  for (int bit = 0; bit < 4; ++bit)
    w.setItemIndex(kInputPolarityLists[bit], (inputPolarities >> bit) & 1);

  setCaptions(k, kSubPagesAndServiceLabels);
  // With nine items, the values 0 to 8 in row 160 select one; this list is the same for each
  // model.
  fillAndSelect(k, C::ComboBox35, kComboBox35Items, gValue(k, 160));
  setCaptions(k, kBusLabels);
  setCaptions(k, kPcmLabels);

  // A read-out can apply the texts while the terminal is starting: the button keeps saying
  // what it does.
  w.setCaption(C::Button51,
               tableText(k, k.link.terminalMode != 0 ? T::TerminalStop : T::TerminalStart));
}

}  // namespace kinexa
