/*
 * Keeps a copy of the model's controls as a toolkit's widgets would hold them, and answers where
 * they lie and whether they show or take input. The constructor builds the tree and copies
 * everything; after that, copyRevisions copies the controls whose revision differs. The focus
 * lives here and not in the copied state: requests from the model, the cover's rule and the
 * operator's input all move it through moveFocus. When that takes it off a held button, the caller
 * has to report the lost hold to the model, since this class only reads it.
 */
#include "frontend/headless/shown_window.h"

#include <algorithm>

#include "ui/window_layout.h"
#include "ui/window_rules.h"

namespace kinexa::headless {

namespace {

// Used where a control's look gives no font size.
constexpr int kDefaultFontPixels = 11;

// Where the core's requests stand in the model.
std::size_t indexOf(ControlId id) {
  // An id's number is its position in controls_ and children_, both sized to the model's control
  // count.
  return static_cast<std::size_t>(id);
}

}  // namespace

// Two passes: kinds, parents and children are set for all controls before copy() runs on them. The
// first Form becomes the root and is nobody's child; ends of climbs through the parents are
// recognised by it. Children are listed in id order, which hit testing reads as stacking order.
ShownWindow::ShownWindow(const WindowModel& model) : model_(model) {
  controls_.resize(model.controlCount());
  children_.resize(model.controlCount());
  bool formFound = false;
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const auto id = static_cast<ControlId>(i);
    const ControlSpec& spec = model.spec(id);
    ShownControl& shown = controls_[i];
    shown.kind = spec.kind;
    shown.parent = spec.parent;
    // A timer keeps its slot, so that ids still work as indexes, but joins no list of children.
    shown.exists = spec.kind != ControlKind::Timer;
    if (spec.kind == ControlKind::Form && !formFound) {
      form_ = id;
      formFound = true;
      continue;
    }
    if (shown.exists) children_[indexOf(spec.parent)].push_back(id);
  }
  coverShown_ = model.covered();
  for (std::size_t i = 0; i < controls_.size(); ++i) copy(static_cast<ControlId>(i));
  keepFocusInCover();
}

const ShownControl& ShownWindow::control(ControlId id) const {
  return controls_[indexOf(id)];
}

const std::vector<ControlId>& ShownWindow::children(ControlId id) const {
  return children_[indexOf(id)];
}

FontSpec ShownWindow::fontOf(ControlId id) const {
  const Look& look = model_.spec(id).look;
  return {look.fontSize > 0 ? look.fontSize : kDefaultFontPixels, look.bold};
}

// Returns true when the focus left a held button during this copy. The caller then reports the
// lost hold and copies again, as that may change further controls.
bool ShownWindow::copyRevisions() {
  holdFocusLost_ = false;
  // The cover shown or gone: the window's own controls behind it follow (shownEnabled).
  if (const bool covered = model_.covered(); covered != coverShown_) {
    // Enabling depends on the cover as well as on the control, so it is refreshed for all
    // controls, whether or not their revisions changed.
    coverShown_ = covered;
    for (std::size_t i = 0; i < controls_.size(); ++i)
      controls_[i].enabled = model_.shownEnabled(static_cast<ControlId>(i));
  }
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const auto id = static_cast<ControlId>(i);
    if (model_.state(id).revision != controls_[i].revision) copy(id);
  }
  // Comes after the copies, because a focus request among them may have put the focus behind the
  // cover.
  keepFocusInCover();
  return holdFocusLost_;
}

