// The modal dialogs the tool asks of its front end. The Qt front end shows real ones;
// kinexa-cli and the tests answer them from a script.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/picture.h"

namespace kinexa {

// How a file dialog is prepared. Texts are Windows-1252, paths are the system's bytes.
struct FileDialogSpec {
  // Added to a name typed without an extension; empty or "*" adds none.
  std::string defaultExtension;
  // The name the dialog starts with; a pattern such as "*.txt" only chooses what is listed.
  std::string fileName;
  // The file types offered, each "Description (*.ext)", the first chosen at start.
  std::vector<std::string> filters;
  // The folder the dialog opens in: that of the file chosen last in any file dialog of the
  // run. Empty at first; the front end then opens the user's documents folder (never the
  // working directory, which for a program started from a menu is anywhere).
  std::string folder;
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // The language of the dialogs' own texts (buttons, the file dialog's labels): 0 German,
  // 1 English, as the window's. Called at start and at every change of the language.
  virtual void setLanguage(int languageIndex) { (void)languageIndex; }
  // The printer set-up dialog; true when the operator confirmed it.
  virtual bool printerSetup() = 0;
  // Prints an image of the whole window on the printer chosen last, scaled to the page.
  virtual void printWindow() = 0;
  // A save dialog that asks before replacing a file; the chosen path, empty when cancelled.
  virtual std::string saveFileName(const FileDialogSpec& spec) = 0;
  // An open dialog for an existing file; the chosen path, empty when cancelled.
  virtual std::string openFileName(const FileDialogSpec& spec) = 0;
  // A message box with a warning icon, `text` and the buttons OK and Cancel; true for OK.
  virtual bool confirmWarning(const std::string& text) = 0;
};

// Answers every dialog with Cancel: for front ends without a screen.
class NoDialogs final : public Dialogs {
 public:
  bool printerSetup() override { return false; }
  void printWindow() override {}
  std::string saveFileName(const FileDialogSpec&) override { return {}; }
  std::string openFileName(const FileDialogSpec&) override { return {}; }
  bool confirmWarning(const std::string&) override { return false; }
};

}  // namespace kinexa
