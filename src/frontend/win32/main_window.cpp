/*
 * Shows the window model as native Win32 controls and turns what the operator does to them into
 * model actions. Handlers pass a change to operatorAction; sync then copies the controls whose
 * revision moved into their windows. While `applying_` is above zero that copying is under way,
 * and the notifications it causes are not taken for the operator's. One window timer paces the
 * host's ticks, and `ticking_` keeps a tick from starting inside another. create has to succeed
 * before the window can be shown, and after close the controls report nothing more to the model.
 */
#include "frontend/win32/main_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "app/main_window.h"
#include "frontend/win32/gdi_canvas.h"
#include "frontend/win32/text_codec.h"
#include "ui/window_rules.h"

namespace kinexa::win32 {

namespace {

constexpr UINT_PTR kTickTimer = 1;
constexpr int kFirstControlId = 100;  // child window ids: 100 + the control's index
// Has no sizing border and no maximize box, since the layout is made for one client size.
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
const wchar_t* const kFormClass = L"KinexaWindow";
const wchar_t* const kPaneClass = L"KinexaPane";
const wchar_t* const kPictureClass = L"KinexaPicture";
// Stored one higher because a window without the property reads as null: control 0 is kept as 1,
// and a window that is not one of the controls comes back as -1.
const wchar_t* const kIndexProperty = L"kinexa.control";  // the control's index + 1
const wchar_t* const kItemProperty = L"kinexa.item";      // a radio button's item + 1

COLORREF toColorRef(std::uint32_t rgb) {
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The inverse of toColorRef: 0x332211 gives 0x112233, so system colours can be used like the
// design's.
std::uint32_t fromColorRef(COLORREF color) {
  return (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
         (static_cast<std::uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

// The DPI functions of Windows 10 (1607) and later, looked up so that the program still starts
// on older systems, which scale by the system's DPI.
struct DpiFunctions {
  // A pointer stays null where the system lacks the function, so every use tests it first.
  UINT(WINAPI* dpiForWindow)(HWND) = nullptr;
  BOOL(WINAPI* adjustRectForDpi)(LPRECT, DWORD, BOOL, DWORD, UINT) = nullptr;
  BOOL(WINAPI* setAwarenessContext)(HANDLE) = nullptr;
  DpiFunctions() {
    HMODULE user = GetModuleHandleW(L"user32.dll");
    if (user == nullptr) return;
    dpiForWindow = reinterpret_cast<UINT(WINAPI*)(HWND)>(
        reinterpret_cast<void*>(GetProcAddress(user, "GetDpiForWindow")));
    adjustRectForDpi = reinterpret_cast<BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT)>(
        reinterpret_cast<void*>(GetProcAddress(user, "AdjustWindowRectExForDpi")));
    setAwarenessContext = reinterpret_cast<BOOL(WINAPI*)(HANDLE)>(
        reinterpret_cast<void*>(GetProcAddress(user, "SetProcessDpiAwarenessContext")));
  }
};

const DpiFunctions& dpiFunctions() {
  static const DpiFunctions functions;
  return functions;
}

int systemDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // 96 DPI is the unscaled size, at which design pixels and device pixels are the same.
  return dpi > 0 ? dpi : 96;
}

RECT windowRectFor(int clientWidth, int clientHeight, int dpi) {
  RECT rect = {0, 0, clientWidth, clientHeight};
  if (dpiFunctions().adjustRectForDpi != nullptr)
    dpiFunctions().adjustRectForDpi(&rect, kFormStyle, FALSE, 0, static_cast<UINT>(dpi));
  else
    AdjustWindowRectEx(&rect, kFormStyle, FALSE, 0);
  // The frame reaches beyond the client area, so left and top come out negative: callers take the
  // differences of the edges, not right and bottom alone.
  return rect;
}

int clientWidth() {
  return windowLook().width;
}

int clientHeight() {
  return windowLook().height;
}

std::uint32_t textColor(const Look& look) {
  return look.fontColor != kDefaultColor ? look.fontColor : windowLook().textColor;
}

bool isButton(ControlKind kind) {
  return kind == ControlKind::Button || kind == ControlKind::BitBtn;
}

std::vector<std::wstring> itemsShown(HWND combo) {
  std::vector<std::wstring> items;
  const auto count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const auto length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    // The length reported leaves out the terminating null, so an item of 5 characters gets a
    // buffer of 6 and is cut back to 5 afterwards. A failed request reports -1, which counts as an
    // empty item.
    std::wstring item(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i),
                 reinterpret_cast<LPARAM>(item.data()));
    item.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
    items.push_back(item);
  }
  return items;
}

// Setting an edit field's text puts its caret back to the start and repaints it, so an equal text
// is not set again while the operator types.
void setTextIfChanged(HWND window, const std::string& text) {
  if (windowText(window) != text) SetWindowTextW(window, fromCp1252(text).c_str());
}

// Radio buttons and check boxes of a visual style draw their text in the style's colour; the
// classic look takes the colour the window gives (WM_CTLCOLORSTATIC).
void useClassicLook(HWND control) {
  using SetTheme = HRESULT(WINAPI*)(HWND, LPCWSTR, LPCWSTR);
  // Looked up once for all controls. The library stays loaded because the function pointer is
  // kept; where it is missing, the controls keep their look.
  static const SetTheme setTheme = [] {
    HMODULE theme = LoadLibraryW(L"uxtheme.dll");
    return theme != nullptr ? reinterpret_cast<SetTheme>(
                                  reinterpret_cast<void*>(GetProcAddress(theme, "SetWindowTheme")))
                            : nullptr;
  }();
  if (setTheme != nullptr) setTheme(control, L"", L"");
}

// Null until WM_NCCREATE has stored the pointer; the window procedures leave messages before that
// to the default handling.
MainWindow* ownerOf(HWND window) {
  return reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The index of a pane or picture of the window's own classes: its child id, which needs no
// round trip to the window server.
int ownIndex(HWND window) {
  // A child id of 107 belongs to control 7. This holds for windows made by createControl, which
  // gives out the ids.
  return static_cast<int>(GetWindowLongPtrW(window, GWLP_ID)) - kFirstControlId;
}

int indexProperty(HWND window) {
  return static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(window, kIndexProperty))) - 1;
}

}  // namespace

// Has to run before the program makes its first window, because the awareness of a process cannot
// be changed once it has been set or used.
void becomeDpiAware() {
  // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2; refused when the manifest already set it.
  if (dpiFunctions().setAwarenessContext != nullptr)
    dpiFunctions().setAwarenessContext(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)));
}

MainWindow::MainWindow(Kinexa& k) : k_(k), host_(k) {
  // Window classes belong to the process, so they are registered with the first MainWindow and
  // shared by later ones. The procedures are static and find their object through the window.
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls = {sizeof controls,
                                     ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW form = {};
    form.cbSize = sizeof form;
    form.lpfnWndProc = formProc;
    form.hInstance = instance;
    form.hIcon = LoadIconW(instance, L"KINEXA");
    form.hIconSm = form.hIcon;
    form.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    form.lpszClassName = kFormClass;
    RegisterClassExW(&form);
    // The classes have no background brush, here as in the form: the backgrounds are painted in
    // the procedures, in colours taken from the design.
    WNDCLASSEXW pane = form;
    pane.lpfnWndProc = paneProc;
    pane.hIcon = pane.hIconSm = nullptr;
    pane.lpszClassName = kPaneClass;
    RegisterClassExW(&pane);
    WNDCLASSEXW picture = pane;
    picture.lpfnWndProc = pictureProc;
    picture.lpszClassName = kPictureClass;
    RegisterClassExW(&picture);
    return true;
  }();
  (void)registered;
  // The vectors are indexed by control id and get their full size here. createControl holds a
  // reference into `controls_` while it makes parents recursively, so the vector must not be
  // resized later.
  const std::size_t count = k_.window.controlCount();
  controls_.resize(count);
  hints_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const ControlKind kind = k_.window.spec(static_cast<ControlId>(i)).kind;
    // The first timer and the first form in the table count; an index still below zero means there
    // is none.
    if (kind == ControlKind::Timer && timerIndex_ < 0) timerIndex_ = static_cast<int>(i);
    if (kind == ControlKind::Form && formIndex_ < 0) formIndex_ = static_cast<int>(i);
  }
}

// The window goes first, while the fonts and brushes its controls draw with still exist.
MainWindow::~MainWindow() {
  if (window_ != nullptr) {
    ++applying_;  // taking the controls down reports nothing
    DestroyWindow(window_);
  }
  if (measuring_ != nullptr) DeleteDC(measuring_);
  // The memory context goes before its bitmap, since GDI does not delete a bitmap that is selected
  // into a context.
  if (paintMemory_ != nullptr) DeleteDC(paintMemory_);
  if (paintBitmap_ != nullptr) DeleteObject(paintBitmap_);
  for (auto& [key, font] : fonts_) DeleteObject(font);
  for (auto& [rgb, brush] : brushes_) DeleteObject(brush);
}

// Design pixels are pixels at 96 DPI: at 144 DPI a length of 10 becomes 15. Rounding goes to the
// nearest pixel, so going back with toDesign need not give the number started from.
int MainWindow::toDevice(int designPixels) const {
  return MulDiv(designPixels, dpi_, 96);
}

int MainWindow::toDesign(int devicePixels) const {
  return MulDiv(devicePixels, 96, dpi_);
}

// Null also for a control that has no window: a timer, or one on a hidden page that has not been
// made so far.
HWND MainWindow::control(ControlId id) const {
  const auto index = static_cast<std::size_t>(id);
  return index < controls_.size() ? controls_[index].window : nullptr;
}

// Throws for an id outside the table, where control() returns null.
const ControlWindows& MainWindow::windows(ControlId id) const {
  return controls_.at(static_cast<std::size_t>(id));
}

