/*
 * Replays canvas operations through a QPainter, gathering line points in a polygon that is drawn
 * before a pen change, fill or move takes effect, so a path keeps its own pen and its place in the
 * painting order.
 */
#include "ui/qt/canvas.h"

#include <QPen>
#include <QPolygon>

namespace kinexa::gui {

namespace {

QColor toQColor(std::uint32_t rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

}  // namespace

void paintCanvas(QPainter& painter, std::span<const CanvasOp> ops) {
  painter.setRenderHint(QPainter::Antialiasing, false);
  QPolygon line;  // the pen's path since its last move
  const auto flush = [&] {
    if (line.size() > 1) painter.drawPolyline(line);
    line.clear();
  };
  QPoint pen(0, 0);
  for (const CanvasOp& op : ops) {
    switch (op.kind) {
      case CanvasOpKind::Pen:
        flush();
        painter.setPen(QPen(toQColor(op.color), op.width));
        break;
      case CanvasOpKind::FillRect:
        flush();
        // QRect includes both corner points, hence the minus 1: x from 2 to 5 covers 2, 3 and 4.
        painter.fillRect(QRect(QPoint(op.x, op.y), QPoint(op.x2 - 1, op.y2 - 1)),
                         toQColor(op.color));
        break;
      case CanvasOpKind::MoveTo:
        flush();
        pen = QPoint(op.x, op.y);
        break;
      case CanvasOpKind::LineTo:
        if (line.isEmpty()) line << pen;
        pen = QPoint(op.x, op.y);
        line << pen;
        break;
    }
  }
  flush();
}

}  // namespace kinexa::gui
