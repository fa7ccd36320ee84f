#pragma once
// PictureBox: the widget behind every picture in the windows (the main window's display, the
// editor's previews, swatches and pickers, the icon grid, the capture result, the GIF strip).
//
// What it shows comes from one of three sources:
// - its own picture, a Bitmap the window draws on and shows with refresh(), opaque (the alpha
//   byte is not shown), at the top-left corner unscaled or stretched over the box;
// - a ready image with its alpha (decorations from the resources), or a plain colour;
// - a renderer that paints just the exposed rectangle, for views too large to hold whole.
// Without any of them it paints nothing, so what lies below shows through.
//
// The mouse is reported in one way for every window: signals with the button and the point in
// box coordinates (the pixel under the pointer). The second press of a double-click is reported
// as doubleClicked only; a window that counts it as a press as well connects both handlers.
#include <QColor>
#include <QImage>
#include <QWidget>
#include <functional>

#include "platform/bitmap.h"
#include "platform/color.h"

class QPainter;

namespace quorlen {

class PictureBox : public QWidget {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);

  bool hasPicture() const { return !picture_.empty(); }
  // The picture, for drawing on it; refresh() shows the change.
  Bitmap& picture() { return picture_; }
  const Bitmap& picture() const { return picture_; }
  void setPicture(Bitmap picture);
  void refresh();

  // Shows `image` as it is, alpha included, instead of a picture.
  void setImage(const QImage& image);
  // Shows a plain colour over the whole box instead of a picture.
  void setColor(Color colour);
  // What the box shows (null when it shows nothing or paints through a renderer).
  const QImage& shownImage() const { return shown_; }

  // Stretch what is shown over the whole box instead of drawing it at (0, 0).
  void setStretch(bool stretch);
  // A dotted outline drawn over what is shown.
  void setDottedOutline(const QColor& colour);

  // Paints rectangle `exposed` of the box (never empty, inside the box) with `painter`.
  using Renderer = std::function<void(QPainter& painter, const QRect& exposed)>;
  // The box then paints through the renderer alone; an empty renderer turns that off.
  void setRenderer(Renderer renderer);

 signals:
  void mouseDown(Qt::MouseButton button, int x, int y);
  void mouseMove(int x, int y);
  void mouseUp(Qt::MouseButton button, int x, int y);
  // A release inside the box.
  void clicked();
  void doubleClicked(Qt::MouseButton button, int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  Bitmap picture_;
  QImage shown_;
  bool stretch_ = false;
  QColor outline_;
  Renderer renderer_;
};

}  // namespace quorlen
