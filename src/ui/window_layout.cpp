/*
 * Works out places and small input rules purely from its arguments: nothing is stored, so the
 * functions can be called in any order. Sizes are whole pixels, and the text measurements come
 * from the caller.
 */
#include "ui/window_layout.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>

namespace kinexa {

// For "150,450" on a bar 800 wide this gives {0, 150} and {150, 650}; on a bar 500 wide the last
// panel keeps its 450 and runs past the edge. A null or empty caption gives no panels.
std::vector<PanelPlace> statusPanelPlaces(const ControlSpec& bar, int barWidth) {
  std::vector<int> widths;
  const char* p = bar.caption == nullptr ? "" : bar.caption;
  while (*p != '\0') {
    long width = 0;
    const auto [end, error] = std::from_chars(p, p + std::strlen(p), width);
    if (end == p) {  // a blank or stray character between the widths
      ++p;
      continue;
    }
    // On overflow from_chars leaves width unchanged but moves end past the digits, so the sign
    // alone decides between the two limits.
    widths.push_back(error == std::errc() ? static_cast<int>(std::clamp(width, 0L, 100000L))
                                          : (*p == '-' ? 0 : 100000));
    p = end;
  }
  std::vector<PanelPlace> places;
  int left = 0;
  for (std::size_t i = 0; i < widths.size(); ++i) {
    const bool last = i + 1 == widths.size();
    const int width = last ? std::max(widths[i], barWidth - left) : widths[i];
    places.push_back({left, width});
    left += width;
  }
  return places;
}

bool labelWraps(const std::string& text) {
  return text.find('\n') != std::string::npos;
}

Geometry labelPlace(const Geometry& place, bool alignRight, bool wraps, TextExtent text) {
  Geometry grown = place;
  grown.height = std::max(place.height, text.height);
  if (!wraps && !alignRight) grown.width = std::max(place.width, text.width);
  return grown;
}

std::vector<Geometry> radioButtonPlaces(int width, int height, int count, int lineHeight) {
  std::vector<Geometry> places;
  if (count <= 0) return places;
  const int top = lineHeight + 2;  // below the group's title
  // With height 100, lineHeight 16 and count 3, top is 18, row is 26 and the buttons are 22 high,
  // standing at 20, 46 and 72. The minimum of 1 keeps rows apart in a group too low for its items.
  const int row = std::max(1, (height - top - 4) / count);
  const int buttonHeight = std::min(row, lineHeight + 6);
  for (int i = 0; i < count; ++i)
    places.push_back({8, top + i * row + (row - buttonHeight) / 2, width - 12, buttonHeight});
  return places;
}

ScreenPoint pulledOnScreen(const Geometry& window, std::span<const Geometry> screens) {
  for (const Geometry& screen : screens) {
    const int left = std::max(window.left, screen.left);
    const int right = std::min(window.left + window.width, screen.left + screen.width);
    const int top = std::max(window.top, screen.top);
    const int bottom = std::min(window.top + window.height, screen.top + screen.height);
    // One screen alone must show the 100 x 50; parts on two screens are not added up.
    if (right - left >= 100 && bottom - top >= 50) return {window.left, window.top};
  }
  return {10, 10};
}

bool takesTypedText(const ControlSpec& spec) {
  return spec.kind == ControlKind::ComboBox && !spec.look.readOnly;
}

TextCommit textCommitOf(const ControlSpec& spec) {
  switch (spec.kind) {
    case ControlKind::Edit:
    case ControlKind::Memo:
      return spec.look.readOnly ? TextCommit::None : TextCommit::EveryChange;
    case ControlKind::ComboBox:
      return takesTypedText(spec) ? TextCommit::OnCommit : TextCommit::None;
    default:
      return TextCommit::None;
  }
}

}  // namespace kinexa
