/*
 * Shows the print dialog and prints a grab of the window through one shared QPrinter, so settings
 * accepted in printerSetup apply to later printWindow calls.
 */
#include "gui/qt_dialogs.h"

#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>

namespace kinexa::gui {

QtDialogs::QtDialogs(QWidget* window) : window_(window), printer_(QPrinter::HighResolution) {}

bool QtDialogs::printerSetup() {
  QPrintDialog dialog(&printer_, window_);
  return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::printWindow() {
  const QPixmap image = window_->grab();
  QPainter painter;
  if (!painter.begin(&printer_)) return;  // the print system reports its own failures
  const QRect page = painter.viewport();
  // On a 4800 x 6800 page an 800 x 600 grab becomes 4800 x 3600.
  const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(QRect(page.topLeft(), size), image);
  painter.end();
}

}  // namespace kinexa::gui
