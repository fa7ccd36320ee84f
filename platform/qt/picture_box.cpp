/*
 * Paints through a renderer, else a held QImage, else nothing, then an optional dotted outline,
 * and reports mouse events as signals in pixel coordinates. The Bitmap picture is only shown after
 * refresh converts it to an opaque QImage, while setImage and setColor replace the shown image and
 * clear the picture.
 */
#include "platform/qt/picture_box.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <cmath>

#include "platform/qt/qimage_view.h"

namespace quorlen {
namespace {

// The pixel under the pointer, in box coordinates.
QPoint pixelAt(const QMouseEvent* event) {
  const QPointF p = event->position();
  // Floors instead of truncating, so x = -0.5 left of the box gives -1 rather than 0, and 3.7
  // gives 3.
  return {int(std::floor(p.x())), int(std::floor(p.y()))};
}

}  // namespace

// Tracking delivers mouseMove even with no button held.
PictureBox::PictureBox(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void PictureBox::setPicture(Bitmap picture) {
  picture_ = std::move(picture);
  refresh();
}

void PictureBox::refresh() {
  shown_ = toOpaqueQImage(picture_);
  update();
}

void PictureBox::setImage(const QImage& image) {
  picture_ = Bitmap();
  shown_ = image;
  update();
}

void PictureBox::setColor(Color colour) {
  // Sized to the box at the time of the call, at least 1 by 1; stretching keeps it covering the
  // box after a resize.
  QImage img(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
  img.fill(QColor(redOf(colour), greenOf(colour), blueOf(colour)));
  stretch_ = true;
  setImage(img);
}

void PictureBox::setStretch(bool stretch) {
  stretch_ = stretch;
  update();
}

void PictureBox::setDottedOutline(const QColor& colour) {
  outline_ = colour;
  update();
}

void PictureBox::setRenderer(Renderer renderer) {
  renderer_ = std::move(renderer);
  // A renderer paints every exposed pixel itself.
  setAttribute(Qt::WA_OpaquePaintEvent, bool(renderer_));
  update();
}

void PictureBox::paintEvent(QPaintEvent* event) {
  // Without any source the painter is never opened, so the parent shows through.
  if (!renderer_ && shown_.isNull() && !outline_.isValid()) return;
  QPainter p(this);
  if (renderer_) {
    const QRect exposed = event->rect().intersected(rect());
    if (!exposed.isEmpty()) renderer_(p, exposed);
  } else if (!shown_.isNull()) {
    if (stretch_)
      p.drawImage(rect(), shown_);
    else
      p.drawImage(0, 0, shown_);
  }
  if (outline_.isValid()) {
    p.setPen(QPen(outline_, 1, Qt::DotLine));
    // Shrunk by one so the 1-pixel pen's right and bottom edges fall inside the box.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void PictureBox::mousePressEvent(QMouseEvent* event) {
  const QPoint at = pixelAt(event);
  emit mouseDown(event->button(), at.x(), at.y());
}

void PictureBox::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = pixelAt(event);
  emit mouseMove(at.x(), at.y());
}

void PictureBox::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = pixelAt(event);
  emit mouseUp(event->button(), at.x(), at.y());
  // Tested at the release point, so a press dragged out of the box and released outside gives no
  // click.
  if (rect().contains(event->position().toPoint())) emit clicked();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPoint at = pixelAt(event);
  emit doubleClicked(event->button(), at.x(), at.y());
}

}  // namespace quorlen
