#pragma once
// TForm2, "Capture picture from screen": grabs an area of the screen (or takes the clipboard's
// picture) and trims it to a result picture of at most 256 x 256 pixels.
//
// A grab: pressing on the cross hides the window, a dotted focus frame of the chosen size follows
// the pointer every 100 ms, and the release copies the screen pixels under the last frame drawn
// (after erasing it, so the frame never shows in the picture). On X11 the frame is a click-through
// overlay window and the pixels come from the screen through ui(). Where a program may not read
// the screen (Wayland), the screen is taken once through the desktop portal and shown frozen
// full-screen; the same frame follows the pointer over that picture and the grab is cut from it.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

#include "platform/bitmap.h"
#include "capture/frozen_screen.h"
#include "platform/color.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;
class QWidget;

namespace Ui {
class Form2;
}

namespace quorlen {

class PortalScreenshot;

class TForm2 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);
  ~TForm2() override;

  // The grabbed area or the clipboard picture at its full size; starts empty.
  Bitmap CaptureBitmap;
  int AreaWidth = 0;
  int AreaHeight = 0;
  int PanX = 0;
  int PanY = 0;
  int PanStartX = 0;
  int PanStartY = 0;
  bool Panning = false;
  // Where the focus frame was last drawn during a grab; (-1000, -1000) before the first tick.
  Point LastCursorPos{-1000, -1000};

  // The result picture shown by Image1 (AreaWidth x AreaHeight after every composition) and the
  // colour of its brush, which fills whatever the capture does not cover. The opener sets it.
  Bitmap Image1Picture;
  Color Image1BrushColor = rgb(255, 255, 255);
  // Fills rectangle r of the result picture with the brush (clipped to the picture).
  void Image1FillRect(Rect r);

  // Controls, by their form names.
  QWidget* Panel1 = nullptr;
  QLabel* Image1 = nullptr;
  QSlider* TrackBar1 = nullptr;
  QSlider* TrackBar2 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QComboBox* ComboBox1 = nullptr;
  QCheckBox* CheckBox2 = nullptr;
  QToolButton* SpeedButton4 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QPushButton* suiButton5 = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QPushButton* BitBtn3 = nullptr;
  QPushButton* BitBtn4 = nullptr;
  QPushButton* BitBtn5 = nullptr;
  QTimer* Timer2 = nullptr;

  // True while a grab is in progress (from the press on the cross to the release).
  bool grabbing() const { return grabbing_; }
  // The focus frame for pointer position p (right and bottom exclusive) and the area a grab at
  // p copies, for the current AreaWidth x AreaHeight.
  Rect focusFrameRect(Point p) const;
  Rect grabAreaRect(Point p) const;

  // Makes grabs work on `screen` instead of the live screen, as on a desktop that cannot be read
  // directly. Set before the press on the cross; the Wayland path sets it from the portal.
  void setFrozenScreen(std::optional<FrozenScreen> screen);
  const std::optional<FrozenScreen>& frozenScreen() const { return frozen_; }
  // The full-screen view of the frozen screen during a grab, or null.
  FrozenScreenView* frozenView() const { return frozenView_.get(); }
  // The frame overlay of a live grab (exists while grabbing on a readable screen), or null.
  FocusFrameOverlay* frameOverlay() const { return overlay_.get(); }

  // Modal loop that survives the window hiding itself during a grab (QDialog::exec would end
  // when the window hides). Ends with done(); returns the result code.
  int exec() override;

  // Handlers.
  void SpeedButton4MouseDown();
  void SpeedButton4MouseUp();
  void Timer2Timer();
  void sTrackBar1Change();
  void TrackBar2Change();
  void ComboBox1Change(int index);
  void SpeedButton1Click();
  void Image1MouseDown(int x, int y);
  void Image1MouseUp(int x, int y);
  void Image1DblClick();
  void suiButton5Click();
  void BitBtn2Click();
  void BitBtn3Click();
  void BitBtn4Click();
  void BitBtn5Click();
  void FormDestroy();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void drawFrame(Point p);
  void eraseFrame(Point p);
  void startFrozenView();
  void endGrab();
  void endGrabWithoutCapture(const std::string& message);
  void showPicture();
  void setBothBars(int width, int height);
  void onPortalFinished();
  // Runs a handler on behalf of the overlay or the frozen view, from inside their own event.
  void fromSurface(const std::function<void()>& handler);

  std::unique_ptr<Ui::Form2> form_;
  bool grabbing_ = false;
  bool frameShown_ = false;
  bool inSurfaceEvent_ = false;
  std::optional<FrozenScreen> frozen_;
  bool frozenFromPortal_ = false;
  std::unique_ptr<FocusFrameOverlay> overlay_;
  std::unique_ptr<FrozenScreenView> frozenView_;
  std::unique_ptr<PortalScreenshot> portal_;
};

}  // namespace quorlen
