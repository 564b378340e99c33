/*
 * Draws the tool-bar images and the program icon in code on transparent 32 x 32 pixmaps, with
 * antialiasing and a 1.5-pixel ink pen. Each draw helper starts from that pen and sets its own
 * brush. A helper that changes the pen affects only its own image, since each pixmap gets its own
 * painter.
 */
#include "app/screens/images.h"

#include <QPainter>
#include <QPainterPath>

namespace qv {

namespace {

const QColor kInk(40, 40, 90);
const QColor kFill(120, 170, 220);
const QColor kPaper(250, 250, 240);

void drawDatabase(QPainter& p) {
  p.setBrush(kFill);
  p.drawRect(6, 8, 20, 18);
  p.drawEllipse(6, 22, 20, 8);
  p.setBrush(kFill.lighter(130));
  p.drawEllipse(6, 4, 20, 8);
  p.setBrush(Qt::NoBrush);
  // Two lower half-ellipse arcs (start 180 degrees, span 180, given in sixteenths of a degree as
  // Qt counts them) mark the bands of the cylinder.
  p.drawArc(6, 11, 20, 8, 180 * 16, 180 * 16);
  p.drawArc(6, 17, 20, 8, 180 * 16, 180 * 16);
}

void drawDocument(QPainter& p) {
  QPainterPath page;
  page.moveTo(7, 3);
  page.lineTo(20, 3);
  page.lineTo(26, 9);
  page.lineTo(26, 29);
  page.lineTo(7, 29);
  page.closeSubpath();
  p.setBrush(kPaper);
  p.drawPath(page);
  // These two lines draw the folded corner cut off by the path from (20,3) to (26,9).
  p.drawLine(20, 3, 20, 9);
  p.drawLine(20, 9, 26, 9);
  // Text lines at y = 13, 17, 21 and 25.
  for (int y = 13; y <= 25; y += 4) p.drawLine(10, y, 23, y);
}

void drawBook(QPainter& p) {
  p.setBrush(kFill);
  p.drawRect(6, 4, 20, 24);
  p.setBrush(kPaper);
  p.drawRect(9, 7, 14, 6);
  p.drawLine(8, 4, 8, 28);
}

void drawInformation(QPainter& p) {
  p.setBrush(kFill);
  p.drawEllipse(3, 3, 26, 26);
  p.setPen(QPen(Qt::white, 3));
  p.drawPoint(16, 10);
  p.drawLine(16, 14, 16, 23);
}

void drawExit(QPainter& p) {
  p.setBrush(kPaper);
  p.drawRect(5, 3, 14, 26);
  p.setPen(QPen(QColor(180, 40, 40), 3));
  p.drawLine(12, 16, 28, 16);
  p.drawLine(23, 11, 28, 16);
  p.drawLine(23, 21, 28, 16);
}

}  // namespace

QPixmap toolBarImage(int resource) {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kInk, 1.5));
  switch (resource) {
    case 13: drawDatabase(p); break;
    case 7: drawDocument(p); break;
    case 6: drawBook(p); break;
    case 11: drawInformation(p); break;
    case 3: drawExit(p); break;
    default: p.drawRect(2, 2, 28, 28); break;
  }
  return pm;
}

QIcon programIcon() {
  QPixmap pm(32, 32);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(kInk, 1.5));
  p.setBrush(kFill);
  p.drawRoundedRect(2, 2, 28, 28, 6, 6);
  p.setPen(Qt::white);
  // If this font family is not installed, Qt picks a substitute.
  QFont f("Liberation Mono");
  f.setBold(true);
  f.setPixelSize(20);
  p.setFont(f);
  // The letter is centred in the same 28-pixel square as the rounded frame.
  p.drawText(QRect(2, 2, 28, 28), Qt::AlignCenter, "Q");
  return QIcon(pm);
}

}  // namespace qv
