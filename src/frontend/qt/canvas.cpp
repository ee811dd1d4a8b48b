/*
 * Replays a picture's operations on a painter, gathering line segments until an operation of
 * another kind arrives. The gathered path, the current point and the line pen carry over from one
 * operation to the next, while fills and texts bring their own colours. The painter's state is
 * saved first and restored at the end.
 */
#include "frontend/qt/canvas.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPen>
#include <QPolygon>

#include "frontend/qt/text_codec.h"
#include "frontend/qt/widgets.h"
#include "ui/window_rules.h"

namespace kinexa::gui {

namespace {

// A line covers both its end points (the picture contract): a square cap draws the last pixel.
QPen linePenOf(std::uint32_t color, int width) {
  QPen pen(toColor(color), width);
  pen.setCapStyle(kLineEndPixelDrawn ? Qt::SquareCap : Qt::FlatCap);
  return pen;
}

// QRect includes both corner points, so x2 and y2 are left out: x 10 to x2 20 covers pixels 10 to
// 19.
QRect area(const PictureOp& op) {
  return QRect(QPoint(op.x, op.y), QPoint(op.x2 - 1, op.y2 - 1));
}

}  // namespace

void paintPicture(QPainter& painter, const Picture& picture) {
  painter.save();
  painter.setBrush(Qt::NoBrush);
  QPolygon line;  // the pen's path since its last move
  const auto flush = [&] {
    if (line.size() > 1) painter.drawPolyline(line);
    line.clear();
  };
  QPoint pen(0, 0);
  QPen linePen = linePenOf(0x000000, 1);
  for (const PictureOp& op : picture.ops) {
    // Drawn before the switch, so the path still gets the pen it was gathered under and keeps its
    // place in the paint order.
    if (op.kind != PictureOpKind::LineTo) flush();
    switch (op.kind) {
      case PictureOpKind::Pen:
        linePen = linePenOf(op.color, op.size);
        painter.setPen(linePen);
        break;
      case PictureOpKind::FillRect:
        painter.fillRect(area(op), toColor(op.color));
        break;
      case PictureOpKind::MoveTo:
        pen = QPoint(op.x, op.y);
        break;
      case PictureOpKind::LineTo:
        // After a flush the path resumes from the last point reached, even without a new MoveTo.
        if (line.isEmpty()) line << pen;
        pen = QPoint(op.x, op.y);
        line << pen;
        break;
      case PictureOpKind::Rect:
        painter.drawRoundedRect(QRectF(op.x, op.y, op.x2 - op.x, op.y2 - op.y), op.size, op.size);
        break;
      case PictureOpKind::Gradient: {
        QLinearGradient gradient(0, op.y, 0, op.y2);
        gradient.setColorAt(0, toColor(op.color));
        gradient.setColorAt(1, toColor(op.color2));
        painter.fillRect(area(op), gradient);
        break;
      }
      case PictureOpKind::Text: {
        if (op.text >= picture.texts.size()) break;
        QFont font = painter.font();
        font.setFamilies(toStringList(windowLook().fontFamilies));
        font.setPixelSize(std::max(1, static_cast<int>(op.size)));
        font.setBold(op.bold);
        painter.setFont(font);
        const QString text = fromCp1252(picture.texts[op.text]);
        const int width = QFontMetrics(font).horizontalAdvance(text);
        // With a width of 41, Middle starts 20 pixels left of op.x and End 41; op.y is the
        // baseline.
        const int x = op.x - (op.anchor == TextAnchor::Middle ? width / 2
                              : op.anchor == TextAnchor::End  ? width
                                                              : 0);
        painter.setPen(toColor(op.color));
        painter.drawText(QPoint(x, op.y), text);
        // Text draws with the painter's pen, so later lines need theirs put back.
        painter.setPen(linePen);
        break;
      }
    }
  }
  // A path that ends the list has no later operation to flush it.
  flush();
  painter.restore();
}

}  // namespace kinexa::gui
