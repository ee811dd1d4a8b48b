// The Win32 window as a Windows technician works it with the keyboard and the mouse: Tab and
// Shift+Tab, Ctrl+Tab between pages, Alt+F4, a delay chosen with the keys, the tab strip after
// a language switch, the diagram's scroll bar. Keys go in as the keyboard sends them (posted
// to the focused control, through the program's message loop); what is checked is what the
// real controls show and what the model holds.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "frontend/session.h"
#include "frontend/win32/main_window.h"
#include "frontend/win32/program.h"
#include "frontend/win32/win32_dialogs.h"
#include "state/control_ids.h"
#include "ui/window_rules.h"
#include "win32gui/driver/control_access.h"

namespace kinexa::win32 {
namespace {

using C = ControlId;

struct Modifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

class Win32Keys : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() /
              ("kinexa-keys-" + std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
    frontend::Options options;
    options.simulate = "QM11";
    options.settingsFile = (folder_ / "vtkx.ini").string();
    const Status opened = frontend::openSession(options, session_);
    ASSERT_TRUE(opened.ok()) << opened.text;
    window_ = std::make_unique<MainWindow>(*session_.k);
    window_->setQuitOnClose(false);
    ASSERT_TRUE(window_->create());
    window_->start({});
    window_->show(SW_SHOW);
    SetForegroundWindow(window_->window());
    runMessagesFor(20);
    // The start panel away, as the operator does first.
    clickControl(*window_, C::Button53);
    runMessagesFor(20);
    ASSERT_FALSE(model().covered());
  }
  void TearDown() override {
    if (window_) window_->close();
    window_.reset();
    runMessagesFor(0);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  WindowModel& model() { return session_.k->window; }

  // One key pressed and let go, as the keyboard sends it, taken through the program's loop.
  void press(UINT code, Modifiers with = {}) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = with.shift ? 0x80 : 0;
    keys[VK_CONTROL] = with.ctrl ? 0x80 : 0;
    keys[VK_MENU] = with.alt ? 0x80 : 0;
    SetKeyboardState(keys);
    HWND target = GetFocus() != nullptr ? GetFocus() : window_->window();
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(code, MAPVK_VK_TO_VSC)) << 16;
    const LPARAM altDown = with.alt ? (1 << 29) : 0;
    PostMessageW(target, with.alt ? WM_SYSKEYDOWN : WM_KEYDOWN, code, 1 | scan | altDown);
    PostMessageW(target, with.alt ? WM_SYSKEYUP : WM_KEYUP, code,
                 1 | scan | altDown | static_cast<LPARAM>(0xC0000000u));
    pump(30);
    keys[VK_SHIFT] = keys[VK_CONTROL] = keys[VK_MENU] = 0;
    SetKeyboardState(keys);
  }

  // The program's message loop for `ms` milliseconds.
  void pump(int ms) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
    while (GetTickCount64() < end) {
      MSG message;
      while (window_->window() != nullptr && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!window_->takeDialogKeys(message)) {
          TranslateMessage(&message);
          DispatchMessageW(&message);
        }
      }
      Sleep(1);
    }
  }

  // The control of the model the real focus is in; the Form when none is.
  ControlId focused() {
    ControlId id = C::Form1;
    window_->controlOf(GetFocus(), id);
    return id;
  }

  void showPage(ControlId sheet) {
    chooseItem(*window_, C::PageControl1, model().pageIndexOf(sheet));
    runMessagesFor(20);
  }

  // The focus into a control as a click would put it (a radio group: its first button).
  void focusOn(ControlId id) {
    const ControlWindows& windows = window_->windows(id);
    SetFocus(windows.buttons.empty() ? windows.window : windows.buttons.front());
  }

  // A click of the left mouse button in the middle of the control, where the system sends it.
  void clickWithMouse(HWND control) {
    RECT rect = {};
    GetClientRect(control, &rect);
    const LPARAM at = MAKELPARAM(rect.right / 2, rect.bottom / 2);
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(control, WM_LBUTTONUP, 0, at);
    pump(50);
  }

  std::filesystem::path folder_;
  frontend::Session session_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(Win32Keys, TabRunsForwardsThroughTheControlsThatTakeInputAndShiftTabBack) {
  // From the new target's entry field Tab goes on to its "Set", and back.
  SetFocus(window_->control(C::Memo52));
  press(VK_TAB);
  EXPECT_EQ(focused(), C::Button2);
  press(VK_TAB, {.shift = true});
  EXPECT_EQ(focused(), C::Memo52);

  // Once round the first page: every step is the core's next stop, later in the design than
  // the one before but for the one wrap, never a read-only value field (the position, the
  // speed, the target the drive holds), and Shift+Tab walks the same way back.
  const std::vector<ControlId> order = tabOrder(model());
  ASSERT_GT(order.size(), 5u);
  focusOn(order.front());
  std::vector<ControlId> forwards = {focused()};
  int wraps = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    press(VK_TAB);
    const ControlId now = focused();
    if (static_cast<int>(now) <= static_cast<int>(forwards.back())) ++wraps;
    forwards.push_back(now);
  }
  EXPECT_EQ(wraps, 1);
  EXPECT_EQ(forwards.back(), forwards.front());
  for (ControlId id : forwards) {
    SCOPED_TRACE(model().spec(id).name);
    EXPECT_NE(id, C::Memo1);
    EXPECT_NE(id, C::Memo2);
    EXPECT_FALSE(model().spec(id).look.readOnly);
    EXPECT_TRUE(model().onShow(id));
  }
  std::vector<ControlId> backwards = {focused()};
  for (std::size_t i = 0; i < order.size(); ++i) {
    press(VK_TAB, {.shift = true});
    backwards.push_back(focused());
  }
  EXPECT_EQ(std::vector<ControlId>(backwards.rbegin(), backwards.rend()), forwards);
  // The read-only fields are no tab stops of the dialog manager's either.
  EXPECT_EQ(GetWindowLongW(window_->control(C::Memo1), GWL_STYLE) & WS_TABSTOP, 0);
  EXPECT_NE(GetWindowLongW(window_->control(C::Memo52), GWL_STYLE) & WS_TABSTOP, 0);
}

