/*
 * Shows the system's file, warning and printer dialogs and prints a picture of the window. Opening
 * and saving share runFileDialog and differ there in one flag and in the function called. For
 * printing, captureWindow's pixels are scaled onto one page of the device context that
 * printerContext creates. printerSetup and printerContext share devMode_ and devNames_, the global
 * memory that describes the chosen printer, so a choice lasts as long as the object. setWindow has
 * to come before printWindow, which captures window_.
 */
#include "frontend/win32/win32_dialogs.h"

#include <cderr.h>
#include <commdlg.h>
#include <shlobj.h>
#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/bilingual_text.h"
#include "frontend/win32/text_codec.h"
#include "platform/win32/win32_text.h"
#include "state/kinexa.h"

namespace kinexa::win32 {

namespace {

constexpr BilingualText<96> kNoPrinter = {
    "  Kein Drucker eingerichtet: Drucken ist nicht m\xF6glich",
    "  No printer is installed: printing is not possible"};
constexpr BilingualText<96> kPrintFailed = {"  Drucken fehlgeschlagen (Fehler %1)",
                                            "  Printing failed (error %1)"};

// "Description (*.a *.b)" to the dialog's pairs "Description (*.a *.b)\0*.a;*.b\0", ended by
// a second NUL.
std::wstring filterText(const std::vector<std::string>& filters) {
  std::wstring text;
  for (const std::string& filter : filters) {
    std::string pattern = "*";
    const auto open = filter.rfind('(');
    const auto close = filter.rfind(')');
    // For "Text (*.a *.b)" open is 5 and close is 13, so seven characters from index 6 are taken
    // and become "*.a;*.b". Empty or missing parentheses leave the pattern at "*".
    if (open != std::string::npos && close != std::string::npos && close > open + 1) {
      pattern = filter.substr(open + 1, close - open - 1);
      std::replace(pattern.begin(), pattern.end(), ' ', ';');
    }
    // The NUL is appended as a character, because a literal such as L"\0" would end at its first
    // zero and add nothing.
    text += fromCp1252(filter) + L'\0' + fromCp1252(pattern) + L'\0';
  }
  if (text.empty()) text = std::wstring(L"*.*") + L'\0' + L"*.*" + L'\0';
  return text + L'\0';
}

// The folder the core asks for, or at first the user's documents folder.
std::wstring startFolder(const FileDialogSpec& spec) {
  if (!spec.folder.empty()) return toWide(spec.folder);
  wchar_t documents[MAX_PATH] = {};
  if (SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents) == S_OK)
    return documents;
  return {};
}

std::string runFileDialog(HWND owner, const FileDialogSpec& spec, bool save) {
  // Much longer than MAX_PATH, as the dialog fails when the chosen path does not fit the buffer.
  std::vector<wchar_t> name(32768, L'\0');
  // A pattern as the start name would be typed in as a file name: leave the field empty.
  if (!spec.fileName.empty() && spec.fileName.find('*') == std::string::npos) {
    const std::wstring start = fromCp1252(spec.fileName);
    // Copies at most size - 1 characters, so the last element stays zero and ends the name.
    std::copy(start.begin(), start.begin() + std::min(start.size(), name.size() - 1), name.begin());
  }
  // The dialog structure keeps bare pointers into these strings, so they have to live until the
  // dialog call returns.
  const std::wstring filters = filterText(spec.filters);
  const std::wstring folder = startFolder(spec);
  std::wstring extension = fromCp1252(spec.defaultExtension);
  // lpstrDefExt is given without its dot: ".txt" becomes "txt". An extension of "*" is no
  // extension to append and is passed as nullptr below.
  if (!extension.empty() && extension[0] == L'.') extension.erase(0, 1);
  OPENFILENAMEW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filters.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrDefExt = extension.empty() || extension == L"*" ? nullptr : extension.c_str();
  dialog.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST |
                 (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  // Cancelling and a failed dialog both give the empty string; the caller cannot tell them apart.
  if (!chosen) return {};
  return toUtf8(name.data());
}

}  // namespace

// Sets width and height in any case, but returns false before touching rgb when the client area is
// empty, as with a minimized window. After a failed BitBlt rgb is filled all the same, so the
// return value has to be checked.
bool captureWindow(HWND window, int& width, int& height, std::vector<std::uint8_t>& rgb) {
  RECT rect;
  GetClientRect(window, &rect);
  width = rect.right - rect.left;
  height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return false;
  HDC dc = GetDC(window);
  HDC memory = CreateCompatibleDC(dc);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // rows from the top
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  // The bitmap owns the memory behind bits: the pixels must be copied out before DeleteObject.
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  bool done = false;
  if (bitmap != nullptr) {
    HGDIOBJ before = SelectObject(memory, bitmap);
    done = BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY) != 0;
    // GDI may batch its calls; the flush makes sure the copy is done before the memory is read
    // directly.
    GdiFlush();
    const auto* pixels = static_cast<const std::uint8_t*>(bits);
    rgb.resize(static_cast<std::size_t>(width) * height * 3);
    // The source has four bytes a pixel in the order blue, green, red, unused. Its rows need no
    // padding at 32 bits, so one index runs through the whole picture: pixel 1 has its red at byte
    // 6, which goes to rgb[3].
    for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i) {
      rgb[i * 3] = pixels[i * 4 + 2];
      rgb[i * 3 + 1] = pixels[i * 4 + 1];
      rgb[i * 3 + 2] = pixels[i * 4];
    }
    // A bitmap cannot be deleted while it is selected into a device context, so the former one
    // goes back first.
    SelectObject(memory, before);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(window, dc);
  return done;
}

Win32Dialogs::Win32Dialogs(Kinexa& k) : k_(k) {}

