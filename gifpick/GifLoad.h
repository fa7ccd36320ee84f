#pragma once
// TGifLoader, "Select Gif Image": shows every frame of an animated GIF one under another in a
// scrollable strip, a preview of the chosen frame, and a context menu that saves the chosen
// frame or all frames as BMP files (32-bit with alpha). The frames are the pictures a viewer
// shows, each the whole logical screen. The opener sets GifFileName, calls LoadGifImageClick, shows
// the window only for two or more frames, and takes frame SelectedFrame's bitmap.
#include <QDialog>
#include <memory>
#include <string>

#include "platform/bitmap.h"
#include "platform/gif_codec.h"
#include "platform/qt/window_services.h"

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QWidget;

namespace Ui {
class GifLoader;
}

namespace quorlen {


// The text shown for a GIF that decodes but holds no frame at all.
class TGifLoader : public QDialog {
  Q_OBJECT

 public:
  explicit TGifLoader(QWidget* parent = nullptr);
  ~TGifLoader() override;

  std::string GifFileName;
  // The decoded GIF: logical screen size and the frames as a viewer shows them (32-bit with
  // alpha, each the whole screen). Empty until LoadGifImageClick.
  quorlen::GifImage GifImage;
  int SelectedFrame = 0;
  // Why the last LoadGifImageClick failed (GifError::None after a load).
  GifError LoadError = GifError::None;

  int frameCount() const { return int(GifImage.frames.size()); }
  const Bitmap& frameBitmap(int i) const { return GifImage.frames.at(std::size_t(i)); }
  int gifWidth() const { return GifImage.width; }
  int gifHeight() const { return GifImage.height; }
  // The size of a frame on the strip and in the preview: the logical screen, scaled down to
  // the strip's width when it is wider.
  int slotWidth() const { return slotWidth_; }
  int slotHeight() const { return slotHeight_; }

  // Controls, by their form names.
  QLabel* Label1 = nullptr;
  QScrollArea* ScrollBox1 = nullptr;
  QLabel* Image1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Image2 = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* LoadGifImage = nullptr;
  QMenu* PopupMenu2 = nullptr;
  QAction* Savecurrentframeasbitmapfile1 = nullptr;
  QAction* Saveallframesasbitmapfile1 = nullptr;
  // The pictures of Image1 (the strip) and Image2 (the 385 x 68 preview), 24 bits.
  Bitmap Image1Picture;
  Bitmap Image2Picture;

  // The save dialog's settings; each save handler sets its own title.
  FileDialogRequest saveDialog1() const;

  // Loads GifFileName: fills the strip, centres it, selects frame 0 and sets Label1. Returns
  // false (and loads nothing) when the file cannot be decoded or holds no frame; a GIF without
  // frames is also reported with a message. LoadError says which.
  bool LoadGifImageClick();
  // Pointer at (x, y) of the strip.
  void Image1MouseMove(int x, int y);
  // Release of `button` at (x, y) of the strip: selects the frame under it and draws the
  // preview; the right button also opens PopupMenu2. A release outside the strip is ignored.
  void Image1MouseUp(Qt::MouseButton button, int x, int y);
  void Savecurrentframeasbitmapfile1Click();
  void Saveallframesasbitmapfile1Click();

 public slots:
  // Escape and the window manager's close do nothing: "OK" is the only way out.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void selectFrame(int n);
  // Frame i as the strip shows it: over white, in its slot's size.
  Bitmap shownFrame(int i) const;
  void showStrip();
  void showPreview();
  bool saveFrame(int index, const std::string& path);

  std::unique_ptr<Ui::GifLoader> form_;
  QWidget* contents_ = nullptr;
  int slotWidth_ = 0, slotHeight_ = 0;
};

}  // namespace quorlen
