// The settings file from any bytes: the record's decoder, and the loader reading a file
// holding them into a window (it brings damaged values back into range and shows them).
//
// Checked besides the sanitizers: decoding and encoding gives back the file's bytes (the
// record keeps what it does not interpret), and the port and language the window starts with
// exist.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "app/main_window.h"
#include "app/settings.h"
#include "app/window_design.h"
#include "platform/clock.h"
#include "ui/window_model.h"
#include "sim/sim_serial_device.h"
#include "sim/simulated_drive.h"
#include "state/kinexa.h"

namespace {

using namespace kinexa;

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "check failed: %s\n", what);
    std::abort();
  }
}

std::string folder;

void removeFolder() {
  std::remove((folder + "/vtkx.ini").c_str());
  rmdir(folder.c_str());
}

// A folder of this process's own for the file, removed at exit.
const std::string& settingsPath() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") +
                          "/kinexa-fuzz-settings.XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      std::perror("mkdtemp");
      std::abort();
    }
    folder = pattern;
    std::atexit(removeFolder);
    return folder + "/vtkx.ini";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The record alone, from defaults and from a record of other values.
  for (std::uint8_t fill : {0x00, 0xA5}) {
    AppSettings settings;
    std::array<std::uint8_t, kSettingsSize> before;
    before.fill(fill);
    decodeSettings(before.data(), before.size(), settings);
    decodeSettings(data, size, settings);
    const std::array<std::uint8_t, kSettingsSize> image = encodeSettings(settings);
    const std::size_t taken = std::min<std::size_t>(size, kSettingsSize);
    check(taken == 0 || std::memcmp(image.data(), data, taken) == 0,
          "the record keeps the bytes it was decoded from");
    check(std::memcmp(image.data() + taken, before.data() + taken, kSettingsSize - taken) == 0,
          "bytes beyond a short file keep their value");
  }

  // The window created from a file of these bytes.
  {
    std::ofstream file(settingsPath(), std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // One window for the whole run: the loader reads into it as the window's creation does.
  struct Window {
    Window()
        : drive(1), device(clock, drive, "sim"), window(windowDesign()), k(device, clock, window) {
      k.port.comDevices[0] = "sim";
      createMainWindow(k);
    }
    VirtualClock clock;
    sim::SimulatedDrive drive;
    sim::SimSerialDevice device;
    WindowModel window;
    Kinexa k;
  };
  static Window w;
  Kinexa& k = w.k;
  k.settings = AppSettings{};
  k.settingsPath = settingsPath();
  loadSettings(k);
  check(k.settingsLoadError.empty(), "a regular file is read");
  check(validComPortIndex(k.settings.comPortIndex) == k.settings.comPortIndex,
        "the port chosen exists");
  check(validLanguageIndex(k.settings.languageIndex) == k.settings.languageIndex,
        "the language chosen exists");
  check(w.window.state(ControlId::ComboBox2).itemIndex == k.settings.comPortIndex,
        "the port list shows the port chosen");
  return 0;
}