// Leaves `id` as it was when the window is not one of the controls; takeRuleKey relies on that to
// fall back on the form. `item` becomes -1 for a window that is not a radio button.
bool MainWindow::controlOf(HWND window, ControlId& id, int* item) const {
  const int index = indexProperty(window);
  if (index < 0 || index >= static_cast<int>(controls_.size())) return false;
  id = static_cast<ControlId>(index);
  if (item != nullptr)
    *item = static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(window, kItemProperty))) - 1;
  return true;
}

// Controls with the same size, weight and pitch share one font. The key holds the design size and
// not the DPI, so onDpiChanged has to empty the cache before it asks for fonts again.
HFONT MainWindow::fontOf(ControlId id) {
  const Look& look = k_.window.spec(id).look;
  const int size = look.fontSize > 0 ? look.fontSize : windowLook().fontPixels;
  const auto key = std::make_tuple(size, look.bold, look.monospace);
  auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second;
  HFONT font =
      CreateFontW(-toDevice(size), 0, 0, 0, look.bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                  DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                  look.monospace ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS,
                  windowFontFamily(look.monospace).c_str());
  fonts_[key] = font;
  return font;
}

HDC MainWindow::measuringContext() {
  if (measuring_ == nullptr) measuring_ = CreateCompatibleDC(nullptr);
  return measuring_;
}

TextExtent MainWindow::measure(ControlId id, const std::string& text, int wrapWidth) {
  HDC dc = measuringContext();
  // The control's own font is needed for the measuring; the one selected before is put back, since
  // lineHeight uses the same context.
  HGDIOBJ before = SelectObject(dc, fontOf(id));
  const std::wstring wide = fromCp1252(text);
  const bool wraps = labelWraps(text);
  RECT rect = {0, 0, wraps ? toDevice(wrapWidth) : 0, 0};
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &rect,
            DT_CALCRECT | DT_NOPREFIX | (wraps ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, before);
  // Rounded up, so that a text never loses a pixel to the scale.
  const auto design = [this](int device) {
    // MulDiv rounds to the nearest, so a remainder adds one: 98 pixels at 144 DPI are 65.33, which
    // gives 65 + 1 = 66, while 99 pixels are exactly 66.
    return MulDiv(device, 96, dpi_) + (device * 96 % dpi_ != 0 ? 1 : 0);
  };
  return {design(rect.right - rect.left), design(rect.bottom - rect.top)};
}

int MainWindow::lineHeight(ControlId id) {
  HDC dc = measuringContext();
  HGDIOBJ before = SelectObject(dc, fontOf(id));
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, before);
  return toDesign(metrics.tmHeight);
}

std::string MainWindow::hintShown(ControlId id) const {
  HWND control = this->control(id);
  if (tooltip_ == nullptr || control == nullptr) return {};
  wchar_t text[1024] = {};
  TOOLINFOW tool = {};
  // The tooltip finds a tool by its window and id together, so both must be what showHint
  // registered.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.hwnd = window_;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = text;
  SendMessageW(tooltip_, TTM_GETTEXTW, std::size(text), reinterpret_cast<LPARAM>(&tool));
  return toCp1252(text);
}

// Climbs from the control to the first ancestor with a colour of its own: a label without one on a
// coloured panel takes the panel's. Without any up to the form it is the system's button face. The
// depth limit ends the climb on parents that form a loop.
std::uint32_t MainWindow::background(int index) const {
  for (int i = index, depth = 0; i >= 0 && depth < 64; ++depth) {
    const ControlSpec& spec = k_.window.spec(static_cast<ControlId>(i));
    if (spec.look.color != kDefaultColor) return spec.look.color;
    if (spec.kind == ControlKind::Form) break;
    const int parent = static_cast<int>(spec.parent);
    if (parent == i) break;
    i = parent;
  }
  return fromColorRef(GetSysColor(COLOR_BTNFACE));
}

// The brushes are kept until the destructor because Windows goes on using a brush returned from a
// colour message after the handler has ended, and does not delete it.
HBRUSH MainWindow::brush(std::uint32_t rgb) {
  auto found = brushes_.find(rgb);
  if (found != brushes_.end()) return found->second;
  HBRUSH created = CreateSolidBrush(toColorRef(rgb));
  brushes_[rgb] = created;
  return created;
}

// Creating ----------------------------------------------------------------------------------

