#pragma once
// GridImage: the picture of the icon grid and the widget that shows it.
//
// The picture is kept as strips of one cell row (128 pixels high, 32-bit) so that lists of
// thousands of images need no single huge bitmap; every cell operation touches one strip. Only
// the strips inside the exposed area are painted.
#include <QFont>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/icon.h"

namespace quorlen {

class GridImage : public QWidget {
  Q_OBJECT
 public:
  explicit GridImage(QWidget* parent = nullptr);

  // Handlers the owning window installs; coordinates are picture coordinates.
  std::function<void(Qt::MouseButton, int, int)> onMouseDown, onMouseUp;
  std::function<void()> onDblClick;
  std::function<void(QPoint)> onContextMenu;  // after the right button's release, global position

  // A white picture of w x h pixels; the widget takes the same size.
  void resetPicture(int w, int h);
  // Makes the picture (and the widget) h high when it is lower; the new area is white.
  void growPicture(int h);
  int pictureWidth() const { return width_; }
  int pictureHeight() const { return height_; }

  // One cell with its top-left corner at (x, y), y a multiple of 128, on the white picture: the
  // 127 x 127 frame in `frame` colour, the icon scaled to w x h at (ix, iy), and the label
  // centred with its bottom at y + 122, at most 126 pixels wide, clipped, on white.
  void drawCell(int x, int y, Color frame, const Icon& icon, int ix, int iy, int w, int h,
                const std::string& label, const QFont& font);
  // Inverts the outline of `r` (exclusive right/bottom), `penWidth` pixels wide inside it.
  void invertFrame(Rect r, int penWidth);

  // Colour of picture pixel (x, y); 0 outside the picture.
  Color pixel(int x, int y) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  Bitmap* stripAt(int y);
  const Bitmap* stripAt(int y) const;
  void updatePictureRect(int x, int y, int w, int h);

  int width_ = 0, height_ = 0;
  std::vector<Bitmap> strips_;
};

}  // namespace quorlen
