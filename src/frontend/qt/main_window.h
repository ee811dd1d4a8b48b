// The main window: real widgets for every control of the window model, operator events
// and keys into the model, the model's changes back onto the widgets, the one-shot timer the
// core's host arms, close and position. The rules (start, ticks, close, keys, Tab order, the
// look) are the core's (app/window_host.h, ui/window_rules.h); this window only carries them out.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "app/window_host.h"
#include "state/kinexa.h"

namespace kinexa::gui {

class MainWindow : public QWidget {
 public:
  // Builds the widgets of every control and binds them to the model.
  explicit MainWindow(Kinexa& k);
  // Silences the widgets first: as the base class takes them down, a field losing its focus
  // would otherwise report to a window that is already gone.
  ~MainWindow() override;

  // The core's start (window creation, the start panel, the file named on the command line),
  // then the first copy, and the timer armed.
  void create(const HostStart& how = {});
  // Copies every control whose state changed since the last copy onto its widget, with
  // the widget's signals blocked, so no program change comes back as an operator action.
  void sync();
  // What follows every operator action: the host takes Timer1 over, the changes are copied,
  // the timer is armed again.
  void afterOperatorAction();
  Kinexa& model() const { return k_; }
  WindowHost& host() { return host_; }

  // The widget of a control; nullptr for controls without one (timers).
  QWidget* widget(ControlId id) const;
  // A one-shot timer, armed for the host's next tick.
  const QTimer& timer() const { return timer_; }
  bool closed() const { return host_.closed(); }
  // The last words of the close, for standard error; empty when there are none.
  std::string closingMessage() const { return host_.closingMessage(); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  // A key pressed in this window, before the widget it goes to sees it: what the core's key
  // rule says; true when it is done with and goes no further.
  bool routeKey(QWidget* receiver, QKeyEvent* event);
  // Gives the focus to a control, as Tab would: a radio group's chosen button, a page
  // control's tab strip.
  void focusControl(ControlId id, Qt::FocusReason reason);
  // The control a widget stands for or lies in; the window's own Form for none.
  ControlId controlOf(const QWidget* w) const;
  void bindWidget(ControlId id, QWidget* widget);
  void buttonEvent(QWidget* button, ControlId id, QEvent* event);
  // Shows the control's model state again after an operator action on it.
  void reshow(ControlId id);
  // The hold on a button is lost (ui/window_model.h): the model hears it at once.
  void loseHold();
  void runTick();
  void armTimer();
  void showPosition();
  // Runs an operator action on the model, then what follows every operator action.
  template <typename Action>
  void operatorAction(Action action) {
    action(k_.window);
    afterOperatorAction();
  }

  Kinexa& k_;
  std::vector<QWidget*> widgets_;
  std::vector<std::uint64_t> shownRevision_;
  WindowHost host_;
  QTimer timer_;
  // Inside a tick: a dialog of the tick runs an event loop, in which the timer stays unarmed
  // until the tick's end arms it.
  bool ticking_ = false;
  int formIndex_ = -1;       // the control this window is (Form1)
  bool resending_ = false;   // a key handler's replacement key on its way to the widget
  bool coverShown_ = false;  // the cover as last shown: the controls behind it are disabled
};

// Holds SIGTERM, SIGINT and SIGHUP back until closeOnTerminationSignals takes them, so that one
// arriving while the program starts closes the window as any other does, instead of ending
// the program without its close. Call first thing in main, before any thread starts.
void holdTerminationSignals();

// Closes `window` (and so runs the core's close, which saves the settings) on SIGTERM, SIGINT
// and SIGHUP (the terminal that started it closed; unless ignored, as under nohup), through
// a self-pipe the event loop watches, and lets held signals through. Call once.
void closeOnTerminationSignals(QWidget* window);

}  // namespace kinexa::gui
