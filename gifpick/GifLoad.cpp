#include "gifpick/GifLoad.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <exception>

#include "messages/messages.h"
#include "platform/bmp_codec.h"
#include "platform/draw.h"
#include "platform/file_io.h"
#include "platform/picture_convert.h"
#include "platform/picture_copy.h"
#include "platform/qt/picture_box.h"
#include "platform/webp_codec.h"
#include "ui_GifLoad.h"

namespace quorlen {

namespace {

constexpr int kPreviewWidth = 385;
constexpr int kPreviewHeight = 68;
constexpr Color kWhite = rgb(255, 255, 255);
constexpr Color kBlack = rgb(0, 0, 0);

// A white picture of w x h pixels, 24 bits.
Bitmap whitePicture(int w, int h) {
  Bitmap b(w, h, PixelFormat::Pf24);
  b.fillBytes(0xFF);
  return b;
}

}  // namespace

// The form's controls and the pop-up menu made in code, all reached as form_->Name.
struct TGifLoader::Form : Ui::GifLoader {
  QMenu* PopupMenu2 = nullptr;
  QAction* Savecurrentframeasbitmapfile1 = nullptr;
  QAction* Saveallframesasbitmapfile1 = nullptr;
};

TGifLoader::TGifLoader(QWidget* parent) : QDialog(parent), form_(std::make_unique<Form>()) {
  Form& f = *form_;
  f.setupUi(this);
  // Fixed border, a caption and no title-bar buttons: "OK" is the only way out.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(550, 368);

  f.PopupMenu2 = new QMenu(this);
  f.PopupMenu2->setObjectName("PopupMenu2");
  f.Savecurrentframeasbitmapfile1 = f.PopupMenu2->addAction("Save current frame as  bitmap file.");
  f.Savecurrentframeasbitmapfile1->setObjectName("Savecurrentframeasbitmapfile1");
  f.Saveallframesasbitmapfile1 = f.PopupMenu2->addAction("Save all frames as bitmap file.");
  f.Saveallframesasbitmapfile1->setObjectName("Saveallframesasbitmapfile1");
  connectControls();

  // The strip starts as a white picture the size of the scroll box's inside.
  const int w = f.ScrollBox1->width() - 4, h = f.ScrollBox1->height() - 4;
  f.Image1->setGeometry(0, 0, w, h);
  f.ScrollBox1Contents->resize(w, h);
  f.Image1->setPicture(whitePicture(w, h));
  f.Image2->setPicture(whitePicture(kPreviewWidth, kPreviewHeight));
  SelectedFrame = 0;
}

void TGifLoader::connectControls() {
  Form& f = *form_;
  connect(f.Savecurrentframeasbitmapfile1, &QAction::triggered, this,
          [this] { Savecurrentframeasbitmapfile1Click(); });
  connect(f.Saveallframesasbitmapfile1, &QAction::triggered, this,
          [this] { Saveallframesasbitmapfile1Click(); });
  connect(f.BitBtn1, &QPushButton::clicked, this, [this] { done(1); });
  connect(f.LoadGifImage, &QPushButton::clicked, this, [this] { LoadGifImageClick(); });
  connect(f.Image1, &PictureBox::mouseMove, this, [this](int x, int y) { Image1MouseMove(x, y); });
  connect(f.Image1, &PictureBox::mouseUp, this,
          [this](Qt::MouseButton b, int x, int y) { Image1MouseUp(b, x, y); });
}

TGifLoader::~TGifLoader() = default;

FileDialogRequest TGifLoader::saveDialog1() const {
  FileDialogRequest r;
  r.filter = "BMP |*.bmp";
  r.filterIndex = 1;
  return r;
}

bool TGifLoader::LoadGifImageClick() {
  ui().setPointerPosition(Point{frameGeometry().left(), frameGeometry().top()});

  GifResult decoded;
  if (pictureKindOfPath(GifFileName) == PictureKind::Webp ||
      sniffPictureKind(GifFileName) == PictureKind::Webp) {
    // An animated WebP's frames are picked like a GIF's.
    WebpResult webp = decodeWebpFile(GifFileName);
    decoded.error = webpAsGifError(webp.error);
    decoded.image = std::move(webp.image);
  } else {
    decoded = decodeGifFile(GifFileName);
  }
  LoadError = decoded.error;
  if (!decoded.ok()) {
    if (decoded.error == GifError::NoFrames)
      ui().showMessage(messages::gifWithoutFrames(GifFileName));
    return false;
  }
  GifImage = std::move(decoded.image);
  const int count = frameCount();
  const int gw = gifWidth(), gh = gifHeight();

  // A screen wider than the strip is shown scaled down to the strip's width (the window keeps
  // its size); each frame has a slot of that size.
  Form& f = *form_;
  const int stripWidth = f.ScrollBox1->width() - 4;
  slotWidth_ = gw;
  slotHeight_ = gh;
  if (gw > stripWidth && stripWidth > 0) {
    slotWidth_ = stripWidth;
    slotHeight_ = std::max(1, int((std::int64_t(gh) * stripWidth + gw / 2) / gw));
  }
  // A strip that would be taller than a bitmap may be shows the frames that fit; the rest stay
  // reachable by frame number.
  const int shown = slotHeight_ > 0 ? std::min(count, kMaxBitmapSide / slotHeight_) : 0;
  Bitmap& strip = f.Image1->picture();
  try {
    strip = slotWidth_ > 0 && shown > 0 ? whitePicture(slotWidth_, slotHeight_ * shown) : Bitmap();
  } catch (const std::exception&) {
    GifImage = quorlen::GifImage{};
    LoadError = GifError::OutOfMemory;
    return false;
  }
  const int iw = strip.width(), ih = strip.height();
  const int sbw = f.ScrollBox1->width(), sbh = f.ScrollBox1->height();
  const int left = iw < sbw - 4 ? (sbw - iw) / 2 : 0;
  const int top = ih < sbh - 4 ? (sbh - ih) / 2 : 0;
  f.Image1->setGeometry(left, top, iw, ih);
  f.ScrollBox1Contents->resize(std::max(left + iw, sbw - 4), std::max(top + ih, sbh - 4));
  f.ScrollBox1->horizontalScrollBar()->setValue(0);
  f.ScrollBox1->verticalScrollBar()->setValue(0);

  for (int i = 0; i < shown; ++i) blockCopy(shownFrame(i), strip, 0, slotHeight_ * i);
  f.Image1->refresh();

  // Frame 0 selected and previewed, as a left release at (1, 1) of the strip does; selected
  // directly so that a GIF one pixel high or wide also starts on frame 0.
  selectFrame(0);
  f.Label1->setText(QString::fromStdString("Select one frame from the following " +
                                           std::to_string(count) + " frames"));
  return true;
}

Bitmap TGifLoader::shownFrame(int i) const {
  Bitmap picture = composeOver(frameBitmap(i), kWhite);
  if (picture.width() == slotWidth_ && picture.height() == slotHeight_) return picture;
  Bitmap scaled(slotWidth_, slotHeight_, PixelFormat::Pf24);
  stretch(picture, scaled, Rect{0, 0, slotWidth_, slotHeight_}, StretchMode::Halftone);
  return scaled;
}

void TGifLoader::Image1MouseMove(int /*x*/, int y) {
  const int gh = slotHeight_;
  if (gh < 1) return;
  const int n = y / gh;
  form_->Label1->setText(QString::fromStdString(
      "NO. " + std::to_string(n) + "     Total frames: " + std::to_string(frameCount()) +
      "      Selected frame: " + std::to_string(SelectedFrame)));
}

void TGifLoader::selectFrame(int n) {
  const int gw = slotWidth_, gh = slotHeight_;
  if (gh <= 0 || n < 0 || n >= frameCount()) return;
  // A white box with a black one-pixel border, the frame centred as the strip shows it.
  Bitmap& preview = form_->Image2->picture();
  preview = Bitmap(kPreviewWidth, kPreviewHeight, PixelFormat::Pf24);
  fillRect(preview, Rect{0, 0, kPreviewWidth, kPreviewHeight}, kBlack);
  fillRect(preview, Rect{1, 1, kPreviewWidth - 1, kPreviewHeight - 1}, kWhite);
  SelectedFrame = n;
  blockCopy(shownFrame(n), preview, (kPreviewWidth - gw) / 2, (kPreviewHeight - gh) / 2);
  form_->Image2->refresh();
}

void TGifLoader::Image1MouseUp(Qt::MouseButton button, int x, int y) {
  const int gh = slotHeight_;
  // A release while the button was pressed on the strip and dragged off it names no frame.
  const Bitmap& strip = form_->Image1->picture();
  if (x < 0 || y < 0 || x >= strip.width() || y >= strip.height()) return;
  if (gh > 0) {
    const int n = y / gh;
    if (n >= frameCount()) return;
    selectFrame(n);
  }
  if (button == Qt::RightButton) form_->PopupMenu2->popup(form_->Image1->mapToGlobal(QPoint(x, y)));
}

bool TGifLoader::saveFrame(int index, const std::string& path) {
  if (index < 0 || index >= frameCount()) return false;
  if (writeBmpFile(frameBitmap(index), path)) return true;
  ui().showMessage(messages::cannotWriteFile(path));
  return false;
}

void TGifLoader::Savecurrentframeasbitmapfile1Click() {
  FileDialogRequest request = saveDialog1();
  request.title = "Input file name";
  FileDialogResult chosen = ui().saveFileDialog(request);
  if (!chosen.accepted || chosen.fileName.empty()) return;
  saveFrame(SelectedFrame, chosen.fileName);
}

void TGifLoader::Saveallframesasbitmapfile1Click() {
  FileDialogRequest request = saveDialog1();
  request.title = "Input a basic name:";
  FileDialogResult chosen = ui().saveFileDialog(request);
  if (!chosen.accepted || chosen.fileName.empty()) return;
  const std::string ext = extensionOf(chosen.fileName);
  const std::string base = chosen.fileName.substr(0, chosen.fileName.size() - ext.size());
  const int count = frameCount();
  for (int i = 0; i < count; ++i) {
    if (!saveFrame(i, base + std::to_string(i) + ".bmp")) return;
  }
  if (count >= 2) {
    ui().showMessage(messages::framesSavedAs(base));
  }
}

void TGifLoader::showEvent(QShowEvent* event) {
  if (QScreen* screen = this->screen()) {
    const QRect avail = screen->availableGeometry();
    move(avail.center() - QPoint(width() / 2, height() / 2));
  }
  QDialog::showEvent(event);
}

void TGifLoader::reject() {}

}  // namespace quorlen
