// Helpers of the recorder and cycle tests: the diagram's display list read back as grid and
// curves, and the targets the simulated drive heard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/link_fixture.h"

namespace kinexa::test {

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

// One pen's path on the picture: its colour and the points from its first move on.
struct Stroke {
  std::uint32_t color = 0;
  std::vector<std::vector<Point>> paths;  // each from a move to the last line after it
};

inline std::vector<Stroke> strokes(const WindowModel& w) {
  std::vector<Stroke> result;
  for (const PictureOp& op : w.picture(ControlId::Image1).ops) {
    switch (op.kind) {
      case PictureOpKind::Pen:
        result.push_back({op.color, {}});
        break;
      case PictureOpKind::MoveTo:
        if (!result.empty()) result.back().paths.push_back({{op.x, op.y}});
        break;
      case PictureOpKind::LineTo:
        if (!result.empty() && !result.back().paths.empty())
          result.back().paths.back().push_back({op.x, op.y});
        break;
      default:
        break;
    }
  }
  return result;
}

inline constexpr std::uint32_t kWhite = 0xFFFFFF, kSilver = 0xC0C0C0, kRed = 0xFF0000,
                               kNavy = 0x000080, kGreen = 0x008000, kFuchsia = 0xFF00FF;

// The curve drawn in `color`: its 601 points (start and one per column); empty when none.
inline std::vector<Point> curve(const WindowModel& w, std::uint32_t color) {
  for (const Stroke& s : strokes(w))
    if (s.color == color && s.paths.size() == 1) return s.paths.front();
  return {};
}

inline std::vector<std::string> captions(const WindowModel& w, std::vector<ControlId> ids) {
  std::vector<std::string> result;
  for (ControlId id : ids) result.push_back(w.state(id).caption);
  return result;
}

// The commands the drive heard that start with `prefix`.
inline std::vector<std::string> heard(const sim::SimulatedDrive& drive, const std::string& prefix) {
  std::vector<std::string> result;
  for (const std::string& text : drive.commandTexts())
    if (text.rfind(prefix, 0) == 0) result.push_back(text);
  return result;
}

}  // namespace kinexa::test
