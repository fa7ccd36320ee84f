#include "capture/SelectArea.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <exception>

#include "capture/grab_surface.h"
#include "capture/portal_screenshot.h"
#include "messages/messages.h"
#include "platform/bmp_codec.h"
#include "platform/draw.h"
#include "platform/file_io.h"
#include "platform/picture_copy.h"
#include "platform/qt/picture_box.h"
#include "platform/qt/window_services.h"
#include "ui_SelectArea.h"

// The cross picture lives in this module's own resource file; a static library must register it.
static void initCaptureResources() { Q_INIT_RESOURCE(capture); }

namespace quorlen {
namespace {

constexpr Color kRed = rgb(255, 0, 0);
constexpr int kListSizes[] = {16, 32, 48, 64, 128, 256};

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

// The form's controls and the timer made in code, all reached as form_->Name.
struct TForm2::Form : Ui::Form2 {
  QTimer* Timer2 = nullptr;
};

TForm2::TForm2(QWidget* parent) : QDialog(parent), form_(std::make_unique<Form>()) {
  initCaptureResources();
  Form& f = *form_;
  f.setupUi(this);
  setFixedSize(492, 346);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  f.Timer2 = new QTimer(this);
  f.Timer2->setObjectName("Timer2");
  f.Timer2->setInterval(100);

  const QIcon cross(QStringLiteral(":/capture/cross.png"));
  f.SpeedButton4->setIcon(cross);
  f.SpeedButton1->setIcon(cross);
  f.SpeedButton1->setVisible(false);

  f.ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  f.ComboBox1->setEditText(QStringLiteral("48x48"));

  // The result picture starts at the picture control's design size.
  f.Image1->setPicture(Bitmap(f.Image1->width(), f.Image1->height(), PixelFormat::Pf32));

  connectControls();
}

void TForm2::connectControls() {
  Form& f = *form_;
  connect(f.Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
  connect(f.TrackBar1, &QSlider::valueChanged, this, [this] { sTrackBar1Change(); });
  connect(f.TrackBar2, &QSlider::valueChanged, this, [this] { TrackBar2Change(); });
  connect(f.ComboBox1, &QComboBox::activated, this, [this](int index) { ComboBox1Change(index); });
  connect(f.suiButton5, &QPushButton::clicked, this, [this] { suiButton5Click(); });
  connect(f.BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
  connect(f.BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
  connect(f.BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
  connect(f.BitBtn5, &QPushButton::clicked, this, [this] { BitBtn5Click(); });
  connect(f.Image1, &PictureBox::mouseDown, this,
          [this](Qt::MouseButton, int x, int y) { Image1MouseDown(x, y); });
  connect(f.Image1, &PictureBox::mouseUp, this,
          [this](Qt::MouseButton, int x, int y) { Image1MouseUp(x, y); });
  // The second press of a double-click is a press too.
  connect(f.Image1, &PictureBox::doubleClicked, this, [this](Qt::MouseButton, int x, int y) {
    Image1MouseDown(x, y);
    Image1DblClick();
  });
  // The cross takes its press and release itself, before the button would act on them.
  f.SpeedButton4->installEventFilter(this);
}

TForm2::~TForm2() { FormDestroy(); }

void TForm2::FormDestroy() {
  if (grabbing_) endGrab();
  CaptureBitmap = Bitmap();
}

void TForm2::Image1FillRect(Rect r) { fillRect(form_->Image1->picture(), r, Image1BrushColor, 0); }

const Bitmap& TForm2::image1Picture() const { return form_->Image1->picture(); }

Bitmap TForm2::resultPicture() const {
  Bitmap result = form_->Image1->picture();
  result.setSize(form_->Image1->width(), form_->Image1->height());
  return result;
}

void TForm2::setPan(int x, int y) {
  PanX = x;
  PanY = y;
}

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
  if (watched == form_->SpeedButton4) {
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
      SpeedButton4MouseDown();
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      SpeedButton4MouseUp();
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
  form_->SpeedButton4->setIcon(QIcon());
  form_->SpeedButton4->setDown(true);

  if (!frozenMode) {
    // The overlay takes the pointer before this window hides, so the release still arrives.
    startSurface(std::make_unique<FocusFrameOverlay>());
    hide();
    return;
  }
  hide();
  if (frozen_) {
    startSurface(std::make_unique<FrozenScreenView>(*frozen_));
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
    startSurface(std::make_unique<FrozenScreenView>(*frozen_));
  } else {
    endGrabWithoutCapture(portal->cancelled ? "" : messages::kScreenUnreadable);
  }
}

void TForm2::startSurface(std::unique_ptr<GrabSurface> surface) {
  surface_ = std::move(surface);
  surface_->onRelease = [this] { fromSurface([this] { SpeedButton4MouseUp(); }); };
  surface_->onCancel = [this] { fromSurface([this] { endGrabWithoutCapture(""); }); };
  surface_->start();
  form_->Timer2->start();
}

void TForm2::drawFrame(Point p) {
  if (surface_) surface_->showFrame(focusFrameRect(p));
}

void TForm2::eraseFrame(Point) {
  if (surface_ && surface_->frameVisible()) surface_->eraseFrame();
}

void TForm2::Timer2Timer() {
  if (!grabbing_) return;
  eraseFrame(LastCursorPos);
  const Point p = ui().pointerPosition();
  drawFrame(p);
  LastCursorPos = p;
}

void TForm2::endGrab() {
  form_->Timer2->stop();
  if (grabbing_) QGuiApplication::restoreOverrideCursor();
  grabbing_ = false;
  form_->SpeedButton4->setDown(false);
  form_->SpeedButton4->setIcon(form_->SpeedButton1->icon());
  if (surface_) {
    surface_->finish();
    // Called from the surface's own event, it is deleted once that is done.
    if (inSurfaceEvent_) surface_.release()->deleteLater();
    surface_.reset();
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
  form_->Timer2->stop();
  eraseFrame(LastCursorPos);
  if (surface_) surface_->finish();

  const Rect area = grabAreaRect(LastCursorPos);
  std::optional<Bitmap> shot = frozen_ ? grabFrozenArea(*frozen_, area) : grabSettledScreen(area);
  endGrab();
  if (!shot) {
    show();
    ui().showMessage(messages::kScreenUnreadable);
    return;
  }
  Bitmap capture(AreaWidth, AreaHeight, PixelFormat::Pf32);
  fillRect(capture, Rect{0, 0, AreaWidth, AreaHeight}, kRed, 0);
  copyColours(*shot, capture, 0, 0, true);
  CaptureBitmap = std::move(capture);
  SpeedButton1Click();
  show();
}

void TForm2::sTrackBar1Change() {
  if (form_->CheckBox2->isChecked()) form_->TrackBar2->setValue(form_->TrackBar1->value());
  SpeedButton1Click();
}

void TForm2::TrackBar2Change() {
  if (form_->CheckBox2->isChecked()) form_->TrackBar1->setValue(form_->TrackBar2->value());
  SpeedButton1Click();
}

void TForm2::ComboBox1Change(int index) {
  if (index < 0 || index >= int(std::size(kListSizes))) return;
  form_->TrackBar2->setValue(kListSizes[index]);
  form_->TrackBar1->setValue(kListSizes[index]);
  // A choice of the size already set moves no bar; the size box still reads "WxH" afterwards.
  SpeedButton1Click();
}

void TForm2::SpeedButton1Click() {
  Form& f = *form_;
  AreaWidth = f.TrackBar1->value();
  AreaHeight = f.TrackBar2->value();
  Bitmap& picture = f.Image1->picture();
  f.Image1->resize(AreaWidth, f.Image1->height());
  picture.setSize(AreaWidth, picture.height());
  f.Image1->resize(AreaWidth, AreaHeight);
  picture.setSize(AreaWidth, AreaHeight);
  Image1FillRect(Rect{-1, -1, 257, 257});
  copyColours(CaptureBitmap, picture, PanX, PanY, false);
  f.Image1->refresh();
  f.Label3->setText(QString::number(AreaWidth));
  f.Label4->setText(QString::number(AreaHeight));
  f.ComboBox1->setEditText(QStringLiteral("%1x%2").arg(AreaWidth).arg(AreaHeight));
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
    PanX = std::min(PanX, form_->Image1->width());
    PanY = std::min(PanY, form_->Image1->height());
  }
  Panning = false;
  SpeedButton1Click();
}

void TForm2::Image1DblClick() {
  PanX = 0;
  PanY = 0;
}

void TForm2::setBothBars(int width, int height) {
  form_->TrackBar1->setValue(width);
  form_->TrackBar2->setValue(height);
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
      if (temp.width() != temp.height()) form_->CheckBox2->setChecked(false);
      setBothBars(temp.width(), temp.height());
    } else {
      // Too big to show whole: a 128 x 128 window on it, the rest reachable by panning.
      setBothBars(128, 128);
    }
    Bitmap capture(temp.width(), temp.height(), PixelFormat::Pf32);
    fillRect(capture, Rect{0, 0, temp.width(), temp.height()}, kRed, 0);
    copyColours(temp, capture, 0, 0, false);
    CaptureBitmap = std::move(capture);
    SpeedButton1Click();
  } catch (const std::exception&) {
    ui().showMessage(messages::kNoClipboardBitmap);
  }
}

void TForm2::BitBtn2Click() {
  Bitmap copy(AreaWidth, AreaHeight, PixelFormat::Pf24);
  blockCopy(form_->Image1->picture(), copy, 0, 0);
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
  Bitmap& picture = form_->Image1->picture();
  picture.setSize(form_->Image1->width(), form_->Image1->height());
  picture.setFormat(PixelFormat::Pf32);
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
  if (!writeBmpFile(picture, path)) ui().showMessage(messages::cannotWriteFile(path));
}

void TForm2::BitBtn4Click() { done(1); }

void TForm2::BitBtn5Click() { done(-1); }

}  // namespace quorlen
