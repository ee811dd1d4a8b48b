// The settings file: the operator's choices between runs, as the raw image of one
// 150-byte record (32-bit little-endian integers). Bytes the tool does not interpret are
// kept as read and written back unchanged.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/status.h"
#include "state/records.h"

namespace kinexa {

std::array<std::uint8_t, kSettingsSize> encodeSettings(const AppSettings& settings);
// Takes the first min(size, 150) bytes; the rest of the record stays as it was.
void decodeSettings(const std::uint8_t* bytes, std::size_t size, AppSettings& settings);

// Where the settings file lives: $XDG_CONFIG_HOME/kinexa/vtkx.ini, else
// ~/.config/kinexa/vtkx.ini.
std::string defaultSettingsPath();

struct Kinexa;

// Window creation's first step: reads the file into k.settings and applies it to the window.
// No file gives the defaults; a file that is there but cannot be read (no permission, not a
// regular file) gives the defaults too and its reason in k.settingsLoadError.
void loadSettings(Kinexa& k);
// Window close's last step, through writeFileAtomically (platform/files.h): a crash or a
// second program saving at once never leaves half a record, a link is written through, the
// file keeps its mode. A failure says why it was not written (k.settingsError keeps the
// reason too): also when the file could not be read at start, which is then kept.
Status saveSettings(Kinexa& k);

// Values a damaged file or typed text can leave out of range, brought back before use.
int validComPortIndex(std::int32_t index);
int validLanguageIndex(std::int32_t index);

}  // namespace kinexa
