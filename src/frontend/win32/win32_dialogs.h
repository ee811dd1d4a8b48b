// The tool's dialogs as the system's: the common file dialogs, a warning box, the print dialog
// and GDI printing of the window.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "ui/dialogs.h"

namespace kinexa {
struct Kinexa;
}

namespace kinexa::win32 {

class Win32Dialogs final : public Dialogs {
 public:
  // `k` hears where printing cannot go (in the status line).
  explicit Win32Dialogs(Kinexa& k);
  ~Win32Dialogs() override;

  bool printerSetup() override;
  void printWindow() override;
  std::string saveFileName(const FileDialogSpec& spec) override;
  std::string openFileName(const FileDialogSpec& spec) override;
  bool confirmWarning(const std::string& text) override;
  void setLanguage(int languageIndex) override { languageIndex_ = languageIndex; }
  // The main window: the dialogs' owner and what gets printed.
  void setWindow(HWND window) { window_ = window; }

 private:
  // The printer chosen last (or the system's default): a device context, or nullptr with
  // the reason said in the status line.
  HDC printerContext();
  void sayPrinterRefused(unsigned long dialogError);

  HWND window_ = nullptr;
  Kinexa& k_;
  HGLOBAL devMode_ = nullptr;
  HGLOBAL devNames_ = nullptr;
  int languageIndex_ = 0;
};

// Writes the pixels of the window's client area, as the screen shows them (BitBlt of the
// window's device context), into `rgb`: 3 bytes a pixel, rows from the top.
bool captureWindow(HWND window, int& width, int& height, std::vector<std::uint8_t>& rgb);

}  // namespace kinexa::win32
