// Controls of the pages "Diagramme" (TabSheet3), "Diagnose / Fehler" (TabSheet5),
// "Zyklus" (TabSheet4) and "Einstellungen" (TabSheet6).
#include "app/window_design.h"

namespace kinexa {

namespace {

using C = ControlId;
using K = ControlKind;

// A control's id and its window name, spelled once.
#define ID(name) C::name, #name

// Colours of the diagram's curves and their scales.
constexpr std::uint32_t kGreen = 0x008000;          // current
// Red and blue are equal here, so the value reads the same whichever of the two comes first in the
// number; a replacement colour without that symmetry has to follow the byte order of the shared
// colour constants.
constexpr std::uint32_t kFuchsia = 0xFF00FF;        // voltage
// A pure green at full strength, kept apart from kGreen, whose half-strength tone serves the
// current scale on the light page.
constexpr std::uint32_t kTerminalGreen = 0x00FF00;  // typed text on the terminal's black

// Members that are not named keep the defaults of Look. Designated initialisers must follow the
// order in which Look declares its members, here and in every other Look of this kind below.
constexpr Look kReadOnly = {.readOnly = true};
constexpr Look kMultiLineReadOnly = {.readOnly = true, .multiLine = true};

// ID(...) expands to two arguments, the enumerator and its spelling, so a call shows one argument
// fewer than the parameter list. Umlauts in captions are single-byte hex escapes. Such an escape
// swallows every hex digit after it, so a caption whose next letter is a to f is split into two
// literals, as in "\xDC" "berlast"; joined, the b would become part of the escape.
constexpr ControlSpec label(C id, const char* name, C page, const char* caption, Geometry at,
                            Look look = {}) {
  // The initialiser is positional: caption, then items (null, as a label has no list), then the
  // geometry. The two flags and the 0 are spelled out only to reach the look behind them.
  return {id, name, K::Label, page, caption, nullptr, at, true, true, 0, look};
}
// A memo serves as the output field: the operator cannot type into it. The text starts empty
// unless the caller passes one, as the counter on the cycle page does with "0 ".
constexpr ControlSpec value(C id, const char* name, C page, Geometry at, const char* text = "") {
  return {id, name, K::Memo, page, text, nullptr, at, true, true, 0, kReadOnly};
}
// The counterpart of value(): also a memo, but without readOnly, so it accepts typing. The yellow
// background marks it as a field to fill in, and maxLength limits the input; the five cycle
// positions pass 8.
constexpr ControlSpec entry(C id, const char* name, C page, Geometry at, int maxLength) {
  const Look look = {.color = kEntryYellow, .maxLength = maxLength};
  return {id, name, K::Memo, page, "", nullptr, at, true, true, 0, look};
}
// Stops after the geometry, so flags, look and the rest keep the defaults of ControlSpec. A change
// to those defaults reaches the buttons but not label() or value(), which set both flags
// themselves.
constexpr ControlSpec button(C id, const char* name, C page, const char* caption, Geometry at) {
  return {id, name, K::Button, page, caption, nullptr, at};
}
// A choice list: the operator picks one of its items and types nothing (read-only); the port
// list also takes a typed port name. With no design caption its text is the item selected.
constexpr ControlSpec choice(C id, const char* name, C page, const char* items, Geometry at,
                             int designed = -1, bool typed = false) {
  // The caption is null rather than "", which leaves the text to the selected item. designed is an
  // index into items: the port and language lists pass 0 and so name "COM 1" and "Deutsch", while
  // the delay lists keep -1, which matches no item. Since typed defaults to false, a list is
  // read-only unless the caller asks otherwise.
  return {id,
          name,
          K::ComboBox,
          page,
          nullptr,
          items,
          at,
          true,
          true,
          0,
          Look{.color = kEntryYellow, .readOnly = !typed},
          designed};
}

// "Diagramme": the scales stand in columns left of the picture, each label centred on its
// grid line and right-aligned in its column; the time labels end under their grid lines
// x = 100 ... 600.
constexpr Geometry kPicture = {170, 28, 601, 401};
struct Column {
  int left, width;
};
// Each column as wide as its widest label at any scale, sign included ("16000", "+96000",
// "+150"), by the picture's own width estimate of the window's bold font: a right-aligned
// label keeps its width, so a narrower column would cut the sign off or let the number run
// into the next column. Speed stands nearest the picture so that its heading, the widest,
// may reach over the picture's top margin.
constexpr Column kVoltageColumn = {1, 27}, kCurrentColumn = {41, 39}, kPositionColumn = {82, 49},
                 kSpeedColumn = {133, 34};
// The headings over their columns, each as wide as its text ("V [UpM]" and "V [rpm]" alike),
// in one row clear of each other: from the column's left edge (or `indent` pixels right of
// it), or ending at its right edge.
constexpr Geometry headingFrom(Column c, int width, int indent = 0) {
  return {c.left + indent, 6, width, 14};
}
constexpr Geometry headingTo(Column c, int width) {
  return {c.left + c.width - width, 6, width, 14};
}
constexpr Geometry scaleAt(Column c, int lineY) {
  return {c.left, kPicture.top + lineY - 7, c.width, 14};
}
constexpr Geometry timeAt(int lineX) {
  return {kPicture.left + lineX - 44, 432, 44, 14};
}
constexpr Look scaleLook(std::uint32_t colour) {
  return {.fontColor = colour, .alignRight = true};
}
constexpr Look kSpeed = scaleLook(kRed);
constexpr Look kPosition = scaleLook(kNavy);
constexpr Look kCurrent = scaleLook(kGreen);
constexpr Look kVoltage = scaleLook(kFuchsia);
constexpr Look kSpeedHeading = {.fontColor = kRed};
constexpr Look kCurrentHeading = {.fontColor = kGreen};
constexpr Look kVoltageHeading = {.fontColor = kFuchsia};
constexpr Look kTime = {.alignRight = true};

// "Diagnose / Fehler": value rows on the left, the failure memory on the right; the terminal's
// output and input fields lie over the failure memory as the terminal places them.
constexpr Geometry diagLabel(int row) {
  // The extra 3 centres the 16-pixel label on the 22-pixel value field beside it. Rows count from
  // 0.
  return {8, 16 + row * 28 + 3, 172, 16};
}
// Must keep the same row pitch as diagLabel(). Row 9, the last one, covers 268 to 290 and so ends
// above the first button at 306.
constexpr Geometry diagValue(int row) {
  return {184, 16 + row * 28, 116, 22};
}
// The terminal fields are computed from this rectangle: the output takes all but the bottom 50
// pixels (12 to 418), the input takes those (418 to 468). Resizing it therefore resizes all three
// fields; the bottom edge has to stay above the print button at 478.
constexpr Geometry kFailureMemory = {312, 12, 458, 456};
// The two fields are black like the page's other dark fields; a grey edge shows where the
// input field begins.
constexpr std::uint32_t kTerminalEdge = 0x808080;
constexpr Look kTerminalOutput = {.color = kBlack,
                                  .fontColor = kYellow,
                                  .readOnly = true,
                                  .multiLine = true,
                                  .monospace = true,
                                  .edgeColor = kTerminalEdge};
// Differs from the output in its font colour and in lacking readOnly, which lets the operator type
// here.
constexpr Look kTerminalInput = {.color = kBlack,
                                 .fontColor = kTerminalGreen,
                                 .multiLine = true,
                                 .monospace = true,
                                 .edgeColor = kTerminalEdge};

// "Zyklus": one row per position: label, stored value, entry, "Set", delay label and list.
constexpr int cycleY(int n) {
  // Rows count from 1, like the position numbers, unlike the diagnosis rows. Position 1 starts at
  // 24, position 5 at 24 + 4 * 40 = 184.
  return 24 + (n - 1) * 40;
}
constexpr Geometry cycleLabel(int n) {
  return {16, cycleY(n) + 3, 90, 16};
}
constexpr Geometry cycleValue(int n) {
  return {110, cycleY(n), 100, 22};
}
constexpr Geometry cycleEntry(int n) {
  return {218, cycleY(n), 100, 22};
}
// The button is 24 high against 22 for the fields, so it starts one pixel higher to stay centred
// on the row.
constexpr Geometry cycleSet(int n) {
  return {326, cycleY(n) - 1, 50, 24};
}
constexpr Geometry delayLabel(int n) {
  return {400, cycleY(n) + 3, 110, 16};
}
constexpr Geometry delayList(int n) {
  return {516, cycleY(n), 90, 22};
}
// The place of a sixth row, 224, plus a gap of 20, giving 244. A sixth position would run into
// this line, so adding one means moving the counter too.
constexpr int kCounterY = cycleY(6) + 20;
// Items are separated by line breaks and their order fixes their index. Positions 1 and 2 use this
// list, which offers no "OFF".
constexpr const char* kShortDelays = "1 s\n5 s\n10 s\n20 s\n30 s\n60 s";
// For positions 3 to 5. The leading "OFF" shifts the other indices by one: "10 s" is index 2 in
// the short list but 3 here, so an index means nothing without knowing its list.
constexpr const char* kOptionalDelays = "OFF\n1 s\n5 s\n10 s\n20 s\n30 s\n60 s";

// "Einstellungen": the two choices, then the drive commands stacked below.
constexpr Geometry settingsButton(int row) {
  // Callers skip rows 4 and 7 to set groups apart: the four resets, then calibration and restart,
  // then the report. Row 8 covers 392 to 420.
  return {16, 104 + row * 36, 360, 28};
}

// The print buttons of all four pages sit at {680, 478, 90, 28}; nothing here reaches there.
const ControlSpec kServicePages[] = {
    // "Diagramme" (TabSheet3)
    {ID(Image1), K::Image, C::TabSheet3, "", nullptr, kPicture},
    {ID(ScrollBar1), K::ScrollBar, C::TabSheet3, "", nullptr, {170, 450, 601, 17}},
    button(ID(Button44), C::TabSheet3, "Diagramm l\xF6schen", {170, 478, 160, 28}),
    {ID(CheckBox2), K::CheckBox, C::TabSheet3, "Comp.", nullptr, {346, 483, 200, 18}},
    // Saves the recording (CSV) or the diagram (PNG); between the view switch and "Drucken".
    button(ID(Button87), C::TabSheet3, "Export...", {560, 478, 110, 28}),

    label(ID(Label79), C::TabSheet3, "V [UpM]", headingFrom(kSpeedColumn, 58, 4), kSpeedHeading),
    label(ID(Label72), C::TabSheet3, "+30", scaleAt(kSpeedColumn, 0), kSpeed),
    label(ID(Label74), C::TabSheet3, "+20", scaleAt(kSpeedColumn, 66), kSpeed),
    label(ID(Label75), C::TabSheet3, "+10", scaleAt(kSpeedColumn, 133), kSpeed),
    label(ID(Label73), C::TabSheet3, "0", scaleAt(kSpeedColumn, 200), kSpeed),
    label(ID(Label76), C::TabSheet3, "-10", scaleAt(kSpeedColumn, 266), kSpeed),
    label(ID(Label77), C::TabSheet3, "-20", scaleAt(kSpeedColumn, 333), kSpeed),
    label(ID(Label78), C::TabSheet3, "-30", scaleAt(kSpeedColumn, 400), kSpeed),

    label(ID(Label86), C::TabSheet3, "POS", headingTo(kPositionColumn, 27), kPosition),
    label(ID(Label87), C::TabSheet3, "+150", scaleAt(kPositionColumn, 0), kPosition),
    label(ID(Label88), C::TabSheet3, "+100", scaleAt(kPositionColumn, 66), kPosition),
    label(ID(Label89), C::TabSheet3, "+50", scaleAt(kPositionColumn, 133), kPosition),
    label(ID(Label90), C::TabSheet3, "0", scaleAt(kPositionColumn, 200), kPosition),
    label(ID(Label91), C::TabSheet3, "-50", scaleAt(kPositionColumn, 266), kPosition),
    label(ID(Label92), C::TabSheet3, "-100", scaleAt(kPositionColumn, 333), kPosition),
    label(ID(Label93), C::TabSheet3, "-150", scaleAt(kPositionColumn, 400), kPosition),

    label(ID(Label94), C::TabSheet3, "I [mA]", headingFrom(kCurrentColumn, 49), kCurrentHeading),
    label(ID(Label95), C::TabSheet3, "2000", scaleAt(kCurrentColumn, 0), kCurrent),
    label(ID(Label96), C::TabSheet3, "1500", scaleAt(kCurrentColumn, 100), kCurrent),
    label(ID(Label97), C::TabSheet3, "1000", scaleAt(kCurrentColumn, 200), kCurrent),
    label(ID(Label98), C::TabSheet3, "500", scaleAt(kCurrentColumn, 300), kCurrent),
    label(ID(Label99), C::TabSheet3, "0", scaleAt(kCurrentColumn, 400), kCurrent),

    label(ID(Label134), C::TabSheet3, "U [V]", headingFrom(kVoltageColumn, 39), kVoltageHeading),
    label(ID(Label135), C::TabSheet3, "+30", scaleAt(kVoltageColumn, 0), kVoltage),
    label(ID(Label136), C::TabSheet3, "+20", scaleAt(kVoltageColumn, 133), kVoltage),
    label(ID(Label137), C::TabSheet3, "+10", scaleAt(kVoltageColumn, 266), kVoltage),
    label(ID(Label138), C::TabSheet3, "0", scaleAt(kVoltageColumn, 400), kVoltage),

    label(ID(Label80), C::TabSheet3, "10 s", timeAt(100), kTime),
    label(ID(Label81), C::TabSheet3, "20 s", timeAt(200), kTime),
    label(ID(Label82), C::TabSheet3, "30 s", timeAt(300), kTime),
    label(ID(Label83), C::TabSheet3, "40 s", timeAt(400), kTime),
    label(ID(Label84), C::TabSheet3, "50 s", timeAt(500), kTime),
    label(ID(Label85), C::TabSheet3, "60 s", timeAt(600), kTime),

    // "Diagnose / Fehler" (TabSheet5)
    label(ID(Label42), C::TabSheet5, "Endstufentemperatur", diagLabel(0)),
    value(ID(Memo42), C::TabSheet5, diagValue(0)),
    label(ID(Label47), C::TabSheet5, "Spannung Steuerung", diagLabel(1)),
    value(ID(Memo43), C::TabSheet5, diagValue(1)),
    label(ID(Label48), C::TabSheet5, "Spannung Endstufe", diagLabel(2)),
    value(ID(Memo44), C::TabSheet5, diagValue(2)),
    label(ID(Label49), C::TabSheet5, "Spannung Batterie", diagLabel(3)),
    value(ID(Memo45), C::TabSheet5, diagValue(3)),
    label(ID(Label50), C::TabSheet5, "Motorstrom", diagLabel(4)),
    value(ID(Memo46), C::TabSheet5, diagValue(4)),
    label(ID(Label39), C::TabSheet5, "Geberaufl\xF6sung", diagLabel(5)),
    value(ID(Memo35), C::TabSheet5, diagValue(5)),
    label(ID(Label114), C::TabSheet5, "Digitaleing\xE4nge", diagLabel(6)),
    value(ID(Memo90), C::TabSheet5, diagValue(6)),
    label(ID(Label166), C::TabSheet5, "Digitalausgang", diagLabel(7)),
    value(ID(Memo152), C::TabSheet5, diagValue(7)),
    label(ID(Label167), C::TabSheet5, "Virt. Motor. Temp.", diagLabel(8)),
    value(ID(Memo153), C::TabSheet5, diagValue(8)),
    label(ID(Label168), C::TabSheet5,
          "\xDC"
          "berlast",
          diagLabel(9)),
    value(ID(Memo154), C::TabSheet5, diagValue(9)),

    button(ID(Button33), C::TabSheet5,
           "St\xF6rung zur\xFC"
           "cksetzen",
           {8, 306, 292, 28}),
    button(ID(Button34), C::TabSheet5, "St\xF6rungsspeicher l\xF6schen", {8, 340, 292, 28}),
    button(ID(Button43), C::TabSheet5, "St\xF6rungsspeicher -> Datei", {8, 374, 292, 28}),
    button(ID(Button51), C::TabSheet5, "Terminal", {8, 420, 292, 28}),

    {ID(Memo91), K::Memo, C::TabSheet5, "", nullptr, kFailureMemory, true, true, 0,
     kMultiLineReadOnly},
    {ID(Memo92),
     K::Memo,
     C::TabSheet5,
     "",
     nullptr,
     {kFailureMemory.left, kFailureMemory.top, kFailureMemory.width, kFailureMemory.height - 50},
     false,
     false,
     0,
     kTerminalOutput},
    {ID(Memo93),
     K::Memo,
     C::TabSheet5,
     "",
     nullptr,
     {kFailureMemory.left, kFailureMemory.top + kFailureMemory.height - 50, kFailureMemory.width,
      50},
     false,
     false,
     0,
     kTerminalInput},

    // "Zyklus" (TabSheet4)
    label(ID(Label104), C::TabSheet4, "Position 1", cycleLabel(1)),
    value(ID(Memo50), C::TabSheet4, cycleValue(1)),
    entry(ID(Memo51), C::TabSheet4, cycleEntry(1), 8),
    button(ID(Button46), C::TabSheet4, "Set", cycleSet(1)),
    label(ID(Label109), C::TabSheet4, "Delay 1", delayLabel(1)),
    choice(ID(ComboBox20), C::TabSheet4, kShortDelays, delayList(1)),

    label(ID(Label105), C::TabSheet4, "Position 2", cycleLabel(2)),
    value(ID(Memo53), C::TabSheet4, cycleValue(2)),
    entry(ID(Memo75), C::TabSheet4, cycleEntry(2), 8),
    button(ID(Button47), C::TabSheet4, "Set", cycleSet(2)),
    label(ID(Label110), C::TabSheet4, "Delay 2", delayLabel(2)),
    choice(ID(ComboBox21), C::TabSheet4, kShortDelays, delayList(2)),

    label(ID(Label106), C::TabSheet4, "Position 3", cycleLabel(3)),
    value(ID(Memo83), C::TabSheet4, cycleValue(3)),
    entry(ID(Memo84), C::TabSheet4, cycleEntry(3), 8),
    button(ID(Button48), C::TabSheet4, "Set", cycleSet(3)),
    label(ID(Label111), C::TabSheet4, "Delay 3", delayLabel(3)),
    choice(ID(ComboBox22), C::TabSheet4, kOptionalDelays, delayList(3)),

    label(ID(Label107), C::TabSheet4, "Position 4", cycleLabel(4)),
    value(ID(Memo85), C::TabSheet4, cycleValue(4)),
    entry(ID(Memo86), C::TabSheet4, cycleEntry(4), 8),
    button(ID(Button49), C::TabSheet4, "Set", cycleSet(4)),
    label(ID(Label112), C::TabSheet4, "Delay 4", delayLabel(4)),
    choice(ID(ComboBox23), C::TabSheet4, kOptionalDelays, delayList(4)),

    label(ID(Label108), C::TabSheet4, "Position 5", cycleLabel(5)),
    value(ID(Memo87), C::TabSheet4, cycleValue(5)),
    entry(ID(Memo88), C::TabSheet4, cycleEntry(5), 8),
    button(ID(Button50), C::TabSheet4, "Set", cycleSet(5)),
    label(ID(Label113), C::TabSheet4, "Delay 5", delayLabel(5)),
    choice(ID(ComboBox24), C::TabSheet4, kOptionalDelays, delayList(5)),

    label(ID(Label3), C::TabSheet4, "Z/C:", {16, kCounterY + 3, 90, 16}),
    value(ID(Memo94), C::TabSheet4, {110, kCounterY, 100, 22}, "0 "),

    // "Einstellungen" (TabSheet6)
    label(ID(Label1), C::TabSheet6, "Schnittstelle", {16, 27, 110, 16}),
    choice(ID(ComboBox2), C::TabSheet6,
           "COM 1\nCOM 2\nCOM 3\nCOM 4\nCOM 5\nCOM 6\nCOM 7\nCOM 8\nCOM 9", {130, 24, 110, 22}, 0,
           true),
    label(ID(Label2), C::TabSheet6, "Sprache", {16, 59, 110, 16}),
    choice(ID(ComboBox1), C::TabSheet6, "Deutsch\nEnglisch", {130, 56, 110, 22}, 0),

    button(ID(Button35), C::TabSheet6, "Alle Parameter in den Grundzustand", settingsButton(0)),
    button(ID(Button36), C::TabSheet6, "Standardparameter in den Grundzustand", settingsButton(1)),
    button(ID(Button37), C::TabSheet6, "Reglerparameter in den Grundzustand", settingsButton(2)),
    button(ID(Button38), C::TabSheet6, "Displayparameter in den Grundzustand", settingsButton(3)),
    button(ID(Button39), C::TabSheet6, "Antrieb kalibrieren", settingsButton(5)),
    button(ID(Button40), C::TabSheet6, "Softwarereset / Warmstart", settingsButton(6)),
    // Apart from the drive commands: the report of the visit.
    button(ID(Button88), C::TabSheet6, "Servicebericht", settingsButton(8)),
};

#undef ID

}  // namespace

// The span refers to the static table without copying it, so it stays valid for the whole run and
// its length follows the number of entries.
std::span<const ControlSpec> servicePagesDesign() {
  return kServicePages;
}

}  // namespace kinexa
