// The parameter file from any bytes, through the window's "load" button: a file of any size
// and content, offered to a window with no drive (viewing) or connected to a drive of any
// model (the size and header checks, the confirmation, the writes and the mode commands, the
// read-back offer).
//
// The port is open to a simulated drive of the model (as after an identification), so that
// what a load sends reaches the drive's log.
//
// The first input byte chooses the connected model (0 to 8), the operator's language, the
// answers to the two questions and whether the file is cut or padded to a layout's size (so
// that the checks past the size test are reached); the rest is the file.
//
// Checked besides the sanitizers: a file of neither size is never applied (the parameter
// tables stay as they were); every write the drive hears carries a value of its field (or a
// row nothing filled), and the mode commands go out only for a mode text of two hex digits.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/window_design.h"
#include "files/file_handlers.h"
#include "files/parameter_file.h"
#include "files/parameter_load.h"
#include "link/parameter_load_phases.h"
#include "platform/clock.h"
#include "protocol/serial_port.h"
#include "sim/sim_serial_device.h"
#include "sim/simulated_drive.h"
#include "state/kinexa.h"
#include "ui/dialogs.h"
#include "ui/window_model.h"

namespace {

using namespace kinexa;

std::string folder;

void removeFolder() {
  std::remove((folder + "/drive.Qxx").c_str());
  rmdir(folder.c_str());
}

// A folder of this process's own for the file, removed at exit.
const std::string& filePath() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp";
    pattern.append("/kinexa-fuzz-param-file.XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    folder = pattern;
    std::atexit(removeFolder);
    return folder + "/drive.Qxx";
  }();
  return path;
}

// The operator: picks the fuzzed file and answers the questions as the input says.
struct FuzzDialogs final : Dialogs {
  bool printerSetup() override { return false; }
  void printWindow() override {}
  std::string saveFileName(const FileDialogSpec&) override { return {}; }
  std::string openFileName(const FileDialogSpec&) override { return filePath(); }
  bool confirmWarning(const std::string&) override { return answers[asked++ % 2]; }
  bool answers[2] = {false, false};
  int asked = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t choice = data[0];
  const int model = choice % 9;
  std::vector<std::uint8_t> file(data + 1, data + size);
  // Bits 5 and 6: keep the size, or cut/pad the file to the short or the long layout.
  switch ((choice >> 5) & 3) {
    case 1:
      file.resize(kShortFileSize);
      break;
    case 2:
      file.resize(kLongFileSize);
      break;
    default:
      break;
  }
  {
    std::ofstream out(filePath(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
  }

  // A fresh window and drive per input: a load changes the model, the pages and the drive.
  VirtualClock clock;
  sim::SimulatedDrive drive(model == 0 ? 1 : model);
  sim::SimSerialDevice device(clock, drive, "sim");
  WindowModel window(windowDesign());
  Kinexa k(device, clock, window);
  FuzzDialogs dialogs;
  dialogs.answers[0] = (choice & 0x10) != 0;
  dialogs.answers[1] = (choice & 0x80) != 0;
  k.dialogs = &dialogs;
  createMainWindow(k);
  k.settings.languageIndex = (choice >> 4) & 1;
  k.link.modelCode = model;
  // The port open at the drive's rate, as after an identification: what a load sends reaches
  // the drive and its log.
  k.port.comDevices[0] = "sim";
  if (model != 0) openDriveLink(k, drive.baudRate());
  const ParameterStore before = k.params;

  loadParameterFile(k);
  // The link's ticks send what the click prepared, one write (or read back) per tick.
  TickSchedule schedule;
  for (int tick = 0; tick < 400 && parameterLoadRunning(k); ++tick) runNextTick(k, schedule);

  const bool layoutSize = file.size() == static_cast<std::size_t>(kShortFileSize) ||
                          file.size() == static_cast<std::size_t>(kLongFileSize);
  if (!layoutSize && (before.eRows != k.params.eRows || before.gRows != k.params.gRows)) {
    std::fprintf(stderr, "a file of %zu bytes reached the parameter tables\n", file.size());
    std::abort();
  }
  const std::string modeText =
      layoutSize ? std::string(file.end() - 3, file.end() - 1) : std::string();
  for (const std::string& text : drive.commandTexts()) {
    const char letter = text.empty() ? '\0' : text[0];
    if (letter == 'F' || letter == 'H') {
      const bool e = letter == 'F';
      const std::size_t size = e ? kEValueSize : kGValueSize;
      const std::string data = text.size() > size ? text.substr(text.size() - size) : text;
      if (!isRowValue(e ? Family::E : Family::G, data) && !isUnfilledRow(data)) {
        std::fprintf(stderr, "a write with no value went out: %s\n", text.c_str());
        std::abort();
      }
    }
    if ((letter == 'T' || letter == 'L' || letter == 'X') && !isModeText(modeText)) {
      std::fprintf(stderr, "a mode command went out for a damaged mode text: %s\n", text.c_str());
      std::abort();
    }
  }
  return 0;
}
