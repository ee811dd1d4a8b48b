// The one host every front end drives: the Qt window, the Win32 window, the headless window
// and kinexa-cli. It runs the core's side of the window's life: creation, Timer1's ticks on the
// core's schedule (state/tick_schedule.h), and the close with its last words. A front end owns
// the real controls and its one-shot timer; the host owns when a tick is due and what runs.
//
// Building. The aggregate (the clock, the serial device or simulated drive, the port table,
// the window model and Kinexa) comes from frontend::openSession (frontend/session.h), on the
// machine's clock for the programs, or on a clock of the caller's (a virtual clock for tests:
// point Session::clock at it before openSession). The host takes the finished aggregate and
// never opens anything itself.
//
// What a front end calls, and when:
//   start()               once, after its real controls exist (or before creating them: the
//                         model holds everything, copy the revisions after it returns). Runs
//                         the core's window creation, covers a desktop window with the start
//                         panel, shows the parameter file named on the command line (what that
//                         says in the status bar is said again once the panel is dismissed and
//                         stays for a message's time, kMessageShownUs, unless the operator acts
//                         meanwhile), and follows Timer1. Copy the revisions, then arm for
//                         msUntilTick(). Later calls do nothing.
//   afterOperatorAction() after every model call made for an operator action (click, choose,
//                         typeText, scroll, mouseDown/Up, holdLost, keyPress), once the call
//                         returned; also after a dialog of the front end was answered. It takes
//                         over Timer1's state and does what is due once the operator acted.
//                         Copy the revisions, then arm for msUntilTick().
//   msUntilTick()         how long to arm the one-shot timer for, in whole ms (never early);
//                         0 when a tick is due now, -1 when none is due (timer off, closed).
//   tick()                when the one-shot timer fired: runs exactly one tick of Timer1 and
//                         takes the schedule on. A tick() called while a tick runs (a dialog of
//                         the tick running a nested event loop that lets the timer fire) runs
//                         nothing. Copy the revisions, then arm for msUntilTick().
//   close()               when the window closes, however (its close box, Alt+F4, a signal,
//                         the session ending): closes the port and saves the settings, once.
//                         Later calls do nothing and return the first result. Stop the timer.
//   closingMessage()      after close(): the last words to show or print (a settings file
//                         that could not be written, with its path and why); empty when there
//                         is nothing to say. A front end adds no words of its own about it
//                         (a program that prints it on standard error puts its name before it,
//                         as before its other messages).
// It may rely on: no tick runs except from tick(); nothing blocks between two ticks; after
// close() no tick runs and msUntilTick() is -1.
#pragma once

#include <cstdint>
#include <string>

#include "base/status.h"
#include "state/tick_schedule.h"

namespace kinexa {

struct Kinexa;

struct HostStart {
  // A window on a screen: the start panel covers it until its "OK". kinexa-cli and the
  // headless pictures of the pages, whose operator never meets the panel, say false.
  bool desktopWindow = true;
  // The parameter file named on the command line, shown on "Motorparameter" (nothing is sent);
  // empty for none.
  std::string startFile;
};

class WindowHost {
 public:
  explicit WindowHost(Kinexa& k);
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  void start(const HostStart& how);
  void afterOperatorAction();
  int msUntilTick() const;
  void tick();
  const Status& close();
  bool closed() const { return closed_; }
  std::string closingMessage() const;

  // Whether start() showed the file it was given (false when none was named or it could not
  // be shown).
  bool startFileShown() const { return startFileShown_; }

 private:
  void followTimer();
  // What viewing the start file said in the status bar, said where the operator sees it.
  void keepStartNote();

  Kinexa& k_;
  TickSchedule schedule_;
  bool started_ = false;
  bool ticking_ = false;
  bool closed_ = false;
  bool startFileShown_ = false;
  Status closeResult_;
  // The status line's words about the start file. Said behind the start panel, they would be
  // gone (the drive's identity line replaces them) before anyone saw them: they are said again
  // once the panel is dismissed, and kept on show for a message's time until the operator acts.
  std::string startNote_;
  bool startNoteBehindCover_ = false;
  std::int64_t startNoteUntilUs_ = 0;
};

}  // namespace kinexa
