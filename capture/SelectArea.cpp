#include "capture/SelectArea.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <exception>

#include "capture/portal_screenshot.h"
#include "messages/messages.h"
#include "platform/bmp_codec.h"
#include "platform/file_io.h"
#include "platform/qt/window_services.h"
#include "ui_SelectArea.h"

// The cross picture lives in this module's own resource file; a static library must register it.
static void initCaptureResources() { Q_INIT_RESOURCE(capture); }

namespace quorlen {
namespace {

constexpr Color kRed = rgb(255, 0, 0);
constexpr int kListSizes[] = {16, 32, 48, 64, 128, 256};

// Fills rectangle r of a 32-bit bitmap with colour c and alpha 0 (clipped), as a GDI fill of a
// device picture does.
void fillOpaque(Bitmap& target, Rect r, Color c) {
  const int l = std::max(0, r.left), t = std::max(0, r.top);
  const int rr = std::min(target.width(), r.right), b = std::min(target.height(), r.bottom);
  for (int y = t; y < b; ++y) {
    std::uint8_t* p = target.scanLine(y) + std::size_t(l) * 4;
    for (int x = l; x < rr; ++x, p += 4) {
      p[0] = std::uint8_t(blueOf(c));
      p[1] = std::uint8_t(greenOf(c));
      p[2] = std::uint8_t(redOf(c));
      p[3] = 0;
    }
  }
}

// Copies the colours of `src` onto the 32-bit `target` with src's top-left corner at (x, y),
// clipped. With `deliveredOnly`, pixels of a 32-bit `src` whose alpha is 0 (not delivered by the
// screen) are skipped.
void copyColours(const Bitmap& src, Bitmap& target, int x0, int y0, bool deliveredOnly) {
  const bool src32 = src.format() == PixelFormat::Pf32 || src.format() == PixelFormat::Device;
  for (int y = std::max(0, -y0); y < src.height() && y0 + y < target.height(); ++y) {
    for (int x = std::max(0, -x0); x < src.width() && x0 + x < target.width(); ++x) {
      if (deliveredOnly && src32 && src.alpha(x, y) == 0) continue;
      const Color c = src.pixel(x, y);
      std::uint8_t* p = target.scanLine(y0 + y) + std::size_t(x0 + x) * 4;
      p[0] = std::uint8_t(blueOf(c));
      p[1] = std::uint8_t(greenOf(c));
      p[2] = std::uint8_t(redOf(c));
      p[3] = 0;
    }
  }
}

// Runs the event loop for about `ms` milliseconds without taking user input.
void pause(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    QThread::msleep(5);
  }
}

// The live screen area after the frame overlay has gone. On X11 the windows beneath the overlay
// repaint asynchronously once it hides: wait for them, and read until two reads agree, so the
// picture holds their pixels and not the frame's.
std::optional<Bitmap> grabSettledScreen(Rect area) {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return ui().grabScreen(area);
  pause(80);
  std::optional<Bitmap> shot = ui().grabScreen(area);
  for (int tries = 0; tries < 6 && shot; ++tries) {
    pause(40);
    std::optional<Bitmap> again = ui().grabScreen(area);
    if (again && *again == *shot) break;
    shot = std::move(again);
  }
  return shot;
}

}  // namespace

TForm2::TForm2(QWidget* parent) : QDialog(parent), form_(std::make_unique<Ui::Form2>()) {
  initCaptureResources();
  form_->setupUi(this);
  setFixedSize(492, 346);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  Panel1 = form_->Panel1;
  Image1 = form_->Image1;
  TrackBar1 = form_->TrackBar1;
  TrackBar2 = form_->TrackBar2;
  Label1 = form_->Label1;
  Label3 = form_->Label3;
  Label4 = form_->Label4;
  ComboBox1 = form_->ComboBox1;
  CheckBox2 = form_->CheckBox2;
  SpeedButton4 = form_->SpeedButton4;
  SpeedButton1 = form_->SpeedButton1;
  suiButton5 = form_->suiButton5;
  BitBtn2 = form_->BitBtn2;
  BitBtn3 = form_->BitBtn3;
  BitBtn4 = form_->BitBtn4;
  BitBtn5 = form_->BitBtn5;

  Timer2 = new QTimer(this);
  Timer2->setObjectName("Timer2");
  Timer2->setInterval(100);
  connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });

  const QIcon cross(QStringLiteral(":/capture/cross.png"));
  SpeedButton4->setIcon(cross);
  SpeedButton1->setIcon(cross);
  SpeedButton1->setVisible(false);

  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->setEditText(QStringLiteral("48x48"));

  // The result picture starts at the picture control's design size.
  Image1Picture = Bitmap(Image1->width(), Image1->height(), PixelFormat::Pf32);

  connect(TrackBar1, &QSlider::valueChanged, this, [this] { sTrackBar1Change(); });
  connect(TrackBar2, &QSlider::valueChanged, this, [this] { TrackBar2Change(); });
  connect(ComboBox1, &QComboBox::activated, this, [this](int index) { ComboBox1Change(index); });
  connect(suiButton5, &QPushButton::clicked, this, [this] { suiButton5Click(); });
  connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
  connect(BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
  SpeedButton4->installEventFilter(this);
  Image1->installEventFilter(this);
}

