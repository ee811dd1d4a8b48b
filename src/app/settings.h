// The settings file: the operator's choices between runs, as the raw image of one
// 150-byte record (32-bit little-endian integers). Bytes the tool does not interpret are
// kept as read and written back unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kinexa {

constexpr int kSettingsSize = 150;

struct AppSettings {
  std::int32_t windowLeft = 0;
  std::int32_t windowTop = 0;
  std::int32_t comPortIndex = 0;   // 0 = "COM 1"
  std::int32_t languageIndex = 0;  // 0 German, 1 English
  std::array<std::uint8_t, 42> reserved{};
  std::array<std::uint8_t, 2> unused58{};
  std::array<std::int32_t, 5> cyclePositions{};
  std::array<std::int32_t, 5> cycleDelayIndices{};
  std::int32_t diagramCompressed = 0;
  std::array<std::uint8_t, 46> unused104{};
};

std::array<std::uint8_t, kSettingsSize> encodeSettings(const AppSettings& settings);
// Takes the first min(size, 150) bytes; the rest of the record stays as it was.
void decodeSettings(const std::uint8_t* bytes, std::size_t size, AppSettings& settings);

// Where the settings file lives: $XDG_CONFIG_HOME/kinexa/vtkx.ini, else
// ~/.config/kinexa/vtkx.ini.
std::string defaultSettingsPath();

struct Kinexa;

// Window creation's first step: reads the file into k.settings and applies it to the window.
void loadSettings(Kinexa& k);
// Window close's last step. Writes a temporary file beside the old one and renames it over,
// so a crash never leaves half a record. Returns 0, or -1 when it could not be written
// (the reason is then in k.settingsError).
int saveSettings(Kinexa& k);

// Values a damaged file or typed text can leave out of range, brought back before use.
int validComPortIndex(std::int32_t index);
int validLanguageIndex(std::int32_t index);

}  // namespace kinexa