TEST_F(Win32Keys, CtrlTabStepsThroughThePagesAndWraps) {
  SetFocus(window_->control(C::Memo52));
  press(VK_TAB, {.ctrl = true});
  ControlId sheet{};
  ASSERT_TRUE(shownSheet(*window_, C::PageControl1, sheet));
  EXPECT_EQ(sheet, C::TabSheet2);  // "Motorparameter" follows "Positionierung / Status"
  press(VK_TAB, {.shift = true, .ctrl = true});
  press(VK_TAB, {.shift = true, .ctrl = true});
  ASSERT_TRUE(shownSheet(*window_, C::PageControl1, sheet));
  EXPECT_EQ(sheet, C::TabSheet6);  // back past the first: "Einstellungen", the last
  ASSERT_TRUE(model().sheetOnShow(C::PageControl1, sheet));
  EXPECT_EQ(sheet, C::TabSheet6);
  EXPECT_EQ(differencesFromModel(*window_), std::vector<std::string>{});

  // On the motor parameters' sub-pages it steps those.
  showPage(C::TabSheet2);
  SetFocus(window_->control(C::PageControl2));
  press(VK_TAB, {.ctrl = true});
  ASSERT_TRUE(model().sheetOnShow(C::PageControl2, sheet));
  EXPECT_EQ(sheet, C::TabSheet8);  // " Positionierung " after " Busparameter "
  ASSERT_TRUE(model().sheetOnShow(C::PageControl1, sheet));
  EXPECT_EQ(sheet, C::TabSheet2);
}

TEST_F(Win32Keys, AltF4ClosesThroughTheCoresCloseAndSavesTheSettings) {
  SetFocus(window_->control(C::Memo52));
  press(VK_F4, {.alt = true});
  EXPECT_TRUE(window_->closed());
  EXPECT_EQ(window_->window(), nullptr);
  EXPECT_TRUE(window_->host().closed());
  EXPECT_EQ(window_->closingMessage(), "");
  EXPECT_TRUE(std::filesystem::exists(folder_ / "vtkx.ini"));
}

