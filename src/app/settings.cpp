#include "app/settings.h"

#include <filesystem>
#include <vector>

#include "app/window_design.h"
#include "link/link_view.h"
#include "platform/files.h"
#include "platform/user_folders.h"
#include "state/kinexa.h"

namespace kinexa {

namespace {

namespace fs = std::filesystem;

void putInt(std::uint8_t* at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::int32_t getInt(const std::uint8_t* at) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= std::uint32_t{at[i]} << (8 * i);
  return static_cast<std::int32_t>(bits);
}

void applyDefaults(Kinexa& k) {
  // The record's window position stays 0 until close; only the window moves.
  k.window.setGeometry(ControlId::Form1, {10, 10, k.window.state(ControlId::Form1).geometry.width,
                                          k.window.state(ControlId::Form1).geometry.height});
  AppSettings& s = k.settings;
  s.comPortIndex = 0;
  s.languageIndex = 0;
  s.cyclePositions = {100, 200, 300, 400, 500};
  s.cycleDelayIndices = {2, 2, 0, 0, 0};
  s.diagramCompressed = 0;
}

// Puts the stored port, language and diagram view into their controls. Choice lists take
// the index silently; the check box fires its click handler when it changes, as an
// operator's click would.
void showSettingsChoices(Kinexa& k) {
  offerComPorts(k, k.settings.comPortIndex);
  k.window.setItemIndex(ControlId::ComboBox2, k.settings.comPortIndex);
  k.window.setItemIndex(ControlId::ComboBox1, k.settings.languageIndex);
  k.window.setChecked(ControlId::CheckBox2, k.settings.diagramCompressed != 0);
}

}  // namespace

std::array<std::uint8_t, kSettingsSize> encodeSettings(const AppSettings& s) {
  std::array<std::uint8_t, kSettingsSize> bytes{};
  std::uint8_t* p = bytes.data();
  putInt(p + 0, s.windowLeft);
  putInt(p + 4, s.windowTop);
  putInt(p + 8, s.comPortIndex);
  putInt(p + 12, s.languageIndex);
  std::copy(s.reserved.begin(), s.reserved.end(), p + 16);
  std::copy(s.unused58.begin(), s.unused58.end(), p + 58);
  for (int i = 0; i < 5; ++i) putInt(p + 60 + 4 * i, s.cyclePositions[i]);
  for (int i = 0; i < 5; ++i) putInt(p + 80 + 4 * i, s.cycleDelayIndices[i]);
  putInt(p + 100, s.diagramCompressed);
  std::copy(s.unused104.begin(), s.unused104.end(), p + 104);
  return bytes;
}

void decodeSettings(const std::uint8_t* bytes, std::size_t size, AppSettings& s) {
  // Start from the record as it is, so bytes the file lacks keep their value.
  std::array<std::uint8_t, kSettingsSize> image = encodeSettings(s);
  std::copy_n(bytes, std::min<std::size_t>(size, kSettingsSize), image.begin());
  const std::uint8_t* p = image.data();
  s.windowLeft = getInt(p + 0);
  s.windowTop = getInt(p + 4);
  s.comPortIndex = getInt(p + 8);
  s.languageIndex = getInt(p + 12);
  std::copy_n(p + 16, s.reserved.size(), s.reserved.begin());
  std::copy_n(p + 58, s.unused58.size(), s.unused58.begin());
  for (int i = 0; i < 5; ++i) s.cyclePositions[i] = getInt(p + 60 + 4 * i);
  for (int i = 0; i < 5; ++i) s.cycleDelayIndices[i] = getInt(p + 80 + 4 * i);
  s.diagramCompressed = getInt(p + 100);
  std::copy_n(p + 104, s.unused104.size(), s.unused104.begin());
}

std::string defaultSettingsPath() {
  return userConfigFolder() + "/kinexa/vtkx.ini";
}

int validComPortIndex(std::int32_t index) {
  return index >= 0 && index < kComPortCount ? index : 0;
}
int validLanguageIndex(std::int32_t index) {
  return index == 1 ? 1 : 0;
}

void loadSettings(Kinexa& k) {
  const fs::path path(k.settingsPath);
  std::error_code ignored;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ignored);

  // Only a regular file is read, and a FIFO or a device never holds up the start. A file that
  // is there but cannot be read is remembered, so that the save does not replace it.
  std::vector<std::uint8_t> bytes;
  k.settingsLoadError.clear();
  const Status read = readFileStart(k.settingsPath, kSettingsSize, bytes);
  k.settingsLoadError = read.text;
  if (!read.ok()) {
    applyDefaults(k);
    offerComPorts(k, k.settings.comPortIndex);  // the ports mapped above COM 9
    return;
  }
  decodeSettings(bytes.data(), bytes.size(), k.settings);

  AppSettings& s = k.settings;
  // A damaged file must not select a port or a language that does not exist.
  s.comPortIndex = validComPortIndex(s.comPortIndex);
  s.languageIndex = validLanguageIndex(s.languageIndex);

  k.window.setItemIndex(kMainPageControl, 0);
  k.input.page = MainPage::Positioning;
  const Geometry form = k.window.state(ControlId::Form1).geometry;
  k.window.setGeometry(ControlId::Form1, {s.windowLeft, s.windowTop, form.width, form.height});
  showSettingsChoices(k);
}

Status saveSettings(Kinexa& k) {
  AppSettings& s = k.settings;
  const Geometry form = k.window.state(ControlId::Form1).geometry;
  s.windowLeft = form.left;
  s.windowTop = form.top;
  if (k.settingsPath.empty()) return failed("no settings file is named");
  if (!k.settingsLoadError.empty()) {
    k.settingsError = "kept as it is, since it could not be read at start: " + k.settingsLoadError;
    return failed(k.settingsError);
  }

  const std::array<std::uint8_t, kSettingsSize> bytes = encodeSettings(s);
  Status written = writeFileAtomically(k.settingsPath, {bytes.begin(), bytes.end()});
  k.settingsError = written.text;
  return written;
}

}  // namespace kinexa
