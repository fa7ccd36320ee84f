#pragma once
// ZoomView: the paint page's magnified view. It holds no picture of its own: each paint event
// asks its renderer for just the rectangle that needs drawing (the part the scroll area shows),
// so a redraw costs the visible pixels only, whatever the zoom.
#include <functional>

#include <QImage>
#include <QWidget>

namespace quorlen {

class ZoomView : public QWidget {
  Q_OBJECT
 public:
  // Returns the picture of rectangle r of the view (r.width() x r.height() pixels).
  using Renderer = std::function<QImage(const QRect& r)>;

  explicit ZoomView(QWidget* parent = nullptr);
  void setRenderer(Renderer renderer) { renderer_ = std::move(renderer); }

 signals:
  void mouseDown(int button, int x, int y);
  void mouseMove(int x, int y);
  void mouseUp(int button, int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Renderer renderer_;
};

}  // namespace quorlen
