// The real controls of the Win32 window read back and worked as the operator would: for the
// contract test and the scripted runs (--test-script), which compare them with the model.
#pragma once

#include <string>
#include <vector>

#include "frontend/win32/main_window.h"

namespace kinexa::win32 {

// What the real controls show. Texts are Windows-1252 with CR LF between lines; places are in
// design pixels (the window's scale taken out).
std::string shownText(MainWindow& w, ControlId id);  // a status bar: its panels, CR LF between
std::vector<std::string> shownItems(MainWindow& w, ControlId id);
int shownIndex(MainWindow& w, ControlId id);  // lists and radio groups; -1 for none
// The sheet whose tab a page control shows chosen; false when none is.
bool shownSheet(MainWindow& w, ControlId pages, ControlId& sheet);
bool shownEnabled(MainWindow& w, ControlId id);
bool shownVisible(MainWindow& w, ControlId id);  // tab sheets: whether their tab shows
bool shownChecked(MainWindow& w, ControlId id);
int shownPosition(MainWindow& w, ControlId id);
Geometry shownPlace(MainWindow& w, ControlId id);  // in its parent
std::vector<Geometry> shownParts(MainWindow& w, ControlId id);
bool hasFocus(MainWindow& w, ControlId id);

// The operator's actions, as the real controls take them (messages to the controls).
void clickControl(MainWindow& w, ControlId id);
void pressControl(MainWindow& w, ControlId id);    // the mouse button down on it
void releaseControl(MainWindow& w, ControlId id);  // and let go beside it
// A list item, a radio button, or the tab of a page control by its page index.
void chooseItem(MainWindow& w, ControlId id, int index);
// One key at a time at the end of the text, or over the whole text selected first.
void typeKeys(MainWindow& w, ControlId id, const std::string& keys, bool replace = false);
void commitText(MainWindow& w, ControlId id);  // Enter
void scrollTo(MainWindow& w, ControlId id, int position);

// Where the real controls disagree with the model: one line per difference ("Name: what:
// shown ..., model ..."), none when every control shows its state.
std::vector<std::string> differencesFromModel(MainWindow& w);

}  // namespace kinexa::win32
