// The tool's dialogs as real Qt dialogs.
#pragma once

#include <QPrinter>
#include <QString>
#include <QTranslator>
#include <QWidget>

#include "ui/dialogs.h"

namespace kinexa::gui {

// Where a file dialog opens: the folder the core asks for (FileDialogSpec::folder), or at first the
// user's documents folder (the home folder when there is none).
QString startFolder(const FileDialogSpec& spec);

class QtDialogs final : public Dialogs {
 public:
  // `window` is the main window: the dialogs' parent and what gets printed.
  explicit QtDialogs(QWidget* window);
  ~QtDialogs() override;

  // Installs Qt's German translation for German, so that the file, print and message dialogs
  // speak the window's language; removes it for English.
  void setLanguage(int languageIndex) override;

  bool printerSetup() override;
  void printWindow() override;
  std::string saveFileName(const FileDialogSpec& spec) override;
  std::string openFileName(const FileDialogSpec& spec) override;
  bool confirmWarning(const std::string& text) override;
  // Grabs Image1 with its scale and time labels from the diagram page and writes it as PNG.

  // The printer chosen last; kept for the whole run.
  QPrinter& printer() { return printer_; }

 private:
  QWidget* window_;
  QPrinter printer_;
  QTranslator germanTexts_;
};

}  // namespace kinexa::gui
