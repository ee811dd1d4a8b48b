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
  explicit WindowScope(Kinexa& k) : host_(k) {
    HostStart how;
    how.desktopWindow = false;
    host_.start(how);
  }
  ~WindowScope() { host_.close(); }
  WindowScope(const WindowScope&) = delete;
  WindowScope& operator=(const WindowScope&) = delete;

  // Closes the window now: the port is let go before the command prints what it found. Only
  // the first call closes; every call returns what that close said of the settings. The
  // command line names no settings file to the core (it leaves the window's alone), so the
  // close saves nothing and has nothing to say.
  const Status& close() { return host_.close(); }

 private:
  WindowHost host_;
};

}  // namespace kinexa::cli
