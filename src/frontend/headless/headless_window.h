// The headless front end: the window without a toolkit or a screen. It mirrors the window
// model into its own controls (shown_window.h), takes the operator's mouse and keys as a
// toolkit would (operator_input.h), runs Timer1 through the core's host (app/window_host.h) on
// the aggregate's clock, and paints the whole window into one picture (window_render.h), which
// the core writes as PNG. kinexa-cli's `picture` and the contract test run on it.
#pragma once

#include <string>

#include "app/window_host.h"
#include "frontend/headless/operator_input.h"
#include "frontend/headless/shown_window.h"
#include "state/kinexa.h"
#include "ui/picture.h"

namespace kinexa::headless {

class HeadlessWindow {
 public:
  // The controls exist from here on, showing the model as it stands.
  explicit HeadlessWindow(Kinexa& k);
  HeadlessWindow(const HeadlessWindow&) = delete;
  HeadlessWindow& operator=(const HeadlessWindow&) = delete;

  // The core's start of the window (app/window_host.h), then the first copy.
  void start(const HostStart& how);
  // Copies the changed controls, as after every event and tick.
  void copyRevisions();
  // Lets the window run for `ms` milliseconds of the aggregate's clock: each tick when due.
  void runFor(int ms);
  // The window's close (once): the settings saved; the host's result.
  const Status& close();
  bool closed() const { return host_.closed(); }
  std::string closingMessage() const { return host_.closingMessage(); }

  // The whole window as the operator would see it, at its client area's size.
  Picture picture() const;
  // One control alone as it paints itself, at its size, wherever it lies.
  Picture pictureOf(ControlId id) const;

  ShownWindow& shown() { return shown_; }
  const ShownWindow& shown() const { return shown_; }
  OperatorInput& input() { return input_; }
  WindowHost& host() { return host_; }
  Kinexa& kinexa() { return k_; }

 private:
  void acted();

  Kinexa& k_;
  WindowHost host_;
  ShownWindow shown_;
  OperatorInput input_;
};

}  // namespace kinexa::headless
