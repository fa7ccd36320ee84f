#pragma once
// PictureBox: a widget that shows one picture (at its own size, or stretched over the widget)
// and reports the mouse in widget coordinates. The editor uses it for its previews, swatches,
// colour boxes and pickers.
#include <QColor>
#include <QImage>
#include <QWidget>

namespace quorlen {

class PictureBox : public QWidget {
  Q_OBJECT
 public:
  explicit PictureBox(QWidget* parent = nullptr);

  void setPicture(const QImage& picture);
  const QImage& picture() const { return picture_; }
  // Stretch the picture over the whole widget (swatches) instead of drawing it at (0, 0).
  void setStretch(bool stretch);
  // Shows a plain colour instead of a picture (colour boxes).
  void setColor(const QColor& colour);
  // A dotted outline drawn over the picture (the key colour box).
  void setDottedOutline(const QColor& colour);

 signals:
  void mouseDown(int button, int x, int y);
  void mouseMove(int x, int y);
  void mouseUp(int button, int x, int y);
  void clicked();
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QImage picture_;
  bool stretch_ = false;
  QColor outline_;
};

}  // namespace quorlen
