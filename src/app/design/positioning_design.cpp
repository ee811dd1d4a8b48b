#include "app/window_design.h"

namespace kinexa {

namespace {

using C = ControlId;
using K = ControlKind;

// The model pictures share one place (left 688) once the window is created.
constexpr Look kPicture = {};

// The live values: large bold text on black, right-aligned, read-only.
constexpr Look liveValue(std::uint32_t fontColor) {
  Look look;
  look.color = kBlack;
  look.fontColor = fontColor;
  look.fontSize = 16;
  look.readOnly = true;
  look.alignRight = true;
  return look;
}

constexpr Look currentTarget() {
  Look look;
  look.fontColor = kNavy;
  look.fontSize = 16;
  look.readOnly = true;
  look.alignRight = true;
  return look;
}

constexpr Look entry(int maxLength) {
  Look look;
  look.color = kEntryYellow;
  look.maxLength = maxLength;
  return look;
}

constexpr Look readOnly() {
  Look look;
  look.readOnly = true;
  return look;
}

constexpr Look title() {
  Look look;
  look.fontSize = 24;
  return look;
}

// Labels that show a text of several lines, wrapped to their width, in the window's bold type.
constexpr Look wrapped() {
  Look look;
  look.multiLine = true;
  return look;
}

// The page is laid out around the model pictures, which take the top right corner
// (left 512 to 769, down to 353) in the design and the column at left 688 at run time.
// Left column: the live values, then the mode groups; middle: the status lines above
// the motion buttons; bottom right: the cycle switch, then the print button.
constexpr int kMemoWidth = 120;
constexpr int kColumnWidth = 156;

// A status line of GroupBox1 at row n; window creation moves the last three to the top.
constexpr Geometry statusLine(int row) {
  return {12, 32 + 24 * row, 312, 17};
}

// A motion button in row r (0 or 1), column c (0 to 2) below the status lines.
constexpr Geometry motionButton(int row, int column) {
  return {172 + 113 * column, 440 + 34 * row, 106, 28};
}

// Every print button sits in the same corner of its page.
constexpr Geometry kPrintButton = {680, 478, 90, 28};

const ControlSpec kPositioningPage[] = {
    // TabSheet1, "Positionierung / Status": the model pictures, hidden until a drive
    // is identified.
    {C::Image3,
     "Image3",
     K::Image,
     C::TabSheet1,
     "",
     nullptr,
     {688, 8, 81, 81},
     false,
     true,
     0,
     kPicture},
    {C::Image4, "Image4", K::Image, C::TabSheet1, "", nullptr, {600, 8, 81, 81}, false},
    {C::Image5, "Image5", K::Image, C::TabSheet1, "", nullptr, {512, 8, 81, 81}, false},
    {C::Image6, "Image6", K::Image, C::TabSheet1, "", nullptr, {424, 8, 81, 81}, false},
    {C::Image7, "Image7", K::Image, C::TabSheet1, "", nullptr, {336, 8, 81, 81}, false},
    {C::Image8, "Image8", K::Image, C::TabSheet1, "", nullptr, {248, 8, 81, 81}, false},
    {C::Image9, "Image9", K::Image, C::TabSheet1, "", nullptr, {160, 8, 81, 81}, false},
    {C::Image12, "Image12", K::Image, C::TabSheet1, "", nullptr, {72, 8, 81, 81}, false},

    // TabSheet1: live position and speed, current and new target value.
    {C::Label4,
     "Label4",
     K::Label,
     C::TabSheet1,
     "Positionswert",
     nullptr,
     {8, 8, kColumnWidth, 17}},
    {C::Memo1,
     "Memo1",
     K::Memo,
     C::TabSheet1,
     "",
     nullptr,
     {8, 26, kMemoWidth, 30},
     true,
     true,
     0,
     liveValue(kLime)},
    {C::Label68, "Label68", K::Label, C::TabSheet1, "Inkr.", nullptr, {132, 33, 32, 17}},
    {C::Label51,
     "Label51",
     K::Label,
     C::TabSheet1,
     "Istdrehzahl",
     nullptr,
     {8, 64, kColumnWidth, 17}},
    {C::Memo47,
     "Memo47",
     K::Memo,
     C::TabSheet1,
     "",
     nullptr,
     {8, 82, kMemoWidth, 30},
     true,
     true,
     0,
     liveValue(kYellow)},
    {C::Label67, "Label67", K::Label, C::TabSheet1, "UpM", nullptr, {132, 89, 32, 17}},
    {C::Label7,
     "Label7",
     K::Label,
     C::TabSheet1,
     "aktueller Sollwert",
     nullptr,
     {8, 120, kColumnWidth, 17}},
    {C::Memo2,
     "Memo2",
     K::Memo,
     C::TabSheet1,
     "",
     nullptr,
     {8, 138, kMemoWidth, 30},
     true,
     true,
     0,
     currentTarget()},
    {C::Label52,
     "Label52",
     K::Label,
     C::TabSheet1,
     "neuer Sollwert",
     nullptr,
     {8, 176, kColumnWidth, 17}},
    {C::Memo52,
     "Memo52",
     K::Memo,
     C::TabSheet1,
     "",
     nullptr,
     {8, 194, 104, 24},
     true,
     true,
     0,
     entry(8)},
    {C::Button2, "Button2", K::Button, C::TabSheet1, "Set", nullptr, {116, 194, 48, 24}},

    // TabSheet1: operating mode, direction and positioning type.
    {C::RadioGroup1,
     "RadioGroup1",
     K::RadioGroup,
     C::TabSheet1,
     " Betriebsart ",
     "Positioniermodus\nDrehzahlmodus",
     {8, 232, kColumnWidth, 72}},
    {C::RadioGroup3,
     "RadioGroup3",
     K::RadioGroup,
     C::TabSheet1,
     " Drehrichtung ",
     "Drehrichtung i (+)\nDrehrichtung e (-)",
     {8, 312, kColumnWidth, 72}},
    {C::RadioGroup2,
     "RadioGroup2",
     K::RadioGroup,
     C::TabSheet1,
     " Positionierungsart ",
     "Direkt\nSchleife positiv\nSchleife negativ",
     {8, 392, kColumnWidth, 110}},

    // TabSheet1: the sixteen status lines, one per bit of the status word.
    {C::GroupBox1,
     "GroupBox1",
     K::GroupBox,
     C::TabSheet1,
     " Systemstatus ",
     nullptr,
     {172, 8, 332, 424}},
    {C::Label53, "Label53", K::Label, C::GroupBox1, "-----", nullptr, statusLine(0)},
    {C::Label54, "Label54", K::Label, C::GroupBox1, "-----", nullptr, statusLine(1)},
    {C::Label55, "Label55", K::Label, C::GroupBox1, "-----", nullptr, statusLine(2)},
    {C::Label56, "Label56", K::Label, C::GroupBox1, "-----", nullptr, statusLine(3)},
    {C::Label57, "Label57", K::Label, C::GroupBox1, "-----", nullptr, statusLine(4)},
    {C::Label58, "Label58", K::Label, C::GroupBox1, "-----", nullptr, statusLine(5)},
    {C::Label59, "Label59", K::Label, C::GroupBox1, "-----", nullptr, statusLine(6)},
    {C::Label60, "Label60", K::Label, C::GroupBox1, "-----", nullptr, statusLine(7)},
    {C::Label61, "Label61", K::Label, C::GroupBox1, "-----", nullptr, statusLine(8)},
    {C::Label62, "Label62", K::Label, C::GroupBox1, "-----", nullptr, statusLine(9)},
    {C::Label63, "Label63", K::Label, C::GroupBox1, "-----", nullptr, statusLine(10)},
    {C::Label64, "Label64", K::Label, C::GroupBox1, "-----", nullptr, statusLine(11)},
    {C::Label65, "Label65", K::Label, C::GroupBox1, "-----", nullptr, statusLine(12)},
    {C::Label100, "Label100", K::Label, C::GroupBox1, "-----", nullptr, statusLine(13)},
    {C::Label101, "Label101", K::Label, C::GroupBox1, "-----", nullptr, statusLine(14)},
    {C::Label102, "Label102", K::Label, C::GroupBox1, "-----", nullptr, statusLine(15)},

    // TabSheet1: moving the drive. The jog buttons act while held down.
    {C::Button3, "Button3", K::Button, C::TabSheet1, "Start", nullptr, motionButton(0, 0)},
    {C::Button4, "Button4", K::Button, C::TabSheet1, "Stop", nullptr, motionButton(0, 1)},
    {C::Button5, "Button5", K::Button, C::TabSheet1, "Fast Stop", nullptr, motionButton(0, 2)},
    {C::Button6, "Button6", K::Button, C::TabSheet1, "Tipp e", nullptr, motionButton(1, 0)},
    {C::Button7, "Button7", K::Button, C::TabSheet1, "Tipp i", nullptr, motionButton(1, 1)},
    {C::Button32, "Button32", K::Button, C::TabSheet1, "M. freischalten", nullptr,
     motionButton(1, 2)},

    // TabSheet1: the cycle program's switch and progress, beside the motion buttons.
    {C::RadioGroup4,
     "RadioGroup4",
     K::RadioGroup,
     C::TabSheet1,
     " Zyklus-Positionierung ",
     nullptr,
     {512, 392, 160, 110}},
    {C::CheckBox1,
     "CheckBox1",
     K::CheckBox,
     C::RadioGroup4,
     "Ein / Aus",
     nullptr,
     {12, 28, 136, 20}},
    {C::Memo89,
     "Memo89",
     K::Memo,
     C::RadioGroup4,
     "  -",
     nullptr,
     {12, 64, 136, 26},
     true,
     true,
     0,
     readOnly()},

    // The print buttons of the six main pages.
    {C::BitBtn1, "BitBtn1", K::BitBtn, C::TabSheet1, "   Drucken", nullptr, kPrintButton},
    {C::BitBtn2, "BitBtn2", K::BitBtn, C::TabSheet2, "   Drucken", nullptr, kPrintButton},
    {C::BitBtn3, "BitBtn3", K::BitBtn, C::TabSheet3, "   Drucken", nullptr, kPrintButton},
    {C::BitBtn4, "BitBtn4", K::BitBtn, C::TabSheet5, "   Drucken", nullptr, kPrintButton},
    {C::BitBtn5, "BitBtn5", K::BitBtn, C::TabSheet4, "   Drucken", nullptr, kPrintButton},
    {C::BitBtn6, "BitBtn6", K::BitBtn, C::TabSheet6, "   Drucken", nullptr, kPrintButton},

    // Panel1, the start panel: title, the German and English disclaimers side by side
    // (their texts are filled when the window is created) and "OK", which hides it.
    {C::Panel1, "Panel1", K::Panel, C::Form1, "", nullptr, {0, 0, 784, 562}},
    {C::Label115,
     "Label115",
     K::Label,
     C::Panel1,
     "Ventaro Kinexa",
     nullptr,
     {24, 16, 400, 32},
     true,
     true,
     0,
     title()},
    {C::Label116,
     "Label116",
     K::Label,
     C::Panel1,
     "Haftungsausschluss:",
     nullptr,
     {24, 72, 360, 17}},
    {C::Label117, "Label117", K::Label, C::Panel1, "Disclaimer:", nullptr, {400, 72, 360, 17}},
    {C::Label118,
     "Label118",
     K::Label,
     C::Panel1,
     "",
     nullptr,
     {24, 96, 360, 384},
     true,
     true,
     0,
     wrapped()},
    {C::Label119,
     "Label119",
     K::Label,
     C::Panel1,
     "",
     nullptr,
     {400, 96, 360, 384},
     true,
     true,
     0,
     wrapped()},
    {C::Button53, "Button53", K::Button, C::Panel1, "OK", nullptr, {352, 500, 80, 30}},
    // The maker's contact block and the start panel's two pictures.
    {C::Label120,
     "Label120",
     K::Label,
     C::Panel1,
     "Ventaro Antriebstechnik - Service und Inbetriebnahme\r\n"
     "Service and commissioning of Ventaro drives",
     nullptr,
     {24, 492, 320, 40},
     true,
     true,
     0,
     wrapped()},
    {C::Image10, "Image10", K::Image, C::Panel1, "", nullptr, {592, 8, 81, 81}},
    {C::Image11, "Image11", K::Image, C::Panel1, "", nullptr, {680, 8, 81, 81}},
};

}  // namespace

std::span<const ControlSpec> positioningPageDesign() {
  return kPositioningPage;
}

}  // namespace kinexa