void ShownWindow::copy(ControlId id) {
  const ControlState& state = model_.state(id);
  const ControlSpec& spec = model_.spec(id);
  ShownControl& shown = controls_[indexOf(id)];
  shown.revision = state.revision;
  // Text and items first, then the place (a label grows to its new text), then the requests.
  shown.text = state.caption;
  shown.items = state.items;
  shown.index = state.itemIndex;
  shown.hint = state.hint;
  shown.checked = state.checked;
  shown.minimum = state.minimum;
  shown.maximum = state.maximum;
  // The inner max keeps the bounds in order, which std::clamp requires: a minimum of 5 with a
  // maximum of 0 gives position 5.
  shown.position =
      std::clamp(state.position, state.minimum, std::max(state.minimum, state.maximum));
  shown.panels = state.panels;
  shown.enabled = model_.shownEnabled(id);
  shown.visible = state.visible;
  shown.tabShows = state.tabVisible && state.visible;
  if (spec.kind == ControlKind::Label) {
    placeLabel(id);
  } else if (spec.kind == ControlKind::TabSheet) {
    shown.place = sheetPlace(id);
  } else {
    shown.place = state.geometry;
  }
  // Parts are relative to the control and computed from the place and items copied above, so they
  // come after both.
  shown.parts.clear();
  if (spec.kind == ControlKind::StatusBar) {
    for (const PanelPlace& panel : statusPanelPlaces(spec, shown.place.width))
      shown.parts.push_back({panel.left, 0, panel.width, shown.place.height});
  } else if (spec.kind == ControlKind::RadioGroup) {
    shown.parts = radioButtonPlaces(shown.place.width, shown.place.height,
                                    static_cast<int>(shown.items.size()), lineHeight(fontOf(id)));
  }
  // A tab hidden or shown renumbers its page control: the page on show is asked anew.
  const ControlId pages = spec.kind == ControlKind::TabSheet ? spec.parent : id;
  if (model_.spec(pages).kind == ControlKind::PageControl) {
    ShownControl& book = controls_[indexOf(pages)];
    book.hasSheetOnShow = model_.sheetOnShow(pages, book.sheetOnShow);
  }
  // The requests are a running count. Several since the last copy still move the focus once.
  if (state.focusRequests != shown.focusRequests) {
    shown.focusRequests = state.focusRequests;
    if (moveFocus(id)) holdFocusLost_ = true;
  }
  if (state.lastLineRequests != shown.lastLineRequests) {
    shown.lastLineRequests = state.lastLineRequests;
    // The number of line feeds is the zero-based index of the last line: "a\r\nb" gives 1.
    shown.caretLine = static_cast<int>(std::count(shown.text.begin(), shown.text.end(), '\n'));
  }
}

// The text is measured in the label's own font against the width the model gives; labelPlace turns
// that into the place shown.
void ShownWindow::placeLabel(ControlId id) {
  ShownControl& shown = controls_[indexOf(id)];
  const ControlState& state = model_.state(id);
  const bool wraps = labelWraps(state.caption);
  shown.place = labelPlace(state.geometry, model_.spec(id).look.alignRight, wraps,
                           measureText(state.caption, fontOf(id), state.geometry.width));
}

void ShownWindow::keepFocusInCover() {
  // The focus never rests outside a cover that shows: it goes back to the cover's default.
  if (!model_.covered()) return;
  // With no focus set yet, the cover's default gets it as well.
  if (focusSet_ && model_.inside(focus_, model_.cover())) return;
  if (moveFocus(model_.coverDefault())) holdFocusLost_ = true;
}

// Returns whether the focus left a button the model holds. That is asked before focus_ is
// overwritten; the first focus and a move to the same control return false.
bool ShownWindow::moveFocus(ControlId id) {
  const bool moved = !focusSet_ || focus_ != id;
  const bool leftHeld = focusSet_ && moved && model_.holds(focus_);
  focus_ = id;
  focusSet_ = true;
  return leftHeld;
}

// Changes the copy alone. The text stands until the control's revision in the model differs and
// copy() overwrites it.
void ShownWindow::setEditedText(ControlId id, const std::string& text) {
  controls_[indexOf(id)].text = text;
}

// Climbs to the Form, and each step must be visible. A tab sheet must also be the page its page
// control has on show, so controls on the other pages do not count.
bool ShownWindow::onShow(ControlId id) const {
  for (ControlId at = id;;) {
    const ShownControl& shown = controls_[indexOf(at)];
    if (at == form_) return true;
    if (!shown.exists || !shown.visible) return false;
    const ShownControl& parent = controls_[indexOf(shown.parent)];
    if (shown.kind == ControlKind::TabSheet &&
        (!shown.tabShows || !parent.hasSheetOnShow || parent.sheetOnShow != at))
      return false;
    at = shown.parent;
  }
}

