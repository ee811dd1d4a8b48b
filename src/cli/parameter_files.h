// Parameter files as the commands read them, with what is wrong with one said on stderr.
#pragma once

#include <string>

#include "files/parameter_file.h"

namespace kinexa::cli {

// Reads and splits a parameter file; false after saying on stderr why it cannot be used.
bool readParameterFile(const std::string& path, ParameterFile& file);

// The model a file holds; with a header of no model, the one its layout belongs to is named
// on stderr as a guess and 0 is returned for short files (no parameter list is known).
int modelOfFile(const std::string& path, const ParameterFile& file);

}  // namespace kinexa::cli
