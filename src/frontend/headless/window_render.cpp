/*
 * Paints the headless window, or one control of it, into a list of picture operations. A cleared
 * picture is handed to a painter, which walks the control tree from parent to child, narrows the
 * clip to each control's place, paints the control and then what lies in it. The drawing helpers
 * take window coordinates, cut them at the current clip and shift them to the picture's origin as
 * the last step. The clip is the state they share, so code that narrows it must put it back before
 * its caller goes on. An open list comes after the whole tree, since later operations cover
 * earlier ones.
 */
#include "frontend/headless/window_render.h"

#include <algorithm>
#include <cmath>

#include "ui/window_layout.h"
#include "ui/window_rules.h"

namespace kinexa::headless {

namespace {

// With the far edges excluded, width is x2 - x, and boxes that share an edge share no pixel.
struct Box {
  int x = 0, y = 0, x2 = 0, y2 = 0;  // right and bottom edge excluded
  bool empty() const { return x2 <= x || y2 <= y; }
};

Box boxOf(const Geometry& g) {
  return {g.left, g.top, g.left + g.width, g.top + g.height};
}

// Boxes that do not meet give a result whose far edge lies before its near one. It is not put
// right here; empty() is what recognises it, so test it before drawing.
Box intersect(const Box& a, const Box& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

// Draws into the picture within a clipping box, as a toolkit clips a control to its parent.
class Canvas {
 public:
  // `originX`, `originY`: the window's point at the picture's top left corner.
  Canvas(Picture& picture, int originX, int originY)
      : p_(picture),
        clip_{originX, originY, originX + picture.width, originY + picture.height},
        dx_(-originX),
        dy_(-originY) {}

  Box clip() const { return clip_; }
  void setClip(const Box& clip) { clip_ = clip; }

  // Cuts in window pixels first and shifts afterwards; shifting first would compare picture pixels
  // with a clip held in window pixels.
  void fill(const Box& box, std::uint32_t color) {
    const Box b = intersect(box, clip_);
    if (!b.empty()) fillRect(p_, b.x + dx_, b.y + dy_, b.x2 + dx_, b.y2 + dy_, color);
  }
  void fill(int x, int y, int x2, int y2, std::uint32_t color) { fill(Box{x, y, x2, y2}, color); }

  void gradient(const Box& box, std::uint32_t top, std::uint32_t bottom) {
    const Box b = intersect(box, clip_);
    if (b.empty()) return;
    // A cut at the sides alone does not matter, because the colour changes only from row to row.
    if (b.y == box.y && b.y2 == box.y2) {
      fillGradient(p_, b.x + dx_, b.y + dy_, b.x2 + dx_, b.y2 + dy_, top, bottom);
      return;
    }
    // Cut at the clip: the rows that show keep their colours.
    const auto at = [&](int row) {
      std::uint32_t color = 0;
      // The last row has the full bottom colour, so the steps are one fewer than the rows; a box
      // of one row uses 1 to avoid dividing by zero. With 11 rows from 0 to 100 in a channel, a
      // clip starting at row 5 begins at 100 * 5 / 10 = 50.
      const int rows = std::max(box.y2 - box.y - 1, 1);
      for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((top >> shift) & 0xFF);
        const int z = static_cast<int>((bottom >> shift) & 0xFF);
        color |= static_cast<std::uint32_t>(a + (z - a) * (row - box.y) / rows) << shift;
      }
      return color;
    };
    fillGradient(p_, b.x + dx_, b.y + dy_, b.x2 + dx_, b.y2 + dy_, at(b.y), at(b.y2 - 1));
  }

  // A line of `width` pixels, both end points drawn, clipped to the box.
  void line(double x0, double y0, double x1, double y1, std::uint32_t color, int width) {
    // Liang-Barsky against the clip, less the pen's reach beside its centre line, so that a
    // thick line stays inside too.
    width = std::max(width, 1);
    // Integer division puts the odd pixel of an even width on the far side: width 4 reaches 1
    // before the centre line and 2 after it.
    const double before = (width - 1) / 2;
    const double after = width - 1 - (width - 1) / 2;
    const double low[2] = {clip_.x + before, clip_.y + before};
    const double high[2] = {clip_.x2 - 1 - after, clip_.y2 - 1 - after};
    const double d[2] = {x1 - x0, y1 - y0};
    const double start[2] = {x0, y0};
    double t0 = 0, t1 = 1;
    for (int axis = 0; axis < 2; ++axis) {
      // Each pair holds the movement towards a side and the room left before it. A negative first
      // value means the line is coming in through that side, a positive one that it is going out.
      const double pairs[2][2] = {{-d[axis], start[axis] - low[axis]},
                                  {d[axis], high[axis] - start[axis]}};
      for (const auto& pq : pairs) {
        // The line runs parallel to this side, so it is either wholly outside or not cut by it;
        // dividing would fail here.
        if (pq[0] == 0) {
          if (pq[1] < 0) return;
          continue;
        }
        const double t = pq[1] / pq[0];
        if (pq[0] < 0) {
          // The latest entry and the earliest exit bound the visible stretch. From x = -10 to 10
          // with the limit at 0, t is -10 / -20 = 0.5, and the line starts at -10 + 0.5 * 20 = 0.
          t0 = std::max(t0, t);
        } else {
          t1 = std::min(t1, t);
        }
      }
    }
    // Entry after exit means the line misses the clip. A clip narrower than the pen, or an empty
    // one, ends here or at the parallel test, so nothing is drawn.
    if (t0 > t1) return;
    // Pen, start and end are recorded together, so a segment does not depend on the pen or
    // position that earlier operations left in the picture.
    setPen(p_, color, width);
    moveTo(p_, static_cast<int>(std::lround(x0 + t0 * d[0])) + dx_,
           static_cast<int>(std::lround(y0 + t0 * d[1])) + dy_);
    lineTo(p_, static_cast<int>(std::lround(x0 + t1 * d[0])) + dx_,
           static_cast<int>(std::lround(y0 + t1 * d[1])) + dy_);
  }

  void hline(int x, int x2, int y, std::uint32_t color) { fill(x, y, x2, y + 1, color); }
  void vline(int x, int y, int y2, std::uint32_t color) { fill(x, y, x + 1, y2, color); }

  // An outline of one pixel: top and left in `topLeft`, bottom and right in `bottomRight`.
  void edge(const Box& b, std::uint32_t topLeft, std::uint32_t bottomRight) {
    // The first two strokes stop one pixel short, which leaves the top right and bottom left
    // corners to the second colour. In a box 10 wide the top covers columns 0 to 8 and the right
    // edge takes column 9.
    hline(b.x, b.x2 - 1, b.y, topLeft);
    vline(b.x, b.y, b.y2 - 1, topLeft);
    hline(b.x, b.x2, b.y2 - 1, bottomRight);
    vline(b.x2 - 1, b.y, b.y2, bottomRight);
  }
  // Two outlines, one inside the other, make a border two pixels deep; callers inset their
  // contents by at least that much.
  void raised(const Box& b) {
    edge(b, kHighlight, kDarkShadow);
    edge({b.x + 1, b.y + 1, b.x2 - 1, b.y2 - 1}, kFace, kShadow);
  }
  void sunken(const Box& b) {
    edge(b, kShadow, kHighlight);
    edge({b.x + 1, b.y + 1, b.x2 - 1, b.y2 - 1}, kDarkShadow, kFace);
  }
  // A group box's etched frame.
  void etched(const Box& b) {
    // A dark outline, then a light one a pixel lower and to the right. The light one crosses the
    // dark one near the top right and bottom left corners, and the third call puts those dark
    // pixels back.
    edge({b.x, b.y, b.x2 - 1, b.y2 - 1}, kShadow, kShadow);
    edge({b.x + 1, b.y + 1, b.x2, b.y2}, kHighlight, kHighlight);
    edge({b.x + 1, b.y + 1, b.x2 - 1, b.y2 - 1}, kHighlight, kShadow);
  }
  // A dotted outline, as the focus shows.
  void dotted(const Box& b, std::uint32_t color) {
    // Every other pixel is painted, counted from the box's own corner, so the pattern moves with
    // the box.
    for (int x = b.x; x < b.x2; x += 2) {
      fill(x, b.y, x + 1, b.y + 1, color);
      fill(x, b.y2 - 1, x + 1, b.y2, color);
    }
    for (int y = b.y; y < b.y2; y += 2) {
      fill(b.x, y, b.x + 1, y + 1, color);
      fill(b.x2 - 1, y, b.x2, y + 1, color);
    }
  }

  // One line of text from its top, cut at the clip's right edge (whole characters); a text
  // whose line lies outside the clip is left out.
  void text(int x, int top, std::string line, std::uint32_t color, FontSpec font,
            TextAnchor anchor = TextAnchor::Start) {
    if (line.empty()) return;
    const int height = lineHeight(font);
    if (top + height <= clip_.y || top >= clip_.y2) return;
    int width = textWidth(line, font);
    int left = anchor == TextAnchor::Start ? x
               : anchor == TextAnchor::End ? x - width
                                           : x - width / 2;
    // Centred and right-aligned text can stick out at the left, so characters are dropped from the
    // front and the line is placed again around the same anchor.
    while (!line.empty() && left < clip_.x && anchor != TextAnchor::Start) {
      line.erase(line.begin());
      width = textWidth(line, font);
      left = anchor == TextAnchor::End ? x - width : x - width / 2;
    }
    while (!line.empty() && left + width > clip_.x2) {
      line.pop_back();
      width = textWidth(line, font);
      // Centred text is placed again after each cut; for the other anchors the left edge stays
      // where it is while the end gets shorter.
      if (anchor == TextAnchor::Middle) left = x - width / 2;
    }
    // Text anchored at its start is not trimmed at the front: if it begins more than one pixel
    // left of the clip, the line is left out whole.
    if (line.empty() || left < clip_.x - 1) return;
    drawText(p_, left + dx_, top + ascent(font) + dy_, line, color, font.pixels, font.bold);
  }

  // A control's own picture, stretched from its size to `place`: painted on white, and each
  // operation moved and scaled into the place, clipped to it.
  void picture(const Picture& source, const Box& place) {
    // Also guards the divisions below, which would otherwise divide by a zero size.
    if (source.width <= 0 || source.height <= 0 || place.empty()) return;
    const Box saved = clip_;
    clip_ = intersect(clip_, place);
    fill(place, kPictureBackground);
    const double sx = static_cast<double>(place.x2 - place.x) / source.width;
    const double sy = static_cast<double>(place.y2 - place.y) / source.height;
    const auto X = [&](int x) { return place.x + x * sx; };
    const auto Y = [&](int y) { return place.y + y * sy; };
    // Positions are scaled and rounded, not widths, so neighbouring shapes still meet. Three units
    // stretched over 10 pixels have their edges at 0, 3, 7 and 10.
    const auto ix = [&](int x) { return static_cast<int>(std::lround(X(x))); };
    const auto iy = [&](int y) { return static_cast<int>(std::lround(Y(y))); };
    // The source's pen is remembered here instead of copied, because line() and the outline below
    // set the pen themselves. The pen position stays in source units, so rounding does not build
    // up along a chain of lines.
    std::uint32_t pen = 0;
    int penWidth = 1;
    int penX = 0, penY = 0;
    for (const PictureOp& op : source.ops) {
      switch (op.kind) {
        case PictureOpKind::Pen:
          pen = op.color;
          penWidth = op.size;
          break;
        case PictureOpKind::FillRect:
          fill(ix(op.x), iy(op.y), ix(op.x2), iy(op.y2), op.color);
          break;
        case PictureOpKind::Gradient:
          gradient({ix(op.x), iy(op.y), ix(op.x2), iy(op.y2)}, op.color, op.color2);
          break;
        case PictureOpKind::MoveTo:
          penX = op.x;
          penY = op.y;
          break;
        case PictureOpKind::LineTo:
          line(X(penX), Y(penY), X(op.x), Y(op.y), pen, penWidth);
          penX = op.x;
          penY = op.y;
          break;
        case PictureOpKind::Rect: {
          const Box r{ix(op.x), iy(op.y), ix(op.x2), iy(op.y2)};
          // Only an outline that lies wholly inside the clip is recorded as one operation; any
          // other becomes four lines, which can be cut one by one. The far edges are compared
          // strictly because the outline is drawn on x2 and y2 themselves, while the clip excludes
          // its far edge.
          if (intersect(r, clip_).x == r.x && intersect(r, clip_).y == r.y && r.x2 < clip_.x2 &&
              r.y2 < clip_.y2) {
            setPen(p_, pen, penWidth);
            outlineRect(p_, r.x + dx_, r.y + dy_, r.x2 + dx_, r.y2 + dy_,
                        static_cast<int>(std::lround(op.size * std::min(sx, sy))));
          } else {
            line(r.x, r.y, r.x2, r.y, pen, penWidth);
            line(r.x2, r.y, r.x2, r.y2, pen, penWidth);
            line(r.x2, r.y2, r.x, r.y2, pen, penWidth);
            line(r.x, r.y2, r.x, r.y, pen, penWidth);
          }
          break;
        }
        case PictureOpKind::Text: {
          // An index beyond the source's texts skips the operation instead of reading past the
          // table.
          if (op.text >= source.texts.size()) break;
          const int size = std::max(1, static_cast<int>(std::lround(op.size * sy)));
          const int baseline = iy(op.y);
          // The baseline alone decides whether the text is taken, and it is taken whole. At size
          // 12 it is left out when the baseline is less than 6 pixels below the clip's top or more
          // than 3 below its bottom.
          if (baseline - size < clip_.y - size / 2 || baseline > clip_.y2 + size / 4) break;
          PictureOp moved = op;
          moved.x = ix(op.x) + dx_;
          moved.y = baseline + dy_;
          moved.size = size;
          // The text gets a new index in the target's own table. It must be read before the push
          // below, which makes the table one longer.
          moved.text = static_cast<std::uint32_t>(p_.texts.size());
          p_.texts.push_back(source.texts[op.text]);
          p_.ops.push_back(moved);
          break;
        }
      }
    }
    clip_ = saved;
  }

 private:
  Picture& p_;
  Box clip_;             // in the window's pixels
  int dx_ = 0, dy_ = 0;  // from the window's pixels to the picture's
};

class WindowPainter {
 public:
  // The window and the input are held by reference, and the canvas keeps a reference to the
  // picture, so all three must outlive the painter.
  WindowPainter(const ShownWindow& shown, const OperatorInput& input, Picture& picture, int originX,
                int originY)
      : shown_(shown), input_(input), canvas_(picture, originX, originY) {}

