// The main window's core on a simulated drive, with its settings file in a fresh folder.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/window_design.h"
#include "scratch_folder.h"
#include "sim/sim_serial_device.h"
#include "sim/simulated_drive.h"
#include "state/kinexa.h"

namespace kinexa::test {

// The counter is shared by all names, so two calls with "window" can give "window-1" and
// "window-2"; remove_all clears what an earlier process may have left there.
inline std::string freshFolder(const std::string& name) {
  static int counter = 0;
  const std::string path = (scratchFolder() / (name + "-" + std::to_string(++counter))).string();
  std::filesystem::remove_all(path);
  std::filesystem::create_directories(path);
  return path;
}

// A file that cannot be opened gives an empty vector, not an error.
inline std::vector<std::uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Lowest byte first: 2C 01 00 00 gives 300. at() throws past the end.
inline std::int32_t intAt(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= std::uint32_t{bytes.at(offset + i)} << (8 * i);
  return static_cast<std::int32_t>(v);
}

// The inverse of intAt: -3 is stored as FD FF FF FF.
inline void putInt(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t value) {
  for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

struct AppFixture {
  // Sets the path but does not read the file; until start() a test can still change k, its
  // settingsPath included.
  explicit AppFixture(const std::string& folder, int modelCode = 1)
      : drive(modelCode),
        device(clock, drive, "sim"),
        window(windowDesign()),
        k(device, clock, window) {
    k.port.comDevices[0] = "sim";
    k.settingsPath = folder + "/vtkx.ini";
  }
  // A new run of the program: the window is created from the settings file.
  void start() { createMainWindow(k); }

  // Declaration order is construction order: device takes clock and drive, k takes device, clock
  // and window, so k stays last and is destroyed first.
  VirtualClock clock;
  sim::SimulatedDrive drive;
  sim::SimSerialDevice device;
  WindowModel window;
  Kinexa k;
};

}  // namespace kinexa::test