bool MainWindow::create() {
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // A first guess, since the window's own DPI can be asked for only once the window exists.
  dpi_ = systemDpi();
  const RECT frame = windowRectFor(toDevice(clientWidth()), toDevice(clientHeight()), dpi_);
  const std::string& title =
      k_.window.state(static_cast<ControlId>(std::max(formIndex_, 0))).caption;
  // `this` travels as the creation parameter, which formProc stores in the window. Messages sent
  // during the creation already reach this object while `window_` is still null.
  window_ = CreateWindowExW(0, kFormClass, fromCp1252(title).c_str(), kFormStyle, CW_USEDEFAULT,
                            CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                            nullptr, nullptr, instance, this);
  if (window_ == nullptr) return false;
  // The monitor the window landed on may have a DPI of its own.
  if (dpiFunctions().dpiForWindow != nullptr) {
    const int dpi = static_cast<int>(dpiFunctions().dpiForWindow(window_));
    if (dpi > 0 && dpi != dpi_) {
      dpi_ = dpi;
      const RECT sized = windowRectFor(toDevice(clientWidth()), toDevice(clientHeight()), dpi_);
      SetWindowPos(window_, nullptr, 0, 0, sized.right - sized.left, sized.bottom - sized.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  fitClientArea();
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                             nullptr, instance, nullptr);
  // A maximum width also makes the tooltip break long texts and honour line breaks in a hint.
  SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, 600);
  // Creating and filling controls sends notifications, such as an edit field's change of text,
  // that are not the operator's doing.
  ++applying_;
  // The form's entry holds the main window itself, which is why the loops over the controls leave
  // out `window_`.
  if (formIndex_ >= 0) controls_[static_cast<std::size_t>(formIndex_)].window = window_;
  // Under wine every control costs milliseconds: the pages not on show come after the window.
  std::vector<int> now;
  for (int i = 0; i < static_cast<int>(controls_.size()); ++i)
    (onHiddenPage(i) ? deferred_ : now).push_back(i);
  for (int i : now) createControl(i);
  // Siblings stack in table order: a later row lies above an earlier one.
  for (int i : now) {
    // A parent missing so far is made before its child, so the order of creation can differ from
    // the table's. Raising the controls one after another to the top restores it.
    HWND control = controls_[static_cast<std::size_t>(i)].window;
    if (control != nullptr && control != window_)
      SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  for (int i : now) {
    const auto id = static_cast<ControlId>(i);
    // Noted before the copying, so the next sync does not copy the same state a second time.
    controls_[static_cast<std::size_t>(i)].shownRevision = k_.window.state(id).revision;
    showState(id);
  }
  --applying_;
  showPosition();
  return true;
}

void MainWindow::start(const HostStart& how) {
  // Starting the host may change the model, so its changes are copied to the controls before the
  // wait for the first tick is worked out.
  host_.start(how);
  sync();
  armTimer();
}

// Ends a held button wherever the window stops seeing the mouse: deactivated, minimized, disabled,
// or told to cancel its modes. The flags are cleared first, so a loss of focus or capture that
// follows finds nothing held. During a copy the model is told directly, without the work around an
// operator action.
void MainWindow::loseHold() {
  if (closed_) return;
  for (ControlWindows& control : controls_) control.held = false;
  if (applying_ == 0)
    operatorAction([](WindowModel& w) { w.holdLost(); });
  else
    k_.window.holdLost();
}

void MainWindow::focusControl(ControlId id) {
  const ControlWindows& control = controls_[static_cast<std::size_t>(id)];
  HWND target = control.window;
  // A radio group takes the focus on its chosen button, a list with an entry field in it.
  if (!control.buttons.empty()) {
    const int chosen = k_.window.state(id).itemIndex;
    // With nothing chosen (-1), or an index beyond the buttons, the first button takes the focus.
    target = control.buttons[static_cast<std::size_t>(
        chosen >= 0 && chosen < static_cast<int>(control.buttons.size()) ? chosen : 0)];
  }
  if (target != nullptr) SetFocus(target);
}

// Handles Tab and Enter by the window's rules. True means the key is used up; false leaves it to
// takeDialogKeys and the control.
bool MainWindow::takeRuleKey(const MSG& message) {
  KeyInput key;
  switch (message.wParam) {
    case VK_TAB:
      key.key = KeyInput::Key::Tab;
      break;
    case VK_RETURN:
      key.key = KeyInput::Key::Enter;
      break;
    default:
      return false;
  }
  // The high bit of the key state says that the key is down, which makes the value negative.
  key.shift = GetKeyState(VK_SHIFT) < 0;
  key.ctrl = GetKeyState(VK_CONTROL) < 0;
  key.alt = GetKeyState(VK_MENU) < 0;
  // Starts from the form; controlOf changes it only when the focus is on one of the controls.
  ControlId focused = static_cast<ControlId>(std::max(formIndex_, 0));
  controlOf(GetFocus(), focused);
  const KeyAction action = keyAction(k_.window, focused, key);
  switch (action) {
    case KeyAction::FocusNext:
    case KeyAction::FocusPrevious: {
      const ControlId next = nextTabStop(k_.window, focused, action == KeyAction::FocusPrevious);
      // When the rules lead back to the same control there is nothing to move, unless no window of
      // the thread has the focus: then it is set all the same.
      if (next != focused || GetFocus() == nullptr) focusControl(next);
      return true;
    }
    case KeyAction::NextPage:
    case KeyAction::PreviousPage: {
      const ControlId pages = pageControlFor(k_.window, focused);
      const ControlId sheet = pageAfter(k_.window, pages, action == KeyAction::PreviousPage);
      // A sheet the model cannot place gives a negative index and no choice, but the page control
      // still takes the focus.
      const int index = k_.window.pageIndexOf(sheet);
      if (index >= 0) operatorAction([pages, index](WindowModel& w) { w.choose(pages, index); });
      focusControl(pages);
      return true;
    }
    case KeyAction::ClickDefault: {
      const ControlId target = k_.window.coverDefault();
      // The click goes straight to the model; the native button is not pressed, so no BN_CLICKED
      // follows to report it again.
      operatorAction([target](WindowModel& w) { w.click(target); });
      return true;
    }
    default:
      // The control's own handling: a key it forwards reaches the model as its character.
      return false;
  }
}

// Meant for each message before it is dispatched: true means it has been dealt with and must not
// be dispatched again. Keys for other windows, such as a dialog's, pass through untouched.
bool MainWindow::takeDialogKeys(MSG& message) {
  if (window_ == nullptr || closed_ || message.message != WM_KEYDOWN) return false;
  if (message.hwnd != window_ && !IsChild(window_, message.hwnd)) return false;
  if (takeRuleKey(message)) return true;
  // The arrow keys step between the buttons of a radio group, as in any dialog.
  switch (message.wParam) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
      // IsDialogMessageW also delivers the key. A control that wants the arrows itself, such as an
      // edit field, says so through WM_GETDLGCODE and receives them from this call.
      return IsDialogMessageW(window_, &message) != 0;
    default:
      return false;
  }
}

void MainWindow::show(int showCommand) {
  if (window_ == nullptr) return;
  ShowWindow(window_, showCommand);
  // Paints the page on show at once, so the operator sees it while the controls of the hidden
  // pages are being made.
  UpdateWindow(window_);
  createDeferredControls();
}

bool MainWindow::onHiddenPage(int index) const {
  // Looks at the ancestors and not at the control itself. A sheet directly below a visible page
  // control is therefore made at once even when it is hidden, and its contents wait; with nested
  // page controls one hidden sheet on the way up is enough.
  int at = index;
  // The design's parents form a tree; the bound keeps a damaged one from looping.
  for (std::size_t steps = 0; steps < controls_.size(); ++steps) {
    const int parent = static_cast<int>(k_.window.spec(static_cast<ControlId>(at)).parent);
    if (parent < 0 || parent >= static_cast<int>(controls_.size()) || parent == at) return false;
    const ControlSpec& spec = k_.window.spec(static_cast<ControlId>(parent));
    if (spec.kind == ControlKind::TabSheet) {
      ControlId shown{};
      if (!k_.window.sheetOnShow(spec.parent, shown) || shown != spec.id) return true;
    }
    at = parent;
  }
  return false;
}

void MainWindow::createDeferredControls() {
  if (deferred_.empty()) return;
  // The list is taken out before anything is made, so a second call, as when the window is shown
  // again, finds it empty.
  const std::vector<int> later = std::move(deferred_);
  deferred_.clear();
  ++applying_;
  for (int i : later) createControl(i);
  for (int i : later) {
    HWND control = controls_[static_cast<std::size_t>(i)].window;
    if (control != nullptr)
      SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  for (int i : later) {
    const auto id = static_cast<ControlId>(i);
    // sync may have noted revisions for these controls while they had no window, when showState
    // had nothing to write to. Their state is therefore copied here whatever the revision says.
    controls_[static_cast<std::size_t>(i)].shownRevision = k_.window.state(id).revision;
    showState(id);
  }
  --applying_;
}

HWND MainWindow::parentWindowOf(int index) {
  const ControlSpec& spec = k_.window.spec(static_cast<ControlId>(index));
  const int parent = static_cast<int>(spec.parent);
  if (parent < 0 || parent >= static_cast<int>(controls_.size()) || parent == index) return window_;
  // Makes a missing parent first, so controls can be created in any order. A parent outside the
  // table, or one whose window could not be made, is replaced by the main window.
  if (controls_[static_cast<std::size_t>(parent)].window == nullptr) createControl(parent);
  HWND window = controls_[static_cast<std::size_t>(parent)].window;
  return window != nullptr ? window : window_;
}

HWND MainWindow::createControl(int index) {
  ControlWindows& control = controls_[static_cast<std::size_t>(index)];
  // Makes a control once: a later call returns the same window, which is what lets parentWindowOf
  // ask for parents freely.
  if (control.window != nullptr) return control.window;
  const auto id = static_cast<ControlId>(index);
  const ControlSpec& spec = k_.window.spec(id);
  const Look& look = spec.look;
  // A timer has nothing to show, and the form is the main window that create has made.
  if (spec.kind == ControlKind::Timer || spec.kind == ControlKind::Form) return nullptr;
  HWND parent = parentWindowOf(index);
  if (control.window != nullptr) return control.window;  // made while making its parent
  const wchar_t* className = WC_STATICW;
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  DWORD exStyle = 0;
  switch (spec.kind) {
    case ControlKind::Panel:
    case ControlKind::GroupBox:
    case ControlKind::RadioGroup:
    case ControlKind::TabSheet:
      // These kinds share one class; paintPane tells them apart by their kind in the table.
      className = kPaneClass;
      style |= WS_CLIPCHILDREN;
      exStyle |= WS_EX_CONTROLPARENT;
      break;
    case ControlKind::Label:
      // Without SS_NOPREFIX an ampersand in the text would be taken for a shortcut mark and not
      // shown.
      style |= SS_NOPREFIX | (look.alignRight ? SS_RIGHT : SS_LEFT);
      break;
    case ControlKind::Edit:
    case ControlKind::Memo:
      className = WC_EDITW;
      // Only a field that takes typing is a tab stop (ui/window_rules.h).
      style |= look.alignRight ? ES_RIGHT : ES_LEFT;
      style |= look.readOnly ? ES_READONLY : WS_TABSTOP;
      if (look.multiLine)
        style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL;
      else
        style |= ES_AUTOHSCROLL;
      if (look.edgeColor != kDefaultColor)
        style |= WS_BORDER;  // drawn in the edge colour (WM_NCPAINT)
      else
        exStyle |= WS_EX_CLIENTEDGE;
      break;
    case ControlKind::Button:
    case ControlKind::BitBtn:
      className = WC_BUTTONW;
      // An owner-drawn button sends WM_DRAWITEM to its parent, where onChildMessage passes it to
      // drawButton.
      style |= WS_TABSTOP | BS_OWNERDRAW;  // drawn in the control's font colour
      break;
    case ControlKind::CheckBox:
      className = WC_BUTTONW;
      // This style changes its tick by itself before the model hears of the click, so onCommand
      // shows the model's state again afterwards.
      style |= WS_TABSTOP | BS_AUTOCHECKBOX;
      break;
    case ControlKind::ComboBox:
      className = WC_COMBOBOXW;
      style |= WS_TABSTOP | WS_VSCROLL |
               (takesTypedText(spec) ? CBS_DROPDOWN | CBS_AUTOHSCROLL : CBS_DROPDOWNLIST);
      break;
    case ControlKind::PageControl:
      className = WC_TABCONTROLW;
      style |= WS_TABSTOP | WS_CLIPCHILDREN;
      exStyle |= WS_EX_CONTROLPARENT;  // the Tab key goes on into its pages
      break;
    case ControlKind::Image:
      className = kPictureClass;
      break;
    case ControlKind::StatusBar:
      className = STATUSCLASSNAMEW;
      // A status bar would otherwise dock itself to the bottom edge and choose its own size; with
      // these styles place decides.
      style |= CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
      break;
    case ControlKind::ScrollBar:
      className = WC_SCROLLBARW;
      style |= WS_TABSTOP | SBS_HORZ;
      break;
    default:
      break;
  }
  // Made as the model has it (shown, text, place), so that the first copy finds little to do:
  // under wine every call on a window is a round trip.
  const ControlState& state = k_.window.state(id);
  // Sheets start hidden, since showTabs decides from the page control which of them is on show.
  if (state.visible && spec.kind != ControlKind::TabSheet) style |= WS_VISIBLE;
  // The kinds left out do not take the caption as their window text; showState fills them in ways
  // of their own.
  const bool hasText = spec.kind != ControlKind::ComboBox && spec.kind != ControlKind::StatusBar &&
                       spec.kind != ControlKind::ScrollBar && spec.kind != ControlKind::Image &&
                       spec.kind != ControlKind::PageControl;
  const std::wstring text = hasText ? fromCp1252(state.caption) : std::wstring();
  const Geometry& g = state.geometry;
  control.window =
      CreateWindowExW(exStyle, className, text.c_str(), style, toDevice(g.left), toDevice(g.top),
                      toDevice(g.width), toDevice(g.height), parent,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + index)),
                      GetModuleHandleW(nullptr), this);
  HWND window = control.window;
  if (window == nullptr) return nullptr;
  SetPropW(window, kIndexProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(index + 1)));
  // Compares pointers and not letters, which works because `className` was set from these same
  // constants.
  if (className == kPaneClass || className == kPictureClass)
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  // The control only borrows the font; it stays in the cache that fontOf fills.
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(fontOf(id)), FALSE);
  if (spec.kind == ControlKind::CheckBox) useClassicLook(window);
  if (spec.kind == ControlKind::ComboBox) {
    SendMessageW(window, CB_SETMINVISIBLE, static_cast<WPARAM>(windowLook().dropDownItems), 0);
    COMBOBOXINFO info = {};
    info.cbSize = sizeof info;
    // The entry field is a window of its own inside the list. It gets the list's index, so focus
    // and typed characters lead to the same control as the list itself.
    if (takesTypedText(spec) && GetComboBoxInfo(window, &info) && info.hwndItem != nullptr) {
      control.field = info.hwndItem;
      SetPropW(control.field, kIndexProperty,
               reinterpret_cast<HANDLE>(static_cast<INT_PTR>(index + 1)));
      SetWindowSubclass(control.field, controlProc, static_cast<UINT_PTR>(index),
                        reinterpret_cast<DWORD_PTR>(this));
    }
  }
  if (spec.kind == ControlKind::PageControl)
    SendMessageW(window, TCM_SETPADDING, 0, MAKELPARAM(toDevice(3), toDevice(3)));
  if (spec.kind == ControlKind::Edit || spec.kind == ControlKind::Memo) {
    // A length of 0 in the design leaves the edit control's own limit in place.
    if (look.maxLength > 0)
      SendMessageW(window, EM_SETLIMITTEXT, static_cast<WPARAM>(look.maxLength), 0);
  }
  // The window's own classes (panes, pictures) take their messages in their own procedures:
  // under wine each message through a subclass costs lookups in the window server.
  if (className != kPaneClass && className != kPictureClass)
    SetWindowSubclass(window, controlProc, static_cast<UINT_PTR>(index),
                      reinterpret_cast<DWORD_PTR>(this));
  return window;
}

