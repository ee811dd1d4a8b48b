// The main window for the length of one command: started through the window host when the
// command begins to work on the drive, closed once on every way out of it. The command runs
// Timer1 on its own schedule (cli/runner.h), as fast as the replies come; the host gives the
// window's start and close.
#pragma once

#include "app/window_host.h"
#include "base/status.h"
#include "state/kinexa.h"

namespace kinexa::cli {

class WindowScope {
 public:
  // The command line's operator never meets the start panel, and no file is shown at the
  // start: the commands that read files do it themselves.
  explicit WindowScope(Kinexa& k) : k_(k), host_(k), inner_(keptFor() == &k) {
    if (inner_) return;
    HostStart how;
    how.desktopWindow = false;
    host_.start(how);
  }
  ~WindowScope() {
    if (inner_) return;
    if (keptFor() == &k_) keptFor() = nullptr;
    host_.close();
  }
  WindowScope(const WindowScope&) = delete;
  WindowScope& operator=(const WindowScope&) = delete;

  // Closes the window now: the port is let go before the command prints what it found. Only
  // the first call closes; every call returns what that close said of the settings. The
  // command line names no settings file to the core (it leaves the window's alone), so the
  // close saves nothing and has nothing to say. Inside a kept window it closes nothing.
  const Status& close() {
    static const Status kKeptOpen;
    return inner_ ? kKeptOpen : host_.close();
  }

  // A session of many commands (the shell) keeps this window open for all of them: the
  // scopes of the commands it runs neither start the window anew nor close it, so the link
  // to the drive stays as it is between them.
  void keepForCommands() { keptFor() = &k_; }

 private:
  // The aggregate whose window a session keeps open; nullptr when none does. Only the main
  // thread runs a session.
  static Kinexa*& keptFor() {
    static Kinexa* kept = nullptr;
    return kept;
  }

  Kinexa& k_;
  WindowHost host_;
  bool inner_;  // inside a kept window: starts and closes nothing
};

}  // namespace kinexa::cli
