// The tool's dialogs as real Qt dialogs.
#pragma once

#include <QPrinter>
#include <QWidget>

#include "platform/dialogs.h"

namespace kinexa::gui {

class QtDialogs final : public Dialogs {
 public:
  // `window` is the main window: the dialogs' parent and what gets printed.
  explicit QtDialogs(QWidget* window);

  bool printerSetup() override;
  void printWindow() override;
  std::string saveFileName(const FileDialogSpec& spec) override;
  std::string openFileName(const FileDialogSpec& spec) override;
  bool confirmWarning(const std::string& text) override;
  // Grabs Image1 with its scale and time labels from the diagram page and writes it as PNG.
  bool saveDiagramPicture(const std::string& path, std::string& error) override;
  // Lays the HTML out with QTextDocument on A4 pages of a QPdfWriter; the picture is painted
  // with QPainter and given to the document as its image resource.
  bool renderPdf(const std::string& html, const DiagramPicture& picture,
                 std::vector<std::uint8_t>& pdf, std::string& error) override;

  // The printer chosen last; kept for the whole run.
  QPrinter& printer() { return printer_; }

 private:
  QWidget* window_;
  QPrinter printer_;
};

}  // namespace kinexa::gui