// Applying revisions --------------------------------------------------------------------------

void MainWindow::sync() {
  // Brings the windows up to the model. Controls are compared by revision, so a pass without
  // changes costs no calls on their windows.
  if (window_ == nullptr) return;
  bool timerChanged = false;
  ++applying_;
  // The cover shown or gone: the window's own controls behind it follow (shownEnabled).
  if (const bool covered = k_.window.covered(); covered != coverShown_) {
    coverShown_ = covered;
    // A cover affects controls whether or not their own revision has moved, so all of them are
    // checked here.
    for (std::size_t i = 0; i < controls_.size(); ++i) {
      HWND control = controls_[i].window;
      if (control == nullptr || control == window_) continue;
      const bool enabled = k_.window.shownEnabled(static_cast<ControlId>(i));
      if (static_cast<bool>(IsWindowEnabled(control)) != enabled) EnableWindow(control, enabled);
    }
  }
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const auto id = static_cast<ControlId>(i);
    const std::uint64_t revision = k_.window.state(id).revision;
    if (revision == controls_[i].shownRevision) continue;
    // Noted before the state is copied: should the model change again during the copying, the
    // revision differs once more and the next pass picks it up.
    controls_[i].shownRevision = revision;
    if (static_cast<int>(i) == timerIndex_) timerChanged = true;
    if (static_cast<int>(i) == formIndex_) {
      // The form shows just its title and place, so it goes without the steps of showState.
      setTextIfChanged(window_, k_.window.state(id).caption);
      showPosition();
      continue;
    }
    showState(id);
  }
  --applying_;
  // Timer1 changed outside an operator action (a dialog answered): the host follows it.
  if (timerChanged && !ticking_ && !closed_) {
    host_.afterOperatorAction();
    armTimer();
  }
}

// Copies one control's state, comparing with what the window holds before most writes to avoid
// needless repainting and lost carets. Callers raise `applying_` first, because several of these
// calls send notifications.
void MainWindow::showState(ControlId id) {
  const auto index = static_cast<std::size_t>(id);
  ControlWindows& control = controls_[index];
  HWND window = control.window;
  if (window == nullptr) return;
  const ControlSpec& spec = k_.window.spec(id);
  const ControlState& state = k_.window.state(id);
  if (spec.kind == ControlKind::Form) {
    setTextIfChanged(window, state.caption);
    return;
  }
  if (const bool enabled = k_.window.shownEnabled(id);
      static_cast<bool>(IsWindowEnabled(window)) != enabled) {
    EnableWindow(window, enabled);
    // Disabling the group stops its buttons from working but does not grey them, so each is
    // disabled as well.
    for (HWND button : control.buttons) EnableWindow(button, enabled);
  }
  showHint(id);
  if (spec.kind == ControlKind::TabSheet) {
    setTextIfChanged(window, state.caption);
    place(id);
    // Whether a sheet shows depends on its page control's choice and not on its own visible flag
    // alone, so it does not go through the ShowWindow below.
    showTabs(spec.parent);
    return;
  }
  // Reads the control's own style bit. IsWindowVisible would say no for any control on a hidden
  // page and lead to a needless ShowWindow.
  const bool shown = (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
  if (shown != state.visible) ShowWindow(window, state.visible ? SW_SHOWNA : SW_HIDE);

  switch (spec.kind) {
    case ControlKind::Label:
    case ControlKind::Edit:
    case ControlKind::Memo:
    case ControlKind::Button:
    case ControlKind::BitBtn:
      setTextIfChanged(window, state.caption);
      break;
    case ControlKind::Panel:
    case ControlKind::GroupBox:
      setTextIfChanged(window, state.caption);
      // Panes draw their caption themselves, so a new text shows only after a repaint.
      InvalidateRect(window, nullptr, TRUE);
      break;
    case ControlKind::CheckBox:
      setTextIfChanged(window, state.caption);
      if ((SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED) != state.checked)
        SendMessageW(window, BM_SETCHECK, state.checked ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    case ControlKind::ComboBox: {
      std::vector<std::wstring> items;
      for (const std::string& item : state.items) items.push_back(fromCp1252(item));
      // Filling the list anew drops its selection and disturbs an open list, so it is done only
      // when the items differ.
      if (itemsShown(window) != items) {
        SendMessageW(window, CB_RESETCONTENT, 0, 0);
        for (const std::wstring& item : items)
          SendMessageW(window, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
      }
      // Both sides use -1 for nothing chosen, and setting -1 clears the selection.
      if (SendMessageW(window, CB_GETCURSEL, 0, 0) != state.itemIndex)
        SendMessageW(window, CB_SETCURSEL, static_cast<WPARAM>(state.itemIndex), 0);
      // Only a list that takes typed text shows a text of its own; a plain list its item.
      if (control.field != nullptr) setTextIfChanged(control.field, state.caption);
      break;
    }
    case ControlKind::RadioGroup:
      setTextIfChanged(window, state.caption);
      InvalidateRect(window, nullptr, TRUE);
      showRadioItems(id);
      break;
    case ControlKind::PageControl:
      showTabs(id);
      break;
    case ControlKind::StatusBar:
      for (std::size_t panel = 0; panel < state.panels.size(); ++panel) {
        const std::wstring text = fromCp1252(state.panels[panel]);
        wchar_t shownText[512] = {};
        // The low word holds the length, the high word how the panel is drawn. A text too long for
        // the buffer is not read; it then differs from the empty buffer and is set again.
        const auto length = LOWORD(SendMessageW(window, SB_GETTEXTLENGTHW, panel, 0));
        if (length < std::size(shownText))
          SendMessageW(window, SB_GETTEXTW, panel, reinterpret_cast<LPARAM>(shownText));
        if (text != shownText)
          SendMessageW(window, SB_SETTEXTW, panel, reinterpret_cast<LPARAM>(text.c_str()));
      }
      break;
    case ControlKind::ScrollBar: {
      // No page size is given, so the thumb can travel up to the maximum itself.
      SCROLLINFO info = {
          sizeof info, SIF_RANGE | SIF_POS, state.minimum, state.maximum, 0, state.position, 0};
      SetScrollInfo(window, SB_CTL, &info, TRUE);
      break;
    }
    case ControlKind::Image:
      // A new revision is a new picture.
      InvalidateRect(window, nullptr, FALSE);
      break;
    default:
      break;
  }
  // After the text, so a label grows to its new text.
  place(id);
  // After the text and the place, so the caret lands on the text just set.
  followRequests(id);
}

void MainWindow::place(ControlId id) {
  const ControlWindows& control = controls_[static_cast<std::size_t>(id)];
  HWND window = control.window;
  if (window == nullptr || window == window_) return;
  const ControlSpec& spec = k_.window.spec(id);
  const ControlState& state = k_.window.state(id);
  // A sheet gets the area its page control leaves for it; the other kinds stand where the model
  // puts them.
  Geometry g = spec.kind == ControlKind::TabSheet ? sheetArea(k_.window, id) : state.geometry;
  if (spec.kind == ControlKind::Label) {
    const bool wraps = labelWraps(state.caption);
    // A label's place depends on its text as measured in its own font, so the caption and font
    // must be settled before this.
    g = labelPlace(g, spec.look.alignRight, wraps, measure(id, state.caption, g.width));
  }
  int height = toDevice(g.height);
  if (spec.kind == ControlKind::ComboBox) {
    // The field is as high as designed; the height given is the dropped list's.
    SendMessageW(window, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), std::max(1, height - 6));
    height += toDevice(windowLook().dropDownItems * 16);
  }
  RECT now = {};
  // Window positions come in screen coordinates and are turned into the parent's, in which
  // MoveWindow works.
  GetWindowRect(window, &now);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&now), 2);
  // The right edge is the scaled left plus the scaled width: at 120 DPI left 5 and width 5 give 6
  // + 6 = 12, although 10 alone would scale to 13. A control so keeps its size wherever it stands.
  const RECT wanted = {toDevice(g.left), toDevice(g.top), toDevice(g.left) + toDevice(g.width),
                       toDevice(g.top) + height};
  // A closed list reports the height of its field and not the dropped height it was given, so
  // comparing the bottom edge would move it every time.
  if (spec.kind == ControlKind::ComboBox
          ? now.left != wanted.left || now.top != wanted.top || now.right != wanted.right
          : !EqualRect(&now, &wanted))
    MoveWindow(window, wanted.left, wanted.top, wanted.right - wanted.left,
               wanted.bottom - wanted.top, TRUE);
  placeParts(id);
}

