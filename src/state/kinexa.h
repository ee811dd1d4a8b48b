// The state aggregate: everything the main window owns for the whole run, plus the
// platform objects it talks through. Modules are free functions over it.
#pragma once

#include "platform/clock.h"
#include "ui/dialogs.h"
#include "platform/serial_device.h"
#include "ui/window_model.h"
#include "state/control_ids.h"
#include "state/records.h"

namespace kinexa {

struct Kinexa;

// Views that the window shell provides to the modules below it: they name what they need
// done, the shell knows how. Empty until the shell installs them.
struct ShellViews {
  // Writes the texts of the operator's language into the whole window (the parameter
  // lists with the model's items and the store's selection included).
  void (*applyLanguage)(Kinexa&) = nullptr;
};

struct Kinexa {
  Kinexa(SerialDevice& serialDevice, Clock& clock, WindowModel& window);
  Kinexa(const Kinexa&) = delete;
  Kinexa& operator=(const Kinexa&) = delete;

  Clock& clock;
  WindowModel& window;
  Dialogs* dialogs = &noDialogs;  // a front end with a screen puts its own here
  std::string fileFolder;         // the folder of the file chosen last in a file dialog
  ShellViews shell;

  AppSettings settings;
  std::string settingsPath;   // empty: the settings are neither read nor written
  std::string settingsError;  // why the last save failed
  // Why the settings file that stands at settingsPath could not be read at start; while set,
  // the save keeps that file instead of overwriting it with defaults.
  std::string settingsLoadError;
  SerialPort port;
  Exchange exchange;
  LinkState link;
  ParameterStore params;
  LiveValues live;
  CycleProgram cycle;
  OperatorInput input;
  TrendRecorder recorder;
  Diagnostics diagnostics;
  ParameterLoad parameterLoad;

 private:
  NoDialogs noDialogs;
};

// Shows `text` in the status line (panel 0) and keeps it as the link's status text.
void showStatusText(Kinexa& k, const std::string& text);

// The file dialogs as the features ask them: each opens in the folder of the file chosen
// last (FileDialogSpec::folder); the chosen path, empty when cancelled.
std::string askSaveFileName(Kinexa& k, FileDialogSpec spec);
std::string askOpenFileName(Kinexa& k, FileDialogSpec spec);

// How long a message stays in status panel 1 before the identity line is back.
constexpr std::int64_t kMessageShownUs = 6'000'000;
// Shows a message (a file written or refused, a cycle stopped) in status panel 1 in place of
// the identity line for kMessageShownUs; after it the link shows the identity line again (or
// the note of a request that still waits).
void showMessage(Kinexa& k, const std::string& text);

}  // namespace kinexa
