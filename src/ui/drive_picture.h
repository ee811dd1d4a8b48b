// The picture of a drive the window shows: on the first page the identified model's, on the
// start panel the tool's. A stylised drive with a blank display (it shows no live value) and
// the name under it.
#pragma once

#include <string>

#include "ui/picture.h"

namespace kinexa {

// The picture's own size; a front end stretches it to the control.
inline constexpr int kDrivePictureSize = 81;

// Draws a housing with a blank display, a flange and a shaft, shaded from light at the top to
// dark at the bottom, and `name` (Windows-1252) centred under them.
void drawDrivePicture(Picture& picture, const std::string& name);

}  // namespace kinexa