void MainWindow::placeParts(ControlId id) {
  const ControlWindows& control = controls_[static_cast<std::size_t>(id)];
  const ControlSpec& spec = k_.window.spec(id);
  const Geometry& g = k_.window.state(id).geometry;
  if (spec.kind == ControlKind::StatusBar) {
    // SB_SETPARTS wants right edges and not widths: panels at 0 and 100 that are 100 and 50 wide
    // give 100 and 150.
    std::vector<int> edges;
    for (const PanelPlace& place : statusPanelPlaces(spec, g.width))
      edges.push_back(toDevice(place.left + place.width));
    SendMessageW(control.window, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
  } else if (spec.kind == ControlKind::RadioGroup) {
    // The places are in design pixels within the group, and lineHeight returns design pixels too,
    // so scaling happens once, in the move.
    const std::vector<Geometry> places = radioButtonPlaces(
        g.width, g.height, static_cast<int>(control.buttons.size()), lineHeight(id));
    for (std::size_t i = 0; i < places.size() && i < control.buttons.size(); ++i)
      MoveWindow(control.buttons[i], toDevice(places[i].left), toDevice(places[i].top),
                 toDevice(places[i].width), toDevice(places[i].height), TRUE);
  }
}

void MainWindow::showRadioItems(ControlId id) {
  ControlWindows& control = controls_[static_cast<std::size_t>(id)];
  const ControlState& state = k_.window.state(id);
  // The buttons are made anew only when the number or a text differs; a mere change of choice
  // keeps them, and with them the focus.
  bool same = control.buttons.size() == state.items.size();
  for (std::size_t i = 0; same && i < state.items.size(); ++i)
    same = windowText(control.buttons[i]) == state.items[i];
  if (!same) {
    for (HWND button : control.buttons) DestroyWindow(button);
    control.buttons.clear();
    for (std::size_t i = 0; i < state.items.size(); ++i) {
      // The first button opens the group, so Windows unchecks the others when one is checked. The
      // buttons are made without a size and get it from placeParts below.
      HWND button =
          CreateWindowExW(0, WC_BUTTONW, fromCp1252(state.items[i]).c_str(),
                          WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_AUTORADIOBUTTON |
                              (i == 0 ? WS_GROUP | WS_TABSTOP : 0),
                          0, 0, 0, 0, control.window, nullptr, GetModuleHandleW(nullptr), nullptr);
      // The buttons carry the group's index plus their own item number, from which onCommand
      // learns what was chosen.
      SetPropW(button, kIndexProperty,
               reinterpret_cast<HANDLE>(static_cast<INT_PTR>(static_cast<int>(id) + 1)));
      SetPropW(button, kItemProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(i + 1)));
      SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(fontOf(id)), FALSE);
      EnableWindow(button, state.enabled);
      useClassicLook(button);
      control.buttons.push_back(button);
    }
    placeParts(id);
  }
  for (std::size_t i = 0; i < control.buttons.size(); ++i) {
    // An item index of -1 matches no button and leaves the whole group unchecked.
    const bool checked = static_cast<int>(i) == state.itemIndex;
    if ((SendMessageW(control.buttons[i], BM_GETCHECK, 0, 0) == BST_CHECKED) != checked)
      SendMessageW(control.buttons[i], BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

// The tabs that show (tabShows) and the page on show are the model's.
void MainWindow::showTabs(ControlId pages) {
  const auto pagesIndex = static_cast<std::size_t>(pages);
  if (pagesIndex >= controls_.size()) return;
  ControlWindows& tabs = controls_[pagesIndex];
  if (tabs.window == nullptr || k_.window.spec(pages).kind != ControlKind::PageControl) return;
  std::vector<ControlId> shown;
  // `shown` holds the sheets that have a tab, `sheets` all of them: a page without a tab still has
  // to be hidden at the end.
  std::vector<ControlId> sheets;
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const auto id = static_cast<ControlId>(i);
    const ControlSpec& spec = k_.window.spec(id);
    if (spec.kind != ControlKind::TabSheet || spec.parent != pages) continue;
    sheets.push_back(id);
    if (tabShows(k_.window, id)) shown.push_back(id);
  }
  if (shown != tabs.tabs) {
    SendMessageW(tabs.window, TCM_DELETEALLITEMS, 0, 0);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      std::wstring caption = fromCp1252(k_.window.state(shown[i]).caption);
      TCITEMW item = {};
      item.mask = TCIF_TEXT;
      item.pszText = caption.data();
      SendMessageW(tabs.window, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    // The list kept here turns a tab number back into its sheet in onTabChosen, so its order must
    // be that of the tabs inserted.
    tabs.tabs = shown;
    InvalidateRect(tabs.window, nullptr, TRUE);
  } else {
    bool renamed = false;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      wchar_t text[128] = {};
      TCITEMW item = {};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = static_cast<int>(std::size(text));
      SendMessageW(tabs.window, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
      std::wstring caption = fromCp1252(k_.window.state(shown[i]).caption);
      if (caption == text) continue;
      item.pszText = caption.data();
      SendMessageW(tabs.window, TCM_SETITEMW, i, reinterpret_cast<LPARAM>(&item));
      renamed = true;
    }
    // New texts give the tabs new widths: the strip is drawn again whole, so that no edge of
    // a tab as it was stays on screen.
    if (renamed) InvalidateRect(tabs.window, nullptr, TRUE);
  }
  ControlId onShow{};
  const bool any = k_.window.sheetOnShow(pages, onShow);
  const auto at = std::find(shown.begin(), shown.end(), onShow);
  // Without a page on show, or when its tab is hidden, -1 takes the selection off the strip, and
  // the loop below then hides every page.
  const int tab = any && at != shown.end() ? static_cast<int>(at - shown.begin()) : -1;
  if (SendMessageW(tabs.window, TCM_GETCURSEL, 0, 0) != tab)
    SendMessageW(tabs.window, TCM_SETCURSEL, static_cast<WPARAM>(tab), 0);
  for (ControlId sheet : sheets) {
    HWND page = controls_[static_cast<std::size_t>(sheet)].window;
    if (page == nullptr) continue;
    const bool show = tab >= 0 && sheet == onShow;
    const bool visible = (GetWindowLongW(page, GWL_STYLE) & WS_VISIBLE) != 0;
    if (show != visible) ShowWindow(page, show ? SW_SHOWNA : SW_HIDE);
  }
}

// Requests are counters in the model, compared with the count last followed. Asking twice for the
// same focus is therefore noticed, and a copy made for another reason does not take the focus
// again.
void MainWindow::followRequests(ControlId id) {
  ControlWindows& control = controls_[static_cast<std::size_t>(id)];
  const ControlState& state = k_.window.state(id);
  if (control.focusSeen != state.focusRequests) {
    // Noted before SetFocus, which sends its messages at once.
    control.focusSeen = state.focusRequests;
    if (state.focusRequests != 0) SetFocus(control.window);
  }
  if (control.lastLineSeen != state.lastLineRequests) {
    control.lastLineSeen = state.lastLineRequests;
    if (state.lastLineRequests != 0 && k_.window.spec(id).look.multiLine) {
      // With 3 lines the last has index 2; the caret goes to that line's first character and is
      // scrolled into view.
      const auto lines = SendMessageW(control.window, EM_GETLINECOUNT, 0, 0);
      const auto start =
          SendMessageW(control.window, EM_LINEINDEX, static_cast<WPARAM>(lines - 1), 0);
      SendMessageW(control.window, EM_SETSEL, static_cast<WPARAM>(start), start);
      SendMessageW(control.window, EM_SCROLLCARET, 0, 0);
    }
  }
}

void MainWindow::showHint(ControlId id) {
  const auto index = static_cast<std::size_t>(id);
  const std::string& hint = k_.window.state(id).hint;
  // The remembered hints start out empty, so a control without a hint leaves here and gets no
  // tool.
  if (hints_[index] == hint) return;
  hints_[index] = hint;
  std::wstring text = fromCp1252(hint);
  TOOLINFOW tool = {};
  // The structure's size without its last field, which older common controls do not know and
  // refuse.
  tool.cbSize = TTTOOLINFOW_V2_SIZE;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_;
  tool.lpszText = text.data();
  // A control gets its tool when it first has a hint: most never do, and under wine every
  // tool added costs a round trip.
  const bool added = controls_[index].hasTool;
  controls_[index].hasTool = true;
  // A list's entry field lies over it and takes the mouse there, so it needs a tool of its own
  // with the same text.
  for (HWND window : {controls_[index].window, controls_[index].field}) {
    if (window == nullptr) continue;
    tool.uId = reinterpret_cast<UINT_PTR>(window);
    SendMessageW(tooltip_, added ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0,
                 reinterpret_cast<LPARAM>(&tool));
  }
}

// The timer ---------------------------------------------------------------------------------

void MainWindow::afterAction() {
  // The host follows the action first, so what it changes is in the same copy, and the timer is
  // armed last for the resulting schedule. During a tick the host's part and the timer are left to
  // the tick.
  if (!ticking_ && !closed_) host_.afterOperatorAction();
  sync();
  if (!ticking_) armTimer();
}

void MainWindow::runTick() {
  // Set for the whole tick: should it run a message loop of its own, timer messages arriving there
  // do not start a second one.
  ticking_ = true;
  host_.tick();
  ticking_ = false;
  sync();
  armTimer();
}

// The tick timer runs periodically at Timer1's interval while the ticks keep their cadence, so
// that it needs no new arming at every tick (each one a request to wine's server); it is armed
// anew only when the host's schedule asks for another wait, and a tick is never run early.
void MainWindow::armTimer() {
  if (window_ == nullptr || ticking_) return;
  const int waitMs = closed_ ? -1 : host_.msUntilTick();
  if (waitMs < 0) {
    // An `armedMs_` below zero stands for no timer running, so there is none to stop twice.
    if (armedMs_ >= 0) KillTimer(window_, kTickTimer);
    armedMs_ = -1;
    return;
  }
  // With an interval of 100 armed, a wait of 30 leaves the timer running, because its next beat is
  // near. A wait of 250 is longer than the interval and arms it anew.
  const int interval = timerIndex_ >= 0 ? k_.window.state(ControlId::Timer1).interval : 0;
  // A periodic timer of the interval that fired at the last due time fires at or after the next.
  if (armedMs_ > 0 && armedMs_ == interval && waitMs > 0 && waitMs <= interval) return;
  // A tick that is due now still goes through the message loop, after 1 ms, and is not run from
  // here.
  armedMs_ = std::max(waitMs, 1);
  SetTimer(window_, kTickTimer, static_cast<UINT>(armedMs_), nullptr);
}

void MainWindow::onTickTimer() {
  if (closed_ || ticking_) return;
  const int waitMs = host_.msUntilTick();
  if (waitMs != 0) {
    // Early (or nothing due): armed again for what the schedule says.
    armedMs_ = -1;
    if (waitMs < 0) KillTimer(window_, kTickTimer);
    armTimer();
    return;
  }
  // From a wait of another length to the interval's period, from this due time on.
  const int interval = timerIndex_ >= 0 ? k_.window.state(ControlId::Timer1).interval : 0;
  // Changed before the tick runs, so the tick's own duration is not added to the period: after a
  // first wait of 30 with an interval of 100, the beats follow at 130 and 230.
  if (interval > 0 && armedMs_ != interval) {
    armedMs_ = interval;
    SetTimer(window_, kTickTimer, static_cast<UINT>(interval), nullptr);
  }
  runTick();
}

// Position and DPI ----------------------------------------------------------------------------

void MainWindow::showPosition() {
  if (formIndex_ < 0 || window_ == nullptr) return;
  // The form's left and top are screen pixels as Windows gives them, not design pixels, and are
  // not scaled.
  const Geometry& g = k_.window.state(static_cast<ControlId>(formIndex_)).geometry;
  RECT frame = {};
  GetWindowRect(window_, &frame);
  if (frame.left == g.left && frame.top == g.top) return;
  std::vector<Geometry> screens;
  EnumDisplayMonitors(
      nullptr, nullptr,
      [](HMONITOR monitor, HDC, LPRECT, LPARAM data) -> BOOL {
        MONITORINFO info = {};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(monitor, &info)) {
          // The work area leaves out the taskbar, so the window is not placed beneath it.
          const RECT& work = info.rcWork;
          reinterpret_cast<std::vector<Geometry>*>(data)->push_back(
              {work.left, work.top, work.right - work.left, work.bottom - work.top});
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&screens));
  // A position saved for a monitor that is no longer there is brought back into view with the
  // window's present size.
  const ScreenPoint point =
      pulledOnScreen({g.left, g.top, frame.right - frame.left, frame.bottom - frame.top}, screens);
  SetWindowPos(window_, nullptr, point.x, point.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::fitClientArea() {
  // The frame as drawn may differ from the one computed for the DPI (a system that draws the
  // frame at its own DPI): the client area is what must be the design's.
  RECT frame = {};
  RECT client = {};
  GetWindowRect(window_, &frame);
  GetClientRect(window_, &client);
  // The client rectangle starts at 0, so outer width minus client.right is what the frame really
  // takes. If 800 is wanted and a window 806 wide has a client area of 790, the new width is 800 +
  // 806 - 790 = 816.
  const int width = toDevice(clientWidth()) + (frame.right - frame.left) - client.right;
  const int height = toDevice(clientHeight()) + (frame.bottom - frame.top) - client.bottom;
  if (client.right != toDevice(clientWidth()) || client.bottom != toDevice(clientHeight()))
    SetWindowPos(window_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainWindow::onMoved() {
  if (formIndex_ < 0 || closed_) return;
  // The settings keep where the window stands, however it got there.
  RECT frame = {};
  GetWindowRect(window_, &frame);
  const auto id = static_cast<ControlId>(formIndex_);
  Geometry g = k_.window.state(id).geometry;
  if (g.left == frame.left && g.top == frame.top) return;
  g.left = frame.left;
  g.top = frame.top;
  k_.window.setGeometry(id, g);
}

void MainWindow::onDpiChanged(int dpi, const RECT* suggested) {
  if (dpi <= 0 || dpi == dpi_) return;
  dpi_ = dpi;
  // The old fonts are put aside and not deleted yet, because the controls go on drawing with them
  // until they are given new ones.
  std::vector<HFONT> old;
  for (auto& [key, font] : fonts_) old.push_back(font);
  // The cached fonts were made for the old DPI; with the cache empty, fontOf makes them at the new
  // scale.
  fonts_.clear();
  ++applying_;
  // Where the system suggests, at the design's size for the new DPI.
  const RECT frame = windowRectFor(toDevice(clientWidth()), toDevice(clientHeight()), dpi_);
  RECT now = {};
  GetWindowRect(window_, &now);
  const POINT at =
      suggested != nullptr ? POINT{suggested->left, suggested->top} : POINT{now.left, now.top};
  SetWindowPos(window_, nullptr, at.x, at.y, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  fitClientArea();
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const auto id = static_cast<ControlId>(i);
    ControlWindows& control = controls_[i];
    if (control.window == nullptr || control.window == window_) continue;
    SendMessageW(control.window, WM_SETFONT, reinterpret_cast<WPARAM>(fontOf(id)), FALSE);
    for (HWND button : control.buttons)
      SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(fontOf(id)), FALSE);
    if (k_.window.spec(id).kind == ControlKind::PageControl)
      SendMessageW(control.window, TCM_SETPADDING, 0, MAKELPARAM(toDevice(3), toDevice(3)));
  }
  // Placed after all fonts have been changed, since labels and radio buttons are measured in the
  // new ones. Controls without a window are passed over by place.
  for (std::size_t i = 0; i < controls_.size(); ++i) place(static_cast<ControlId>(i));
  --applying_;
  for (HFONT font : old) DeleteObject(font);
  InvalidateRect(window_, nullptr, TRUE);
}

// Closing -----------------------------------------------------------------------------------

void MainWindow::close() {
  if (!closed_) {
    // Set before the host is closed, so handlers that run meanwhile find the window closed, and a
    // second call goes straight to taking the window down.
    closed_ = true;
    host_.close();
    if (window_ != nullptr) KillTimer(window_, kTickTimer);
    armedMs_ = -1;
  }
  if (window_ != nullptr) {
    // Controls losing focus while they are destroyed still notify their parent; none of that
    // counts as the operator's.
    ++applying_;
    HWND window = window_;
    // WM_DESTROY runs inside this call and sets `window_` to null.
    DestroyWindow(window);
    --applying_;
  }
}

// Operator actions --------------------------------------------------------------------------

void MainWindow::commitTypedText(ControlId id) {
  // Called on Enter and when the list loses the focus. A plain list has no entry field and leaves
  // here; typedTextCounts decides whether the text is passed on.
  const ControlWindows& control = controls_[static_cast<std::size_t>(id)];
  if (control.field == nullptr) return;
  const std::string typed = windowText(control.field);
  if (!typedTextCounts(k_.window, id, typed)) return;
  operatorAction([id, &typed](WindowModel& w) { w.typeText(id, typed); });
}

void MainWindow::onCommand(HWND child, int code) {
  ControlId id{};
  int item = -1;
  // Notifications from windows that are not in the table are ignored.
  if (!controlOf(child, id, &item)) return;
  const ControlSpec& spec = k_.window.spec(id);
  switch (spec.kind) {
    case ControlKind::Button:
    case ControlKind::BitBtn:
    case ControlKind::CheckBox:
      if (code == BN_CLICKED) operatorAction([id](WindowModel& w) { w.click(id); });
      // A click the model refused (a control out of reach) leaves the box as the model has it.
      if (spec.kind == ControlKind::CheckBox) reshow(id);
      break;
    case ControlKind::RadioGroup:
      if (code == BN_CLICKED && item >= 0)
        operatorAction([id, item](WindowModel& w) { w.choose(id, item); });
      // The native group has moved its mark already; this puts it back where the model has it if
      // the choice was not taken.
      reshow(id);
      break;
    case ControlKind::Edit:
    case ControlKind::Memo:
      if (code == EN_CHANGE && textCommitOf(spec) == TextCommit::EveryChange) {
        // Every keystroke reaches the model for these fields; texts set by showState do not come
        // here, because `applying_` is raised then.
        const std::string typed = windowText(child);
        operatorAction([id, &typed](WindowModel& w) { w.typeText(id, typed); });
      }
      break;
    case ControlKind::ComboBox: {
      // An item chosen, even the one already chosen: once the list closes on it, or at once
      // when the operator steps through the closed list with the keys.
      // The choice of an open list is taken once it has closed: the model's answer changes
      // other controls, and the list must not be in the middle of closing then (it would keep
      // the mouse and open again at the next click elsewhere).
      const bool dropped = SendMessageW(child, CB_GETDROPPEDSTATE, 0, 0) != 0;
      ControlWindows& control = controls_[static_cast<std::size_t>(id)];
      if (code == CBN_SELENDOK && dropped) {
        // Choosing item 2 in an open list stores 2 here; CBN_CLOSEUP then takes it and tells the
        // model. A cancelled list drops it.
        control.pendingChoice = static_cast<int>(SendMessageW(child, CB_GETCURSEL, 0, 0));
      } else if (code == CBN_CLOSEUP || code == CBN_SELENDCANCEL) {
        // Taken and cleared in one step, before the action runs, so the same choice cannot be
        // reported twice.
        const int index = std::exchange(control.pendingChoice, -1);
        if (code == CBN_CLOSEUP && index >= 0)
          operatorAction([id, index](WindowModel& w) { w.choose(id, index); });
      } else if (code == CBN_SELENDOK || (code == CBN_SELCHANGE && !dropped)) {
        const int index = static_cast<int>(SendMessageW(child, CB_GETCURSEL, 0, 0));
        if (index >= 0) operatorAction([id, index](WindowModel& w) { w.choose(id, index); });
      } else if (code == CBN_KILLFOCUS && textCommitOf(spec) == TextCommit::OnCommit) {
        commitTypedText(id);
      }
      break;
    }
    default:
      break;
  }
}

void MainWindow::reshow(ControlId id) {
  // Works without regard to the revision: the native control has changed itself, and if the model
  // refused the change there is no new revision for sync to notice.
  ++applying_;
  showState(id);
  if (k_.window.spec(id).kind == ControlKind::RadioGroup) showRadioItems(id);
  --applying_;
}

void MainWindow::onTabChosen(HWND tabs) {
  ControlId pages{};
  if (!controlOf(tabs, pages)) return;
  const ControlWindows& control = controls_[static_cast<std::size_t>(pages)];
  const auto tab = SendMessageW(tabs, TCM_GETCURSEL, 0, 0);
  if (tab < 0 || tab >= static_cast<LRESULT>(control.tabs.size())) return;
  // Goes from tab to sheet to page, because hidden tabs shift the numbers: with sheets A, B and C
  // and no tab for B, tab 1 is C.
  const int index = k_.window.pageIndexOf(control.tabs[static_cast<std::size_t>(tab)]);
  operatorAction([pages, index](WindowModel& w) { w.choose(pages, index); });
  // The control shows the tab chosen; the page follows the model.
  ++applying_;
  // Puts the strip back on the model's page if the choice was not taken.
  showTabs(pages);
  --applying_;
}

void MainWindow::onScroll(HWND bar, WPARAM request) {
  ControlId id{};
  if (!controlOf(bar, id)) return;
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  // Asks for the track position as well, which is not cut to 16 bits as the one in the message is.
  GetScrollInfo(bar, SB_CTL, &info);
  int position = info.nPos;
  const ScrollSteps steps = scrollSteps(k_.window, id);
  switch (LOWORD(request)) {
    case SB_LINELEFT:
      position -= steps.small;
      break;
    case SB_LINERIGHT:
      position += steps.small;
      break;
    case SB_PAGELEFT:
      position -= steps.page;
      break;
    case SB_PAGERIGHT:
      position += steps.page;
      break;
    case SB_LEFT:
      position = info.nMin;
      break;
    case SB_RIGHT:
      position = info.nMax;
      break;
    case SB_THUMBTRACK:
      position = info.nTrackPos;
      break;
    case SB_THUMBPOSITION:
      // The message carries 16 bits; the cast keeps a negative position negative, so 0xFFFF is
      // read as -1.
      position = static_cast<short>(HIWORD(request));
      break;
    default:
      return;
  }
  // Steps can go past the ends: a page of 10 from 95 gives 105, which becomes 100 when that is the
  // maximum.
  position = std::clamp(position, info.nMin, info.nMax);
  // Releasing the thumb goes on even without a change, so that it settles on the final position.
  if (position == info.nPos && LOWORD(request) != SB_THUMBPOSITION) return;
  SetScrollPos(bar, SB_CTL, position, TRUE);
  // The scroll bar's change handler fires on a changed position, whoever moved it.
  if (position != k_.window.state(id).position)
    operatorAction([id, position](WindowModel& w) { w.scroll(id, position); });
}

// Drawing -----------------------------------------------------------------------------------

LRESULT MainWindow::controlColors(HDC dc, HWND child, bool entryField) {
  ControlId id{};
  // A window not in the table gets 0, and onChildMessage then leaves it to the default colours.
  if (!controlOf(child, id)) return 0;
  const int index = static_cast<int>(id);
  const Look& look = k_.window.spec(id).look;
  const ControlKind kind = k_.window.spec(id).kind;
  // The kind is looked at too, because a disabled or read-only edit field asks through
  // WM_CTLCOLORSTATIC and arrives here without the flag.
  const bool field = entryField || kind == ControlKind::Edit || kind == ControlKind::Memo ||
                     kind == ControlKind::ComboBox;
  std::uint32_t text = textColor(look);
  if (!IsWindowEnabled(child)) text = fromColorRef(GetSysColor(COLOR_GRAYTEXT));
  // Fields are white, greyed while disabled, unless the design colours them.
  const int fieldColor = IsWindowEnabled(child) ? COLOR_WINDOW : COLOR_BTNFACE;
  std::uint32_t back = look.color != kDefaultColor ? look.color
                       : field                     ? fromColorRef(GetSysColor(fieldColor))
                                                   : background(index);
  SetTextColor(dc, toColorRef(text));
  // The colour behind the letters and the brush for the rest of the area have to match, or the
  // text would stand in a box.
  SetBkColor(dc, toColorRef(back));
  return reinterpret_cast<LRESULT>(brush(back));
}

void MainWindow::drawButton(const DRAWITEMSTRUCT& item) {
  ControlId id{};
  // The index on the window decides whose caption and colours are drawn; other buttons are left
  // alone.
  if (!controlOf(item.hwndItem, id)) return;
  const Look& look = k_.window.spec(id).look;
  HDC dc = item.hDC;
  RECT rect = item.rcItem;
  const bool pushed = (item.itemState & ODS_SELECTED) != 0;
  DrawFrameControl(dc, &rect, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  if (look.color != kDefaultColor) {
    // The fill is drawn inside the frame's edges, so they still show whether the button is
    // pressed.
    RECT inner = rect;
    InflateRect(&inner, -2, -2);
    FillRect(dc, &inner, brush(look.color));
  }
  const std::wstring text = fromCp1252(k_.window.state(id).caption);
  HGDIOBJ before = SelectObject(dc, fontOf(id));
  SetBkMode(dc, TRANSPARENT);
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : toColorRef(textColor(look)));
  RECT textRect = rect;
  // The text moves with the pressed face by one pixel; the frame and the focus mark stay.
  if (pushed) OffsetRect(&textRect, 1, 1);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_HIDEPREFIX);
  if ((item.itemState & ODS_FOCUS) != 0) {
    RECT focus = rect;
    InflateRect(&focus, -toDevice(4), -toDevice(4));
    DrawFocusRect(dc, &focus);
  }
  SelectObject(dc, before);
}

void MainWindow::paintPane(HWND pane, int index) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(pane, &paint);
  RECT rect;
  GetClientRect(pane, &rect);
  // The whole pane is filled here, because paneProc skips the erasing to avoid painting twice.
  // Sheets need nothing more.
  FillRect(dc, &rect, brush(background(index)));
  const auto id = static_cast<ControlId>(index);
  const ControlSpec& spec = k_.window.spec(id);
  if (spec.kind == ControlKind::Panel) {
    DrawEdge(dc, &rect, BDR_RAISEDINNER, BF_RECT);
  } else if (spec.kind == ControlKind::GroupBox || spec.kind == ControlKind::RadioGroup) {
    HGDIOBJ before = SelectObject(dc, fontOf(id));
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    RECT frame = rect;
    // The frame's top line runs through the middle of the title: a font 16 pixels high puts it 8
    // pixels down.
    frame.top += metrics.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    const std::wstring title = fromCp1252(k_.window.state(id).caption);
    if (!title.empty()) {
      RECT titleRect = {toDevice(8), 0, 0, 0};
      DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &titleRect,
                DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
      // Filling behind the title breaks the frame's line there, so this has to come after the edge
      // and before the text.
      FillRect(dc, &titleRect, brush(background(index)));
      SetBkMode(dc, TRANSPARENT);
      const Look& look = spec.look;
      SetTextColor(
          dc, IsWindowEnabled(pane) ? toColorRef(textColor(look)) : GetSysColor(COLOR_GRAYTEXT));
      DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &titleRect,
                DT_SINGLELINE | DT_NOPREFIX);
    }
    SelectObject(dc, before);
  }
  EndPaint(pane, &paint);
}

// The status bar's panels drawn here so that their texts take the window's colours, as the
// texts of every other control do; the texts stay the status bar's own.
void MainWindow::paintStatusBar(HWND bar, ControlId id) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(bar, &paint);
  RECT whole;
  GetClientRect(bar, &whole);
  const int index = static_cast<int>(id);
  FillRect(dc, &whole, brush(background(index)));
  HGDIOBJ before = SelectObject(dc, fontOf(id));
  SetBkMode(dc, TRANSPARENT);
  const Look& look = k_.window.spec(id).look;
  SetTextColor(dc, toColorRef(textColor(look)));
  // Asked with a count of 0, the bar returns only the number of its panels.
  const auto parts = SendMessageW(bar, SB_GETPARTS, 0, 0);
  for (LRESULT part = 0; part < parts; ++part) {
    RECT rect = {};
    SendMessageW(bar, SB_GETRECT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(&rect));
    DrawEdge(dc, &rect, BDR_SUNKENOUTER, BF_RECT);
    const auto length = LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(part), 0));
    // One more than the length for the terminating null, which the resize below takes off again.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(part),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    InflateRect(&rect, -toDevice(2), 0);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SelectObject(dc, before);
  EndPaint(bar, &paint);
}

