/*
 * Holds a Bitmap and an opaque QImage copy; setPicture and refresh rebuild the copy and repaint,
 * so drawing on picture() shows only after refresh. Presses and releases become mouseDown and
 * mouseUp signals.
 */
#include "app/display_image.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/qt/qimage_view.h"

namespace quorlen {

TImage::TImage(QWidget* parent) : QWidget(parent) {}

void TImage::setPicture(Bitmap picture) {
  picture_ = std::move(picture);
  refresh();
}

void TImage::refresh() {
  shown_ = toOpaqueQImage(picture_);
  update();
}

void TImage::paintEvent(QPaintEvent*) {
  if (shown_.isNull()) return;
  QPainter p(this);
  p.drawImage(0, 0, shown_);
}

void TImage::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  emit mouseDown(event->button(), pos.x(), pos.y());
}

void TImage::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  emit mouseUp(event->button(), pos.x(), pos.y());
}

}  // namespace quorlen