TForm2::~TForm2() { FormDestroy(); }

void TForm2::FormDestroy() {
  if (grabbing_) endGrab();
  CaptureBitmap = Bitmap();
}

void TForm2::Image1FillRect(Rect r) { fillOpaque(Image1Picture, r, Image1BrushColor); }

Rect TForm2::grabAreaRect(Point p) const {
  const int l = p.x - AreaWidth / 2, t = p.y - AreaHeight / 2;
  return Rect{l, t, l + AreaWidth, t + AreaHeight};
}

Rect TForm2::focusFrameRect(Point p) const {
  const Rect a = grabAreaRect(p);
  return Rect{a.left - 1, a.top - 1, a.right, a.bottom};
}

void TForm2::setFrozenScreen(std::optional<FrozenScreen> screen) {
  frozen_ = std::move(screen);
  frozenFromPortal_ = false;
}

int TForm2::exec() {
  setResult(0);
  setWindowModality(Qt::ApplicationModal);
  // Centred on the screen, not on the owner (which the opener moves out of sight).
  if (!testAttribute(Qt::WA_Moved)) {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) move(screen->availableGeometry().center() - rect().center());
  }
  show();
  QEventLoop loop;
  const auto quit = connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
  loop.exec();
  disconnect(quit);
  return result();
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
  if (watched == SpeedButton4) {
    if (event->type() == QEvent::MouseButtonPress ||
        event->type() == QEvent::MouseButtonDblClick) {
      SpeedButton4MouseDown();
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      SpeedButton4MouseUp();
      return true;
    }
  } else if (watched == Image1) {
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
        type == QEvent::MouseButtonDblClick) {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      if (type == QEvent::MouseButtonRelease) {
        Image1MouseUp(at.x(), at.y());
      } else {
        // The second press of a double-click is a press too.
        Image1MouseDown(at.x(), at.y());
        if (type == QEvent::MouseButtonDblClick) Image1DblClick();
      }
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TForm2::closeEvent(QCloseEvent* event) {
  if (grabbing_) endGrab();
  QDialog::closeEvent(event);
}

void TForm2::SpeedButton4MouseDown() {
  if (grabbing_) return;
  LastCursorPos = Point{-1000, -1000};
  const bool frozenMode = frozen_.has_value() || screenNeedsPortal();
  if (!frozenMode) {
    // Say so now rather than hand back a black picture after the drag.
    const Point p = ui().pointerPosition();
    if (!ui().grabScreen(Rect{p.x, p.y, p.x + 1, p.y + 1})) {
      ui().showMessage(messages::kScreenUnreadable);
      return;
    }
  }
  grabbing_ = true;
  QGuiApplication::setOverrideCursor(Qt::CrossCursor);
  SpeedButton4->setIcon(QIcon());
  SpeedButton4->setDown(true);

  if (!frozenMode) {
    overlay_ = std::make_unique<FocusFrameOverlay>();
    overlay_->onRelease = [this] { fromSurface([this] { SpeedButton4MouseUp(); }); };
    overlay_->onCancel = [this] { fromSurface([this] { endGrabWithoutCapture(""); }); };
    // The overlay takes the pointer before this window hides, so the release still arrives.
    overlay_->holdPointer();
    hide();
    Timer2->start();
    return;
  }
  hide();
  if (frozen_) {
    startFrozenView();
    return;
  }
  // Ask the portal once this window is off the screen.
  portal_ = std::make_unique<PortalScreenshot>();
  connect(portal_.get(), &PortalScreenshot::finished, this, [this] { onPortalFinished(); });
  QTimer::singleShot(300, portal_.get(), [p = portal_.get()] { p->request(); });
}

void TForm2::onPortalFinished() {
  if (!portal_) return;
  // Called from the request's own signal: delete it once that is done.
  PortalScreenshot* portal = portal_.release();
  portal->deleteLater();
  if (portal->fileName) {
    frozen_ = frozenScreenFromFile(*portal->fileName, virtualDesktopGeometry());
    frozenFromPortal_ = frozen_.has_value();
  }
  if (frozen_) {
    startFrozenView();
  } else {
    endGrabWithoutCapture(portal->cancelled ? "" : messages::kScreenUnreadable);
  }
}

void TForm2::startFrozenView() {
  frozenView_ = std::make_unique<FrozenScreenView>(*frozen_);
  // A release counts once the frame is on the picture: a button still held from the press on
  // the cross may come up over the view before that.
  frozenView_->onRelease = [this] {
    if (frameShown_) fromSurface([this] { SpeedButton4MouseUp(); });
  };
  frozenView_->onCancel = [this] { fromSurface([this] { endGrabWithoutCapture(""); }); };
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    frozenView_->setScreen(screen);
    frozenView_->setGeometry(screen->geometry());
  }
  frozenView_->showFullScreen();
  frozenView_->activateWindow();
  frozenView_->setFocus();
  Timer2->start();
}