  // The control and what lies in it, unless it is hidden (`always`: even then).
  void paint(ControlId id, bool always = false) {
    const ShownControl& c = shown_.control(id);
    // `always` is not handed down, so hidden children stay hidden even when their parent is
    // painted regardless.
    if (!c.exists || (!c.visible && !always)) return;
    const Box place = boxOf(shown_.windowPlace(id));
    const Box parentClip = canvas_.clip();
    // Set before painting and restored at the end, so that siblings painted next get the parent's
    // clip and not this control's.
    canvas_.setClip(intersect(parentClip, place));
    paintControl(id, c, place);
    if (c.kind == ControlKind::PageControl) {
      // Other sheets are skipped here, whatever their visible flag says. The outer clip passed is
      // the parent's, which the page's own box then narrows.
      if (c.hasSheetOnShow) paintChildrenOf(c.sheetOnShow, parentClip);
    } else {
      for (ControlId child : shown_.children(id)) paint(child);
    }
    canvas_.setClip(parentClip);
  }

  // A list dropped open, over everything: a row per item, the chosen one highlighted.
  void droppedList(const OperatorInput::DroppedList& open) {
    if (!open.shown) return;
    const Box b = boxOf(open.place);
    canvas_.fill(b, kFieldBackground);
    canvas_.edge(b, 0x000000, 0x000000);
    const ShownControl& c = shown_.control(open.list);
    const FontSpec font = shown_.fontOf(open.list);
    for (int row = 0; row < open.rows; ++row) {
      // Items are read without a bounds check, so first + rows must not exceed the number of items
      // in the list. Rows start one pixel down to clear the black outline.
      const int item = open.first + row;
      const int top = b.y + 1 + row * open.rowHeight;
      const bool chosen = item == open.highlight;
      if (chosen) canvas_.fill(b.x + 1, top, b.x2 - 1, top + open.rowHeight, kSelection);
      canvas_.text(b.x + 3, top + 1, c.items[static_cast<std::size_t>(item)],
                   chosen ? kHighlight : shownTextColor(shown_, open.list), font);
    }
  }

