// "Modify Icon" hands the working icon itself to the editor; "Capture Icon" grabs a picture in
// the capture window and sends it through the Load command.
#include <QSlider>
#include <QLabel>
#include <algorithm>
#include <string>

#include "app/Unit1.h"
#include "capture/SelectArea.h"
#include "editor/size_page.h"
#include "editor/window/Unit4.h"
#include "iconfile/ico_writer.h"
#include "messages/messages.h"
#include "platform/bmp_codec.h"
#include "platform/file_io.h"
#include "platform/icon_loader.h"
#include "platform/qt/window_services.h"

namespace quorlen {

namespace {

// The editor's images of an icon: the colour image (32 bits for a 32-bit icon, 24 bits
// otherwise) and the 8-bit mask (255 transparent, 0 opaque).
struct EditorImages {
  Bitmap colour;
  Bitmap mask;
};

EditorImages imagesOfIcon(const Icon& icon, int bitCount) {
  EditorImages out;
  const Bitmap& andBits = icon.mask();
  int w = andBits.width();
  int h = andBits.height();
  if (icon.monochrome()) {
    // The platform's monochrome mask is double height: the transparency mask on top, the
    // image mask below. The top half is the mask; the bottom half is the picture, white where
    // its bit is set and black elsewhere, so that the icon comes back as it was.
    h /= 2;
    out.colour = Bitmap(w, h, PixelFormat::Pf24);
    out.colour.fillBytes(0);
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* bits = andBits.scanLine(h + y);
      std::uint8_t* row = out.colour.scanLine(y);
      for (int x = 0; x < w; ++x)
        if (bits[x >> 3] & (0x80 >> (x & 7))) std::fill_n(row + 3 * x, 3, std::uint8_t(255));
    }
  } else {
    out.colour = icon.colour();
    out.colour.setFormat(bitCount == 32 ? PixelFormat::Pf32 : PixelFormat::Pf24);
    w = out.colour.width();
    h = out.colour.height();
  }
  out.mask = MakeMask(w, h, 0);
  for (int y = 0; y < h && y < andBits.height(); ++y)
    for (int x = 0; x < w && x < andBits.width(); ++x)
      if (icon.maskBit(x, y)) out.mask.scanLine(y)[x] = 255;

  if (out.colour.format() == PixelFormat::Pf32) {
    // An icon without a single fully transparent pixel carries no real alpha, nor does one whose
    // alpha is zero everywhere (it draws by its mask): rebuild it from the mask. Otherwise the
    // icon's own alpha stays.
    bool anyTransparent = false;
    for (int y = 0; y < h && !anyTransparent; ++y)
      for (int x = 0; x < w; ++x)
        if (out.colour.scanLine(y)[4 * x + 3] == 0) {
          anyTransparent = true;
          break;
        }
    if (!anyTransparent || !icon.alphaBlended())
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          out.colour.scanLine(y)[4 * x + 3] = std::uint8_t(255 - out.mask.scanLine(y)[x]);
  }
  return out;
}

}  // namespace

void TIconConverter::suiButton2Click() {
  const std::string workingIcon = WorkDir + kWorkingIcon;
  if (!fileExists(workingIcon)) return;
  const std::string undoPrefix = WorkDir + kUndoPrefix;

  const std::optional<Icon> icon = loadIconFile(workingIcon);
  const std::optional<IconInfo> info = ReadIconInfo(workingIcon);
  if (icon && !icon->empty() && info) {
    EditorImages images = imagesOfIcon(*icon, info->bitCount);
    TIconEditor editor(this);
    editor.SetSrcFileName(undoPrefix);
    editor.SetActivePage(TIconEditor::TabSheet1);
    editor.XorBmp = std::move(images.colour);
    editor.AndBmp = std::move(images.mask);
    editor.SrcMaskBmp = editor.AndBmp;
    editor.SrcBmp = editor.XorBmp;
    editor.HasAlpha = true;
    editor.InitImagesClick();
    if (windowServices().runModal(editor) == 1 &&
        !WriteIconFile(editor.XorBmp, editor.AndBmp, workingIcon)) {
      // The writer leaves the previous working icon as it was.
      ui().showMessage(messages::cannotWriteFile(workingIcon));
    }
  } else if (info) {
    // The description could be read but not the image (ReadIconInfo reports its own failure).
    ui().showMessage(messages::cannotOpenFile(workingIcon));
  }
  removeFile(undoPrefix);
  ShowWorkingIcon();
}

void TIconConverter::suiButton4Click() {
  TForm2 form(this);
  form.TrackBar1->setValue(256);
  form.TrackBar2->setValue(256);
  form.Image1BrushColor = rgb(255, 0, 0);
  form.Image1FillRect(Rect{-1, -1, 257, 257});
  form.TrackBar1->setValue(48);
  form.TrackBar2->setValue(48);

  // Out of sight while the screen is captured, and until the whole load has finished.
  const int left = x();
  move(-1000, y());
  struct Restore {
    TIconConverter* window;
    int left;
    ~Restore() { window->move(left, window->y()); }
  } restore{this, left};

  if (windowServices().runModal(form) == 1) {
    form.Image1Picture.setSize(form.Image1->width(), form.Image1->height());
    form.Image1Picture.setFormat(PixelFormat::Device);
    const std::string picture = WorkDir + kWorkingBitmap;
    if (!writeBmpFile(form.Image1Picture, picture)) {
      ui().showMessage(messages::cannotWriteFile(picture));
      return;
    }
    LoadGivenFile(picture);
  }
}

}  // namespace quorlen
