// Real widgets built from the window design, one per control, and the copy of a
// control's model state onto its widget.
#pragma once

#include <QButtonGroup>
#include <QColor>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <QTabWidget>
#include <QWidget>
#include <cstdint>
#include <vector>

#include "ui/window_model.h"

namespace kinexa::gui {

// A picture the program draws (the diagram, the drive pictures): it paints the control's
// picture from the window model, stretched to its own size.
class PictureWidget : public QWidget {
 public:
  explicit PictureWidget(QWidget* parent = nullptr);
  // Paints the picture of control `id` from now on; repaints it.
  void showPicture(const WindowModel& window, ControlId id);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const WindowModel* window_ = nullptr;  // the picture's model, once shown
  ControlId pictureId_{};
};

// A page control. A tab text changed while the control is hidden (a sub-page strip while
// another main page shows, as the language switches) leaves Qt's tab strip with the old
// texts' widths; the strip is laid out again for its new texts when the control shows.
class PageControlWidget : public QTabWidget {
 public:
  explicit PageControlWidget(QWidget* parent = nullptr);
  void setTabCaption(int tab, const QString& text);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool textsChangedHidden_ = false;
};

// A titled box of radio buttons, one per item.
class RadioGroupWidget : public QGroupBox {
 public:
  explicit RadioGroupWidget(QWidget* parent = nullptr);
  void setItems(const QStringList& items);
  QStringList items() const;
  // -1 clears the selection.
  void setIndex(int index);
  int index() const { return group_->checkedId(); }
  QButtonGroup* group() const { return group_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeButtons();
  QButtonGroup* group_;
};

// The status bar: one sunken text panel per width of the design ("150,450"); the last
// panel takes the rest of the row.
class StatusBarWidget : public QWidget {
 public:
  StatusBarWidget(const ControlSpec& spec, QWidget* parent = nullptr);
  void setTexts(const QStringList& texts);
  QStringList texts() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placePanels();
  ControlSpec spec_;
  std::vector<QLabel*> panels_;
};

// One widget per control of the model's design, indexed by control id; nullptr for
// controls without a widget (timers). Form1's entry is `form`; every other widget sits
// at its design place inside its parent, tab sheets are the pages of their page control
// in the order of the table.
std::vector<QWidget*> buildWidgets(const WindowModel& window, QWidget* form);

// Copies the model state of one control onto its widget. The caller blocks the widget's
// signals, so nothing here comes back as an operator action.
void showState(const WindowModel& window, ControlId id, QWidget* widget);

// The property every widget of a control carries: the control's id.
extern const char* const kControlIdProperty;

// The model's page index of the tab at `tab` of `tabs`; -1 for a hidden tab.
int pageIndexOfTab(const WindowModel& window, const QTabWidget* tabs, int tab);

// A colour of the core (0xRRGGBB).
QColor toColor(std::uint32_t rgb);

// Windows-1252 texts (list items, font families) as Qt strings.
QStringList toStringList(const std::vector<std::string>& items);

// Multi-line texts keep CR LF in the model and plain line feeds in Qt.
QString toDisplayText(const std::string& bytes);
std::string fromDisplayText(const QString& text);

}  // namespace kinexa::gui
