#pragma once
// The surfaces a grab draws its focus frame on and takes its end from: the click-through overlay
// over the live screen, and the frozen full-screen picture used where the screen cannot be read
// directly. The capture window drives either through GrabSurface alone.
#include <QImage>
#include <QWidget>
#include <functional>

#include "capture/frozen_screen.h"
#include "platform/color.h"

namespace quorlen {

class GrabSurface : public QWidget {
 public:
  // Puts the surface on the screen and makes it take the pointer and the keyboard, so that the
  // release reaches onRelease and Escape reaches onCancel wherever they happen.
  virtual void start() = 0;
  // Shows the frame on rectangle r (global device-independent pixels, right and bottom
  // exclusive), or takes it away.
  virtual void showFrame(Rect r) = 0;
  virtual void eraseFrame() = 0;
  // Takes the surface off the screen and gives the pointer and the keyboard back.
  virtual void finish() = 0;

  bool frameVisible() const { return frameVisible_; }
  Rect frame() const { return frame_; }
  std::function<void()> onRelease;
  std::function<void()> onCancel;

 protected:
  explicit GrabSurface(Qt::WindowFlags flags);
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

  Rect frame_;
  bool frameVisible_ = false;
};

// The dotted focus frame on the live screen: a frameless, always-on-top window that input passes
// through, shaped to the one-pixel outline so it also works without a compositor. "Erasing" moves
// it out of sight but keeps it mapped, so it can hold the pointer grab that reports the release
// after the capture window has hidden.
class FocusFrameOverlay : public GrabSurface {
 public:
  FocusFrameOverlay();
  // Takes the pointer and the keyboard before the capture window hides.
  void start() override;
  void showFrame(Rect r) override;
  void eraseFrame() override;
  void finish() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The frozen desktop shown full-screen on the screen under the pointer, with the focus frame
// drawn over it. A release counts only while the frame is shown: a button still held from the
// press on the cross may come up over the view before the first frame.
class FrozenScreenView : public GrabSurface {
 public:
  explicit FrozenScreenView(const FrozenScreen& screen);
  void start() override;
  void showFrame(Rect r) override;
  void eraseFrame() override;
  void finish() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QImage image_;
  Rect geometry_;
};

}  // namespace quorlen
