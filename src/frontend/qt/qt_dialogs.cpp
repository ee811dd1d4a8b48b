#include "frontend/qt/qt_dialogs.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>

#include "frontend/qt/text_codec.h"
#include "platform/files.h"

namespace kinexa::gui {

QtDialogs::QtDialogs(QWidget* window) : window_(window), printer_(QPrinter::HighResolution) {}

QtDialogs::~QtDialogs() {
  QCoreApplication::removeTranslator(&germanTexts_);
}

void QtDialogs::setLanguage(int languageIndex) {
  // Taken out first, so that a change to English leaves no German texts behind and choosing German
  // twice does not install them twice.
  QCoreApplication::removeTranslator(&germanTexts_);
  if (languageIndex == 1) return;  // Qt's own texts are English
  // Qt's translations as Debian installs them (qt6-translations-l10n); without them the
  // dialogs stay English.
  if (germanTexts_.isEmpty() &&
      !germanTexts_.load(QStringLiteral("qtbase_de"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return;
  // Any index other than 1 ends here. The file is loaded the first time only; later the translator
  // is no longer empty.
  QCoreApplication::installTranslator(&germanTexts_);
}

QString startFolder(const FileDialogSpec& spec) {
  if (!spec.folder.empty()) return QFile::decodeName(spec.folder.c_str());
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // A documents folder that is configured but does not exist falls back to the home folder.
  return QDir(documents).exists() ? documents : QDir::homePath();
}

bool QtDialogs::printerSetup() {
  QPrintDialog dialog(&printer_, window_);
  return dialog.exec() == QDialog::Accepted;
}

void QtDialogs::printWindow() {
  // The picture holds the window's contents without its frame, even where another window covers
  // it.
  const QPixmap image = window_->grab();
  QPainter painter;
  if (!painter.begin(&printer_)) return;  // the print system reports its own failures
  const QRect page = painter.viewport();
  // The largest size of the same shape that fits: 784 by 562 on a page of 4704 by 6600 becomes
  // 4704 by 3372, placed at the top left.
  const QSize size = image.size().scaled(page.size(), Qt::KeepAspectRatio);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(QRect(page.topLeft(), size), image);
  painter.end();
}

namespace {

// Runs a file dialog prepared as `spec`; the chosen path as the system's bytes, or empty.
std::string runFileDialog(QWidget* parent, const FileDialogSpec& spec, bool save) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // With this option off, the dialog asks before an existing file is chosen for saving.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
  dialog.setDirectory(startFolder(spec));
  // The suffix is added to names typed without one; "*" stands for no particular extension and
  // adds none.
  if (!spec.defaultExtension.empty() && spec.defaultExtension != "*")
    dialog.setDefaultSuffix(fromCp1252(spec.defaultExtension));
  QStringList filters;
  for (const std::string& filter : spec.filters) filters << fromCp1252(filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  // A pattern as the start name would be typed in as a file name: leave the field empty.
  if (!spec.fileName.empty() && spec.fileName.find('*') == std::string::npos)
    dialog.selectFile(fromCp1252(spec.fileName));
  // An empty string tells the caller that the operator cancelled.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

}  // namespace

std::string QtDialogs::saveFileName(const FileDialogSpec& spec) {
  return runFileDialog(window_, spec, true);
}

std::string QtDialogs::openFileName(const FileDialogSpec& spec) {
  return runFileDialog(window_, spec, false);
}

bool QtDialogs::confirmWarning(const std::string& text) {
  QMessageBox box(QMessageBox::Warning, window_->windowTitle(), fromCp1252(text),
                  QMessageBox::Ok | QMessageBox::Cancel, window_);
  // Escape or the box's close button counts as Cancel and gives false.
  return box.exec() == QMessageBox::Ok;
}

}  // namespace kinexa::gui
