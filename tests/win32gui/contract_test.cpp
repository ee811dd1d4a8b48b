// The front ends' contract run against the Win32 window under wine: every case of
// ui/front_end_contract.h through a probe that reads the real controls and works them as the
// operator would.
#include <windows.h>

#include <commctrl.h>

#include <filesystem>
#include <memory>
#include <string>

#include "frontend/session.h"
#include "frontend/win32/main_window.h"
#include "frontend/win32/program.h"
#include "frontend/win32/text_codec.h"
#include "frontend/win32/win32_dialogs.h"
#include "ui/front_end_contract.h"
#include "win32gui/driver/control_access.h"
#include "win32gui/driver/script_run.h"

namespace kinexa::win32 {
namespace {

class Win32Probe final : public contract::FrontEndProbe {
 public:
  explicit Win32Probe(MainWindow& window) : w_(window) {}

  void copyRevisions() override { w_.sync(); }
  bool exists(ControlId id) override { return w_.control(id) != nullptr; }
  std::string shownText(ControlId id) override { return win32::shownText(w_, id); }
  std::vector<std::string> shownItems(ControlId id) override { return win32::shownItems(w_, id); }
  int shownIndex(ControlId id) override { return win32::shownIndex(w_, id); }
  ControlId shownSheet(ControlId pages) override {
    // If no sheet can be read, the failure is recorded and the case goes on with the zero id.
    ControlId sheet{};
    EXPECT_TRUE(win32::shownSheet(w_, pages, sheet));
    return sheet;
  }
  bool shownEnabled(ControlId id) override { return win32::shownEnabled(w_, id); }
  bool shownVisible(ControlId id) override { return win32::shownVisible(w_, id); }
  bool shownChecked(ControlId id) override { return win32::shownChecked(w_, id); }
  int shownPosition(ControlId id) override { return win32::shownPosition(w_, id); }
  std::string shownHint(ControlId id) override { return w_.hintShown(id); }
  Geometry shownPlace(ControlId id) override { return win32::shownPlace(w_, id); }
  std::vector<Geometry> shownParts(ControlId id) override { return win32::shownParts(w_, id); }
  bool hasFocus(ControlId id) override {
    // Focus changes may depend on messages still waiting in the queue, so these are handled before
    // the question is asked.
    runMessagesFor(20);
    return win32::hasFocus(w_, id);
  }
  TextExtent measure(ControlId id, const std::string& text, int wrapWidth) override {
    return w_.measure(id, text, wrapWidth);
  }
  int lineHeight(ControlId id) override { return w_.lineHeight(id); }

  void click(ControlId id) override { clickControl(w_, id); }
  void press(ControlId id) override { pressControl(w_, id); }
  void release(ControlId id) override { releaseControl(w_, id); }
  void choose(ControlId id, int index) override { chooseItem(w_, id, index); }
  void typeKeys(ControlId id, const std::string& keys) override { win32::typeKeys(w_, id, keys); }
  void commitText(ControlId id) override { win32::commitText(w_, id); }
  void scrollTo(ControlId id, int position) override { win32::scrollTo(w_, id, position); }

  void keyDown(Key key) override { sendKey(key, false); }
  void keyUp(Key key) override { sendKey(key, true); }

  void pressChord(Chord chord) override {
    switch (chord) {
      case Chord::CtrlTab:
        sendChord(VK_TAB, false, true, false);
        break;
      case Chord::CtrlBackTab:
        sendChord(VK_TAB, true, true, false);
        break;
      case Chord::AltF4:
        sendChord(VK_F4, false, false, true);
        break;
    }
  }

  // What the scroll bar tells its parent when its arrow or its trough is clicked.
  void scrollStep(ControlId bar, bool page, bool forwards) override {
    HWND control = w_.control(bar);
    const WORD request =
        page ? (forwards ? SB_PAGERIGHT : SB_PAGELEFT) : (forwards ? SB_LINERIGHT : SB_LINELEFT);
    SendMessageW(GetParent(control), WM_HSCROLL, MAKEWPARAM(request, 0),
                 reinterpret_cast<LPARAM>(control));
    SendMessageW(GetParent(control), WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0),
                 reinterpret_cast<LPARAM>(control));
    runMessagesFor(10);
  }

  Geometry clientArea() override {
    RECT client = {};
    GetClientRect(w_.window(), &client);
    return {0, 0, w_.toDesign(client.right), w_.toDesign(client.bottom)};
  }

