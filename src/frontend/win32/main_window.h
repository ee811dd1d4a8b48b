// The main window as native Win32 controls: one real control for every control of the window
// model, operator actions into the model, the model's changes back onto the controls, Timer1,
// the monitor's DPI, close and position (the rules are the core's: ui/window_model.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/window_host.h"
#include "state/kinexa.h"
#include "ui/window_layout.h"

namespace kinexa::win32 {

// The real windows of one control of the model.
struct ControlWindows {
  HWND window = nullptr;        // the control; the Form's is the main window
  HWND field = nullptr;         // a list that takes typed text: its entry field
  std::vector<HWND> buttons;    // a radio group: one button per item
  std::vector<ControlId> tabs;  // a page control: the sheets its tabs show, left to right
  std::uint64_t shownRevision = 0;
  std::uint64_t focusSeen = 0;
  std::uint64_t lastLineSeen = 0;
  int pendingChoice = -1;  // an open list's item chosen, taken once the list has closed
  bool held = false;       // a button the mouse holds down
  bool hasTool = false;    // the tool tip knows it
};

class MainWindow {
 public:
  explicit MainWindow(Kinexa& k);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // Creates the window and the controls as the model has them (hidden until show()): those
  // of the pages not on show only at show(), once the window stands on screen, so that it
  // shows in half the time. False when Windows refuses.
  bool create();
  // The core's start through the window host (creation, the start panel, the file named on
  // the command line, Timer1), then the first copy.
  void start(const HostStart& how);
  // Shows the window, then creates the controls create() left for later: every control
  // exists once it returns.
  void show(int showCommand);
  // Copies every control whose state changed since the last copy onto its real control, with
  // notifications held back, so that no program change comes back as an operator action.
  void sync();
  // The window's part of the message loop: the keys the core's rules give the window (Tab and
  // Shift+Tab between the controls, Ctrl+Tab between pages, Enter on the cover's default) and
  // the arrow keys between radio buttons; true when the message was taken so.
  bool takeDialogKeys(MSG& message);
  // The core's close once, then the window goes. With quitOnClose (the program, not a test)
  // the message loop ends too.
  void close();
  bool closed() const { return closed_; }
  // After close(): the last words to show, empty when there are none.
  std::string closingMessage() const { return host_.closingMessage(); }
  void setQuitOnClose(bool quit) { quitOnClose_ = quit; }

  Kinexa& core() const { return k_; }
  HWND window() const { return window_; }
  // nullptr for controls without a window (timers).
  HWND control(ControlId id) const;
  const ControlWindows& windows(ControlId id) const;
  const WindowHost& host() const { return host_; }
  // The control a real window stands for (its entry field or radio buttons included); false
  // for windows of no control.
  bool controlOf(HWND window, ControlId& id, int* item = nullptr) const;

  // The design is laid out in pixels of a 96-DPI screen; the window scales it by its monitor's.
  int dpi() const { return dpi_; }
  int toDevice(int designPixels) const;
  int toDesign(int devicePixels) const;
  HFONT fontOf(ControlId id);
  // The room a text takes in a control's font, in design pixels (for the label rule).
  TextExtent measure(ControlId id, const std::string& text, int wrapWidth);
  int lineHeight(ControlId id);
  std::string hintShown(ControlId id) const;

  // Runs an operator action on the model, lets the host follow Timer1, then copies what it
  // changed.
  template <typename Action>
  void operatorAction(Action action) {
    action(k_.window);
    afterAction();
  }

 private:
  static LRESULT CALLBACK formProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK paneProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK pictureProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK controlProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  LRESULT onFormMessage(HWND, UINT, WPARAM, LPARAM);
  // What every container passes on: notifications, colours, drawing of its children.
  bool onChildMessage(UINT, WPARAM, LPARAM, LRESULT& result);
  LRESULT onControlMessage(HWND, UINT, WPARAM, LPARAM, int index);
  void paintPane(HWND pane, int index);
  void paintPictureControl(HWND window, int index);
  void drawPictureControl(HWND window, HDC dc, int index);
  void paintStatusBar(HWND bar, ControlId id);
  HDC measuringContext();

  HWND createControl(int index);
  HWND parentWindowOf(int index);
  // Whether the control lies on a tab sheet that is not on show in its notebook.
  bool onHiddenPage(int index) const;
  void createDeferredControls();
  void showState(ControlId id);
  void place(ControlId id);
  void placeParts(ControlId id);
  void showTabs(ControlId pages);
  void showRadioItems(ControlId id);
  void followRequests(ControlId id);
  void showHint(ControlId id);
  void afterAction();
  void runTick();
  void armTimer();
  void onTickTimer();
  // A key of the window's rules (ui/window_rules.h) on its way to the focused control.
  bool takeRuleKey(const MSG& message);
  void focusControl(ControlId id);
  void showPosition();
  void onMoved();
  void fitClientArea();
  void onDpiChanged(int dpi, const RECT* suggested);
  void commitTypedText(ControlId id);
  // Shows the control's model state again after an operator action on it.
  void reshow(ControlId id);
  // The hold on a button is lost (ui/window_model.h): the model hears it at once.
  void loseHold();
  void onCommand(HWND child, int code);
  void onTabChosen(HWND tabs);
  void onScroll(HWND bar, WPARAM request);
  void drawButton(const DRAWITEMSTRUCT& item);
  LRESULT controlColors(HDC dc, HWND child, bool entryField);
  std::uint32_t background(int index) const;
  HBRUSH brush(std::uint32_t rgb);

  Kinexa& k_;
  HWND window_ = nullptr;
  HWND tooltip_ = nullptr;
  HDC measuring_ = nullptr;    // a memory context for measuring texts
  HDC paintMemory_ = nullptr;  // where the pictures are painted before they are shown
  HBITMAP paintBitmap_ = nullptr;
  int paintWidth_ = 0;
  int paintHeight_ = 0;
  std::vector<ControlWindows> controls_;
  std::vector<int> deferred_;  // controls of the pages not on show, made at show()
  std::vector<std::string> hints_;
  std::map<std::tuple<int, bool, bool>, HFONT> fonts_;  // size, bold, monospace at dpi_
  std::map<std::uint32_t, HBRUSH> brushes_;
  WindowHost host_;
  int dpi_ = 96;
  int timerIndex_ = -1;
  int armedMs_ = -1;  // the tick timer's period as armed; -1 while it is off
  int formIndex_ = -1;
  int applying_ = 0;      // copying the model: notifications of the controls are held back
  bool ticking_ = false;  // inside a tick: the tick's end arms the timer, nothing before
  bool closed_ = false;
  bool quitOnClose_ = true;
  bool coverShown_ = false;   // the cover as last shown: the controls behind it are disabled
  HWND lastFocus_ = nullptr;  // the control that had the focus when the window went inactive
};

// The window's DPI awareness when the manifest's is not taken (older systems, wine): per
// monitor where the system has it. Call before any window exists.
void becomeDpiAware();

}  // namespace kinexa::win32
