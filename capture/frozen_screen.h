#pragma once
// The screen as seen during a grab: the click-through focus frame drawn over the live screen,
// and the frozen full-screen picture used where the screen cannot be read directly.
#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "platform/bitmap.h"
#include "platform/color.h"

class QPainter;
class QRect;

namespace quorlen {

// A picture of the whole desktop taken once, with the global device-independent rectangle it
// shows. Its pixels may be device pixels: a 2x desktop gives a picture twice that size.
struct FrozenScreen {
  Bitmap picture;
  Rect geometry;
};

// Bitmap <-> QImage, opaque colour only (the bitmap's alpha byte is not carried).
QImage imageOfBitmap(const Bitmap& bitmap);
// 32-bit with alpha 255.
Bitmap bitmapOfImage(const QImage& image);

// The desktop area `area` (device-independent pixels) cut from `screen` at exactly the area's size,
// 32-bit: pixels the picture covers have alpha 255, pixels outside it stay black with alpha 0.
// Empty for a negative size or a picture without pixels.
std::optional<Bitmap> grabFrozenArea(const FrozenScreen& screen, Rect area);

// The bounding rectangle of every screen, in global device-independent pixels.
Rect virtualDesktopGeometry();

// The dotted focus frame on the live screen: a frameless, always-on-top window that input passes
// through, shaped to the one-pixel outline so it also works without a compositor. "Erasing" moves
// it out of sight but keeps it mapped, so it can hold the pointer grab that reports the release
// after the capture window has hidden.
class FocusFrameOverlay : public QWidget {
 public:
  FocusFrameOverlay();
  // Shows the frame on rectangle r (right and bottom exclusive).
  void showFrame(Rect r);
  void eraseFrame();
  // Takes the pointer so the release reaches onRelease wherever it happens, and the keyboard
  // so Escape reaches onCancel.
  void holdPointer();
  // Hides the window and gives the pointer back.
  void finish();
  bool frameVisible() const { return frameVisible_; }
  Rect frame() const { return frame_; }
  std::function<void()> onRelease;
  std::function<void()> onCancel;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Rect frame_;
  bool frameVisible_ = false;
};

// The frozen desktop shown full-screen, with the focus frame drawn over it. A mouse release
// reports onRelease; Escape reports onCancel.
class FrozenScreenView : public QWidget {
 public:
  explicit FrozenScreenView(const FrozenScreen& screen);
  void showFrame(Rect r);  // global device-independent coordinates
  void eraseFrame();
  bool frameVisible() const { return frameVisible_; }
  Rect frame() const { return frame_; }
  std::function<void()> onRelease;
  std::function<void()> onCancel;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QImage image_;
  Rect geometry_;
  Rect frame_;
  bool frameVisible_ = false;
};

// Draws a dotted one-pixel outline of rectangle r (alternating black and white dots, so it shows
// on any background) with `painter`.
void paintDottedFrame(QPainter& painter, const QRect& r);

}  // namespace quorlen
