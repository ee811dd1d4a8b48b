// The window's rules that are neither drawing nor model state: the look every front end gives
// the window, where the keyboard goes, how far a scroll bar steps, which tabs show, what a tab
// sheet's design place means, when typed text counts, and what a picture is painted on. Free
// functions over the window model, asked by every front end (the Qt window, the Win32 window,
// the headless one) and by the contract test; a front end writes none of these rules again.
//
// The one Windows-1252 converter every front end uses is base/cp1252.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/window_model.h"

namespace kinexa {

// The look of the window as a whole. A front end gives the Form a fixed client area of
// width x height pixels (at 100 %; a front end that scales for the screen's DPI scales these
// too), the first font family of fontFamilies it has (in that order of preference) at
// fontPixels pixels, bold as `bold` says, text in textColor (disabled controls keep the
// toolkit's grey), and opens a drop-down list with room for dropDownItems items.
struct WindowLook {
  int width = 0;
  int height = 0;
  std::vector<std::string> fontFamilies;
  std::vector<std::string> monospaceFamilies;  // for Look::monospace fields
  int fontPixels = 0;
  bool bold = true;
  std::uint32_t textColor = 0;          // 0xRRGGBB: navy 0x000080
  std::uint32_t pictureBackground = 0;  // 0xRRGGBB: white; see below
  int dropDownItems = 0;                // 16
};
const WindowLook& windowLook();

// The picture contract (ui/picture.h), for every painter of a display list (the front ends'
// canvases, the PNG writer): a picture is painted on windowLook().pictureBackground (white)
// before its first operation, and a line (LineTo) covers both its end points: its last pixel is
// drawn, whatever the toolkit's own rule is.
constexpr std::uint32_t kPictureBackground = 0xFFFFFF;
constexpr bool kLineEndPixelDrawn = true;

// Whether a tab sheet's tab shows in its page control: the sheet is tabVisible and visible. A
// page control shows the tabs that show, in design order; its page index counts them.
bool tabShows(const WindowModel& w, ControlId sheet);

// What a tab sheet's design geometry means: where the page's client area stands inside its
// page control, in the page control's pixels, and how big it is. The design places every
// sheet at (4, 28) with the page control's size less the tab strip and frame; a front end whose
// toolkit places pages itself (Qt's tab widget) may leave the page where its toolkit puts it,
// but children of the sheet are placed relative to this area's top-left corner either way.
Geometry sheetArea(const WindowModel& w, ControlId sheet);

// The controls the Tab key visits, forwards, in design order: the order of the design table
// (in which each row's entry field comes before its "Set"), with a box's, a page control's and
// a tab sheet's own controls right after the box and before its next sibling, as the Windows
// dialog manager walks nested control parents (Tab goes from a page control's tabs into the
// page on show). Those that take the focus (entry
// fields that are not read-only, memos that take typing, buttons, check boxes, lists, radio
// groups, page controls, scroll bars) and are reachable and on show (enabled in enabled boxes,
// visible in boxes that show, on the pages on show). Labels, panels, group boxes, images, status
// bars, read-only fields and timers never take it. While a cover shows, only the controls inside
// it.
std::vector<ControlId> tabOrder(const WindowModel& w);
// The control Tab (forwards) or Shift+Tab (backwards) moves the focus to from `from`, wrapping
// at the ends. `from` need not be a tab stop itself (then the first stop after it in design
// order, or before it backwards). Returns `from` when there is no tab stop at all.
ControlId nextTabStop(const WindowModel& w, ControlId from, bool backwards);

// Ctrl+Tab (forwards) and Ctrl+Shift+Tab (backwards) on page control `pages`: the tab sheet of
// the next tab that shows after the one on show, wrapping; the sheet on show when it is the
// only one; `pages` itself when no tab shows. A front end chooses it as the operator would, with
// choose(pages, pageIndexOf(sheet)), and gives the page control the focus, so that the next
// Ctrl+Tab steps on from there.
ControlId pageAfter(const WindowModel& w, ControlId pages, bool backwards);
// The page control Ctrl+Tab acts on while `focused` has the focus: the innermost page control
// the focused control is or lies in, the window's main pages when it lies in none.
ControlId pageControlFor(const WindowModel& w, ControlId focused);

// Whether the operator can get to the control at all, by choosing pages if need be: it and
// every box above it visible, every tab on the way shown (kinexa-cli refuses to act on a
// control the window's operator could not reach). A cover does not count here.
bool withinReach(const WindowModel& w, ControlId id);

// A key as a front end sees it, before its toolkit acts on it.
struct KeyInput {
  enum class Key { Char, Tab, Enter, Escape, Space, Other };
  Key key = Key::Other;
  char ch = 0;  // Key::Char: the character, Windows-1252
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// What a front end does with a key pressed while `focused` has the input focus, asked before
// its toolkit acts on the key:
//   FocusNext / FocusPrevious: Tab / Shift+Tab, in any control (the terminal's field too): give
//     the focus to nextTabStop(w, focused, backwards) and let the toolkit do nothing more.
//   NextPage / PreviousPage: Ctrl+Tab / Ctrl+Shift+Tab while no cover shows: choose
//     pageAfter(w, pageControlFor(w, focused), backwards).
//   ClickDefault: Enter while the cover shows, wherever the focus is: click(coverDefault()).
//   Forward: a key that gives a character (forwardedKey(): characters, control characters,
//     Enter, Space, Escape) in a reachable control that takes typed text (textCommitOf() is not
//     None): keyPress(focused, forwardedKey(key)) first; a key the handler swallowed (0) goes
//     no further, else the toolkit handles the key the handler left. In a list that takes typed
//     text, Enter then commits the list's text (typeText when typedTextCounts()).
//   None: the toolkit's own handling, and nothing reaches the model by this key. So: Space on a
//     focused button clicks it on release (click(), never mouseDown: only the mouse jogs, a key
//     never holds "Tipp"); Enter on a button or in a parameter's entry field presses nothing,
//     not its "Set" (the drive is never written by Enter; a front end whose toolkit would press
//     a default button on Enter keeps it from doing so); Alt with any key, Ctrl with a key that
//     is no character, and keys that give no character (arrows, function keys) are never
//     forwarded (never mapped to '?'); no key reaches a control behind a cover.
// Alt+F4 and the window's close box are the toolkit's: they close the window (WindowHost::close).
enum class KeyAction {
  None,
  FocusNext,
  FocusPrevious,
  NextPage,
  PreviousPage,
  ClickDefault,
  Forward
};
KeyAction keyAction(const WindowModel& w, ControlId focused, const KeyInput& key);
// The character a forwarded key gives keyPress(): Key::Char its `ch` (control characters such
// as Backspace 08h and Ctrl+letter included, as the toolkit produced them), Enter CR (0Dh),
// Space ' ', Escape 1Bh; 0 for a key that gives none.
char forwardedKey(const KeyInput& key);

// A scroll bar's steps: `small` for its arrows and the arrow keys, `page` for a click on its
// trough and Page Up / Page Down, in positions. The diagram's scroll bar picks one 60-second
// window per position (0 to 14): both steps are one window, as in the designed window.
struct ScrollSteps {
  int small = 1;
  int page = 1;
};
ScrollSteps scrollSteps(const WindowModel& w, ControlId bar);

// Whether text the operator typed into a control that commits on Enter or on leaving it
// (TextCommit::OnCommit) reaches the model: only when it differs from the control's caption.
// For EveryChange controls every change counts (true when it differs too, as a change always
// does). False for a control that takes no typed text.
bool typedTextCounts(const WindowModel& w, ControlId id, const std::string& text);

}  // namespace kinexa
