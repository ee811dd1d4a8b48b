/*
 * Reads what the real Win32 controls show and works them with the messages an operator's actions
 * would cause. Each function looks up a control's window handles through the MainWindow and asks
 * the control itself, so the answers come from the screen side and not from the model. Places come
 * back in design units and texts through the Cp1252 codec, which makes them comparable with the
 * model's values. The comparison at the end runs these readers over the model's controls and lists
 * each disagreement. Nothing is kept between calls, but focus belongs to the calling thread, so
 * the calls that use it must run on the window's own thread.
 */
#include "win32gui/driver/control_access.h"

#include <commctrl.h>

#include <algorithm>

#include "frontend/win32/text_codec.h"

namespace kinexa::win32 {

namespace {

// A control with an inner field takes its keys there, so focus, selection and characters must all
// go to that window and not to the outer one.
HWND keyTarget(MainWindow& w, ControlId id) {
  const ControlWindows& windows = w.windows(id);
  return windows.field != nullptr ? windows.field : windows.window;
}

// Converts the edges and subtracts them, rather than converting the width and height, so that two
// rectangles sharing a device edge still share it after rounding. At 144 DPI, edges 150 and 300
// become 100 and 200, a width of 100.
Geometry designRect(MainWindow& w, RECT rect) {
  const int left = w.toDesign(rect.left);
  const int top = w.toDesign(rect.top);
  return {left, top, w.toDesign(rect.right) - left, w.toDesign(rect.bottom) - top};
}

// Puts CR LF between the lines and none after the last: "A", "", "C" gives A, an empty line, then
// C. An empty list gives empty text.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : "\r\n") + lines[i];
  return text;
}

// Line breaks are written out as escapes so that a reported difference stays on one line, and the
// quotes make empty text and outer spaces visible.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out + "\"";
}

// Quoting each item keeps an empty list, [], apart from a list holding one empty item, [""].
std::string quoted(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "" : ", ") + quoted(items[i]);
  return out + "]";
}

}  // namespace

std::string shownText(MainWindow& w, ControlId id) {
  const ControlWindows& windows = w.windows(id);
  HWND window = windows.window;
  if (window == nullptr) return {};
  const ControlSpec& spec = w.core().window.spec(id);
  if (spec.kind == ControlKind::TabSheet) {
    // The text of its tab, while it has one.
    const ControlWindows& pages = w.windows(spec.parent);
    // The position of a sheet in tabs is also the index of its tab in the control; a sheet not
    // found there has no tab, and its window's own text is given instead.
    const auto at = std::find(pages.tabs.begin(), pages.tabs.end(), id);
    if (at == pages.tabs.end()) return windowText(window);
    wchar_t text[256] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    // The limit counts the terminating null, so at most 255 characters of a tab's text are read.
    item.cchTextMax = static_cast<int>(std::size(text));
    SendMessageW(pages.window, TCM_GETITEMW, static_cast<WPARAM>(at - pages.tabs.begin()),
                 reinterpret_cast<LPARAM>(&item));
    return toCp1252(text);
  }
  if (spec.kind == ControlKind::StatusBar) {
    // With a zero count and no array the message only returns the number of parts.
    const auto parts = SendMessageW(window, SB_GETPARTS, 0, 0);
    std::vector<std::string> texts;
    for (LRESULT i = 0; i < parts; ++i) {
      // The low word is the length; the high word holds the part's drawing style and must be
      // masked off.
      const auto length =
          LOWORD(SendMessageW(window, SB_GETTEXTLENGTHW, static_cast<WPARAM>(i), 0));
      // One extra character leaves room for the null that the control writes; the resize below
      // drops it again.
      std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
      SendMessageW(window, SB_GETTEXTW, static_cast<WPARAM>(i),
                   reinterpret_cast<LPARAM>(text.data()));
      text.resize(length);
      texts.push_back(toCp1252(text));
    }
    return joined(texts);
  }
  if (windows.field != nullptr) return windowText(windows.field);
  return windowText(window);
}