void MainWindow::paintPictureControl(HWND window, int index) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  // The drawing is apart from BeginPaint so that WM_PRINTCLIENT can use it with a context of its
  // own.
  drawPictureControl(window, dc, index);
  EndPaint(window, &paint);
}

void MainWindow::drawPictureControl(HWND window, HDC dc, int index) {
  RECT rect;
  GetClientRect(window, &rect);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return;
  // Painted off screen and copied at once: the diagram is redrawn at every poll. One memory
  // bitmap, as large as the largest picture, serves them all.
  if (paintMemory_ == nullptr) paintMemory_ = CreateCompatibleDC(nullptr);
  if (width > paintWidth_ || height > paintHeight_) {
    // Width and height grow on their own: after pictures of 300 x 100 and 200 x 400 the bitmap is
    // 300 x 400, and smaller ones use its upper left part.
    paintWidth_ = std::max(width, paintWidth_);
    paintHeight_ = std::max(height, paintHeight_);
    HDC screen = GetDC(nullptr);
    // Made to match the screen, because a fresh memory context holds a one-bit bitmap and would
    // yield a monochrome copy.
    HBITMAP bigger = CreateCompatibleBitmap(screen, paintWidth_, paintHeight_);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(paintMemory_, bigger);
    // By now the old bitmap is out of the context and can be deleted. The first time `old` is the
    // context's own initial bitmap, which is not ours to delete.
    if (paintBitmap_ != nullptr) DeleteObject(old);
    paintBitmap_ = bigger;
  }
  win32::paintPicture(paintMemory_, k_.window.picture(static_cast<ControlId>(index)), width,
                      height);
  BitBlt(dc, 0, 0, width, height, paintMemory_, 0, 0, SRCCOPY);
}