void TForm2::drawFrame(Point p) {
  const Rect r = focusFrameRect(p);
  if (frozenView_) frozenView_->showFrame(r);
  else if (overlay_) overlay_->showFrame(r);
  frameShown_ = true;
}

void TForm2::eraseFrame(Point) {
  if (!frameShown_) return;
  if (frozenView_) frozenView_->eraseFrame();
  else if (overlay_) overlay_->eraseFrame();
  frameShown_ = false;
}

void TForm2::Timer2Timer() {
  if (!grabbing_) return;
  eraseFrame(LastCursorPos);
  const Point p = ui().pointerPosition();
  drawFrame(p);
  LastCursorPos = p;
}

void TForm2::endGrab() {
  Timer2->stop();
  if (grabbing_) QGuiApplication::restoreOverrideCursor();
  grabbing_ = false;
  frameShown_ = false;
  SpeedButton4->setDown(false);
  SpeedButton4->setIcon(SpeedButton1->icon());
  // Called from the overlay's or the view's own event, they are deleted once it is done.
  if (overlay_) {
    overlay_->finish();
    if (inSurfaceEvent_) overlay_.release()->deleteLater();
    overlay_.reset();
  }
  if (frozenView_) {
    frozenView_->hide();
    if (inSurfaceEvent_) frozenView_.release()->deleteLater();
    frozenView_.reset();
  }
  if (portal_) portal_.release()->deleteLater();
  if (frozenFromPortal_) {
    frozen_.reset();
    frozenFromPortal_ = false;
  }
}

void TForm2::fromSurface(const std::function<void()>& handler) {
  inSurfaceEvent_ = true;
  handler();
  inSurfaceEvent_ = false;
}

void TForm2::endGrabWithoutCapture(const std::string& message) {
  if (!grabbing_) return;
  endGrab();
  show();
  if (!message.empty()) ui().showMessage(message);
}

void TForm2::SpeedButton4MouseUp() {
  // Only the end of a grab counts; while the portal is still busy the release is not the end.
  if (!grabbing_ || portal_) return;
  PanX = 0;
  PanY = 0;
  Timer2->stop();
  eraseFrame(LastCursorPos);
  if (overlay_) overlay_->finish();
  if (frozenView_) frozenView_->hide();

  const Rect area = grabAreaRect(LastCursorPos);
  std::optional<Bitmap> shot =
      frozen_ ? grabFrozenArea(*frozen_, area) : grabSettledScreen(area);
  endGrab();
  if (!shot) {
    show();
    ui().showMessage(messages::kScreenUnreadable);
    return;
  }
  Bitmap capture(AreaWidth, AreaHeight, PixelFormat::Pf32);
  fillOpaque(capture, Rect{0, 0, AreaWidth, AreaHeight}, kRed);
  copyColours(*shot, capture, 0, 0, true);
  CaptureBitmap = std::move(capture);
  SpeedButton1Click();
  show();
}

void TForm2::sTrackBar1Change() {
  if (CheckBox2->isChecked()) TrackBar2->setValue(TrackBar1->value());
  SpeedButton1Click();
}

void TForm2::TrackBar2Change() {
  if (CheckBox2->isChecked()) TrackBar1->setValue(TrackBar2->value());
  SpeedButton1Click();
}

void TForm2::ComboBox1Change(int index) {
  if (index < 0 || index >= int(std::size(kListSizes))) return;
  TrackBar2->setValue(kListSizes[index]);
  TrackBar1->setValue(kListSizes[index]);
  // A choice of the size already set moves no bar; the size box still reads "WxH" afterwards.
  SpeedButton1Click();
}

