/*
 * Draws one picture, either at the origin or stretched over the widget, with an optional dotted
 * outline on top, and re-emits each press, move, release and double click as a signal in integer
 * widget coordinates. Each setter stores its value and calls update, so the next paint shows the
 * change.
 */
#include "editor/window/picture_box.h"

#include <QMouseEvent>
#include <QPainter>

namespace quorlen {

// Mouse tracking makes mouseMove fire even when no button is held.
PictureBox::PictureBox(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

void PictureBox::setPicture(const QImage& picture) {
  picture_ = picture;
  update();
}

void PictureBox::setStretch(bool stretch) {
  stretch_ = stretch;
  update();
}

void PictureBox::setColor(const QColor& colour) {
  // The plain-colour image has the widget's current size, at least 1 x 1. Stretch is forced so the
  // colour still covers the widget after a resize.
  QImage img(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
  img.fill(colour);
  stretch_ = true;
  setPicture(img);
}

void PictureBox::setDottedOutline(const QColor& colour) {
  outline_ = colour;
  update();
}

void PictureBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!picture_.isNull()) {
    if (stretch_)
      p.drawImage(rect(), picture_);
    else
      p.drawImage(0, 0, picture_);
  }
  if (outline_.isValid()) {
    p.setPen(QPen(outline_, 1, Qt::DotLine));
    // Shrinking the rectangle by one pixel keeps the right and bottom edges of the outline inside
    // the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void PictureBox::mousePressEvent(QMouseEvent* e) {
  emit mouseDown(int(e->button()), int(e->position().x()), int(e->position().y()));
}

void PictureBox::mouseMoveEvent(QMouseEvent* e) {
  emit mouseMove(int(e->position().x()), int(e->position().y()));
}

void PictureBox::mouseReleaseEvent(QMouseEvent* e) {
  emit mouseUp(int(e->button()), int(e->position().x()), int(e->position().y()));
  // A release outside the widget, after dragging out of it, emits mouseUp but not clicked.
  if (rect().contains(e->position().toPoint())) emit clicked();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent*) { emit doubleClicked(); }

}  // namespace quorlen