// Messages ----------------------------------------------------------------------------------

bool MainWindow::onChildMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // Controls notify their direct parent, which may be a pane, so formProc and paneProc both come
  // through here. False means the message is left to the caller.
  switch (message) {
    case WM_COMMAND:
      // Without a window in lParam the command comes from a menu or a shortcut key and not from a
      // control.
      if (lParam != 0 && applying_ == 0 && !closed_)
        onCommand(reinterpret_cast<HWND>(lParam), HIWORD(wParam));
      result = 0;
      return true;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->code == static_cast<UINT>(TCN_SELCHANGE) && applying_ == 0 && !closed_)
        onTabChosen(header->hwndFrom);
      result = 0;
      // Other notifications, such as those of the tooltip, go on to the default handling.
      return header->code == static_cast<UINT>(TCN_SELCHANGE);
    }
    case WM_HSCROLL:
      if (lParam != 0 && applying_ == 0 && !closed_)
        onScroll(reinterpret_cast<HWND>(lParam), wParam);
      result = 0;
      return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      result = controlColors(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), false);
      return result != 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      result = controlColors(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), true);
      return result != 0;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (item->CtlType != ODT_BUTTON) return false;
      drawButton(*item);
      result = TRUE;
      return true;
    }
    default:
      return false;
  }
}

