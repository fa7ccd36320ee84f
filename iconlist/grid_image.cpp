#include "iconlist/grid_image.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>

#include "iconlist/icon_grid.h"
#include "platform/draw.h"
#include "platform/qt/picture_box.h"

namespace quorlen {
namespace {

using icongrid::kCell;

// A QImage over the strip's own bytes (B, G, R, A per pixel is Qt's RGB32 on little-endian
// machines); no copy is made, painting on it paints the strip.
QImage viewOf(Bitmap& strip) {
  return QImage(strip.data(), strip.width(), strip.height(), qsizetype(strip.stride()),
                QImage::Format_RGB32);
}
QImage viewOf(const Bitmap& strip) {
  return QImage(strip.data(), strip.width(), strip.height(), qsizetype(strip.stride()),
                QImage::Format_RGB32);
}

Bitmap whiteStrip(int w) {
  Bitmap b(std::max(w, 1), kCell, PixelFormat::Pf32);
  b.fillBytes(0xFF);
  return b;
}

}  // namespace

GridImage::GridImage(PictureBox& box) : box_(box) {
  box_.setRenderer([this](QPainter& painter, const QRect& exposed) { paint(painter, exposed); });
}

GridImage::~GridImage() { box_.setRenderer({}); }

void GridImage::setMaxLiveRows(int rows) {
  maxLiveRows_ = std::max(rows, 2);
  dropLeastRecentlyUsed(std::size_t(maxLiveRows_));
}

void GridImage::resetPicture(int w, int h) {
  width_ = std::max(w, 0);
  height_ = std::max(h, 0);
  strips_.clear();
  lru_.clear();
  where_.clear();
  inverted_.clear();
  // Every row starts dropped: a white strip is made when it is first needed.
  const std::size_t rows = std::size_t((height_ + kCell - 1) / kCell);
  strips_.resize(rows);
  where_.resize(rows);
  box_.resize(width_, height_);
  box_.update();
}

void GridImage::growPicture(int h) {
  if (h <= height_) return;
  const std::size_t rows = std::size_t((h + kCell - 1) / kCell);
  if (strips_.size() < rows) {
    strips_.resize(rows);
    where_.resize(rows);
  }
  const int old = height_;
  height_ = h;
  box_.resize(width_, height_);
  updatePictureRect(0, old, width_, h - old);
}

void GridImage::dropLeastRecentlyUsed(std::size_t keep) {
  while (lru_.size() > keep) {
    strips_[lru_.front()] = Bitmap();
    lru_.pop_front();
  }
}

Bitmap* GridImage::stripAt(int y) {
  if (y < 0 || y >= height_) return nullptr;
  const std::size_t r = std::size_t(y / kCell);
  if (r >= strips_.size()) return nullptr;
  if (!strips_[r].empty()) {
    lru_.splice(lru_.end(), lru_, where_[r]);
    return &strips_[r];
  }
  dropLeastRecentlyUsed(std::size_t(maxLiveRows_ - 1));
  strips_[r] = whiteStrip(width_);
  lru_.push_back(r);
  where_[r] = std::prev(lru_.end());
  // Drawn again: the cells, then the frames that are inverted now. A row asked for while
  // another is being drawn stays white (the window draws one row at a time).
  if (rendering_ < 0) {
    rendering_ = int(r);
    if (onRenderRow) onRenderRow(int(r));
    rendering_ = -1;
    const int base = int(r) * kCell;
    for (const InvertedFrame& f : inverted_)
      if (f.rect.top / kCell == int(r))
        quorlen::invertFrame(
            strips_[r], Rect{f.rect.left, f.rect.top - base, f.rect.right, f.rect.bottom - base},
            f.penWidth);
  }
  return &strips_[r];
}

void GridImage::updatePictureRect(int x, int y, int w, int h) { box_.update(QRect(x, y, w, h)); }

void GridImage::drawCell(int x, int y, Color frame, const Icon& icon, int ix, int iy, int w, int h,
                         const std::string& label, const QFont& font) {
  Bitmap* strip = stripAt(y);
  if (!strip) return;
  const int top = y - (y / kCell) * kCell;

  // The picture is white wherever no cell was drawn yet, so the frame's inside needs no fill.
  frameRect(*strip, Rect{x, top, x + kCell - 1, top + kCell - 1}, frame, 1);

  const QString text = QString::fromStdString(label);
  const QFontMetrics metrics(font);
  const int tw = std::min(metrics.horizontalAdvance(text), icongrid::kMaxLabelWidth);
  const int th = metrics.height();
  const QRect labelRect(QPoint(x + (kCell - tw) / 2, top + icongrid::kLabelBottom - th),
                        QPoint(x + (kCell + tw) / 2 - 1, top + icongrid::kLabelBottom - 1));

  drawIcon(*strip, icon, ix, iy - (y - top), w, h);

  {
    QImage view = viewOf(*strip);
    QPainter p(&view);
    p.setClipRect(labelRect);
    p.fillRect(labelRect, Qt::white);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(labelRect.left() + (labelRect.width() - tw) / 2, labelRect.top() + metrics.ascent(),
               text);
  }
  updatePictureRect(x, y, kCell, kCell);
}

void GridImage::invertFrame(Rect r, int penWidth) {
  if (r.width() <= 0 || r.height() <= 0) return;
  Bitmap* strip = stripAt(r.top);
  if (!strip) return;
  const int base = (r.top / kCell) * kCell;
  quorlen::invertFrame(*strip, Rect{r.left, r.top - base, r.right, r.bottom - base}, penWidth);
  // Inverting twice removes a frame: it is remembered while it is on the picture.
  const auto same = [&](const InvertedFrame& f) { return f.rect == r && f.penWidth == penWidth; };
  if (auto it = std::find_if(inverted_.begin(), inverted_.end(), same); it != inverted_.end())
    inverted_.erase(it);
  else
    inverted_.push_back({r, penWidth});
  updatePictureRect(r.left, r.top, r.width(), r.height());
}

Color GridImage::pixel(int x, int y) {
  Bitmap* strip = stripAt(y);
  if (!strip || x < 0 || x >= width_) return 0;
  return strip->pixel(x, y % kCell);
}

void GridImage::paint(QPainter& p, const QRect& area) {
  // Anything outside the picture (never normally exposed) stays white.
  p.fillRect(area.intersected(QRect(width_, 0, std::max(0, box_.width() - width_), box_.height())),
             Qt::white);
  const int firstRow = std::max(0, area.top() / kCell);
  const int lastRow = std::min(int(strips_.size()) - 1, area.bottom() / kCell);
  for (int r = firstRow; r <= lastRow; ++r) {
    const int y = r * kCell;
    const int h = std::min(kCell, height_ - y);
    if (h <= 0) break;
    const Bitmap* strip = stripAt(y);
    if (!strip) continue;
    const QImage view = viewOf(*strip);
    const QRect target = QRect(0, y, width_, h).intersected(area);
    if (target.isEmpty()) continue;
    p.drawImage(target, view, target.translated(0, -y));
  }
}

}  // namespace quorlen
