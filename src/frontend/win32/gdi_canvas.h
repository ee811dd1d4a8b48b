// Paints a picture (ui/picture.h) with GDI, as the Qt front end's canvas paints it with QPainter.
#pragma once

#include <windows.h>

#include <string>

#include "ui/picture.h"

namespace kinexa::win32 {

// Paints `picture` on `dc` into the area of `width` x `height` pixels at its origin, stretched
// from the picture's size, on white; the area is clipped.
void paintPicture(HDC dc, const Picture& picture, int width, int height);

// The font family the window's texts are shown in: the first of the window look's families
// (ui/window_rules.h) this system has, proportional or for monospace fields.
const std::wstring& windowFontFamily(bool monospace);

}  // namespace kinexa::win32
