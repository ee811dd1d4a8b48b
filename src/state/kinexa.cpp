#include "state/kinexa.h"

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

// The folder of a chosen path: everything before its last separator ("/" for a file in the
// root).
std::string folderOf(const std::string& path) {
#ifdef _WIN32
  const std::size_t end = path.find_last_of("/\\");
#else
  const std::size_t end = path.find_last_of('/');
#endif
  if (end == std::string::npos) return {};
  return path.substr(0, end == 0 ? 1 : end);
}

std::string ask(Kinexa& k, FileDialogSpec& spec, bool save) {
  spec.folder = k.fileFolder;
  std::string path = save ? k.dialogs->saveFileName(spec) : k.dialogs->openFileName(spec);
  if (!path.empty()) k.fileFolder = folderOf(path);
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
  k.link.notedRequest = kNoRequest;
  k.link.noteUntilUs = k.clock.nowUs() + kMessageShownUs;
}

}  // namespace kinexa
