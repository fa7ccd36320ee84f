/*
 * Renders only the damaged part of the widget through its renderer and forwards the mouse as
 * signals.
 */
#include "editor/window/zoom_view.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace quorlen {

ZoomView::ZoomView(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ZoomView::paintEvent(QPaintEvent* event) {
  // With no renderer nothing is drawn. Because the widget is opaque, Qt does not clear the area
  // first.
  if (!renderer_) return;
  // Clipping to the widget keeps the renderer from being asked for rectangles outside the view.
  const QRect r = event->rect().intersected(rect());
  if (r.isEmpty()) return;
  QPainter p(this);
  p.drawImage(r.topLeft(), renderer_(r));
}

void ZoomView::mousePressEvent(QMouseEvent* e) {
  emit mouseDown(int(e->button()), int(e->position().x()), int(e->position().y()));
}

void ZoomView::mouseMoveEvent(QMouseEvent* e) {
  emit mouseMove(int(e->position().x()), int(e->position().y()));
}

void ZoomView::mouseReleaseEvent(QMouseEvent* e) {
  emit mouseUp(int(e->button()), int(e->position().x()), int(e->position().y()));
}

}  // namespace quorlen
