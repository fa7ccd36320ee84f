#pragma once
// TImage: a widget that shows a Bitmap at its top-left corner, unscaled, like an image control
// with a picture. Without a picture it paints nothing, so what lies below it shows through.
// Mouse presses and releases are reported with the button and the point in widget coordinates.
#include <QImage>
#include <QWidget>

#include "platform/bitmap.h"

namespace quorlen {

class TImage : public QWidget {
  Q_OBJECT
 public:
  explicit TImage(QWidget* parent = nullptr);

  bool hasPicture() const { return !picture_.empty(); }
  // The picture, for drawing on it; call refresh() afterwards to show the change.
  Bitmap& picture() { return picture_; }
  const Bitmap& picture() const { return picture_; }
  void setPicture(Bitmap picture);
  // Takes the changed picture into the widget and repaints it.
  void refresh();
  // What the widget shows (the picture as drawn, alpha ignored); null without a picture.
  const QImage& shownImage() const { return shown_; }

 signals:
  void mouseDown(Qt::MouseButton button, int x, int y);
  void mouseUp(Qt::MouseButton button, int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Bitmap picture_;
  QImage shown_;
};

}  // namespace quorlen
