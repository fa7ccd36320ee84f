#pragma once
// GridImage: the picture of the icon grid, shown by the window's picture box.
//
// The picture is kept as strips of one cell row (128 pixels high, 32-bit) so that lists of
// thousands of images need no single huge bitmap; every cell operation touches one strip. Only
// the strips inside the exposed area are painted. At most maxLiveRows() strips are held: the
// least recently used one is dropped and drawn again through onRenderRow when it is needed
// (painted, drawn on or read), so a file of tens of thousands of images does not hold gigabytes
// of picture. The inverted frames are remembered and put back on a strip drawn again.
#include <QFont>
#include <functional>
#include <list>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/color.h"
#include "platform/icon.h"

class QPainter;
class QRect;

namespace quorlen {

class PictureBox;

class GridImage {
 public:
  // Shows the picture in `box`, which paints through it and takes its size; the box outlives it.
  explicit GridImage(PictureBox& box);
  ~GridImage();
  GridImage(const GridImage&) = delete;
  GridImage& operator=(const GridImage&) = delete;

  // Draws the cells of row `row` again (with drawCell) on its strip, made white anew.
  std::function<void(int row)> onRenderRow;

  // How many cell rows are held at most (at least 2).
  void setMaxLiveRows(int rows);
  int maxLiveRows() const { return maxLiveRows_; }
  int liveRows() const { return int(lru_.size()); }

  // A white picture of w x h pixels; the box takes the same size.
  void resetPicture(int w, int h);
  // Makes the picture (and the box) h high when it is lower; the new area is white.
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

  // Colour of picture pixel (x, y); 0 outside the picture. Draws the row again when it was
  // dropped.
  Color pixel(int x, int y);

 private:
  // Paints the exposed rectangle of the box: the strips inside it, white beyond the picture.
  void paint(QPainter& painter, const QRect& exposed);
  // The strip of picture row y, drawn again first when it was dropped; null outside the picture.
  Bitmap* stripAt(int y);
  void dropLeastRecentlyUsed(std::size_t keep);
  void updatePictureRect(int x, int y, int w, int h);

  PictureBox& box_;
  int width_ = 0, height_ = 0;
  int maxLiveRows_ = 64;
  std::vector<Bitmap> strips_;                           // an empty bitmap for a dropped row
  std::list<std::size_t> lru_;                           // live rows, the least recently used first
  std::vector<std::list<std::size_t>::iterator> where_;  // each live row's place in lru_
  struct InvertedFrame {
    Rect rect;
    int penWidth = 0;
  };
  std::vector<InvertedFrame> inverted_;  // frames inverted now, in picture pixels
  int rendering_ = -1;                   // the row being drawn again, or -1
};

}  // namespace quorlen
