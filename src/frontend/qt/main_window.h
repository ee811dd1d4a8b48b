// The main window: real widgets for every control of the window model, operator events
// into the model, the model's changes back onto the widgets, Timer1, close and position.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "state/kinexa.h"
#include "state/tick_schedule.h"

namespace kinexa::gui {

class MainWindow : public QWidget {
 public:
  // Builds the widgets of every control and binds them to the model.
  explicit MainWindow(Kinexa& k);
  // Silences the widgets first: as the base class takes them down, a field losing its focus
  // would otherwise report to a window that is already gone.
  ~MainWindow() override;

  // Window creation of the core (settings, texts, timer), then the first copy.
  void create();
  // Copies every control whose state changed since the last copy onto its widget, with
  // the widget's signals blocked, so no program change comes back as an operator action.
  void sync();
  Kinexa& model() const { return k_; }

  // The widget of a control; nullptr for controls without one (timers).
  QWidget* widget(ControlId id) const;
  // A one-shot timer, armed for Timer1's next due time by the core's tick schedule.
  const QTimer& timer() const { return timer_; }
  const TickSchedule& schedule() const { return schedule_; }
  bool closed() const { return closed_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void bindWidget(ControlId id, QWidget* widget);
  void buttonEvent(QWidget* button, ControlId id, QEvent* event);
  // Shows the control's model state again after an operator action on it.
  void reshow(ControlId id);
  // The hold on a button is lost (ui/window_model.h): the model hears it at once.
  void loseHold();
  void showTimer();
  void runTick();
  void armTimer();
  void showPosition();
  // Runs an operator action on the model, then copies what it changed.
  template <typename Action>
  void operatorAction(Action action) {
    action(k_.window);
    sync();
  }

  Kinexa& k_;
  std::vector<QWidget*> widgets_;
  std::vector<std::uint64_t> shownRevision_;
  QTimer timer_;
  TickSchedule schedule_;
  bool ticking_ = false;  // inside a tick: the tick's end arms the timer, nothing before
  int timerIndex_ = -1;   // the control the timer follows (Timer1)
  int formIndex_ = -1;    // the control this window is (Form1)
  bool closed_ = false;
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
