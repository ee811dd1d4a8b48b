/*
 * Wires the aggregate to its serial device and clock, and gives features one route to the status
 * bar and to file dialogs that share a remembered folder.
 */
#include "state/kinexa.h"

#include "platform/files.h"

namespace kinexa {

Kinexa::Kinexa(SerialDevice& serialDevice, Clock& clock, WindowModel& window)
    : clock(clock), window(window) {
  port.device = &serialDevice;
  port.clock = &clock;
}

void showStatusText(Kinexa& k, const std::string& text) {
  k.link.statusText = text;
  k.window.setPanelText(ControlId::StatusBar1, 0, text);
}

namespace {

std::string ask(Kinexa& k, FileDialogSpec& spec, bool save) {
  spec.folder = k.fileFolder;
  std::string path = save ? k.dialogs->saveFileName(spec) : k.dialogs->openFileName(spec);
  // A cancelled dialog returns an empty path and must not wipe the remembered folder.
  if (!path.empty()) k.fileFolder = folderOfPath(path);
  return path;
}

}  // namespace

std::string askSaveFileName(Kinexa& k, FileDialogSpec spec) {
  return ask(k, spec, true);
}

std::string askOpenFileName(Kinexa& k, FileDialogSpec spec) {
  return ask(k, spec, false);
}

void showMessage(Kinexa& k, const std::string& text) {
  k.window.setPanelText(ControlId::StatusBar1, 1, text);
  // The panel has one owner at a time, so the message displaces any waiting request's note.
  k.link.notedRequest = kNoRequest;
  // Each new message restarts the full time.
  k.link.noteUntilUs = k.clock.nowUs() + kMessageShownUs;
}

}  // namespace kinexa