void TForm2::SpeedButton1Click() {
  AreaWidth = TrackBar1->value();
  AreaHeight = TrackBar2->value();
  Image1->resize(AreaWidth, Image1->height());
  Image1Picture.setSize(AreaWidth, Image1Picture.height());
  Image1->resize(AreaWidth, AreaHeight);
  Image1Picture.setSize(AreaWidth, AreaHeight);
  Image1FillRect(Rect{-1, -1, 257, 257});
  copyColours(CaptureBitmap, Image1Picture, PanX, PanY, false);
  showPicture();
  Label3->setText(QString::number(AreaWidth));
  Label4->setText(QString::number(AreaHeight));
  ComboBox1->setEditText(QStringLiteral("%1x%2").arg(AreaWidth).arg(AreaHeight));
}

void TForm2::showPicture() {
  Image1->setPixmap(Image1Picture.empty() ? QPixmap()
                                          : QPixmap::fromImage(imageOfBitmap(Image1Picture)));
  Image1->update();
}

void TForm2::Image1MouseDown(int x, int y) {
  Panning = true;
  PanStartX = x;
  PanStartY = y;
}

void TForm2::Image1MouseUp(int x, int y) {
  if (Panning) {
    PanX += x - PanStartX;
    PanY += y - PanStartY;
    PanX = std::max(PanX, -CaptureBitmap.width());
    PanY = std::max(PanY, -CaptureBitmap.height());
    PanX = std::min(PanX, Image1->width());
    PanY = std::min(PanY, Image1->height());
  }
  Panning = false;
  SpeedButton1Click();
}

void TForm2::Image1DblClick() {
  PanX = 0;
  PanY = 0;
}

void TForm2::setBothBars(int width, int height) {
  TrackBar1->setValue(width);
  TrackBar2->setValue(height);
}

void TForm2::suiButton5Click() {
  std::optional<Bitmap> picture;
  try {
    picture = ui().clipboardBitmap();
  } catch (const std::exception&) {
    picture.reset();
  }
  if (!picture || picture->empty()) {
    ui().showMessage(messages::kNoClipboardBitmap);
    return;
  }
  try {
    const Bitmap& temp = *picture;
    PanX = 0;
    PanY = 0;
    if (temp.width() <= 256 && temp.height() <= 256) {
      if (temp.width() != temp.height()) CheckBox2->setChecked(false);
      setBothBars(temp.width(), temp.height());
    } else {
      // Too big to show whole: a 128 x 128 window on it, the rest reachable by panning.
      setBothBars(128, 128);
    }
    Bitmap capture(temp.width(), temp.height(), PixelFormat::Pf32);
    fillOpaque(capture, Rect{0, 0, temp.width(), temp.height()}, kRed);
    copyColours(temp, capture, 0, 0, false);
    CaptureBitmap = std::move(capture);
    SpeedButton1Click();
  } catch (const std::exception&) {
    ui().showMessage(messages::kNoClipboardBitmap);
  }
}

void TForm2::BitBtn2Click() {
  Bitmap copy(AreaWidth, AreaHeight, PixelFormat::Pf24);
  for (int y = 0; y < std::min(AreaHeight, Image1Picture.height()); ++y)
    for (int x = 0; x < std::min(AreaWidth, Image1Picture.width()); ++x)
      copy.setPixel(x, y, Image1Picture.pixel(x, y));
  if (!ui().setClipboardBitmap(copy)) {
    ui().showMessage(messages::kNotCopiedToClipboard);
    return;
  }
  ui().showMessage(messages::kCopiedToClipboard);
}

void TForm2::BitBtn3Click() {
  FileDialogRequest request;
  request.filter = "Bitmap|*.bmp";
  request.filterIndex = 1;
  const FileDialogResult chosen = ui().saveFileDialog(request);
  if (!chosen.accepted || chosen.fileName.empty()) return;
  Image1Picture.setSize(Image1->width(), Image1->height());
  Image1Picture.setFormat(PixelFormat::Pf32);
  // The name may have been typed with another extension (photo.png): the file written is
  // photo.bmp, so that is the file asked about. A read-only file is never replaced.
  const std::string path = changeExtension(chosen.fileName, ".bmp");
  if (isReadOnlyFile(path)) {
    ui().showMessage(messages::cannotWriteFile(path));
    return;
  }
  const messages::Question overwrite = messages::overwriteFile(path);
  if (fileExists(path) && ui().question(overwrite.caption, overwrite.text, Buttons::YesNo,
                                        MessageIcon::Question) != Answer::Yes)
    return;
  if (!writeBmpFile(Image1Picture, path)) ui().showMessage(messages::cannotWriteFile(path));
}

void TForm2::BitBtn4Click() { done(1); }

void TForm2::BitBtn5Click() { done(-1); }

}  // namespace quorlen