Win32Dialogs::~Win32Dialogs() {
  if (devMode_ != nullptr) GlobalFree(devMode_);
  if (devNames_ != nullptr) GlobalFree(devNames_);
}

// A code of 0 means the user cancelled the dialog, and nothing is said.
void Win32Dialogs::sayPrinterRefused(unsigned long dialogError) {
  // With no printer at all (wine without CUPS, a fresh system) the dialog does not open.
  if (dialogError == PDERR_NODEFAULTPRN || dialogError == PDERR_NODEVICES ||
      dialogError == PDERR_PRINTERNOTFOUND) {
    showMessage(k_, fillText(kNoPrinter, languageIndex_, {}));
  } else if (dialogError != 0) {
    char code[16];
    std::snprintf(code, sizeof code, "%lu", dialogError);
    showMessage(k_, fillText(kPrintFailed, languageIndex_, {code}));
  }
}

bool Win32Dialogs::printerSetup() {
  // With no printer at all the system's dialog would only say so in a box of its own (and in
  // its language); the window says it in its status line instead.
  DWORD needed = 0;
  DWORD printers = 0;
  // Called without a buffer just to learn the size needed; 0 bytes means there is no printer to
  // list.
  EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed,
                &printers);
  if (needed == 0) {
    sayPrinterRefused(PDERR_NODEVICES);
    return false;
  }
  PRINTDLGW dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = window_;
  dialog.hDevMode = devMode_;
  dialog.hDevNames = devNames_;
  dialog.Flags = PD_PRINTSETUP;
  const BOOL confirmed = PrintDlgW(&dialog);
  // The dialog may free or replace the handles it was given, so they are taken back even after a
  // cancel; the old values could be stale.
  devMode_ = dialog.hDevMode;
  devNames_ = dialog.hDevNames;
  if (!confirmed) sayPrinterRefused(CommDlgExtendedError());
  return confirmed != 0;
}

HDC Win32Dialogs::printerContext() {
  if (devNames_ == nullptr) {
    PRINTDLGW defaults = {};
    defaults.lStructSize = sizeof defaults;
    defaults.hwndOwner = window_;
    // Fills in the default printer without showing a dialog. Both handles have to be null on
    // entry, as they are here.
    defaults.Flags = PD_RETURNDEFAULT;
    if (!PrintDlgW(&defaults)) {
      sayPrinterRefused(CommDlgExtendedError());
      return nullptr;
    }
    devMode_ = defaults.hDevMode;
    devNames_ = defaults.hDevNames;
  }
  const auto* names = static_cast<const DEVNAMES*>(GlobalLock(devNames_));
  const auto* mode =
      devMode_ != nullptr ? static_cast<const DEVMODEW*>(GlobalLock(devMode_)) : nullptr;
  HDC dc = nullptr;
  if (names != nullptr) {
    // The offsets in DEVNAMES count characters, not bytes, from the start of the structure: an
    // offset of 4 is byte 8, right behind its four WORD members.
    const auto* base = reinterpret_cast<const wchar_t*>(names);
    dc = CreateDCW(base + names->wDriverOffset, base + names->wDeviceOffset, nullptr, mode);
  }
  if (mode != nullptr) GlobalUnlock(devMode_);
  if (names != nullptr) GlobalUnlock(devNames_);
  if (dc == nullptr) sayPrinterRefused(PDERR_PRINTERNOTFOUND);
  return dc;
}

// An empty window ends the call without a message; a missing printer has already been reported by
// printerContext.
void Win32Dialogs::printWindow() {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  if (!captureWindow(window_, width, height, rgb)) return;
  HDC printer = printerContext();
  if (printer == nullptr) return;
  // 32-bit rows for StretchDIBits.
  std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
  for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i) {
    bgra[i * 4] = rgb[i * 3 + 2];
    bgra[i * 4 + 1] = rgb[i * 3 + 1];
    bgra[i * 4 + 2] = rgb[i * 3];
  }
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  DOCINFOW document = {};
  document.cbSize = sizeof document;
  document.lpszDocName = L"Kinexa";
  if (StartDocW(printer, &document) > 0) {
    StartPage(printer);
    // The window scaled to the page, keeping its proportions.
    const int pageWidth = GetDeviceCaps(printer, HORZRES);
    const int pageHeight = GetDeviceCaps(printer, VERTRES);
    int printWidth = pageWidth;
    // A window of 800 x 600 on a page of 6800 x 4800 would be 5100 high at full width. That
    // exceeds 4800, so the height becomes 4800 and the width 6400.
    int printHeight = MulDiv(height, pageWidth, width);
    if (printHeight > pageHeight) {
      printHeight = pageHeight;
      printWidth = MulDiv(width, pageHeight, height);
    }
    SetStretchBltMode(printer, HALFTONE);
    StretchDIBits(printer, 0, 0, printWidth, printHeight, 0, 0, width, height, bgra.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
    EndPage(printer);
    EndDoc(printer);
  } else {
    sayPrinterRefused(GetLastError());
  }
  // Reached with and without a started document, so the context from printerContext is released
  // either way.
  DeleteDC(printer);
}

std::string Win32Dialogs::saveFileName(const FileDialogSpec& spec) {
  return runFileDialog(window_, spec, true);
}

std::string Win32Dialogs::openFileName(const FileDialogSpec& spec) {
  return runFileDialog(window_, spec, false);
}

// Closing the box counts as Cancel. The box carries the window's own title, cut to 255 characters.
bool Win32Dialogs::confirmWarning(const std::string& text) {
  wchar_t title[256] = {};
  GetWindowTextW(window_, title, static_cast<int>(std::size(title)));
  return MessageBoxW(window_, fromCp1252(text).c_str(), title, MB_ICONWARNING | MB_OKCANCEL) ==
         IDOK;
}

}  // namespace kinexa::win32
