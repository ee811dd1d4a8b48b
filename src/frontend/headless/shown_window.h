// The headless window's own controls: what each one shows, copied from the window model by
// its revisions as a toolkit's widgets would hold it, and where it stands. The mirror is the
// front end's state, not the model's: a test reads it to see what the operator would see, and
// the renderer paints it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/headless/text_metrics.h"
#include "ui/window_model.h"

namespace kinexa::headless {

struct ShownControl {
  ControlKind kind = ControlKind::Panel;
  ControlId parent{};
  bool exists = false;  // timers have no control
  std::string text;     // caption; a list's editable or chosen text; the window's title
  std::vector<std::string> items;
  int index = -1;       // lists and radio groups
  bool enabled = true;  // as shown: the model's shownEnabled()
  bool visible = true;
  bool tabShows = true;  // tab sheets: whether their tab is in the strip
  bool checked = false;
  int position = 0, minimum = 0, maximum = 100;
  std::string hint;
  std::vector<std::string> panels;
  Geometry place;               // in its parent
  std::vector<Geometry> parts;  // a status bar's panels, a radio group's buttons
  ControlId sheetOnShow{};      // page controls
  bool hasSheetOnShow = false;
  std::uint64_t revision = 0;
  std::uint64_t focusRequests = 0;
  std::uint64_t lastLineRequests = 0;
  int caretLine = 0;  // the multi-line field's line scrolled into view
};

class ShownWindow {
 public:
  explicit ShownWindow(const WindowModel& model);

  // Copies every control whose revision changed since the last copy, and carries out the
  // requests counted since. True when a focus request took the focus off a held button,
  // which the front end reports as a lost hold.
  bool copyRevisions();

  const ShownControl& control(ControlId id) const;
  // The control that is the window itself (the first Form of the design).
  ControlId form() const { return form_; }
  std::size_t count() const { return controls_.size(); }
  const std::vector<ControlId>& children(ControlId id) const;

  // Whether the control is on show: it and every box it lies in visible, on the pages on
  // show (the Form always is).
  bool onShow(ControlId id) const;
  // Whether it takes the mouse and the keyboard: it and every box it lies in enabled.
  bool takesInput(ControlId id) const;
  // Where it stands in the window's client area.
  Geometry windowPlace(ControlId id) const;
  // Where a page control's pages stand in it, and the tabs of its strip, in table order.
  Geometry sheetPlace(ControlId sheet) const;
  struct Tab {
    ControlId sheet;
    Geometry place;  // in the page control
  };
  std::vector<Tab> tabs(ControlId pages) const;

  // A scroll bar's parts in the window: an arrow at each end, the thumb between them at the
  // bar's position, and the trough on either side of the thumb.
  struct ScrollBarParts {
    bool across = true;  // a horizontal bar
    Geometry backArrow, backTrough, thumb, forwardTrough, forwardArrow;
  };
  ScrollBarParts scrollBarParts(ControlId bar) const;

  FontSpec fontOf(ControlId id) const;

  // The control with the input focus; none before anything has taken it.
  bool hasFocus(ControlId id) const { return focusSet_ && focus_ == id; }
  bool focusSet() const { return focusSet_; }
  ControlId focus() const { return focus_; }
  // The toolkit moves the focus (a click, Tab): returns true when it left a held button.
  bool moveFocus(ControlId id);

  // The text being typed in a list that takes typed text, not yet committed.
  void setEditedText(ControlId id, const std::string& text);

  const WindowModel& model() const { return model_; }

 private:
  void copy(ControlId id);
  void placeLabel(ControlId id);
  void keepFocusInCover();

  const WindowModel& model_;
  std::vector<ShownControl> controls_;
  std::vector<std::vector<ControlId>> children_;
  ControlId form_{};
  ControlId focus_{};
  bool focusSet_ = false;
  bool coverShown_ = false;
  bool holdFocusLost_ = false;
};

}  // namespace kinexa::headless