 private:
  // A tab sheet's controls, clipped to its page.
  void paintChildrenOf(ControlId sheet, const Box& outer) {
    const Box page = boxOf(shown_.windowPlace(sheet));
    const Box saved = canvas_.clip();
    canvas_.setClip(intersect(outer, page));
    for (ControlId child : shown_.children(sheet)) paint(child);
    canvas_.setClip(saved);
  }

  std::uint32_t textColor(ControlId id, const ShownControl&) const {
    return shownTextColor(shown_, id);
  }

  std::uint32_t background(ControlId id, std::uint32_t fallback) const {
    // The default colour is a marker and not a colour to paint, so each kind of control passes
    // what it wants in its place.
    const std::uint32_t own = shown_.model().spec(id).look.color;
    return own == kDefaultColor ? fallback : own;
  }

  // Lines of text in a box: left, right or centred, from `top`.
  void lines(ControlId id, const ShownControl& c, const Box& box, int top, bool wrap,
             TextAnchor anchor, int firstLine = 0) {
    const FontSpec font = shown_.fontOf(id);
    const std::vector<std::string> all = textLines(c.text, font, wrap, box.x2 - box.x);
    const int x = anchor == TextAnchor::Start ? box.x
                  : anchor == TextAnchor::End ? box.x2
                                              : (box.x + box.x2) / 2;
    const int height = lineHeight(font);
    // Lines before firstLine are skipped and the rest move up, so the first one shown stands at
    // `top`. Lines that fall below the clip are dropped by text().
    for (std::size_t i = static_cast<std::size_t>(std::max(firstLine, 0)); i < all.size(); ++i)
      canvas_.text(x, top + static_cast<int>(i - firstLine) * height, all[i], textColor(id, c),
                   font, anchor);
  }

