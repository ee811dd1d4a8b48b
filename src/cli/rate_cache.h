// The rate a drive last answered at on a device, kept between runs in the user's cache folder
// ($XDG_CACHE_HOME/kinexa/baud-rates, %LOCALAPPDATA%\kinexa\baud-rates on Windows), so that the
// next command's search tries it first instead of climbing from 9600 baud. A lost cache costs
// nothing but the longer search; a wrong entry costs one probe, after which it is forgotten.
#pragma once

#include <string>

#include "base/status.h"

namespace kinexa::cli {

// The search rate the operator gave (--baud RATE); 0 when none was given. A given rate is
// tried first on every port and is neither taken from nor written to the cache.
void giveSearchRate(int baudRate);
int givenSearchRate();
// Whether `baudRate` is one of the rates the search tries (9600 .. 115200).
bool isSearchRate(int baudRate);

// The cache file in the user's cache folder.
std::string rateCacheFile();

// The rate remembered for `device` in `file`; 0 when none is (no file, no line for it, or a
// line whose rate the search does not know).
int rememberedRate(const std::string& file, const std::string& device);
// Remembers `baudRate` for `device` in `file`, or forgets the device's rate with 0; the other
// devices' lines stay. Makes the folder when it is missing. Failed with the reason when the
// file cannot be written.
Status rememberRate(const std::string& file, const std::string& device, int baudRate);

// rememberRate() on the user's cache file, for the command line: a failure is said once a
// run on stderr and otherwise ignored.
void keepRate(const std::string& device, int baudRate);

}  // namespace kinexa::cli
