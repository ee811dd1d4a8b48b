// Where the user's files of the tool live on this system.
#pragma once

#include <string>

namespace kinexa {

// The folder for the user's settings of every program: $XDG_CONFIG_HOME when it is an
// absolute path, else ~/.config (POSIX); %APPDATA% (Windows). "." when the system names none.
std::string userConfigFolder();

// The folder for the user's cached files of every program (kept between runs, lost without
// harm): $XDG_CACHE_HOME when it is an absolute path, else ~/.cache (POSIX);
// %LOCALAPPDATA% (Windows). "." when the system names none.
std::string userCacheFolder();

}  // namespace kinexa