LRESULT CALLBACK MainWindow::formProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    // Some messages, such as WM_GETMINMAXINFO, arrive before this one and find no owner yet.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  MainWindow* self = ownerOf(window);
  if (self == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  return self->onFormMessage(window, message, wParam, lParam);
}

LRESULT MainWindow::onFormMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (onChildMessage(message, wParam, lParam, result)) return result;
  switch (message) {
    case WM_ERASEBKGND: {
      RECT rect;
      GetClientRect(window, &rect);
      // The class has no brush, so the form's background is filled here; the children's areas are
      // clipped out.
      FillRect(reinterpret_cast<HDC>(wParam), &rect, brush(background(std::max(formIndex_, 0))));
      return 1;
    }
    case WM_TIMER:
      if (wParam == kTickTimer) {
        onTickTimer();
        return 0;
      }
      break;
    case WM_MOVE:
      onMoved();
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focused = GetFocus();
        // Remembered for WM_SETFOCUS, where the focus returns to it once the window is active
        // again.
        if (focused != nullptr && IsChild(window, focused)) lastFocus_ = focused;
        loseHold();
      }
      break;
    case WM_SETFOCUS: {
      // The window active again: the focus goes back where it was, or onto the cover's
      // default control while the cover shows.
      HWND target = lastFocus_;
      if (k_.window.covered()) target = control(k_.window.coverDefault());
      // The remembered window may since have been destroyed, hidden or disabled, as a radio button
      // is when its group's items change.
      if (target != nullptr && IsWindow(target) && IsWindowVisible(target) &&
          IsWindowEnabled(target) && IsChild(window, target))
        SetFocus(target);
      return 0;
    }
    case WM_SIZE:
      if (wParam == SIZE_MINIMIZED) loseHold();
      break;
    case WM_ENABLE:
      // A modal dialog opening over the window disables it.
      if (!wParam) loseHold();
      break;
    case WM_CANCELMODE:
      loseHold();
      break;
    case 0x02E0:  // WM_DPICHANGED
      onDpiChanged(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_CLOSE:
      close();
      // Returns without the default handling, since close destroys the window itself.
      return 0;
    case WM_ENDSESSION:
      // Windows shuts down or the operator logs off: the settings are saved as at any close.
      if (wParam) close();
      return 0;
    case WM_DESTROY:
      // From here on sync, armTimer and show do nothing, as they test for a window first.
      window_ = nullptr;
      if (quitOnClose_) PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::paneProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  MainWindow* self = ownerOf(window);
  if (self != nullptr) {
    LRESULT result = 0;
    if (self->onChildMessage(message, wParam, lParam, result)) return result;
    if (message == WM_ERASEBKGND) return 1;  // WM_PAINT fills all
    if (message == WM_PAINT) {
      self->paintPane(window, ownIndex(window));
      return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::pictureProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  MainWindow* self = ownerOf(window);
  if (self != nullptr) {
    // The picture covers the whole area in one copy; erasing first would make it flicker.
    if (message == WM_ERASEBKGND) return 1;
    if (message == WM_PAINT) {
      self->paintPictureControl(window, ownIndex(window));
      return 0;
    }
    // Drawn into a context of the caller's (a picture of the window).
    if (message == WM_PRINTCLIENT) {
      self->drawPictureControl(window, reinterpret_cast<HDC>(wParam), ownIndex(window));
      return 0;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK MainWindow::controlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR index, DWORD_PTR self) {
  // The index and the object come with the subclass, so no window property has to be read for each
  // message.
  return reinterpret_cast<MainWindow*>(self)->onControlMessage(window, message, wParam, lParam,
                                                               static_cast<int>(index));
}

LRESULT MainWindow::onControlMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     int index) {
  const auto id = static_cast<ControlId>(index);
  const ControlSpec& spec = k_.window.spec(id);
  // A list and its entry field share this entry, as both were subclassed with the same index.
  ControlWindows& control = controls_[static_cast<std::size_t>(index)];
  // False while states are being copied and after closing: the native handling still runs, but the
  // model hears nothing.
  const bool live = applying_ == 0 && !closed_;
  switch (message) {
    case WM_CHAR:
      // A character for a control that takes typed text goes to its key handler first (the
      // terminal), which may swallow or change it; the rules say which (ui/window_rules.h).
      if (live && wParam < 0x10000) {
        KeyInput key;
        const wchar_t typed = static_cast<wchar_t>(wParam);
        const std::string bytes = toCp1252(std::wstring(1, typed));
        // A character Windows-1252 lacks is no key of the model's: the control keeps it.
        if (typed == L'\r')
          key.key = KeyInput::Key::Enter;
        else if (typed == L'\x1B')
          key.key = KeyInput::Key::Escape;
        else if (typed == L' ')
          key.key = KeyInput::Key::Space;
        else if (typed == L'\t')
          key.key = KeyInput::Key::Tab;
        else if (bytes.size() == 1 && (bytes[0] != '?' || typed == L'?'))
          key = {KeyInput::Key::Char, bytes[0], false, false, false};
        // A key the rules do not forward stays with the control, unchanged.
        if (keyAction(k_.window, id, key) != KeyAction::Forward) break;
        char forwarded = forwardedKey(key);
        if (forwarded == 0) break;
        // keyPress returns the character to go on with; 0 means the model has used it up, and the
        // control does not see it.
        operatorAction([id, &forwarded](WindowModel& w) { forwarded = w.keyPress(id, forwarded); });
        if (forwarded == 0) return 0;
        // Enter commits the typed text of a list that takes it.
        if (forwarded == '\r' && window == control.field) {
          commitTypedText(id);
          return 0;
        }
        // The control receives the character as the model returned it: should an 'a' come back as
        // 'A', 'A' is typed.
        wParam = fromCp1252(std::string(1, forwarded))[0];
      }
      break;
    case WM_GETDLGCODE: {
      // The dialog keys' handling would take Enter from the fields that take typed text.
      const auto* pending = reinterpret_cast<const MSG*>(lParam);
      if (textCommitOf(spec) != TextCommit::None && pending != nullptr &&
          pending->message == WM_KEYDOWN && pending->wParam == VK_RETURN)
        return DefSubclassProc(window, message, wParam, lParam) | DLGC_WANTMESSAGE;
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (live && isButton(spec.kind) && IsWindowEnabled(window)) {
        control.held = true;
        operatorAction([id](WindowModel& w) { w.mouseDown(id); });
      }
      break;
    case WM_LBUTTONUP:
      if (live && control.held) {
        // Cleared before the model is told. Release, leaving the button, loss of focus and loss of
        // capture can follow one another, and the first of them ends the hold.
        control.held = false;
        operatorAction([id](WindowModel& w) { w.mouseUp(id); });
      }
      break;
    case WM_MOUSEMOVE:
      // Moved off the button with the mouse button still down: the button shows itself let
      // go, and its hold ends.
      if (live && control.held) {
        RECT rect = {};
        GetClientRect(window, &rect);
        // The coordinates are signed: with the mouse captured, a place left of the button has a
        // negative x.
        const POINT at = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (!PtInRect(&rect, at)) {
          control.held = false;
          operatorAction([id](WindowModel& w) { w.mouseUp(id); });
        }
      }
      break;
    case WM_KILLFOCUS:
      if (live && control.held) {
        control.held = false;
        operatorAction([id](WindowModel& w) { w.mouseUp(id); });
      }
      break;
    case WM_CAPTURECHANGED:
      // Let go where the button cannot see it (another window took the mouse).
      if (live && control.held && reinterpret_cast<HWND>(lParam) != window) {
        control.held = false;
        operatorAction([id](WindowModel& w) { w.mouseUp(id); });
      }
      break;
    case WM_NCPAINT:
      if (spec.look.edgeColor != kDefaultColor && (GetWindowLongW(window, GWL_STYLE) & WS_BORDER)) {
        // The default painting comes first, so that the coloured frame lies over the border it
        // draws.
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        HDC dc = GetWindowDC(window);
        RECT rect;
        GetWindowRect(window, &rect);
        // A window context has its origin at the window's corner, so the screen rectangle is moved
        // to 0, 0.
        OffsetRect(&rect, -rect.left, -rect.top);
        FrameRect(dc, &rect, brush(spec.look.edgeColor));
        ReleaseDC(window, dc);
        return result;
      }
      break;
    case WM_PAINT:
      if (spec.kind == ControlKind::StatusBar) {
        // Takes the place of the bar's own painting, which would use the system's text colour.
        paintStatusBar(window, id);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      // The last message a window gets: the subclass and the property are taken off here, and the
      // message still goes on so that the control can clean up after itself.
      RemoveWindowSubclass(window, controlProc, static_cast<UINT_PTR>(index));
      RemovePropW(window, kIndexProperty);
      break;
    default:
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace kinexa::win32