std::vector<std::string> shownItems(MainWindow& w, ControlId id) {
  std::vector<std::string> items;
  const ControlWindows& windows = w.windows(id);
  const ControlKind kind = w.core().window.spec(id).kind;
  if (kind == ControlKind::ComboBox) {
    const auto count = SendMessageW(windows.window, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      const auto length = SendMessageW(windows.window, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
      // CB_GETLBTEXTLEN returns -1 on failure; raising that to 0 gives a one-character buffer
      // instead of a huge size after the unsigned cast.
      std::wstring item(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
      SendMessageW(windows.window, CB_GETLBTEXT, static_cast<WPARAM>(i),
                   reinterpret_cast<LPARAM>(item.data()));
      item.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
      items.push_back(toCp1252(item));
    }
  } else if (kind == ControlKind::RadioGroup) {
    for (HWND button : windows.buttons) items.push_back(windowText(button));
  }
  return items;
}

// Gives -1 when nothing is chosen: CB_GETCURSEL returns that itself, and a radio group with no
// button checked falls through to the end.
int shownIndex(MainWindow& w, ControlId id) {
  const ControlWindows& windows = w.windows(id);
  const ControlKind kind = w.core().window.spec(id).kind;
  if (kind == ControlKind::ComboBox)
    return static_cast<int>(SendMessageW(windows.window, CB_GETCURSEL, 0, 0));
  if (kind == ControlKind::RadioGroup) {
    for (std::size_t i = 0; i < windows.buttons.size(); ++i)
      if (SendMessageW(windows.buttons[i], BM_GETCHECK, 0, 0) == BST_CHECKED)
        return static_cast<int>(i);
  }
  return -1;
}

// False means either that no known tab is chosen, with sheet left untouched, or that the chosen
// tab's page is hidden, with sheet already set.
bool shownSheet(MainWindow& w, ControlId pages, ControlId& sheet) {
  const ControlWindows& windows = w.windows(pages);
  const auto tab = SendMessageW(windows.window, TCM_GETCURSEL, 0, 0);
  if (tab < 0 || tab >= static_cast<LRESULT>(windows.tabs.size())) return false;
  sheet = windows.tabs[static_cast<std::size_t>(tab)];
  // The page of the tab chosen is the one that shows.
  return (GetWindowLongW(w.control(sheet), GWL_STYLE) & WS_VISIBLE) != 0;
}

// Tests only the control's own enabled flag; a disabled parent does not make its children read as
// disabled here.
bool shownEnabled(MainWindow& w, ControlId id) {
  return IsWindowEnabled(w.control(id)) != 0;
}

bool shownVisible(MainWindow& w, ControlId id) {
  const ControlSpec& spec = w.core().window.spec(id);
  if (spec.kind == ControlKind::TabSheet) {
    const ControlWindows& pages = w.windows(spec.parent);
    const auto count = SendMessageW(pages.window, TCM_GETITEMCOUNT, 0, 0);
    const auto at = std::find(pages.tabs.begin(), pages.tabs.end(), id);
    // The sheet must be listed and the real control must hold that many tabs: a sheet at position
    // 2 needs a count of at least 3. Whether its page is the one on top plays no part.
    return at != pages.tabs.end() && (at - pages.tabs.begin()) < count;
  }
  // The style bit tells the control's own visibility. IsWindowVisible would also be false for a
  // control on a page that is not on show, which is no difference from the model.
  return (GetWindowLongW(w.control(id), GWL_STYLE) & WS_VISIBLE) != 0;
}

bool shownChecked(MainWindow& w, ControlId id) {
  return SendMessageW(w.control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

int shownPosition(MainWindow& w, ControlId id) {
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  GetScrollInfo(w.control(id), SB_CTL, &info);
  return info.nPos;
}

Geometry shownPlace(MainWindow& w, ControlId id) {
  HWND window = w.control(id);
  RECT rect = {};
  GetWindowRect(window, &rect);
  // GetWindowRect answers in screen coordinates, while a control's place is relative to its
  // parent's client area.
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return designRect(w, rect);
}

std::vector<Geometry> shownParts(MainWindow& w, ControlId id) {
  std::vector<Geometry> parts;
  const ControlWindows& windows = w.windows(id);
  const ControlKind kind = w.core().window.spec(id).kind;
  if (kind == ControlKind::StatusBar) {
    int edges[64] = {};
    const auto count = SendMessageW(windows.window, SB_GETPARTS, std::size(edges),
                                    reinterpret_cast<LPARAM>(edges));
    RECT bar = {};
    GetClientRect(windows.window, &bar);
    int left = 0;
    for (LRESULT i = 0; i < count; ++i) {
      // An edge of -1 means that the part runs to the bar's right end. At 96 DPI, edges 100, 250
      // and -1 in a bar 400 wide give parts of width 100, 150 and 150.
      const int right = edges[i] < 0 ? bar.right : edges[i];
      parts.push_back(designRect(w, {left, 0, right, bar.bottom}));
      left = right;
    }
  } else if (kind == ControlKind::RadioGroup) {
    for (HWND button : windows.buttons) {
      RECT rect = {};
      GetWindowRect(button, &rect);
      MapWindowPoints(nullptr, windows.window, reinterpret_cast<POINT*>(&rect), 2);
      parts.push_back(designRect(w, rect));
    }
  }
  return parts;
}

bool hasFocus(MainWindow& w, ControlId id) {
  HWND focused = GetFocus();
  HWND window = w.control(id);
  // Focus on a child counts as well, since a control's inner field is the window that really holds
  // it.
  return focused != nullptr && (focused == window || IsChild(window, focused));
}

void clickControl(MainWindow& w, ControlId id) {
  SendMessageW(w.control(id), BM_CLICK, 0, 0);
}

void pressControl(MainWindow& w, ControlId id) {
  SendMessageW(w.control(id), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
}

// Lets go 4 pixels beyond the lower right corner, so the press ends outside the control and a
// standard button does not count it as a click. A client area of 75 x 25 gives the point (79, 29).
void releaseControl(MainWindow& w, ControlId id) {
  RECT rect = {};
  GetClientRect(w.control(id), &rect);
  SendMessageW(w.control(id), WM_LBUTTONUP, 0, MAKELPARAM(rect.right + 4, rect.bottom + 4));
}

void chooseItem(MainWindow& w, ControlId id, int index) {
  const ControlWindows& windows = w.windows(id);
  const ControlKind kind = w.core().window.spec(id).kind;
  if (kind == ControlKind::ComboBox) {
    // The list closes on the item chosen: the selection, then the list's word on it.
    SendMessageW(windows.window, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // CB_SETCURSEL sends no notification, so the parent has to be told here or it would never
    // learn of the choice.
    SendMessageW(GetParent(windows.window), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(windows.window), CBN_SELENDOK),
                 reinterpret_cast<LPARAM>(windows.window));
  } else if (kind == ControlKind::RadioGroup) {
    if (index >= 0 && index < static_cast<int>(windows.buttons.size()))
      SendMessageW(windows.buttons[static_cast<std::size_t>(index)], BM_CLICK, 0, 0);
  } else if (kind == ControlKind::PageControl) {
    // The operator clicks the index-th tab that shows.
    RECT tab = {};
    // The index counts the tabs the control holds now, not the sheets of the model; when there is
    // no such tab the message fails and no click is sent.
    if (!SendMessageW(windows.window, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(&tab)))
      return;
    const LPARAM point = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    SendMessageW(windows.window, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(windows.window, WM_LBUTTONUP, 0, point);
  }
}

// Replacing selects the whole text first, otherwise the caret goes to the end: typing "3" into
// "12" gives "3" or "123". With no keys, replacing only selects and the old text stays.
void typeKeys(MainWindow& w, ControlId id, const std::string& keys, bool replace) {
  HWND target = keyTarget(w, id);
  SetFocus(target);
  const auto length = GetWindowTextLengthW(target);
  SendMessageW(target, EM_SETSEL, replace ? 0 : static_cast<WPARAM>(length), length);
  // Only the character messages are sent, straight to the target, so neither key-down handling nor
  // the message loop's dialog keys take part.
  for (wchar_t key : fromCp1252(keys)) SendMessageW(target, WM_CHAR, key, 1);
}

void commitText(MainWindow& w, ControlId id) {
  SendMessageW(keyTarget(w, id), WM_CHAR, L'\r', 1);
}

// The position travels in the high word of the message, so it must fit 16 bits. The bar is not
// moved here; that is left to the parent's handling of the message.
void scrollTo(MainWindow& w, ControlId id, int position) {
  HWND bar = w.control(id);
  SendMessageW(GetParent(bar), WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position),
               reinterpret_cast<LPARAM>(bar));
}

// An empty result means agreement. Each entry names the control, the property and both values,
// such as "Button3: enabled: shown no, model yes".
std::vector<std::string> differencesFromModel(MainWindow& w) {
  std::vector<std::string> found;
  const WindowModel& model = w.core().window;
  for (std::size_t i = 0; i < model.controlCount(); ++i) {
    const auto id = static_cast<ControlId>(i);
    const ControlSpec& spec = model.spec(id);
    const ControlState& state = model.state(id);
    // A control without a window is passed over, not reported, because the readers below need a
    // handle to ask.
    if (spec.kind == ControlKind::Timer || w.control(id) == nullptr) continue;
    const auto differs = [&](const char* what, const std::string& shown,
                             const std::string& wanted) {
      if (shown != wanted)
        found.push_back(std::string(spec.name) + ": " + what + ": shown " + shown + ", model " +
                        wanted);
    };
    const auto flag = [](bool value) { return std::string(value ? "yes" : "no"); };
    const bool hasText = spec.kind != ControlKind::Panel && spec.kind != ControlKind::Image &&
                         spec.kind != ControlKind::ScrollBar &&
                         spec.kind != ControlKind::PageControl &&
                         spec.kind != ControlKind::StatusBar;
    if (hasText) differs("text", quoted(shownText(w, id)), quoted(state.caption));
    // For the form itself only the caption is compared.
    if (spec.kind == ControlKind::Form) continue;
    // The controls behind a cover that shows are disabled for the operator (shownEnabled).
    differs("enabled", flag(shownEnabled(w, id)), flag(w.core().window.shownEnabled(id)));
    // A sheet shows its tab only if both of its flags are set, which matches what shownVisible
    // reads for a sheet.
    differs("visible", flag(shownVisible(w, id)),
            flag(spec.kind == ControlKind::TabSheet ? state.visible && state.tabVisible
                                                    : state.visible));
    differs("hint", quoted(w.hintShown(id)), quoted(state.hint));
    switch (spec.kind) {
      case ControlKind::CheckBox:
        differs("checked", flag(shownChecked(w, id)), flag(state.checked));
        break;
      case ControlKind::ComboBox:
      case ControlKind::RadioGroup:
        differs("items", quoted(shownItems(w, id)), quoted(state.items));
        differs("selection", std::to_string(shownIndex(w, id)), std::to_string(state.itemIndex));
        break;
      case ControlKind::PageControl: {
        // The tab chosen and the page that shows, each: a control can get one right and not
        // the other.
        ControlId wanted{};
        const std::string onShow =
            model.sheetOnShow(id, wanted) ? model.spec(wanted).name : std::string("none");
        const ControlWindows& pages = w.windows(id);
        const auto tab = SendMessageW(pages.window, TCM_GETCURSEL, 0, 0);
        differs("tab",
                tab >= 0 && tab < static_cast<LRESULT>(pages.tabs.size())
                    ? model.spec(pages.tabs[static_cast<std::size_t>(tab)]).name
                    : "none",
                onShow);
        // Gathers every sheet of this control whose window is visible, so two pages left showing
        // at once give two names and cannot match the single one wanted.
        std::string shownPages;
        for (std::size_t sheet = 0; sheet < model.controlCount(); ++sheet) {
          const auto sheetId = static_cast<ControlId>(sheet);
          if (model.spec(sheetId).kind != ControlKind::TabSheet || model.spec(sheetId).parent != id)
            continue;
          if ((GetWindowLongW(w.control(sheetId), GWL_STYLE) & WS_VISIBLE) == 0) continue;
          shownPages += (shownPages.empty() ? "" : ", ") + std::string(model.spec(sheetId).name);
        }
        differs("page", shownPages.empty() ? "none" : shownPages, onShow);
        break;
      }
      case ControlKind::ScrollBar:
        differs("position", std::to_string(shownPosition(w, id)), std::to_string(state.position));
        break;
      case ControlKind::StatusBar:
        // Both sides are joined in the same way, so a missing panel or a changed text shows up as
        // a difference.
        differs("panels", quoted(shownText(w, id)), quoted(joined(state.panels)));
        break;
      default:
        break;
    }
  }
  return found;
}

}  // namespace kinexa::win32
