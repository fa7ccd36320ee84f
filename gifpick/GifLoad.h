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

namespace quorlen {

// The text shown for a GIF that decodes but holds no frame at all.
class TGifLoader : public QDialog {
  Q_OBJECT

 public:
  explicit TGifLoader(QWidget* parent = nullptr);
  ~TGifLoader() override;

  // Hand-over: the GIF file LoadGifImageClick loads.
  void setGifFileName(const std::string& path) { GifFileName = path; }
  // The chosen frame, 0-based; 0 until a release on the strip chooses another.
  int selectedFrame() const { return SelectedFrame; }
  // Why the last LoadGifImageClick failed (GifError::None after a load).
  GifError loadError() const { return LoadError; }

  // The decoded GIF: logical screen size and the frames as a viewer shows them (32-bit with
  // alpha, each the whole screen). Empty until LoadGifImageClick.
  int frameCount() const { return int(GifImage.frames.size()); }
  const Bitmap& frameBitmap(int i) const { return GifImage.frames.at(std::size_t(i)); }
  int gifWidth() const { return GifImage.width; }
  int gifHeight() const { return GifImage.height; }
  // The size of a frame on the strip and in the preview: the logical screen, scaled down to
  // the strip's width when it is wider.
  int slotWidth() const { return slotWidth_; }
  int slotHeight() const { return slotHeight_; }

  // The save dialog's settings; each save handler sets its own title.
  FileDialogRequest saveDialog1() const;

  // Handlers, with the captions of the controls that run them.
  // Loads GifFileName: fills the strip, centres it, selects frame 0 and sets Label1. Returns
  // false (and loads nothing) when the file cannot be decoded or holds no frame; a GIF without
  // frames is also reported with a message. LoadError says which.
  bool LoadGifImageClick();  // "LoadGif" (hidden)
  // Pointer at (x, y) of the strip.
  void Image1MouseMove(int x, int y);
  // Release of `button` at (x, y) of the strip: selects the frame under it and draws the
  // preview; the right button also opens PopupMenu2. A release outside the strip is ignored.
  void Image1MouseUp(Qt::MouseButton button, int x, int y);
  void Savecurrentframeasbitmapfile1Click();  // "Save current frame as  bitmap file."
  void Saveallframesasbitmapfile1Click();     // "Save all frames as bitmap file."

 public slots:
  // Escape and the window manager's close do nothing: "OK" is the only way out.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void connectControls();
  void selectFrame(int n);
  // Frame i as the strip shows it: over white, in its slot's size.
  Bitmap shownFrame(int i) const;
  bool saveFrame(int index, const std::string& path);

  struct Form;
  std::unique_ptr<Form> form_;
  std::string GifFileName;
  quorlen::GifImage GifImage;
  int SelectedFrame = 0;
  GifError LoadError = GifError::None;
  int slotWidth_ = 0, slotHeight_ = 0;
};

}  // namespace quorlen