// One disabled container on the way up is enough to refuse input. The Form's own flag is not
// asked.
bool ShownWindow::takesInput(ControlId id) const {
  for (ControlId at = id; at != form_; at = controls_[indexOf(at)].parent)
    if (!controls_[indexOf(at)].enabled) return false;
  return true;
}

// Places are relative to the parent, so the offsets add up: left 10 in a panel at 20 on a sheet at
// 4 gives 34. The Form itself is the origin.
Geometry ShownWindow::windowPlace(ControlId id) const {
  Geometry place = controls_[indexOf(id)].place;
  if (id == form_) return {0, 0, place.width, place.height};
  for (ControlId at = controls_[indexOf(id)].parent; at != form_;
       at = controls_[indexOf(at)].parent) {
    place.left += controls_[indexOf(at)].place.left;
    place.top += controls_[indexOf(at)].place.top;
  }
  return place;
}

Geometry ShownWindow::sheetPlace(ControlId sheet) const {
  return sheetArea(model_, sheet);
}

ShownWindow::ScrollBarParts ShownWindow::scrollBarParts(ControlId bar) const {
  const ShownControl& c = controls_[indexOf(bar)];
  const Geometry at = windowPlace(bar);
  ScrollBarParts parts;
  parts.across = at.width >= at.height;
  const int length = parts.across ? at.width : at.height;
  // An arrow is square unless the bar is too short; a third of the length leaves room for both
  // arrows and the thumb.
  const int arrow = std::min(parts.across ? at.height : at.width, length / 3);
  const int span = std::max(c.maximum - c.minimum, 1);
  // The thumb is as long as an arrow. For a bar 100 by 16 with range 0 to 100 at position 50,
  // arrow is 16 and thumb starts at 16 + 52 * 50 / 100 = 42. The span of at least 1 avoids a
  // division by zero on an empty range.
  const int thumb = arrow + std::max(length - 3 * arrow, 0) * (c.position - c.minimum) / span;
  // A stretch of the bar from `from` to `to` along it.
  const auto stretch = [&](int from, int to) {
    return parts.across ? Geometry{at.left + from, at.top, to - from, at.height}
                        : Geometry{at.left, at.top + from, at.width, to - from};
  };
  parts.backArrow = stretch(0, arrow);
  parts.backTrough = stretch(arrow, thumb);
  parts.thumb = stretch(thumb, thumb + arrow);
  parts.forwardTrough = stretch(thumb + arrow, length - arrow);
  parts.forwardArrow = stretch(length - arrow, length);
  return parts;
}

std::vector<ShownWindow::Tab> ShownWindow::tabs(ControlId pages) const {
  std::vector<Tab> strip;
  // The first sheet, shown or hidden, tells how much room lies above the pages; the fallback
  // serves a page control without sheets. A top of 24 gives a strip 24 - 2 - 2 = 20 high.
  const Geometry first = [&] {
    for (ControlId child : children(pages))
      if (controls_[indexOf(child)].kind == ControlKind::TabSheet) return control(child).place;
    return Geometry{2, 24, 0, 0};
  }();
  const int stripTop = 2;
  const int stripHeight = std::max(first.top - stripTop - 2, 16);
  int left = std::max(first.left - 2, 0);
  for (ControlId child : children(pages)) {
    const ShownControl& sheet = controls_[indexOf(child)];
    // A hidden tab takes no width, so the next one closes up to the left.
    if (sheet.kind != ControlKind::TabSheet || !sheet.tabShows) continue;
    const int width = textWidth(sheet.text, fontOf(pages)) + 12;
    strip.push_back({child, {left, stripTop, width, stripHeight}});
    left += width;
  }
  return strip;
}

}  // namespace kinexa::headless
