/*
 * Supplies the fixed table of the window's outermost controls: the form, the main notebook with
 * its sheets, the status bar and the tick timer. Each row names its parent by id, and the function
 * hands the table out as a span over static storage, which stays valid for the whole run.
 */
#include "app/window_design.h"

namespace kinexa {

namespace {

using C = ControlId;
using K = ControlKind;

// Leaves a margin of 4 inside the notebook: 4 + 776 + 4 = 784 wide and 28 + 511 + 4 = 543 high.
constexpr Geometry kPage = {4, 28, 776, 511};

// Heights must add up: notebook 543 plus status bar 19 fill the form's 562.
const ControlSpec kShell[] = {
    {C::Form1, "Form1", K::Form, C::Form1, kWindowTitle, nullptr, {0, 0, 784, 562}},
    {C::PageControl1, "PageControl1", K::PageControl, C::Form1, "", nullptr, {0, 0, 784, 543}, true,
     true, 0, {}, /*itemIndex=*/0},
    {C::TabSheet1, "TabSheet1", K::TabSheet, C::PageControl1, "  Positionierung / Status  ",
     nullptr, kPage},
    {C::TabSheet2, "TabSheet2", K::TabSheet, C::PageControl1, " Motorparameter ", nullptr, kPage},
    {C::TabSheet3, "TabSheet3", K::TabSheet, C::PageControl1, " Diagramme ", nullptr, kPage},
    {C::TabSheet5, "TabSheet5", K::TabSheet, C::PageControl1, " Diagnose / Fehler ", nullptr,
     kPage},
    {C::TabSheet4, "TabSheet4", K::TabSheet, C::PageControl1, " Zyklus ", nullptr, kPage},
    {C::TabSheet6, "TabSheet6", K::TabSheet, C::PageControl1, " Einstellungen ", nullptr, kPage},
    // The status texts in the window's plain (not bold) type of 10 pixels: the longest search
    // text ("  Searching... 115200 Baud") fits the first panel whole.
    {C::StatusBar1,
     "StatusBar1",
     K::StatusBar,
     C::Form1,
     "150,450",
     nullptr,
     {0, 543, 784, 19},
     true,
     true,
     0,
     Look{.fontSize = 10, .bold = false}},
    {C::Timer1, "Timer1", K::Timer, C::Form1, "", nullptr, {}, true, false, 100},
};

}  // namespace

std::span<const ControlSpec> shellDesign() {
  return kShell;
}

}  // namespace kinexa
