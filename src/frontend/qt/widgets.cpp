#include "frontend/qt/widgets.h"

#include "frontend/qt/canvas.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextCursor>
#include <QVariant>
#include <cstring>

#include "frontend/qt/text_codec.h"
#include "ui/window_layout.h"
#include "ui/window_rules.h"

namespace kinexa::gui {

const char* const kControlIdProperty = "kinexaControl";

namespace {

QRect toRect(const Geometry& g) {
  return QRect(g.left, g.top, g.width, g.height);
}

// The design's tab captions carry their own blanks: a narrow margin lets all six main pages
// show their tabs side by side in the fixed window, without scroll arrows.
class TightTabStyle : public QProxyStyle {
 public:
  int pixelMetric(PixelMetric metric, const QStyleOption* option,
                  const QWidget* widget) const override {
    // The metric is the space a tab adds beside its text on both sides together, so 6 leaves 3
    // pixels left and right.
    if (metric == PM_TabBarTabHSpace) return 6;
    return QProxyStyle::pixelMetric(metric, option, widget);
  }
};

// A widget does not own the style set on it, so one shared object serves here. The first call
// needs a running QApplication to own it.
QStyle* tightTabStyle() {
  static TightTabStyle* style = [] {
    auto* created = new TightTabStyle;
    created->setParent(qApp);  // lives as long as the application, gone with it
    return created;
  }();
  return style;
}

// The drive model each model picture shows.
void applyLook(QWidget* widget, const Look& look) {
  if (look.fontSize > 0 || !look.bold || look.monospace) {
    QFont font = widget->font();
    if (look.fontSize > 0) font.setPixelSize(look.fontSize);
    font.setBold(look.bold);
    if (look.monospace) {
      font.setFamilies(toStringList(windowLook().monospaceFamilies));
      font.setStyleHint(QFont::Monospace);
      font.setFixedPitch(true);
    }
    widget->setFont(font);
  }
  QPalette palette = widget->palette();
  if (look.fontColor != kDefaultColor) {
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      for (auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, role, toColor(look.fontColor));  // disabled text stays grey
  }
  if (look.color != kDefaultColor) {
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
      palette.setColor(role, toColor(look.color));
    widget->setAutoFillBackground(true);
  }
  widget->setPalette(palette);
  if (look.edgeColor != kDefaultColor) {
    auto* frame = qobject_cast<QFrame*>(widget);
    if (frame != nullptr) {
      // A plain line frame in the edge colour: the window style's frame is drawn in shades
      // of the background and vanishes on black.
      frame->setFrameStyle(QFrame::Box | QFrame::Plain);
      frame->setLineWidth(1);
      QPalette edged = frame->palette();
      edged.setColor(QPalette::WindowText, toColor(look.edgeColor));
      frame->setPalette(edged);
    }
  }
}

QWidget* createWidget(const ControlSpec& spec) {
  const Look& look = spec.look;
  switch (spec.kind) {
    case ControlKind::Form:
      return new QWidget;
    case ControlKind::Panel: {
      auto* panel = new QFrame;
      panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
      panel->setAutoFillBackground(true);
      return panel;
    }
    case ControlKind::GroupBox:
      return new QGroupBox;
    case ControlKind::Label: {
      auto* label = new QLabel;
      label->setTextFormat(Qt::PlainText);
      label->setAlignment((look.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
      return label;
    }
    case ControlKind::Edit:
    case ControlKind::Memo:
      if (look.multiLine) {
        auto* memo = new QPlainTextEdit;
        memo->setReadOnly(look.readOnly);
        return memo;
      } else {
        auto* edit = new QLineEdit;
        edit->setReadOnly(look.readOnly);
        if (look.maxLength > 0) edit->setMaxLength(look.maxLength);
        edit->setAlignment((look.alignRight ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        return edit;
      }
    case ControlKind::Button:
    case ControlKind::BitBtn: {
      auto* button = new QPushButton;
      button->setAutoDefault(false);
      return button;
    }
    case ControlKind::ComboBox: {
      auto* combo = new QComboBox;
      if (takesTypedText(spec)) {
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->setCompleter(nullptr);  // typed text stays as typed
      }
      combo->setMaxVisibleItems(windowLook().dropDownItems);
      return combo;
    }
    case ControlKind::RadioGroup:
      return new RadioGroupWidget;
    case ControlKind::CheckBox:
      return new QCheckBox;
    case ControlKind::PageControl: {
      auto* tabs = new PageControlWidget;
      tabs->tabBar()->setStyle(tightTabStyle());
      return tabs;
    }
    case ControlKind::TabSheet:
      return new QWidget;
    case ControlKind::Image:
      return new PictureWidget;
    case ControlKind::StatusBar:
      return new StatusBarWidget(spec);
    case ControlKind::ScrollBar: {
      auto* bar = new QScrollBar(Qt::Horizontal);
      bar->setRange(0, 100);
      return bar;
    }
    case ControlKind::Timer:
      return nullptr;
  }
  return nullptr;
}

// Labels grow to their text by the core's rule; the font measures the text.
void place(QWidget* widget, ControlKind kind, const Geometry& geometry) {
  QRect rect = toRect(geometry);
  if (auto* label = qobject_cast<QLabel*>(widget); label && kind == ControlKind::Label) {
    const bool wraps = labelWraps(label->text().toStdString());
    label->setWordWrap(wraps);
    const QSize hint = label->sizeHint();
    // The height of a wrapped text follows from its width, so it is asked for the design width;
    // the hint's height belongs to a width Qt chose itself.
    const TextExtent text{hint.width(),
                          wraps ? label->heightForWidth(geometry.width) : hint.height()};
    const Geometry grown =
        labelPlace(geometry, (label->alignment() & Qt::AlignRight) != 0, wraps, text);
    rect = toRect(grown);
  }
  if (widget->geometry() != rect) widget->setGeometry(rect);
}

// Carries out the requests of the model that are counted, not kept (input focus, the caret
// on the last line): each new one once. The counts seen are kept on the widget itself.
void followRequests(const ControlState& state, QWidget* widget) {
  static const char* const kFocusSeen = "kinexaFocusSeen";
  static const char* const kLastLineSeen = "kinexaLastLineSeen";
  // A property not yet set reads as 0, so a new widget has seen nothing. Going from 2 seen to 4
  // requested moves the focus once and stores 4.
  if (widget->property(kFocusSeen).toULongLong() != state.focusRequests) {
    widget->setProperty(kFocusSeen, QVariant::fromValue<qulonglong>(state.focusRequests));
    if (state.focusRequests != 0) widget->setFocus(Qt::OtherFocusReason);
  }
  if (widget->property(kLastLineSeen).toULongLong() != state.lastLineRequests) {
    widget->setProperty(kLastLineSeen, QVariant::fromValue<qulonglong>(state.lastLineRequests));
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget); memo && state.lastLineRequests != 0) {
      QTextCursor cursor = memo->textCursor();
      // First the end, then the start of that block: the caret stands at the beginning of the last
      // line, not behind it.
      cursor.movePosition(QTextCursor::End);
      cursor.movePosition(QTextCursor::StartOfBlock);
      memo->setTextCursor(cursor);
      memo->ensureCursorVisible();
    }
  }
}

// The page the model shows, by the core's count of the shown tabs.
void showPageIndex(const WindowModel& window, ControlId id, QTabWidget* tabs) {
  // setCurrentIndex emits currentChanged, which would look like the operator's choice of a page.
  const QSignalBlocker blocker(tabs);
  ControlId sheet{};
  if (!window.sheetOnShow(id, sheet)) return;
  for (int tab = 0; tab < tabs->count(); ++tab) {
    // Found by control id and not by position: hidden tabs keep their number in Qt but are left
    // out of the model's count.
    if (tabs->widget(tab)->property(kControlIdProperty).toInt() != static_cast<int>(sheet))
      continue;
    if (tabs->currentIndex() != tab) tabs->setCurrentIndex(tab);
    return;
  }
}

}  // namespace

// Red is the third byte, green the second, blue the lowest: 0xFF8000 gives 255, 128, 0.
QColor toColor(std::uint32_t rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

QStringList toStringList(const std::vector<std::string>& items) {
  QStringList list;
  for (const std::string& item : items) list << fromCp1252(item);
  return list;
}

int pageIndexOfTab(const WindowModel& window, const QTabWidget* tabs, int tab) {
  // Qt reports tab -1 when there is no current page; that and any other number out of range gives
  // -1 without asking the model.
  const QWidget* sheet = tab >= 0 && tab < tabs->count() ? tabs->widget(tab) : nullptr;
  if (sheet == nullptr) return -1;
  return window.pageIndexOf(static_cast<ControlId>(sheet->property(kControlIdProperty).toInt()));
}

// showState compares the result with a memo's text, where lines end in a bare line feed. With CR
// LF left in, a text of several lines would differ each time and be set anew.
QString toDisplayText(const std::string& bytes) {
  QString text = fromCp1252(bytes);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return text;
}

// Expects bare line feeds, as Qt's text widgets give them: a CR LF already in the text would come
// out as CR CR LF.
std::string fromDisplayText(const QString& text) {
  QString crlf = text;
  crlf.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  return toCp1252(crlf);
}

PictureWidget::PictureWidget(QWidget* parent) : QWidget(parent) {}

// Keeps a pointer to the model and no copy of the picture, so the model must outlive the painting.
// update() only queues a repaint, which reads the picture as it is by then.
void PictureWidget::showPicture(const WindowModel& window, ControlId id) {
  window_ = &window;
  pictureId_ = id;
  update();
}

void PictureWidget::paintEvent(QPaintEvent*) {
  // The picture background until the program has drawn the picture; then the picture
  // stretched to the widget, on that background.
  const QColor background = toColor(kPictureBackground);
  QPainter painter(this);
  const Picture* picture = window_ != nullptr ? &window_->picture(pictureId_) : nullptr;
  if (picture == nullptr || picture->width <= 0 || picture->height <= 0) {
    painter.fillRect(rect(), background);
    return;
  }
  if (picture->width != width() || picture->height != height()) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(static_cast<double>(width()) / picture->width,
                  static_cast<double>(height()) / picture->height);
  }
  // The background beneath the picture, but not where it begins by filling itself (the
  // diagram, which is repainted at every poll): only the rest of it.
  QRect filled;
  auto first = picture->ops.begin();
  while (first != picture->ops.end() && first->kind == PictureOpKind::Pen) ++first;
  if (first != picture->ops.end() && first->kind == PictureOpKind::FillRect && first->x <= 0 &&
      first->y <= 0)
    filled = QRect(QPoint(0, 0), QPoint(first->x2 - 1, first->y2 - 1));
  const QRegion beneath = QRegion(0, 0, picture->width, picture->height) - QRegion(filled);
  for (const QRect& part : beneath) painter.fillRect(part, background);
  paintPicture(painter, *picture);
}

PageControlWidget::PageControlWidget(QWidget* parent) : QTabWidget(parent) {}

void PageControlWidget::setTabCaption(int tab, const QString& text) {
  if (tabText(tab) == text) return;
  setTabText(tab, text);
  if (!isVisible()) textsChangedHidden_ = true;
}

void PageControlWidget::showEvent(QShowEvent* event) {
  QTabWidget::showEvent(event);
  if (!textsChangedHidden_) return;
  textsChangedHidden_ = false;
  // Setting a text while the strip shows measures it and lays the strip out again.
  const QSignalBlocker blocker(this);
  for (int tab = 0; tab < count(); ++tab) {
    const QString text = tabText(tab);
    setTabText(tab, QString());
    setTabText(tab, text);
  }
}

RadioGroupWidget::RadioGroupWidget(QWidget* parent)
    : QGroupBox(parent), group_(new QButtonGroup(this)) {}

void RadioGroupWidget::setItems(const QStringList& items) {
  // An unchanged list must not be rebuilt: new buttons start unchecked, so the selection would be
  // lost.
  if (items == this->items()) return;
  for (QAbstractButton* button : group_->buttons()) {
    group_->removeButton(button);
    // Deleted at once, so setItems must not be called from a signal of one of these buttons.
    delete button;
  }
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    // The id is the item's position, which makes checkedId() the item index, with -1 for no
    // choice.
    group_->addButton(button, i);
    button->show();
  }
  placeButtons();
}

QStringList RadioGroupWidget::items() const {
  QStringList list;
  for (QAbstractButton* button : group_->buttons()) list << button->text();
  return list;
}

void RadioGroupWidget::setIndex(int index) {
  if (index == group_->checkedId()) return;
  // An index without a button, such as -1 or 3 in a group of three, falls through to the clearing
  // below.
  if (QAbstractButton* button = group_->button(index)) {
    button->setChecked(true);
    return;
  }
  group_->setExclusive(false);  // an exclusive group cannot be emptied otherwise
  for (QAbstractButton* button : group_->buttons()) button->setChecked(false);
  group_->setExclusive(true);
}

void RadioGroupWidget::resizeEvent(QResizeEvent* event) {
  QGroupBox::resizeEvent(event);
  placeButtons();
}

// Runs after a change of the items or of the size. Place i belongs to item i, and
// radioButtonPlaces must not return more places than the count it is given.
void RadioGroupWidget::placeButtons() {
  const QList<QAbstractButton*> buttons = group_->buttons();
  const std::vector<Geometry> places = radioButtonPlaces(
      width(), height(), static_cast<int>(buttons.size()), fontMetrics().height());
  for (std::size_t i = 0; i < places.size(); ++i) buttons[i]->setGeometry(toRect(places[i]));
}

StatusBarWidget::StatusBarWidget(const ControlSpec& spec, QWidget* parent)
    : QWidget(parent), spec_(spec) {
  // Only the number of places matters here, so the width is given as 0; the panels get their real
  // places on the resize event.
  for (std::size_t i = 0; i < statusPanelPlaces(spec_, 0).size(); ++i) {
    auto* panel = new QLabel(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setTextFormat(Qt::PlainText);
    panel->setMargin(1);
    panels_.push_back(panel);
  }
}

void StatusBarWidget::setTexts(const QStringList& texts) {
  // Runs over the panels, not the texts: with three panels and two texts the third panel is
  // emptied, and texts beyond the last panel are dropped.
  for (std::size_t i = 0; i < panels_.size(); ++i) {
    const QString text = static_cast<qsizetype>(i) < texts.size() ? texts[i] : QString();
    if (panels_[i]->text() != text) panels_[i]->setText(text);
  }
}

QStringList StatusBarWidget::texts() const {
  QStringList list;
  for (const QLabel* panel : panels_) list << panel->text();
  return list;
}

void StatusBarWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placePanels();
}

void StatusBarWidget::placePanels() {
  const std::vector<PanelPlace> places = statusPanelPlaces(spec_, width());
  for (std::size_t i = 0; i < panels_.size() && i < places.size(); ++i)
    panels_[i]->setGeometry(places[i].left, 0, places[i].width, height());
}

// Works in three passes: create, set parents, show state. A page control can turn to a sheet only
// once that sheet is one of its tabs, so the state comes last. The vector does not own the
// widgets; Qt deletes them along with their parents.
std::vector<QWidget*> buildWidgets(const WindowModel& window, QWidget* form) {
  const int count = static_cast<int>(window.controlCount());
  std::vector<QWidget*> widgets(count, nullptr);
  bool formTaken = false;
  for (int i = 0; i < count; ++i) {
    const ControlSpec& spec = window.spec(static_cast<ControlId>(i));
    if (spec.kind == ControlKind::Form && !formTaken) {
      widgets[i] = form;
      formTaken = true;
    } else {
      widgets[i] = createWidget(spec);
    }
    if (widgets[i] == nullptr) continue;
    widgets[i]->setObjectName(QString::fromLatin1(spec.name));
    widgets[i]->setProperty(kControlIdProperty, i);
  }
  // Parents in a second pass, so the table's order of rows does not matter; siblings
  // stack in table order (a later row lies above an earlier one).
  for (int i = 0; i < count; ++i) {
    QWidget* widget = widgets[i];
    if (widget == nullptr || widget == form) continue;
    const ControlSpec& spec = window.spec(static_cast<ControlId>(i));
    const int parentIndex = static_cast<int>(spec.parent);
    // A row whose parent lies outside the table, is the row itself or has no widget goes directly
    // onto the form.
    QWidget* parent = parentIndex >= 0 && parentIndex < count && parentIndex != i &&
                              widgets[parentIndex] != nullptr
                          ? widgets[parentIndex]
                          : form;
    auto* tabs = qobject_cast<QTabWidget*>(parent);
    if (spec.kind == ControlKind::TabSheet && tabs != nullptr) {
      // addTab gives the page its parent, so setParent must not follow; it would take the page out
      // of the tabs again.
      tabs->addTab(widget, fromCp1252(spec.caption == nullptr ? "" : spec.caption));
    } else {
      widget->setParent(parent);
    }
    applyLook(widget, spec.look);
  }
  for (int i = 0; i < count; ++i) {
    if (widgets[i] == nullptr) continue;
    const QSignalBlocker blocker(widgets[i]);
    showState(window, static_cast<ControlId>(i), widgets[i]);
  }
  return widgets;
}

void showState(const WindowModel& window, ControlId id, QWidget* widget) {
  const ControlSpec& spec = window.spec(id);
  const ControlState& state = window.state(id);
  const QString caption = toDisplayText(state.caption);
  widget->setEnabled(window.shownEnabled(id));
  const QString hint = toDisplayText(state.hint);
  if (widget->toolTip() != hint) widget->setToolTip(hint);

  if (spec.kind == ControlKind::Form) {
    if (widget->windowTitle() != caption) widget->setWindowTitle(caption);
    return;
  }
  if (auto* tabs = dynamic_cast<PageControlWidget*>(
          widget->parentWidget() != nullptr ? widget->parentWidget()->parentWidget() : nullptr);
      spec.kind == ControlKind::TabSheet && tabs != nullptr && tabs->indexOf(widget) >= 0) {
    // The page control shows and hides its pages itself; a hidden tab may move the current
    // page, which must not come back as the operator's choice.
    const QSignalBlocker blocker(tabs);
    const int tab = tabs->indexOf(widget);
    tabs->setTabCaption(tab, caption);
    tabs->setTabVisible(tab, tabShows(window, id));
    showPageIndex(window, spec.parent, tabs);
    return;
  }
  widget->setVisible(state.visible);

  switch (spec.kind) {
    case ControlKind::Label:
      static_cast<QLabel*>(widget)->setText(caption);
      break;
    case ControlKind::GroupBox:
      static_cast<QGroupBox*>(widget)->setTitle(caption);
      break;
    case ControlKind::Edit:
    case ControlKind::Memo:
      if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        if (edit->text() != caption) edit->setText(caption);
      } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        if (memo->toPlainText() != caption) memo->setPlainText(caption);
      }
      break;
    case ControlKind::Button:
    case ControlKind::BitBtn:
      static_cast<QPushButton*>(widget)->setText(caption);
      break;
    case ControlKind::ComboBox: {
      auto* combo = static_cast<QComboBox*>(widget);
      const QStringList items = toStringList(state.items);
      QStringList shown;
      for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
      if (shown != items) {
        combo->clear();
        combo->addItems(items);
      }
      if (combo->currentIndex() != state.itemIndex) combo->setCurrentIndex(state.itemIndex);
      // Only a list that takes typed text shows a text of its own; a plain list shows its item.
      if (combo->isEditable() && combo->currentText() != caption) combo->setEditText(caption);
      break;
    }
    case ControlKind::RadioGroup: {
      auto* group = static_cast<RadioGroupWidget*>(widget);
      group->setTitle(caption);
      group->setItems(toStringList(state.items));
      group->setIndex(state.itemIndex);
      break;
    }
    case ControlKind::CheckBox: {
      auto* box = static_cast<QCheckBox*>(widget);
      box->setText(caption);
      box->setChecked(state.checked);
      break;
    }
    case ControlKind::PageControl:
      showPageIndex(window, id, static_cast<QTabWidget*>(widget));
      break;
    case ControlKind::StatusBar: {
      QStringList texts;
      for (const std::string& text : state.panels) texts << fromCp1252(text);
      static_cast<StatusBarWidget*>(widget)->setTexts(texts);
      break;
    }
    case ControlKind::ScrollBar: {
      auto* bar = static_cast<QScrollBar*>(widget);
      const ScrollSteps steps = scrollSteps(window, id);
      bar->setSingleStep(steps.small);
      bar->setPageStep(steps.page);
      bar->setRange(state.minimum, state.maximum);
      bar->setValue(state.position);
      break;
    }
    case ControlKind::Image:
      // Repaints only when the control changed: sync() calls here on a new revision only.
      static_cast<PictureWidget*>(widget)->showPicture(window, id);
      break;
    default:
      break;
  }
  // After the text, so a label grows to its new text.
  place(widget, spec.kind, state.geometry);
  // After the text and the place, so the caret lands on the text just set.
  followRequests(state, widget);
}

}  // namespace kinexa::gui
