/*
 * Implements the two grab surfaces the capture window drives. Both keep the frame rectangle and
 * visibility flag, pass the pointer release and Escape to the onRelease and onCancel callbacks,
 * and are used as start, then showFrame and eraseFrame each tick, then finish. The overlay moves
 * and reshapes one small window around the frame on the live screen and holds the pointer and
 * keyboard grabs, while the frozen view stays full-screen and repaints its desktop picture with
 * the frame on top.
 */
#include "capture/grab_surface.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <algorithm>

#include "platform/qt/qimage_view.h"

namespace quorlen {

namespace {

QRegion outlineRegion(int w, int h) {
  QRegion outer(0, 0, w, h);
  // Two pixels or less across leaves no inside, so the whole rectangle is kept; for 200 x 100 the
  // mask is 200 x 100 minus 198 x 98, the one-pixel ring.
  if (w <= 2 || h <= 2) return outer;
  return outer.subtracted(QRegion(1, 1, w - 2, h - 2));
}

}  // namespace

GrabSurface::GrabSurface(Qt::WindowFlags flags) : QWidget(nullptr, flags) {
  setCursor(Qt::CrossCursor);
}

void GrabSurface::mouseReleaseEvent(QMouseEvent*) {
  // With no callback set, the release is dropped.
  if (onRelease) onRelease();
}

void GrabSurface::keyPressEvent(QKeyEvent* event) {
  // Escape is consumed here; every other key goes on to QWidget's own handling.
  if (event->key() == Qt::Key_Escape) {
    if (onCancel) onCancel();
    return;
  }
  QWidget::keyPressEvent(event);
}

FocusFrameOverlay::FocusFrameOverlay()
    : GrabSurface(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                  Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint |
                  Qt::WindowDoesNotAcceptFocus) {
  setObjectName("FocusFrameOverlay");
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
}

void FocusFrameOverlay::start() {
  // Before the first frame the window is hidden; eraseFrame maps it far off-screen so a shown
  // window exists to take the grabs.
  if (!isVisible()) eraseFrame();
  grabMouse(Qt::CrossCursor);
  grabKeyboard();
}

void FocusFrameOverlay::showFrame(Rect r) {
  frame_ = r;
  frameVisible_ = true;
  // Width and height stay at least 1, so even an empty frame gives the window and its mask a size.
  const int w = std::max(1, r.width()), h = std::max(1, r.height());
  setGeometry(r.left, r.top, w, h);
  // Only the outline belongs to the window, so the pixels inside the frame stay the screen's own
  // even without translucency.
  setMask(outlineRegion(w, h));
  if (!isVisible()) show();
  update();
}

void FocusFrameOverlay::eraseFrame() {
  frameVisible_ = false;
  // Out of sight but still mapped: the window keeps the pointer grab.
  setGeometry(-30000, -30000, 1, 1);
  clearMask();
  if (!isVisible()) show();
}

void FocusFrameOverlay::finish() {
  frameVisible_ = false;
  // Each grab is released only while this window still holds it, so finish also works when start
  // never ran.
  if (QWidget::mouseGrabber() == this) releaseMouse();
  if (QWidget::keyboardGrabber() == this) releaseKeyboard();
  hide();
}

void FocusFrameOverlay::paintEvent(QPaintEvent*) {
  if (!frameVisible_) return;
  QPainter painter(this);
  // rect() is the whole window, which showFrame sized to the frame, so the outline falls exactly
  // on the masked pixels.
  paintDottedFrame(painter, rect());
}

FrozenScreenView::FrozenScreenView(const FrozenScreen& screen)
    : GrabSurface(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      image_(toOpaqueQImage(screen.picture)),
      geometry_(screen.geometry) {
  setObjectName("FrozenScreenView");
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

void FrozenScreenView::start() {
  // Opens on the screen under the pointer, falling back to the primary screen.
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    setScreen(screen);
    setGeometry(screen->geometry());
  }
  showFullScreen();
  // Activation and focus let Escape reach keyPressEvent, since this view takes no keyboard grab.
  activateWindow();
  setFocus();
}

void FrozenScreenView::showFrame(Rect r) {
  frame_ = r;
  frameVisible_ = true;
  update();
}

void FrozenScreenView::eraseFrame() {
  frameVisible_ = false;
  update();
}

void FrozenScreenView::finish() {
  frameVisible_ = false;
  hide();
}

void FrozenScreenView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // This window covers one screen: show the part of the desktop picture that lies on it.
  const QRect here(mapToGlobal(QPoint(0, 0)), size());
  const double sx = geometry_.width() > 0 ? double(image_.width()) / geometry_.width() : 1.0;
  const double sy = geometry_.height() > 0 ? double(image_.height()) / geometry_.height() : 1.0;
  // Example: geometry starting at 0 and a picture twice its size give scale 2, so a second 1920 x
  // 1080 screen at x 1920 reads a 3840 x 2160 source from picture x 3840.
  const QRectF source((here.x() - geometry_.left) * sx, (here.y() - geometry_.top) * sy,
                      here.width() * sx, here.height() * sy);
  // Black shows wherever the desktop picture does not reach.
  painter.fillRect(rect(), Qt::black);
  painter.drawImage(QRectF(rect()), image_, source);
  if (frameVisible_)
    paintDottedFrame(painter, QRect(frame_.left - here.x(), frame_.top - here.y(), frame_.width(),
                                    frame_.height()));
}

void FrozenScreenView::mouseReleaseEvent(QMouseEvent* event) {
  // A release before the first frame, such as the button still held from the press on the cross,
  // is ignored.
  if (frameVisible_) GrabSurface::mouseReleaseEvent(event);
}

}  // namespace quorlen
