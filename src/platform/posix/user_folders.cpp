/*
 * Takes the user's folders from the environment, falling back to HOME and then to the working
 * directory.
 */
#include "platform/user_folders.h"

#include <cstdlib>

namespace kinexa {

std::string userConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // A relative value is ignored, as the XDG specification asks; unset and empty ones fail too.
  if (config != nullptr && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : ".") + "/.config";
}

std::string userCacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return cache;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : ".") + "/.cache";
}

}  // namespace kinexa