TEST_F(Win32Keys, ADelayChosenWithHomeAndEnterStaysWhenTheNextListIsClicked) {
  showPage(C::TabSheet4);
  HWND delay1 = window_->control(C::ComboBox20);
  HWND delay2 = window_->control(C::ComboBox21);
  ASSERT_EQ(model().state(C::ComboBox20).itemIndex, 2);  // "10 s", the default
  // The operator's own input, as the system routes it (a list that holds the mouse gets it).
  const auto key = [this](WORD code) {
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_KEYBOARD;
    input[0].ki.wVk = input[1].ki.wVk = code;
    input[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, input, sizeof(INPUT));
    pump(80);
  };
  const auto click = [this](HWND control) {
    RECT rect = {};
    GetWindowRect(control, &rect);
    SetCursorPos((rect.left + rect.right) / 2, rect.top + 5);
    pump(30);
    INPUT input[2] = {};
    input[0].type = input[1].type = INPUT_MOUSE;
    input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    SendInput(2, input, sizeof(INPUT));
    pump(150);
  };
  for (const bool opened : {false, true}) {
    SCOPED_TRACE(opened ? "with its list open" : "with its list closed");
    chooseItem(*window_, C::ComboBox20, 2);
    pump(30);
    SetForegroundWindow(window_->window());
    if (opened)
      click(delay1);
    else
      SetFocus(delay1);
    pump(30);
    key(VK_HOME);
    key(VK_RETURN);
    EXPECT_EQ(model().state(C::ComboBox20).itemIndex, 0);
    click(delay2);
    // Delay 1 is "1 s" and stays so, its list closed; the click went to delay 2's list.
    EXPECT_EQ(model().state(C::ComboBox20).itemIndex, 0);
    EXPECT_EQ(shownIndex(*window_, C::ComboBox20), 0);
    EXPECT_EQ(SendMessageW(delay1, CB_GETDROPPEDSTATE, 0, 0), 0);
    key(VK_ESCAPE);
    EXPECT_EQ(SendMessageW(delay2, CB_GETDROPPEDSTATE, 0, 0), 0);
    EXPECT_EQ(model().state(C::ComboBox20).itemIndex, 0);
    EXPECT_EQ(model().state(C::ComboBox21).itemIndex, 2);
    EXPECT_EQ(differencesFromModel(*window_), std::vector<std::string>{});
  }
}

// A character typed into a field that takes typing reaches the model's key handler as its
// Windows-1252 byte; one that code page lacks, and keys that are no characters, reach it never
// (no '?' in their place).
TEST_F(Win32Keys, TypedCharactersReachTheKeyHandlerAsTheirWindows1252Bytes) {
  std::vector<char> heard;
  model().bindKey(C::Memo52, [&heard](char& key) { heard.push_back(key); });
  HWND field = window_->control(C::Memo52);
  SetFocus(field);
  const struct {
    wchar_t typed;
    std::vector<char> heard;
  } cases[] = {
      {L'7', {'7'}},
      {L'\u20AC', {'\x80'}},  // the euro sign, 80h in Windows-1252
      {L'\u00E4', {'\xE4'}},  // a-umlaut
      {L'\u4E00', {}},        // no Windows-1252 character at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.typed));
    heard.clear();
    PostMessageW(field, WM_CHAR, c.typed, 1);
    pump(20);
    EXPECT_EQ(heard, c.heard);
  }
  // Keys that give no character (an arrow, F5) are the field's own.
  heard.clear();
  press(VK_LEFT);
  press(VK_F5);
  EXPECT_EQ(heard, std::vector<char>{});
}

TEST_F(Win32Keys, TheScrollBarStepsOneMinuteWindowForItsArrowsAndItsTrough) {
  showPage(C::TabSheet3);
  HWND bar = window_->control(C::ScrollBar1);
  const int start = model().state(C::ScrollBar1).position;
  const struct {
    WORD request;
    int step;
  } steps[] = {{SB_LINERIGHT, 1},
               {SB_PAGERIGHT, 1},
               {SB_PAGERIGHT, 1},
               {SB_LINELEFT, -1},
               {SB_PAGELEFT, -1}};
  int expected = start;
  for (const auto& s : steps) {
    SendMessageW(GetParent(bar), WM_HSCROLL, MAKEWPARAM(s.request, 0),
                 reinterpret_cast<LPARAM>(bar));
    expected += s.step;
    EXPECT_EQ(model().state(C::ScrollBar1).position, expected) << s.request;
    EXPECT_EQ(shownPosition(*window_, C::ScrollBar1), expected) << s.request;
  }
}

TEST_F(Win32Keys, AfterALanguageSwitchTheTabStripShowsOnlyItsNewTabs) {
  showPage(C::TabSheet6);
  HWND pages = window_->control(C::PageControl1);
  RECT tab = {};
  ASSERT_TRUE(SendMessageW(pages, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab)));
  for (const int language : {1, 0}) {
    SCOPED_TRACE(language);
    chooseItem(*window_, C::ComboBox1, language);
    pump(100);
    // What the screen shows of the strip is what the strip looks like drawn anew: no edge of
    // a tab as it was before the new texts.
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> shown;
    ASSERT_TRUE(captureWindow(pages, width, height, shown));
    RedrawWindow(pages, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pump(30);
    std::vector<std::uint8_t> redrawn;
    ASSERT_TRUE(captureWindow(pages, width, height, redrawn));
    const std::size_t strip = static_cast<std::size_t>(width) * 3 * (tab.bottom + 2);
    ASSERT_GE(shown.size(), strip);
    int differing = 0;
    for (std::size_t i = 0; i < strip; ++i) differing += shown[i] != redrawn[i] ? 1 : 0;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(differencesFromModel(*window_), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace kinexa::win32