  // Expects the clip to be set to the control's box already, as paint() does; `b` is that box in
  // window pixels, uncut. Children are painted later and cover what is drawn here.
  void paintControl(ControlId id, const ShownControl& c, const Box& b) {
    const Look& look = shown_.model().spec(id).look;
    const FontSpec font = shown_.fontOf(id);
    const int height = lineHeight(font);
    switch (c.kind) {
      case ControlKind::Form:
        canvas_.fill(b, background(id, kFace));
        break;
      case ControlKind::Panel:
        canvas_.fill(b, background(id, kFace));
        canvas_.edge(b, kHighlight, kShadow);
        // The height of a single line centres the caption; further lines would follow below it.
        lines(id, c, b, (b.y + b.y2 - height) / 2, false, TextAnchor::Middle);
        break;
      case ControlKind::GroupBox:
        group(id, c, b);
        break;
      case ControlKind::Label: {
        // A label without a colour of its own fills nothing, so what its parent painted shows
        // through.
        if (look.color != kDefaultColor) canvas_.fill(b, look.color);
        lines(id, c, b, b.y, labelWraps(c.text),
              look.alignRight ? TextAnchor::End : TextAnchor::Start);
        break;
      }
      case ControlKind::Edit:
      case ControlKind::Memo:
        field(id, c, b, look);
        break;
      case ControlKind::Button:
      case ControlKind::BitBtn:
        button(id, c, b);
        break;
      case ControlKind::CheckBox: {
        // The box is 13 pixels square and centred in the control's height, whatever the size of
        // the font.
        const int top = (b.y + b.y2 - 13) / 2;
        const Box box{b.x, top, b.x + 13, top + 13};
        canvas_.fill(box, shown_.takesInput(id) ? kFieldBackground : kFace);
        canvas_.sunken(box);
        if (c.checked) {
          const std::uint32_t mark = shown_.takesInput(id) ? 0x000000 : kGreyText;
          // The same thin tick drawn three times, each a pixel lower, gives a mark three pixels
          // thick.
          for (int i = 0; i < 3; ++i) {
            canvas_.line(box.x + 3, box.y + 5 + i, box.x + 5, box.y + 7 + i, mark, 1);
            canvas_.line(box.x + 5, box.y + 7 + i, box.x + 9, box.y + 3 + i, mark, 1);
          }
        }
        canvas_.text(b.x + 17, (b.y + b.y2 - height) / 2, c.text, textColor(id, c), font);
        if (shown_.hasFocus(id))
          canvas_.dotted({b.x + 15, (b.y + b.y2 - height) / 2, b.x + 19 + textWidth(c.text, font),
                          (b.y + b.y2 + height) / 2},
                         kDarkShadow);
        break;
      }
      case ControlKind::RadioGroup:
        radios(id, c, b);
        break;
      case ControlKind::ComboBox:
        combo(id, c, b);
        break;
      case ControlKind::PageControl:
        pages(id, c, b);
        break;
      case ControlKind::Image:
        canvas_.picture(shown_.model().picture(id), b);
        break;
      case ControlKind::StatusBar:
        statusBar(id, c, b);
        break;
      case ControlKind::ScrollBar:
        scrollBar(id, c, b);
        break;
      // A sheet's caption is painted with the strip in pages() and its controls by
      // paintChildrenOf(), so nothing is left to do here.
      case ControlKind::TabSheet:
      case ControlKind::Timer:
        break;
    }
  }

