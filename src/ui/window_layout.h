// The layout rules of the window that are not drawing: where a front end places the parts of
// a control, how far a label grows, where a window stands. Every front end asks these
// functions instead of writing the rule again, so two front ends cannot drift.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "ui/window_model.h"

namespace kinexa {

// The panels of a status bar, left to right, at the design's widths ("150,450" in its
// caption); the last panel takes the rest of the bar when the bar is wider than the widths.
struct PanelPlace {
  int left = 0;
  int width = 0;
};
std::vector<PanelPlace> statusPanelPlaces(const ControlSpec& bar, int barWidth);

// A label's text of several lines (a line feed in it) keeps the label's width and wraps its
// long lines; a single line does not wrap.
bool labelWraps(const std::string& text);

// How much room a label's text takes, as the front end's font measures it.
struct TextExtent {
  int width = 0;   // the text on one line (single-line texts)
  int height = 0;  // one line, or all lines wrapped at the label's width (labels that wrap)
};

// Where a label stands: labels size themselves to their text, as the designed window's do. A
// label only grows, never shrinks below its design size; a wrapping label grows in height; a
// single line grows in width (to the right, so a right-aligned label keeps its width and its
// right edge) and in height.
Geometry labelPlace(const Geometry& place, bool alignRight, bool wraps, TextExtent text);

// The buttons of a radio group of `width` x `height`, one column of `count` items spread
// evenly below the title, each as high as a line of `lineHeight` pixels plus a small margin
// and centred in its row.
std::vector<Geometry> radioButtonPlaces(int width, int height, int count, int lineHeight);

// Where the window stands at start: at its stored position as long as a useful part of it
// (100 x 50 pixels) lies on one of the `screens` (their work areas), else at (10, 10).
struct ScreenPoint {
  int x = 0;
  int y = 0;
};
ScreenPoint pulledOnScreen(const Geometry& window, std::span<const Geometry> screens);

// When the operator's typed text reaches the model (WindowModel::typeText).
enum class TextCommit {
  None,         // the control takes no typed text (buttons, plain choice lists, read-only)
  EveryChange,  // entry fields and memos: every change of the text, as it is typed
  OnCommit,     // choice lists that take typed text: on Enter or when the focus leaves
};
TextCommit textCommitOf(const ControlSpec& spec);

// Whether a choice list takes typed text besides its items (only a list not read-only does).
bool takesTypedText(const ControlSpec& spec);

}  // namespace kinexa
