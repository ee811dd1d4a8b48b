// kinexa.exe: the desktop program on Windows, native Win32 controls over the tool's core.
#include <windows.h>

#include "frontend/win32/program.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int showCommand) {
  return kinexa::win32::runDesktopProgram(kinexa::win32::commandLineArguments(), showCommand);
}