  void group(ControlId id, const ShownControl& c, const Box& b) {
    const FontSpec font = shown_.fontOf(id);
    const int height = lineHeight(font);
    canvas_.fill(b, background(id, kFace));
    // The frame starts half a line down, so that its top edge runs through the middle of the
    // caption.
    canvas_.etched({b.x, b.y + height / 2, b.x2, b.y2});
    if (c.text.empty()) return;
    const int width = textWidth(c.text, font);
    // Breaks the frame behind the caption, with two pixels to spare on either side of the text
    // that starts at 8. It has to come after the frame and before the text.
    canvas_.fill(b.x + 6, b.y, b.x + 10 + width, b.y + height, background(id, kFace));
    canvas_.text(b.x + 8, b.y, c.text, textColor(id, c), font);
  }

  void field(ControlId id, const ShownControl& c, const Box& b, const Look& look) {
    canvas_.fill(b, background(id, kFieldBackground));
    if (look.edgeColor != kDefaultColor) {
      canvas_.edge(b, look.edgeColor, look.edgeColor);
    } else {
      canvas_.sunken(b);
    }
    const FontSpec font = shown_.fontOf(id);
    const int height = lineHeight(font);
    const Box inner{b.x + 4, b.y + 2, b.x2 - 4, b.y2 - 2};
    const Box saved = canvas_.clip();
    canvas_.setClip(intersect(saved, inner));
    const TextAnchor anchor = look.alignRight ? TextAnchor::End : TextAnchor::Start;
    if (look.multiLine) {
      // The line asked for stays in view (the newest text of a log).
      const int rows = std::max((inner.y2 - inner.y) / std::max(height, 1), 1);
      const int first = std::max(c.caretLine - rows + 1, 0);
      lines(id, c, inner, inner.y + 1, false, anchor, first);
    } else {
      lines(id, c, inner, (b.y + b.y2 - height) / 2, false, anchor);
    }
    canvas_.setClip(saved);
  }

