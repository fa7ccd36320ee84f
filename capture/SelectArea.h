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
// Either way the window drives one grab surface.
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

#include "platform/bitmap.h"
#include "capture/frozen_screen.h"
#include "platform/color.h"

namespace quorlen {

class GrabSurface;
class PortalScreenshot;

class TForm2 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* parent = nullptr);
  ~TForm2() override;

  // The opener's hand-over: both bars set (first the width, then the height bar), and the
  // brush of the result picture with a fill of it, which covers whatever the capture does not.
  void setBothBars(int width, int height);
  void setImage1BrushColor(Color colour) { Image1BrushColor = colour; }
  // Fills rectangle r of the result picture with the brush (clipped to the picture).
  void Image1FillRect(Rect r);
  // The result picture (AreaWidth x AreaHeight after every composition), and the result as the
  // opener takes it: sized to Image1's width and height.
  const Bitmap& image1Picture() const;
  Bitmap resultPicture() const;

  // The grabbed area or the clipboard picture at its full size; starts empty.
  const Bitmap& captureBitmap() const { return CaptureBitmap; }
  void setCaptureBitmap(Bitmap bitmap) { CaptureBitmap = std::move(bitmap); }
  int areaWidth() const { return AreaWidth; }
  int areaHeight() const { return AreaHeight; }
  // Where the top-left corner of CaptureBitmap lies in the result picture.
  int panX() const { return PanX; }
  int panY() const { return PanY; }
  void setPan(int x, int y);
  // Where the focus frame was last drawn during a grab; (-1000, -1000) before the first tick.
  Point lastCursorPos() const { return LastCursorPos; }

  // True while a grab is in progress (from the press on the cross to the release).
  bool grabbing() const { return grabbing_; }
  // The surface the grab in progress draws its frame on, or null.
  GrabSurface* grabSurface() const { return surface_.get(); }
  // The focus frame for pointer position p (right and bottom exclusive) and the area a grab at
  // p copies, for the current AreaWidth x AreaHeight.
  Rect focusFrameRect(Point p) const;
  Rect grabAreaRect(Point p) const;

  // Makes grabs work on `screen` instead of the live screen, as on a desktop that cannot be read
  // directly. Set before the press on the cross; the Wayland path sets it from the portal.
  void setFrozenScreen(std::optional<FrozenScreen> screen);
  const std::optional<FrozenScreen>& frozenScreen() const { return frozen_; }

  // Modal loop that survives the window hiding itself during a grab (QDialog::exec would end
  // when the window hides). Ends with done(); returns the result code.
  int exec() override;

  // Handlers, with the captions of the controls that run them.
  void SpeedButton4MouseDown();  // the cross
  void SpeedButton4MouseUp();
  void Timer2Timer();
  void sTrackBar1Change();
  void TrackBar2Change();
  void ComboBox1Change(int index);
  void SpeedButton1Click();  // the composition, run by every other handler
  void Image1MouseDown(int x, int y);
  void Image1MouseUp(int x, int y);
  void Image1DblClick();
  void suiButton5Click();  // "Load from clipboard"
  void BitBtn2Click();     // "Copy to clipboard"
  void BitBtn3Click();     // "Save as bitmap file"
  void BitBtn4Click();     // "Ok"
  void BitBtn5Click();     // "Cancel"
  void FormDestroy();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void connectControls();
  // Starts the grab's surface (callbacks set) and the timer that moves the frame.
  void startSurface(std::unique_ptr<GrabSurface> surface);
  void drawFrame(Point p);
  void eraseFrame(Point p);
  void endGrab();
  void endGrabWithoutCapture(const std::string& message);
  void onPortalFinished();
  // Runs a handler on behalf of the grab surface, from inside its own event.
  void fromSurface(const std::function<void()>& handler);

  struct Form;
  std::unique_ptr<Form> form_;
  Bitmap CaptureBitmap;
  int AreaWidth = 0;
  int AreaHeight = 0;
  int PanX = 0;
  int PanY = 0;
  int PanStartX = 0;
  int PanStartY = 0;
  bool Panning = false;
  Point LastCursorPos{-1000, -1000};
  Color Image1BrushColor = rgb(255, 255, 255);

  bool grabbing_ = false;
  bool inSurfaceEvent_ = false;
  std::optional<FrozenScreen> frozen_;
  bool frozenFromPortal_ = false;
  std::unique_ptr<GrabSurface> surface_;
  std::unique_ptr<PortalScreenshot> portal_;
};

}  // namespace quorlen