  // The font the control was given, and the text colour the window gives it to draw with
  // (the colour message a control sends before it draws; owner-drawn buttons use the same).
  ShownFont shownFont(ControlId id) override {
    HWND control = w_.control(id);
    LOGFONTW font = {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    ShownFont shown;
    shown.family = toCp1252(font.lfFaceName);
    shown.pixels = w_.toDesign(font.lfHeight < 0 ? -font.lfHeight : font.lfHeight);
    shown.bold = font.lfWeight >= FW_BOLD;
    HDC dc = CreateCompatibleDC(nullptr);
    const UINT message =
        w_.core().window.spec(id).kind == ControlKind::Label ? WM_CTLCOLORSTATIC : WM_CTLCOLORBTN;
    SendMessageW(GetParent(control), message, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(control));
    const COLORREF color = GetTextColor(dc);
    DeleteDC(dc);
    shown.color = (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
                  (static_cast<std::uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
    return shown;
  }

  int dropDownItems(ControlId list) override {
    constexpr UINT kGetMinVisible = CBM_FIRST + 2;  // CB_GETMINVISIBLE, which mingw lacks
    return static_cast<int>(SendMessageW(w_.control(list), kGetMinVisible, 0, 0));
  }

  // The pixel as the control paints its picture (into a context of the probe's, so that it
  // needs no page of the window on show).
  std::uint32_t shownPixel(ControlId image, int x, int y) override {
    HWND control = w_.control(image);
    RECT rect = {};
    GetClientRect(control, &rect);
    HDC screen = GetDC(control);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, rect.right, rect.bottom);
    ReleaseDC(control, screen);
    HGDIOBJ before = SelectObject(dc, bitmap);
    SendMessageW(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    const COLORREF color = GetPixel(dc, w_.toDevice(x), w_.toDevice(y));
    SelectObject(dc, before);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
  }

  bool windowClosed() override {
    runMessagesFor(20);
    return w_.closed() && w_.window() == nullptr && w_.host().closed();
  }

  // The system sends the click to the deepest window shown and enabled under the pointer.
  void clickAt(ControlId id) override {
    HWND control = w_.control(id);
    RECT rect = {};
    GetClientRect(control, &rect);
    POINT at = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    MapWindowPoints(control, w_.window(), &at, 1);
    HWND hit = w_.window();
    for (;;) {
      HWND child = ChildWindowFromPointEx(hit, at, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
      if (child == nullptr || child == hit) break;
      MapWindowPoints(hit, child, &at, 1);
      hit = child;
    }
    SendMessageW(hit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageW(hit, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    runMessagesFor(10);
  }

  void slideOff(ControlId id) override {
    RECT rect = {};
    GetClientRect(w_.control(id), &rect);
    SendMessageW(w_.control(id), WM_MOUSEMOVE, MK_LBUTTON,
                 MAKELPARAM(rect.right + 10, rect.bottom / 2));
  }

  // Another window takes the mouse, and lets it go again.
  void captureElsewhere() override {
    SetCapture(w_.window());
    ReleaseCapture();
    runMessagesFor(10);
  }

  void deactivate() override {
    other_ = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 120, 80,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(other_);
    SetActiveWindow(other_);
    runMessagesFor(30);
  }

  void minimise() override {
    ShowWindow(w_.window(), SW_MINIMIZE);
    runMessagesFor(30);
  }

  // The warning box of the front end's dialogs, answered with Cancel once it shows.
  void openDialog() override {
    Win32Dialogs dialogs(w_.core());
    dialogs.setWindow(w_.window());
    SetTimer(nullptr, 0, 150, [](HWND, UINT, UINT_PTR timer, DWORD) {
      KillTimer(nullptr, timer);
      EnumThreadWindows(
          GetCurrentThreadId(),
          [](HWND box, LPARAM) -> BOOL {
            wchar_t name[16] = {};
            GetClassNameW(box, name, 16);
            if (std::wstring(name) == L"#32770" && IsWindowVisible(box))
              PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
            return TRUE;
          },
          0);
    });
    dialogs.confirmWarning("?");
    runMessagesFor(10);
  }

  void restore() override {
    if (other_ != nullptr) DestroyWindow(other_);
    other_ = nullptr;
    if (IsIconic(w_.window())) ShowWindow(w_.window(), SW_RESTORE);
    SetForegroundWindow(w_.window());
    SetActiveWindow(w_.window());
    runMessagesFor(30);
  }

  void runFor(int ms) override { runMessagesFor(ms); }

 private:
  // A key as the keyboard sends it: posted to the focused control and taken through the
  // window's message loop with its dialog keys.
  void sendKey(Key key, bool up) {
    static const UINT codes[] = {VK_TAB, VK_TAB, VK_SPACE, VK_RETURN};
    const UINT code = codes[static_cast<int>(key)];
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = key == Key::BackTab && !up ? 0x80 : 0;
    SetKeyboardState(keys);
    HWND target = GetFocus();
    if (target == nullptr) target = w_.window();
    const LPARAM flags = 1 | (static_cast<LPARAM>(MapVirtualKeyW(code, MAPVK_VK_TO_VSC)) << 16) |
                         (up ? static_cast<LPARAM>(0xC0000000u) : 0);
    PostMessageW(target, up ? WM_KEYUP : WM_KEYDOWN, code, flags);
    pumpKeys(20);
    if (key == Key::BackTab && up) {
      keys[VK_SHIFT] = 0;
      SetKeyboardState(keys);
    }
  }

  // A key with modifiers, as the keyboard sends it (Alt makes it a system key).
  void sendChord(UINT code, bool shift, bool ctrl, bool alt) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    keys[VK_CONTROL] = ctrl ? 0x80 : 0;
    keys[VK_MENU] = alt ? 0x80 : 0;
    SetKeyboardState(keys);
    HWND target = GetFocus();
    if (target == nullptr) target = w_.window();
    const LPARAM flags = 1 | (static_cast<LPARAM>(MapVirtualKeyW(code, MAPVK_VK_TO_VSC)) << 16) |
                         (alt ? (1 << 29) : 0);
    PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, code, flags);
    PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, code,
                 flags | static_cast<LPARAM>(0xC0000000u));
    pumpKeys(30);
    keys[VK_SHIFT] = keys[VK_CONTROL] = keys[VK_MENU] = 0;
    SetKeyboardState(keys);
  }

  // The program's message loop, with the window's own keys.
  void pumpKeys(int ms) {
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
    while (GetTickCount64() < end) {
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (!w_.takeDialogKeys(message)) {
          TranslateMessage(&message);
          DispatchMessageW(&message);
        }
      }
      Sleep(1);
    }
  }

  MainWindow& w_;
  HWND other_ = nullptr;  // the window made active instead of ours
};

// The window on a simulated QM11 with a settings file of its own; `started` also runs the
// program's start (the start panel's wall, the tick schedule) as the program does.
template <typename Case>
class Win32WindowFixture : public ::testing::TestWithParam<Case> {
 protected:
  void open(bool started) {
    folder_ = std::filesystem::temp_directory_path() /
              ((started ? "kinexa-session-contract-" : "kinexa-contract-") +
               std::to_string(GetCurrentProcessId()));
    std::filesystem::create_directories(folder_);
    frontend::Options options;
    options.simulate = "QM11";
    options.settingsFile = (folder_ / "vtkx.ini").string();
    const Status opened = frontend::openSession(options, session_);
    ASSERT_TRUE(opened.ok()) << opened.text;
    window_ = std::make_unique<MainWindow>(*session_.k);
    window_->setQuitOnClose(false);
    ASSERT_TRUE(window_->create());
    if (started) window_->start({});
    window_->show(SW_SHOW);
    SetForegroundWindow(window_->window());
    runMessagesFor(20);
  }
  void TearDown() override {
    if (window_) window_->close();
    window_.reset();
    runMessagesFor(0);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  // Members are destroyed in reverse order, so the window, built on the session's core, goes
  // before the session.
  std::filesystem::path folder_;
  frontend::Session session_;
  std::unique_ptr<MainWindow> window_;
};

class Win32Contract : public Win32WindowFixture<contract::ContractCase> {
 protected:
  void SetUp() override { open(false); }
};

TEST_P(Win32Contract, Holds) {
  Win32Probe probe(*window_);
  GetParam().run(*session_.window, probe);
}

// The case's name becomes part of the test's name, so a single case can be picked with a filter.
// GoogleTest needs these names to be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, Win32Contract, ::testing::ValuesIn(contract::contractCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole window as the program makes it, against the simulated drive.
class Win32SessionContract : public Win32WindowFixture<contract::SessionCase> {
 protected:
  void SetUp() override { open(true); }
};

TEST_P(Win32SessionContract, Holds) {
  Win32Probe probe(*window_);
  GetParam().run(*session_.k, *session_.drive, probe);
}

INSTANTIATE_TEST_SUITE_P(Cases, Win32SessionContract, ::testing::ValuesIn(contract::sessionCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kinexa::win32