  void button(ControlId id, const ShownControl& c, const Box& b) {
    const bool down = input_.shownPressed(id);
    canvas_.fill(b, background(id, kFace));
    if (down) {
      canvas_.edge(b, kDarkShadow, kDarkShadow);
      canvas_.edge({b.x + 1, b.y + 1, b.x2 - 1, b.y2 - 1}, kShadow, kShadow);
    } else {
      canvas_.raised(b);
    }
    const FontSpec font = shown_.fontOf(id);
    const int height = lineHeight(font);
    // A pressed button's caption moves one pixel right and down along with its sunken edge.
    const int shift = down ? 1 : 0;
    const int top = (b.y + b.y2 - height) / 2 + shift;
    const int middle = (b.x + b.x2) / 2 + shift;
    const Box saved = canvas_.clip();
    canvas_.setClip(intersect(saved, {b.x + 2, b.y + 2, b.x2 - 2, b.y2 - 2}));
    if (shown_.takesInput(id)) {
      canvas_.text(middle, top, c.text, textColor(id, c), font, TextAnchor::Middle);
    } else {
      // Disabled text looks engraved: a light copy one pixel off, then the grey text over it. The
      // other order would put the light pixels on top of the grey ones.
      canvas_.text(middle + 1, top + 1, c.text, kHighlight, font, TextAnchor::Middle);
      canvas_.text(middle, top, c.text, kGreyText, font, TextAnchor::Middle);
    }
    canvas_.setClip(saved);
    // Drawn with the full clip back in place and after the caption, so the dotted outline stays
    // visible over long text.
    if (shown_.hasFocus(id)) canvas_.dotted({b.x + 4, b.y + 4, b.x2 - 4, b.y2 - 4}, kDarkShadow);
  }

  void radios(ControlId id, const ShownControl& c, const Box& b) {
    // Must come first, as it fills the whole box and would cover the buttons.
    group(id, c, b);
    const FontSpec font = shown_.fontOf(id);
    const int height = lineHeight(font);
    // Stops at the shorter of the two lists, so a button without an item, or an item without a
    // place, is left out.
    for (std::size_t i = 0; i < c.parts.size() && i < c.items.size(); ++i) {
      const Geometry& part = c.parts[i];
      const int x = b.x + part.left;
      const int top = b.y + part.top + (part.height - 12) / 2;
      canvas_.fill(x + 2, top + 2, x + 10, top + 10, kFieldBackground);
      // Eight strokes form a ring 12 pixels across, dark at the upper left and light at the lower
      // right, which makes it look sunken.
      canvas_.line(x, top + 4, x + 4, top, kShadow, 1);
      canvas_.line(x + 4, top, x + 7, top, kShadow, 1);
      canvas_.line(x + 7, top, x + 11, top + 4, kShadow, 1);
      canvas_.line(x + 11, top + 4, x + 11, top + 7, kHighlight, 1);
      canvas_.line(x + 11, top + 7, x + 7, top + 11, kHighlight, 1);
      canvas_.line(x + 7, top + 11, x + 4, top + 11, kHighlight, 1);
      canvas_.line(x + 4, top + 11, x, top + 7, kShadow, 1);
      canvas_.line(x, top + 7, x, top + 4, kShadow, 1);
      // An index of -1 matches no button, so none gets the dot.
      if (static_cast<int>(i) == c.index) canvas_.fill(x + 4, top + 4, x + 8, top + 8, 0x000000);
      canvas_.text(x + 16, b.y + part.top + (part.height - height) / 2, c.items[i],
                   textColor(id, c), font);
    }
  }

