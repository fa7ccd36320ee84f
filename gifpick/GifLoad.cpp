#include "gifpick/GifLoad.h"

#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cstring>
#include <exception>

#include "messages/messages.h"
#include "platform/bmp_codec.h"
#include "platform/draw.h"
#include "platform/file_io.h"
#include "platform/qt/qimage_view.h"
#include "ui_GifLoad.h"

namespace quorlen {

namespace {

constexpr int kPreviewWidth = 385;
constexpr int kPreviewHeight = 68;
constexpr Color kWhite = rgb(255, 255, 255);
constexpr Color kBlack = rgb(0, 0, 0);

void fill(Bitmap& target, Rect r, Color c) {
  const int l = std::max(0, r.left), t = std::max(0, r.top);
  const int rr = std::min(target.width(), r.right), b = std::min(target.height(), r.bottom);
  for (int y = t; y < b; ++y) {
    std::uint8_t* p = target.scanLine(y) + std::size_t(l) * 3;
    for (int x = l; x < rr; ++x, p += 3) {
      p[0] = std::uint8_t(blueOf(c));
      p[1] = std::uint8_t(greenOf(c));
      p[2] = std::uint8_t(redOf(c));
    }
  }
}

// The frame as it shows on the white strip: its colours over white by their alpha, 24 bits.
Bitmap overWhite(const Bitmap& frame) {
  Bitmap out(frame.width(), frame.height(), PixelFormat::Pf24);
  for (int y = 0; y < frame.height(); ++y) {
    std::uint8_t* d = out.scanLine(y);
    for (int x = 0; x < frame.width(); ++x, d += 3) {
      const Color c = frame.pixel(x, y);
      const unsigned a = frame.format() == PixelFormat::Pf32 ? frame.alpha(x, y) : 255u;
      d[0] = std::uint8_t((unsigned(blueOf(c)) * a + 255 * (255 - a) + 127) / 255);
      d[1] = std::uint8_t((unsigned(greenOf(c)) * a + 255 * (255 - a) + 127) / 255);
      d[2] = std::uint8_t((unsigned(redOf(c)) * a + 255 * (255 - a) + 127) / 255);
    }
  }
  return out;
}

// Copies the 24-bit `picture` onto the 24-bit `target` with its top-left corner at (x0, y0),
// clipped to the target.
void drawPicture(Bitmap& target, const Bitmap& picture, int x0, int y0) {
  const int xs = std::max(0, -x0), ys = std::max(0, -y0);
  const int xe = std::min(picture.width(), target.width() - x0);
  const int ye = std::min(picture.height(), target.height() - y0);
  if (xe <= xs) return;
  for (int y = ys; y < ye; ++y)
    std::memcpy(target.scanLine(y0 + y) + std::size_t(x0 + xs) * 3,
                picture.scanLine(y) + std::size_t(xs) * 3, std::size_t(xe - xs) * 3);
}

QPixmap pixmapOf(const Bitmap& bm) {
  if (bm.empty()) return QPixmap();
  return QPixmap::fromImage(toOpaqueQImage(bm));
}

}  // namespace

TGifLoader::TGifLoader(QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Ui::GifLoader>()) {
  form_->setupUi(this);
  // Fixed border, a caption and no title-bar buttons: "OK" is the only way out.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(550, 368);

  Label1 = form_->Label1;
  ScrollBox1 = form_->ScrollBox1;
  Image1 = form_->Image1;
  Label2 = form_->Label2;
  Image2 = form_->Image2;
  BitBtn1 = form_->BitBtn1;
  LoadGifImage = form_->LoadGifImage;
  contents_ = form_->ScrollBox1Contents;

  PopupMenu2 = new QMenu(this);
  PopupMenu2->setObjectName("PopupMenu2");
  Savecurrentframeasbitmapfile1 = PopupMenu2->addAction("Save current frame as  bitmap file.");
  Savecurrentframeasbitmapfile1->setObjectName("Savecurrentframeasbitmapfile1");
  Saveallframesasbitmapfile1 = PopupMenu2->addAction("Save all frames as bitmap file.");
  Saveallframesasbitmapfile1->setObjectName("Saveallframesasbitmapfile1");
  connect(Savecurrentframeasbitmapfile1, &QAction::triggered, this,
          [this] { Savecurrentframeasbitmapfile1Click(); });
  connect(Saveallframesasbitmapfile1, &QAction::triggered, this,
          [this] { Saveallframesasbitmapfile1Click(); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { done(1); });
  connect(LoadGifImage, &QPushButton::clicked, this, [this] { LoadGifImageClick(); });
  Image1->installEventFilter(this);
  Image1->setMouseTracking(true);
  Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  // The strip starts as a white picture the size of the scroll box's inside.
  const int w = ScrollBox1->width() - 4, h = ScrollBox1->height() - 4;
  Image1->setGeometry(0, 0, w, h);
  contents_->resize(w, h);
  Image1Picture = Bitmap(w, h, PixelFormat::Pf24);
  Image1Picture.fillBytes(0xFF);
  Image2Picture = Bitmap(kPreviewWidth, kPreviewHeight, PixelFormat::Pf24);
  Image2Picture.fillBytes(0xFF);
  showStrip();
  showPreview();
  SelectedFrame = 0;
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

  GifResult decoded = decodeGifFile(GifFileName);
  LoadError = decoded.error;
  if (!decoded.ok()) {
    if (decoded.error == GifError::NoFrames) ui().showMessage(messages::gifWithoutFrames(GifFileName));
    return false;
  }
  GifImage = std::move(decoded.image);
  const int count = frameCount();
  const int gw = gifWidth(), gh = gifHeight();

  // A screen wider than the strip is shown scaled down to the strip's width (the window keeps
  // its size); each frame has a slot of that size.
  const int stripWidth = ScrollBox1->width() - 4;
  slotWidth_ = gw;
  slotHeight_ = gh;
  if (gw > stripWidth && stripWidth > 0) {
    slotWidth_ = stripWidth;
    slotHeight_ = std::max(1, int((std::int64_t(gh) * stripWidth + gw / 2) / gw));
  }
  // A strip that would be taller than a bitmap may be shows the frames that fit; the rest stay
  // reachable by frame number.
  const int shown = slotHeight_ > 0 ? std::min(count, kMaxBitmapSide / slotHeight_) : 0;
  try {
    if (slotWidth_ > 0 && shown > 0) {
      Image1Picture = Bitmap(slotWidth_, slotHeight_ * shown, PixelFormat::Pf24);
      Image1Picture.fillBytes(0xFF);
    } else {
      Image1Picture = Bitmap();
    }
  } catch (const std::exception&) {
    GifImage = quorlen::GifImage{};
    LoadError = GifError::OutOfMemory;
    return false;
  }
  const int iw = Image1Picture.width(), ih = Image1Picture.height();
  const int sbw = ScrollBox1->width(), sbh = ScrollBox1->height();
  const int left = iw < sbw - 4 ? (sbw - iw) / 2 : 0;
  const int top = ih < sbh - 4 ? (sbh - ih) / 2 : 0;
  Image1->setGeometry(left, top, iw, ih);
  contents_->resize(std::max(left + iw, sbw - 4), std::max(top + ih, sbh - 4));
  ScrollBox1->horizontalScrollBar()->setValue(0);
  ScrollBox1->verticalScrollBar()->setValue(0);

  for (int i = 0; i < shown; ++i) drawPicture(Image1Picture, shownFrame(i), 0, slotHeight_ * i);
  showStrip();

  // Frame 0 selected and previewed, as a left release at (1, 1) of the strip does; selected
  // directly so that a GIF one pixel high or wide also starts on frame 0.
  selectFrame(0);
  Label1->setText(QString::fromStdString("Select one frame from the following " +
                                         std::to_string(count) + " frames"));
  return true;
}

Bitmap TGifLoader::shownFrame(int i) const {
  Bitmap picture = overWhite(frameBitmap(i));
  if (picture.width() == slotWidth_ && picture.height() == slotHeight_) return picture;
  Bitmap scaled(slotWidth_, slotHeight_, PixelFormat::Pf24);
  stretch(picture, scaled, Rect{0, 0, slotWidth_, slotHeight_}, StretchMode::Halftone);
  return scaled;
}

void TGifLoader::Image1MouseMove(int /*x*/, int y) {
  const int gh = slotHeight_;
  if (gh < 1) return;
  const int n = y / gh;
  Label1->setText(QString::fromStdString("NO. " + std::to_string(n) + "     Total frames: " +
                                         std::to_string(frameCount()) + "      Selected frame: " +
                                         std::to_string(SelectedFrame)));
}

void TGifLoader::selectFrame(int n) {
  const int gw = slotWidth_, gh = slotHeight_;
  if (gh <= 0 || n < 0 || n >= frameCount()) return;
  // A white box with a black one-pixel border, the frame centred as the strip shows it.
  Image2Picture = Bitmap(kPreviewWidth, kPreviewHeight, PixelFormat::Pf24);
  fill(Image2Picture, Rect{0, 0, kPreviewWidth, kPreviewHeight}, kBlack);
  fill(Image2Picture, Rect{1, 1, kPreviewWidth - 1, kPreviewHeight - 1}, kWhite);
  SelectedFrame = n;
  drawPicture(Image2Picture, shownFrame(n), (kPreviewWidth - gw) / 2, (kPreviewHeight - gh) / 2);
  showPreview();
}

void TGifLoader::Image1MouseUp(Qt::MouseButton button, int x, int y) {
  const int gh = slotHeight_;
  // A release while the button was pressed on the strip and dragged off it names no frame.
  if (x < 0 || y < 0 || x >= Image1Picture.width() || y >= Image1Picture.height()) return;
  if (gh > 0) {
    const int n = y / gh;
    if (n >= frameCount()) return;
    selectFrame(n);
  }
  if (button == Qt::RightButton) PopupMenu2->popup(Image1->mapToGlobal(QPoint(x, y)));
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

bool TGifLoader::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Image1) {
    if (event->type() == QEvent::MouseMove) {
      auto* me = static_cast<QMouseEvent*>(event);
      Image1MouseMove(me->position().toPoint().x(), me->position().toPoint().y());
    } else if (event->type() == QEvent::MouseButtonRelease) {
      auto* me = static_cast<QMouseEvent*>(event);
      Image1MouseUp(me->button(), me->position().toPoint().x(), me->position().toPoint().y());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TGifLoader::showEvent(QShowEvent* event) {
  if (QScreen* screen = this->screen()) {
    const QRect avail = screen->availableGeometry();
    move(avail.center() - QPoint(width() / 2, height() / 2));
  }
  QDialog::showEvent(event);
}

void TGifLoader::reject() {}

void TGifLoader::showStrip() { Image1->setPixmap(pixmapOf(Image1Picture)); }

void TGifLoader::showPreview() { Image2->setPixmap(pixmapOf(Image2Picture)); }

}  // namespace quorlen
