// The main window for the length of one command: created when the command begins to work
// on the drive, closed once on every way out of it.
#pragma once

#include "app/main_window.h"
#include "base/status.h"
#include "state/kinexa.h"

namespace kinexa::cli {

class WindowScope {
 public:
  explicit WindowScope(Kinexa& k) : k_(k) { createMainWindow(k_); }
  ~WindowScope() { close(); }
  WindowScope(const WindowScope&) = delete;
  WindowScope& operator=(const WindowScope&) = delete;

  // Closes the window now: the port is let go before the command prints what it found.
  // Only the first call closes; every call returns what that close said of the settings.
  // The command line leaves the window's settings file alone (it names none to the core),
  // so the result tells nothing a command reports.
  const Status& close() {
    if (!closed_) {
      closed_ = true;
      settings_ = closeMainWindow(k_);
    }
    return settings_;
  }
  bool closed() const { return closed_; }

 private:
  Kinexa& k_;
  bool closed_ = false;
  Status settings_;
};

}  // namespace kinexa::cli