  void combo(ControlId id, const ShownControl& c, const Box& b) {
    canvas_.fill(b, shown_.takesInput(id) ? background(id, kFieldBackground) : kFace);
    canvas_.sunken(b);
    const Box arrow{b.x2 - kDropArrowWidth, b.y + 2, b.x2 - 2, b.y2 - 2};
    canvas_.fill(arrow, kFace);
    canvas_.raised(arrow);
    const int cx = (arrow.x + arrow.x2) / 2;
    const int cy = (arrow.y + arrow.y2) / 2 - 1;
    const std::uint32_t mark = shown_.takesInput(id) ? 0x000000 : kGreyText;
    // The rows are 7, 5, 3 and 1 pixels wide, which makes a triangle pointing down.
    for (int row = 0; row < 4; ++row) canvas_.hline(cx - 3 + row, cx + 4 - row, cy + row, mark);
    // A plain list shows its chosen item; one that takes typed text, its text.
    const bool typed = takesTypedText(shown_.model().spec(id));
    std::string text = c.text;
    // With no valid index a plain list falls back to its text instead of reading outside the
    // items.
    if (!typed && c.index >= 0 && c.index < static_cast<int>(c.items.size()))
      text = c.items[c.index];
    const FontSpec font = shown_.fontOf(id);
    const Box saved = canvas_.clip();
    // The clip ends before the arrow button, so long text is cut there and does not run over it.
    canvas_.setClip(intersect(saved, {b.x + 3, b.y + 2, arrow.x - 1, b.y2 - 2}));
    canvas_.text(b.x + 4, (b.y + b.y2 - lineHeight(font)) / 2, text, textColor(id, c), font);
    canvas_.setClip(saved);
  }

  void pages(ControlId id, const ShownControl& c, const Box& b) {
    const FontSpec font = shown_.fontOf(id);
    const int height = lineHeight(font);
    const std::vector<ShownWindow::Tab> strip = shown_.tabs(id);
    // The frame around the pages' area.
    Box area = b;
    // The first sheet found gives the frame its place, two pixels outside it to make room for the
    // raised edge. With no sheets the frame takes the whole control.
    for (ControlId child : shown_.children(id)) {
      if (shown_.control(child).kind != ControlKind::TabSheet) continue;
      const Box sheet = boxOf(shown_.windowPlace(child));
      area = {sheet.x - 2, sheet.y - 2, sheet.x2 + 2, sheet.y2 + 2};
      break;
    }
    canvas_.fill(area, kFace);
    canvas_.raised(area);
    for (const ShownWindow::Tab& tab : strip) {
      const bool chosen = c.hasSheetOnShow && tab.sheet == c.sheetOnShow;
      Box t{b.x + tab.place.left, b.y + tab.place.top, b.x + tab.place.left + tab.place.width,
            area.y + 1};
      // The chosen tab grows by two pixels to the sides and the top, and reaches down over both
      // rows of the frame's upper edge, so that it runs into its page.
      if (chosen) t = {t.x - 2, t.y - 2, t.x2 + 2, area.y + 2};
      canvas_.fill(t, kFace);
      canvas_.hline(t.x + 2, t.x2 - 2, t.y, kHighlight);
      canvas_.vline(t.x, t.y + 2, t.y2, kHighlight);
      canvas_.fill(t.x + 1, t.y + 1, t.x + 2, t.y + 2, kHighlight);
      canvas_.vline(t.x2 - 2, t.y + 1, t.y2, kShadow);
      canvas_.vline(t.x2 - 1, t.y + 2, t.y2, kDarkShadow);
      const ShownControl& sheet = shown_.control(tab.sheet);
      // The text of a tab not chosen sits one pixel lower than centred, which sets it back from
      // the chosen one.
      canvas_.text((t.x + t.x2) / 2, t.y + (area.y - t.y - height) / 2 + (chosen ? 0 : 1),
                   sheet.text, textColor(id, c), font, TextAnchor::Middle);
      if (chosen && shown_.hasFocus(id))
        canvas_.dotted({t.x + 3, t.y + 3, t.x2 - 3, area.y - 1}, kDarkShadow);
    }
  }

  void statusBar(ControlId id, const ShownControl& c, const Box& b) {
    canvas_.fill(b, background(id, kFace));
    const FontSpec font = shown_.fontOf(id);
    const int height = lineHeight(font);
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      const Geometry& part = c.parts[i];
      // Each panel ends two pixels short of its part, leaving a gap before the next.
      const Box panel{b.x + part.left, b.y + 2, b.x + part.left + part.width - 2, b.y2};
      canvas_.edge(panel, kShadow, kHighlight);
      const Box saved = canvas_.clip();
      canvas_.setClip(intersect(saved, {panel.x + 1, panel.y + 1, panel.x2 - 1, panel.y2 - 1}));
      // There may be more places than texts; a panel without one still gets its frame.
      if (i < c.panels.size())
        canvas_.text(panel.x + 3, (panel.y + panel.y2 - height) / 2, c.panels[i], textColor(id, c),
                     font);
      canvas_.setClip(saved);
    }
  }

  void scrollBar(ControlId id, const ShownControl&, const Box& b) {
    const ShownWindow::ScrollBarParts parts = shown_.scrollBarParts(id);
    // The trough colour goes under the whole bar first; the arrows and the thumb then cover their
    // parts of it.
    canvas_.fill(b, kTrough);
    const std::uint32_t mark = shown_.takesInput(id) ? 0x000000 : kGreyText;
    for (int end = 0; end < 2; ++end) {
      const Box button = boxOf(end == 0 ? parts.backArrow : parts.forwardArrow);
      canvas_.fill(button, kFace);
      canvas_.raised(button);
      // A small triangle pointing out of the bar.
      const int cx = (button.x + button.x2) / 2;
      const int cy = (button.y + button.y2) / 2;
      for (int i = 0; i < 4; ++i) {
        // The tip is one pixel and each step inward is two longer. The back arrow runs from -1 to
        // 2 around the middle, and the forward one from 2 to -1, its mirror image.
        const int reach = end == 0 ? -1 + i : 2 - i;
        if (parts.across) {
          canvas_.vline(cx + reach, cy - i, cy + i + 1, mark);
        } else {
          canvas_.hline(cx - i, cx + i + 1, cy + reach, mark);
        }
      }
    }
    const Box knob = boxOf(parts.thumb);
    canvas_.fill(knob, kFace);
    canvas_.raised(knob);
  }

  const ShownWindow& shown_;
  const OperatorInput& input_;
  Canvas canvas_;
};

}  // namespace

// Grey for a control that takes no input wins over its own colour, except on labels, which keep
// theirs. After that its own colour counts, and last the window's.
std::uint32_t shownTextColor(const ShownWindow& shown, ControlId id) {
  if (!shown.takesInput(id) && shown.control(id).kind != ControlKind::Label) return kGreyText;
  const std::uint32_t own = shown.model().spec(id).look.fontColor;
  return own == kDefaultColor ? windowLook().textColor : own;
}

// The picture has the control's size and its top left corner as origin, with negative sizes taken
// as zero. The control is painted even when hidden, and an open list is not part of it.
Picture renderControl(const ShownWindow& shown, const OperatorInput& input, ControlId id) {
  Picture picture;
  const Geometry place = shown.windowPlace(id);
  clearPicture(picture, std::max(place.width, 0), std::max(place.height, 0));
  WindowPainter painter(shown, input, picture, place.left, place.top);
  painter.paint(id, true);
  return picture;
}

Picture renderWindow(const ShownWindow& shown, const OperatorInput& input) {
  Picture picture;
  const ControlId form = shown.form();
  const Geometry& place = shown.control(form).place;
  // A form without a width or height yet gets the standard window's, each decided on its own.
  clearPicture(picture, place.width > 0 ? place.width : windowLook().width,
               place.height > 0 ? place.height : windowLook().height);
  WindowPainter painter(shown, input, picture, 0, 0);
  painter.paint(form);
  // Must follow the form: by then paint() has restored the clip to the whole picture, so the list
  // can reach beyond the control it belongs to.
  painter.droppedList(input.droppedList());
  return picture;
}

}  // namespace kinexa::headless
