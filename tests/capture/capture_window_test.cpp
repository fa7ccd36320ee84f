// The capture window driven through its handlers, with the scripted UI services standing in for
// the screen, the pointer, the clipboard and the save dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include "capture/SelectArea.h"
#include "tests/capture/capture_faces.h"
#include "capture/portal_screenshot.h"
#include "platform/bmp_codec.h"
#include "tests/support/scripted_ui.h"

using namespace quorlen;
using quorlen::test::control;
using quorlen::test::frozenViewOf;
using quorlen::test::overlayOf;
using quorlen::test::picture;
using quorlen::test::ScriptedUi;

namespace {

// The brush colour openLikeTheMainWindow fills the result picture with, so any result pixel that
// no captured pixel covers reads as this colour in the checks below.
constexpr Color kRed = rgb(255, 0, 0);

// A screen whose every pixel tells where it is.
Color screenColour(int x, int y) { return rgb(x & 255, y & 255, ((x >> 8) << 4) | (y >> 8)); }

// Paints each pixel with screenColour, so any cut of the pattern can be checked against its
// position. For example, (300, 5) gets rgb(44, 5, 16): 300 & 255 is 44, and the blue byte is (300
// >> 8) << 4, which is 16, or'd with 5 >> 8, which is 0.
Bitmap patternScreen(int w, int h) {
  Bitmap b(w, h, PixelFormat::Pf32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.setPixel(x, y, screenColour(x, y));
  return b;
}

// A solid bitmap used as an earlier capture, so a test can see that a failed or cancelled action
// left it alone.
Bitmap filled(int w, int h, Color c) {
  Bitmap b(w, h, PixelFormat::Pf32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.setPixel(x, y, c);
  return b;
}

// Opened the way the main window opens it: bars at 256, red brush over the whole picture, then
// both bars at 48.
void openLikeTheMainWindow(TForm2& form) {
  // The fill rectangle reaches one pixel past every edge of the 256 x 256 picture, so the whole
  // picture turns red before both bars drop to 48; opensRedAt48 checks that the red survives the
  // shrink.
  form.setBothBars(256, 256);
  form.setImage1BrushColor(kRed);
  form.Image1FillRect(Rect{-1, -1, 257, 257});
  form.setBothBars(48, 48);
}

// Every pixel of `picture` equals the screen pixel at (left + x, top + y).
bool showsScreenAt(const Bitmap& picture, int left, int top) {
  // Stops at the first mismatch. An empty picture passes, because neither loop runs.
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixel(x, y) != screenColour(left + x, top + y)) return false;
  return true;
}

// Like showsScreenAt, this is true for an empty picture.
bool allOf(const Bitmap& picture, Color c) {
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      if (picture.pixel(x, y) != c) return false;
  return true;
}

// Scripted services whose screen cannot be read, as on a desktop that forbids it.
class BlindUi : public ScriptedUi {
 public:
  // Refuses every rectangle, so the grab fails as soon as it starts; unreadableScreenSaysSo
  // expects a message and no grab.
  std::optional<Bitmap> grabScreen(Rect) override { return std::nullopt; }
};

}  // namespace

// Each slot below builds its ScriptedUi before the TForm2, so the services are destroyed after the
// form. For each slot that has a _data partner, QtTest runs it once per row.
class CaptureWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void opensRedAt48();
  void barsMoveTogetherOnlyWhenChecked_data();
  void barsMoveTogetherOnlyWhenChecked();
  void listSizeSetsBothBars_data();
  void listSizeSetsBothBars();
  void clipboardSizes_data();
  void clipboardSizes();
  void clipboardWithoutPicture();
  void panStopsAtLimits();
  void grabTakesAreaUnderLastFrame();
  void releaseBeforeFirstTickGrabsAroundMinus1000();
  void escapeCancelsTheGrab_data();
  void escapeCancelsTheGrab();
  void unreadableScreenSaysSo();
  void barAtZeroGivesEmptyPicture();
  void saveForcesBmpWith32Bits();
  void saveAsksBeforeReplacingAndKeepsReadOnlyFiles();
  void copyToClipboard();
  void okAndCancelResults();
  void modalLoopSurvivesTheGrab();
  void frozenScreenGrabHasExactSize();
  void frozenAreaOffThePicture();
  void portalResponse_data();
  void portalResponse();
  void portalRequestPath();
};

// Checks the controls as the form builds them, then checks the 48 x 48 red result that
// openLikeTheMainWindow leaves at (32, 32).
void CaptureWindowTest::opensRedAt48() {
  ScriptedUi ui;
  TForm2 form;
  QCOMPARE(form.objectName(), QString("Form2"));
  QCOMPARE(form.windowTitle(), QString("Capture picture from screen"));
  QCOMPARE(form.size(), QSize(492, 346));
  QCOMPARE(control<QComboBox>(form, "ComboBox1")->count(), 6);
  QCOMPARE(control<QComboBox>(form, "ComboBox1")->itemText(2), QString("48 x 48"));
  QCOMPARE(control<QLabel>(form, "Label1")->text(),
           QString("Drag the following cross  to  capture screen area"));
  QCOMPARE(control<QPushButton>(form, "suiButton5")->text(), QString("Load from clipboard"));
  QCOMPARE(control<QPushButton>(form, "BitBtn2")->text(), QString("Copy to clipboard"));
  QCOMPARE(control<QPushButton>(form, "BitBtn3")->text(), QString("Save as bitmap file"));
  QCOMPARE(control<QPushButton>(form, "BitBtn4")->text(), QString("Ok"));
  QCOMPARE(control<QPushButton>(form, "BitBtn5")->text(), QString("Cancel"));
  QCOMPARE(control<QCheckBox>(form, "CheckBox2")->text(), QString("Width=Height"));
  QCOMPARE(control<QToolButton>(form, "SpeedButton4")->size(), QSize(73, 57));
  QVERIFY(!control<QToolButton>(form, "SpeedButton4")->icon().isNull());
  // The timer that follows the pointer during a grab. It ticks every 100 ms and is idle until a
  // grab starts.
  QCOMPARE(control<QTimer>(form, "Timer2")->interval(), 100);
  QVERIFY(!control<QTimer>(form, "Timer2")->isActive());
  openLikeTheMainWindow(form);
  QCOMPARE(form.areaWidth(), 48);
  QCOMPARE(form.areaHeight(), 48);
  QCOMPARE(control<PictureBox>(form, "Image1")->size(), QSize(48, 48));
  QCOMPARE(control<PictureBox>(form, "Image1")->pos(), QPoint(32, 32));
  QCOMPARE(picture(form).width(), 48);
  QVERIFY(allOf(picture(form), kRed));
  // The list item reads "48 x 48", but the box text is rewritten to the compact "WxH" form.
  QCOMPARE(control<QComboBox>(form, "ComboBox1")->currentText(), QString("48x48"));
  QCOMPARE(control<QLabel>(form, "Label3")->text(), QString("48"));
  QCOMPARE(control<QLabel>(form, "Label4")->text(), QString("48"));
  QVERIFY(control<QCheckBox>(form, "CheckBox2")->isChecked());
}

// With Width=Height checked, moving either bar to 100 drags the other bar along. When it is
// unchecked, the other bar stays at 48.
void CaptureWindowTest::barsMoveTogetherOnlyWhenChecked_data() {
  QTest::addColumn<bool>("checked");
  QTest::addColumn<bool>("moveWidth");
  QTest::addColumn<int>("width");
  QTest::addColumn<int>("height");
  QTest::newRow("checked, width bar") << true << true << 100 << 100;
  QTest::newRow("checked, height bar") << true << false << 100 << 100;
  QTest::newRow("unchecked, width bar") << false << true << 100 << 48;
  QTest::newRow("unchecked, height bar") << false << false << 48 << 100;
}

void CaptureWindowTest::barsMoveTogetherOnlyWhenChecked() {
  QFETCH(bool, checked);
  QFETCH(bool, moveWidth);
  QFETCH(int, width);
  QFETCH(int, height);
  ScriptedUi ui;
  TForm2 form;
  openLikeTheMainWindow(form);
  control<QCheckBox>(form, "CheckBox2")->setChecked(checked);
  (moveWidth ? control<QSlider>(form, "TrackBar1") : control<QSlider>(form, "TrackBar2"))
      ->setValue(100);
  QCOMPARE(control<QSlider>(form, "TrackBar1")->value(), width);
  QCOMPARE(control<QSlider>(form, "TrackBar2")->value(), height);
  QCOMPARE(picture(form).width(), width);
  QCOMPARE(picture(form).height(), height);
  QCOMPARE(control<QComboBox>(form, "ComboBox1")->currentText(),
           QString("%1x%2").arg(width).arg(height));
}

void CaptureWindowTest::listSizeSetsBothBars_data() {
  QTest::addColumn<bool>("checked");
  QTest::newRow("checked") << true;
  QTest::newRow("unchecked") << false;
}

void CaptureWindowTest::listSizeSetsBothBars() {
  QFETCH(bool, checked);
  ScriptedUi ui;
  TForm2 form;
  openLikeTheMainWindow(form);
  control<QCheckBox>(form, "CheckBox2")->setChecked(checked);
  // Width goes to 20 first, giving 20 x 20 when checked and 20 x 48 when unchecked. Choosing item
  // 4 must then change both bars in either case.
  control<QSlider>(form, "TrackBar1")->setValue(20);
  form.ComboBox1Change(4);  // "128 x 128"
  QCOMPARE(form.areaWidth(), 128);
  QCOMPARE(form.areaHeight(), 128);
  QCOMPARE(control<QComboBox>(form, "ComboBox1")->currentText(), QString("128x128"));
  // A typed text that is no list item changes nothing.
  form.ComboBox1Change(-1);
  QCOMPARE(control<QSlider>(form, "TrackBar1")->value(), 128);
  // Choosing the size already set still leaves the box reading "WxH".
  control<QComboBox>(form, "ComboBox1")->setEditText("128 x 128");
  form.ComboBox1Change(4);
  QCOMPARE(control<QComboBox>(form, "ComboBox1")->currentText(), QString("128x128"));
}

void CaptureWindowTest::clipboardSizes_data() {
  QTest::addColumn<int>("w");
  QTest::addColumn<int>("h");
  QTest::addColumn<bool>("stillChecked");
  QTest::addColumn<int>("areaW");
  QTest::addColumn<int>("areaH");
  // A non-square picture that fits is taken at its own size and unchecks Width=Height. A 300 x 200
  // picture leaves the box checked at 128 x 128, and 256 x 256 is taken whole.
  QTest::newRow("100 x 60 unchecks Width=Height") << 100 << 60 << false << 100 << 60;
  QTest::newRow("300 x 200 gives 128 x 128") << 300 << 200 << true << 128 << 128;
  QTest::newRow("256 x 256 whole") << 256 << 256 << true << 256 << 256;
}

void CaptureWindowTest::clipboardSizes() {
  QFETCH(int, w);
  QFETCH(int, h);
  QFETCH(bool, stillChecked);
  QFETCH(int, areaW);
  QFETCH(int, areaH);
  ScriptedUi ui;
  ui.clipboard = patternScreen(w, h);
  TForm2 form;
  openLikeTheMainWindow(form);
  // The pan is set before loading, so panX() == 0 afterwards shows that loading resets it.
  form.setPan(7, 0);
  form.suiButton5Click();
  QVERIFY(ui.messages.empty());
  QCOMPARE(control<QCheckBox>(form, "CheckBox2")->isChecked(), stillChecked);
  QCOMPARE(form.areaWidth(), areaW);
  QCOMPARE(form.areaHeight(), areaH);
  QCOMPARE(form.panX(), 0);
  // captureBitmap keeps the whole clipboard picture, while the result picture only shows the area
  // from its top-left corner.
  QCOMPARE(form.captureBitmap().width(), w);
  QCOMPARE(form.captureBitmap().height(), h);
  QVERIFY(showsScreenAt(picture(form), 0, 0));  // the top-left corner of the picture
}

void CaptureWindowTest::clipboardWithoutPicture() {
  ScriptedUi ui;
  TForm2 form;
  openLikeTheMainWindow(form);
  // A known capture is set first, so the test can show that an empty clipboard leaves it as it was
  // and only reports the problem.
  form.setCaptureBitmap(filled(5, 5, rgb(1, 2, 3)));
  form.suiButton5Click();
  QCOMPARE(ui.messages, std::vector<std::string>{"There is no bitmap image in clipboard."});
  QCOMPARE(form.captureBitmap().width(), 5);
  QCOMPARE(form.captureBitmap().pixel(0, 0), rgb(1, 2, 3));
}

void CaptureWindowTest::panStopsAtLimits() {
  ScriptedUi ui;
  ui.clipboard = patternScreen(100, 60);
  TForm2 form;
  openLikeTheMainWindow(form);
  // Width=Height is unchecked by the 100 x 60 load, so the result picture is also 100 x 60.
  form.suiButton5Click();  // 100 x 60 capture, 100 x 60 result

  // A drag of +490 is clamped at 100. At that pan the capture lies wholly right of the view, so
  // every pixel shows the brush.
  form.Image1MouseDown(10, 10);
  form.Image1MouseUp(500, 10);
  QCOMPARE(form.panX(), 100);  // Image1's width: the capture fully out of view
  QVERIFY(allOf(picture(form), kRed));

  form.Image1MouseDown(0, 0);
  // A drag of -1000 in each direction clamps to -100 and -60.
  form.Image1MouseUp(-1000, -1000);
  QCOMPARE(form.panX(), -100);
  QCOMPARE(form.panY(), -60);

  form.Image1MouseDown(0, 0);
  // From (-100, -60), a drag of +95, +57 gives (-5, -3). Result pixel (0, 0) then shows capture
  // pixel (5, 3). Pixel (95, 57) would need capture pixel (100, 60), which lies past the capture's
  // edge, so it reads red.
  form.Image1MouseUp(95, 57);
  QCOMPARE(form.panX(), -5);
  QCOMPARE(form.panY(), -3);
  QCOMPARE(picture(form).pixel(0, 0), screenColour(5, 3));
  QCOMPARE(picture(form).pixel(95, 57), kRed);

  // The double-click only resets the pan; the picture is redrawn by the release that follows it.
  form.Image1DblClick();
  form.Image1MouseUp(0, 0);  // the release that ends the double-click redraws
  QCOMPARE(form.panX(), 0);
  QCOMPARE(form.panY(), 0);
  QVERIFY(showsScreenAt(picture(form), 0, 0));

  // The same through real mouse events on the picture. The second press of a double-click
  // starts a pan too: the double-click resets the pan, the release moves it from there.
  auto* image1 = control<PictureBox>(form, "Image1");
  QTest::mousePress(image1, Qt::LeftButton, {}, QPoint(10, 10));
  // Starting from pan 0, a press at (10, 10) and a release at (4, 7) pan by -6, -3.
  QTest::mouseRelease(image1, Qt::LeftButton, {}, QPoint(4, 7));
  QCOMPARE(form.panX(), -6);
  QCOMPARE(form.panY(), -3);
  // The double-click resets the pan to 0 and also starts a new pan, so the release 3 right and 2
  // down gives (3, 2).
  QTest::mouseDClick(image1, Qt::LeftButton, {}, QPoint(30, 20));  // the second press
  QTest::mouseRelease(image1, Qt::LeftButton, {}, QPoint(33, 22));
  QCOMPARE(form.panX(), 3);
  QCOMPARE(form.panY(), 2);
}

void CaptureWindowTest::grabTakesAreaUnderLastFrame() {
  ScriptedUi ui;
  ui.screen = patternScreen(640, 480);
  TForm2 form;
  openLikeTheMainWindow(form);
  control<QCheckBox>(form, "CheckBox2")->setChecked(false);
  // With the box unchecked, only the width changes: the area becomes 31 x 48.
  control<QSlider>(form, "TrackBar1")->setValue(31);  // odd width: the half rounds down
  // The form is shown so that hiding it during the grab can be observed.
  form.show();

  // Pressing the button starts the grab. The form hides, Timer2 starts, the button's icon is
  // cleared and the cross cursor is set. lastCursorPos holds (-1000, -1000) until a tick reads the
  // pointer.
  form.SpeedButton4MouseDown();
  QVERIFY(form.grabbing());
  QVERIFY(!form.isVisible());
  QVERIFY(control<QTimer>(form, "Timer2")->isActive());
  QCOMPARE(form.lastCursorPos(), (Point{-1000, -1000}));
  QVERIFY(control<QToolButton>(form, "SpeedButton4")
              ->icon()
              .isNull());  // the cross travels with the pointer
  QVERIFY(QGuiApplication::overrideCursor());
  QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);

  ui.pointer = {300, 200};
  form.Timer2Timer();
  QCOMPARE(form.lastCursorPos(), (Point{300, 200}));
  QVERIFY(overlayOf(form) && overlayOf(form)->frameVisible());
  // Half of 31 rounds down to 15 and half of 48 is 24. The area is therefore left 285, top 176,
  // and the frame sits one pixel outside it: (284, 175, 285 + 31, 176 + 48).
  QCOMPARE(overlayOf(form)->frame(), (Rect{284, 175, 316, 224}));  // L-1, T-1, L+w, T+h

  ui.pointer = {123, 45};
  form.Timer2Timer();
  // The pointer moves after the last tick, but the release cuts around the position that tick
  // read, (123, 45). The area's left and top are therefore 108 and 21.
  ui.pointer = {600, 400};  // released elsewhere, before the next tick
  form.SpeedButton4MouseUp();

  QVERIFY(!form.grabbing());
  QVERIFY(!control<QTimer>(form, "Timer2")->isActive());
  QVERIFY(form.isVisible());
  QVERIFY(!control<QToolButton>(form, "SpeedButton4")->icon().isNull());
  QVERIFY(!QGuiApplication::overrideCursor());
  QVERIFY(!overlayOf(form));
  QCOMPARE(form.captureBitmap().width(), 31);
  QCOMPARE(form.captureBitmap().height(), 48);
  QVERIFY(showsScreenAt(form.captureBitmap(), 123 - 15, 45 - 24));
  QVERIFY(showsScreenAt(picture(form), 123 - 15, 45 - 24));
  QVERIFY(ui.messages.empty());
}

// No tick runs, so the area is centred on (-1000, -1000) and none of the 64 x 64 screen falls
// inside it. The test expects the capture to read all red.
void CaptureWindowTest::releaseBeforeFirstTickGrabsAroundMinus1000() {
  ScriptedUi ui;
  ui.screen = patternScreen(64, 64);
  ui.pointer = {10, 10};
  TForm2 form;
  openLikeTheMainWindow(form);
  // The pan is non-zero before the grab so the test can show the grab resets it.
  form.setPan(9, 0);
  form.show();
  QTest::mousePress(control<QToolButton>(form, "SpeedButton4"), Qt::RightButton);  // any button
  QVERIFY(form.grabbing());
  QTest::mouseRelease(control<QToolButton>(form, "SpeedButton4"), Qt::RightButton);
  QVERIFY(!form.grabbing());
  QCOMPARE(form.panX(), 0);
  QCOMPARE(form.captureBitmap().width(), 48);
  QVERIFY(allOf(form.captureBitmap(), kRed));  // nothing of the screen lies there
  QVERIFY(allOf(picture(form), kRed));
}

// Escape is checked on both kinds of grab surface: the frame overlay over the live screen and the
// view of a frozen picture.
void CaptureWindowTest::escapeCancelsTheGrab_data() {
  QTest::addColumn<bool>("frozen");
  QTest::newRow("live screen") << false;
  QTest::newRow("frozen screen") << true;
}

void CaptureWindowTest::escapeCancelsTheGrab() {
  QFETCH(bool, frozen);
  ScriptedUi ui;
  ui.screen = patternScreen(100, 100);
  ui.pointer = {50, 50};
  TForm2 form;
  openLikeTheMainWindow(form);
  form.setCaptureBitmap(filled(4, 4, rgb(9, 9, 9)));
  // With a frozen screen set, the grab surface is a FrozenScreenView rather than the focus frame
  // overlay.
  if (frozen) form.setFrozenScreen(FrozenScreen{patternScreen(100, 100), Rect{0, 0, 100, 100}});
  form.show();
  form.SpeedButton4MouseDown();
  // One tick runs before the Escape key is sent to the grab surface.
  form.Timer2Timer();
  QWidget* surface = form.grabSurface();
  QVERIFY(surface);
  QCOMPARE(frozenViewOf(form) != nullptr, frozen);
  // Escape ends the grab without a cut. The timer stops, the form returns, the 4 x 4 capture
  // stays, no message appears and the cursor is restored.
  QTest::keyClick(surface, Qt::Key_Escape);
  QVERIFY(!form.grabbing());
  QVERIFY(!control<QTimer>(form, "Timer2")->isActive());
  QVERIFY(form.isVisible());
  QCOMPARE(form.captureBitmap().width(), 4);
  QVERIFY(ui.messages.empty());
  QVERIFY(!QGuiApplication::overrideCursor());
}

// Reading the screen fails at the press itself. No grab starts, the form never hides, one message
// reports it, and the earlier capture is kept.
void CaptureWindowTest::unreadableScreenSaysSo() {
  BlindUi ui;
  TForm2 form;
  openLikeTheMainWindow(form);
  form.setCaptureBitmap(filled(4, 4, rgb(9, 9, 9)));
  form.show();
  form.SpeedButton4MouseDown();
  QVERIFY(!form.grabbing());
  QVERIFY(form.isVisible());
  QCOMPARE(ui.messages.size(), size_t(1));
  QVERIFY(ui.messages[0].find("cannot be read") != std::string::npos);
  QCOMPARE(form.captureBitmap().pixel(0, 0), rgb(9, 9, 9));
}

void CaptureWindowTest::barAtZeroGivesEmptyPicture() {
  ScriptedUi ui;
  ui.screen = patternScreen(64, 64);
  TForm2 form;
  openLikeTheMainWindow(form);
  // Width=Height is still checked from the opening, so a width of 0 brings the height to 0 as
  // well.
  control<QSlider>(form, "TrackBar1")->setValue(0);
  QCOMPARE(form.areaWidth(), 0);
  QCOMPARE(form.areaHeight(), 0);
  QVERIFY(picture(form).empty());
  QCOMPARE(control<PictureBox>(form, "Image1")->size(), QSize(0, 0));
  QCOMPARE(control<QComboBox>(form, "ComboBox1")->currentText(), QString("0x0"));
  form.SpeedButton4MouseDown();
  form.Timer2Timer();
  // A full grab with an empty area still produces an empty capture.
  form.SpeedButton4MouseUp();
  QVERIFY(form.captureBitmap().empty());
  QVERIFY(picture(form).empty());
}

void CaptureWindowTest::saveForcesBmpWith32Bits() {
  QTemporaryDir dir;
  ScriptedUi ui;
  ui.clipboard = patternScreen(40, 30);
  TForm2 form;
  openLikeTheMainWindow(form);
  form.suiButton5Click();
  const std::string chosen = dir.filePath("shot.png").toStdString();
  // Each saveResults entry answers one save dialog, taken in turn.
  ui.saveResults.push_back({true, chosen, 1});
  form.BitBtn3Click();
  QCOMPARE(ui.saveRequests.size(), size_t(1));
  QCOMPARE(ui.saveRequests[0].filter, std::string("Bitmap|*.bmp"));
  // The chosen ".png" name is not used; the file is written as shot.bmp, in BMP with 32 bits per
  // pixel.
  QVERIFY(!QFile::exists(QString::fromStdString(chosen)));
  const BmpResult read = readBmpFile(dir.filePath("shot.bmp").toStdString());
  QVERIFY(read.bitmap);
  QCOMPARE(read.bitmap->bits(), 32);
  QCOMPARE(read.bitmap->width(), 40);
  QCOMPARE(read.bitmap->height(), 30);
  QVERIFY(showsScreenAt(*read.bitmap, 0, 0));
  QCOMPARE(picture(form).bits(), 32);
  QVERIFY(ui.messages.empty());

  // A name without extension gets ".bmp"; a cancelled dialog writes nothing.
  ui.saveResults.push_back({true, dir.filePath("plain").toStdString(), 1});
  form.BitBtn3Click();
  QVERIFY(QFile::exists(dir.filePath("plain.bmp")));
  // No scripted answer is left for this click, which acts as a cancelled dialog. Only shot.bmp and
  // plain.bmp exist afterwards.
  form.BitBtn3Click();
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// photo.png typed in the dialog writes photo.bmp: an existing photo.bmp is replaced only when the
// user says so, and never when it is read-only.
void CaptureWindowTest::saveAsksBeforeReplacingAndKeepsReadOnlyFiles() {
  QTemporaryDir dir;
  ScriptedUi ui;
  ui.clipboard = patternScreen(20, 10);
  TForm2 form;
  openLikeTheMainWindow(form);
  form.suiButton5Click();
  const std::string bmp = dir.filePath("photo.bmp").toStdString();
  const std::string typed = dir.filePath("photo.png").toStdString();
  QFile old(QString::fromStdString(bmp));
  QVERIFY(old.open(QIODevice::WriteOnly));
  old.write("old");
  old.close();
  auto content = [&] {
    QFile f(QString::fromStdString(bmp));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };

  // Two dialog answers are queued, and the overwrite question is answered No, then Yes.
  ui.saveResults = {{true, typed, 1}, {true, typed, 1}};
  ui.answers = {Answer::No, Answer::Yes};
  // The first click is answered No, so the old bytes stay.
  form.BitBtn3Click();
  QCOMPARE(ui.questions.size(), size_t(1));
  QCOMPARE(ui.questions[0].caption, std::string("Overwrite"));
  QCOMPARE(ui.questions[0].text, "File\n" + bmp + "\nhas existed. \nDo you want to overwrite it?");
  QCOMPARE(ui.questions[0].buttons, Buttons::YesNo);
  QCOMPARE(content(), QByteArray("old"));
  // The second click is answered Yes, so photo.bmp becomes a readable BMP.
  form.BitBtn3Click();
  QCOMPARE(ui.questions.size(), size_t(2));
  QVERIFY(readBmpFile(bmp).bitmap);

  const QByteArray written = content();
  // Once the file is read-only, the next save asks no question (the count stays at 2). It reports
  // that it cannot write and leaves the file and photo.png untouched.
  QVERIFY(QFile::setPermissions(QString::fromStdString(bmp),
                                QFileDevice::ReadOwner | QFileDevice::ReadGroup));
  ui.saveResults = {{true, typed, 1}};
  form.BitBtn3Click();
  QCOMPARE(ui.questions.size(), size_t(2));
  QCOMPARE(ui.messages, std::vector<std::string>{"Can not write file " + bmp});
  QCOMPARE(content(), written);
  QVERIFY(!QFile::exists(QString::fromStdString(typed)));
}

void CaptureWindowTest::copyToClipboard() {
  ScriptedUi ui;
  ui.clipboard = patternScreen(20, 10);
  TForm2 form;
  openLikeTheMainWindow(form);
  form.suiButton5Click();
  // The clipboard is emptied first, so what is found there afterwards can only come from the copy.
  ui.clipboard.reset();
  form.BitBtn2Click();
  QCOMPARE(ui.messages, std::vector<std::string>{"Image have copied to clipboard!"});
  QVERIFY(ui.clipboard);
  QCOMPARE(ui.clipboard->width(), 20);
  QCOMPARE(ui.clipboard->height(), 10);
  QVERIFY(showsScreenAt(*ui.clipboard, 0, 0));
}

void CaptureWindowTest::okAndCancelResults() {
  ScriptedUi ui;
  TForm2 form;
  // Ok sets the result to 1 and Cancel sets it to -1. No modal run is needed to see this.
  form.BitBtn4Click();
  QCOMPARE(form.result(), 1);
  form.BitBtn5Click();
  QCOMPARE(form.result(), -1);
}

void CaptureWindowTest::modalLoopSurvivesTheGrab() {
  // Hiding during a grab must not end the modal run; only "Ok" or "Cancel" does.
  ScriptedUi ui;
  ui.screen = patternScreen(200, 200);
  ui.pointer = {100, 100};
  TForm2 form;
  openLikeTheMainWindow(form);
  bool hiddenDuringGrab = false;
  // The chained single-shot timers run inside exec's modal loop. They press, wait 250 ms so the
  // 100 ms timer ticks at least once, release, and then press Ok.
  QTimer::singleShot(0, &form, [&] {
    form.SpeedButton4MouseDown();
    hiddenDuringGrab = !form.isVisible();
    QTimer::singleShot(250, &form, [&] {  // a couple of real timer ticks
      form.SpeedButton4MouseUp();
      QTimer::singleShot(0, &form, [&] { form.BitBtn4Click(); });
    });
  });
  // exec returns 1 from Ok, even though the form was hidden in the middle of the run.
  QCOMPARE(form.exec(), 1);
  QVERIFY(hiddenDuringGrab);
  QCOMPARE(form.lastCursorPos(), (Point{100, 100}));
  // The area is centred on (100, 100), so 48 / 2 gives a left and top of 76.
  QVERIFY(showsScreenAt(form.captureBitmap(), 76, 76));
}

void CaptureWindowTest::frozenScreenGrabHasExactSize() {
  // A 2x desktop: the picture has twice the pixels of the 320 x 240 desktop it shows.
  ScriptedUi ui;
  const Bitmap small = patternScreen(320, 240);
  Bitmap doubled(640, 480, PixelFormat::Pf32);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) doubled.setPixel(x, y, small.pixel(x / 2, y / 2));
  TForm2 form;
  openLikeTheMainWindow(form);
  // The 640 x 480 picture covers the 320 x 240 desktop rectangle, so each desktop pixel spans 2 x
  // 2 picture pixels.
  form.setFrozenScreen(FrozenScreen{doubled, Rect{0, 0, 320, 240}});

  form.SpeedButton4MouseDown();
  QVERIFY(frozenViewOf(form));
  QVERIFY(!overlayOf(form));
  // The button of the press may come up over the view before the frame is there: not the end.
  QTest::mouseRelease(frozenViewOf(form), Qt::LeftButton);
  QVERIFY(form.grabbing());
  ui.pointer = {100, 80};
  form.Timer2Timer();
  QVERIFY(frozenViewOf(form)->frameVisible());
  // The frame is in desktop pixels: 100 - 24 = 76 and 80 - 24 = 56, minus one for the frame,
  // running to 76 + 48 and 56 + 48.
  QCOMPARE(frozenViewOf(form)->frame(), (Rect{75, 55, 124, 104}));
  QTest::mouseClick(frozenViewOf(form), Qt::LeftButton);
  QVERIFY(!form.grabbing());
  QCOMPARE(form.captureBitmap().width(), 48);
  QCOMPARE(form.captureBitmap().height(), 48);
  // The cut is 48 x 48 desktop pixels, not 96 x 96 picture pixels. It matches the small pattern at
  // (76, 56).
  QVERIFY(showsScreenAt(form.captureBitmap(), 76, 56));
  QVERIFY(form.frozenScreen());  // a picture given by the caller stays for the next grab
}

void CaptureWindowTest::frozenAreaOffThePicture() {
  const FrozenScreen screen{patternScreen(100, 100), Rect{0, 0, 100, 100}};
  // The 20 x 10 cut spans desktop x 90..109 and y -5..4. Cut pixel (9, 5) is desktop (99, 0),
  // while (10, 5) and (0, 0) fall off the desktop and get alpha 0.
  const auto cut = grabFrozenArea(screen, Rect{90, -5, 110, 5});
  QVERIFY(cut);
  QCOMPARE(cut->width(), 20);
  QCOMPARE(cut->height(), 10);
  QCOMPARE(cut->alpha(0, 0), 0);   // above the desktop: not delivered
  QCOMPARE(cut->alpha(10, 5), 0);  // right of it
  QCOMPARE(cut->alpha(9, 5), 255);
  QCOMPARE(cut->pixel(9, 5), screenColour(99, 0));
  // A picture with fewer pixels than the desktop: the corner still comes from its last pixel.
  const FrozenScreen coarse{patternScreen(100, 100), Rect{0, 0, 300, 300}};
  const auto corner = grabFrozenArea(coarse, Rect{299, 299, 300, 300});
  QVERIFY(corner);
  QCOMPARE(corner->pixel(0, 0), screenColour(99, 99));
  QCOMPARE(corner->alpha(0, 0), 255);
  // A negative width and an empty frozen screen both give no cut.
  QVERIFY(!grabFrozenArea(screen, Rect{0, 0, -1, 4}));
  QVERIFY(!grabFrozenArea(FrozenScreen{}, Rect{0, 0, 4, 4}));
}

void CaptureWindowTest::portalResponse_data() {
  QTest::addColumn<uint>("response");
  QTest::addColumn<QVariantMap>("results");
  QTest::addColumn<QString>("file");
  // Portal response 0 means success, 1 a cancel and 2 another failure. Only a success whose "uri"
  // is a local file URL yields a path, percent-decoded ("%20" becomes a space).
  const QVariantMap good{{"uri", "file:///home/u/Pictures/Screenshot%20one.png"}};
  QTest::newRow("success") << 0u << good << "/home/u/Pictures/Screenshot one.png";
  QTest::newRow("cancelled") << 1u << good << "";
  QTest::newRow("failed") << 2u << QVariantMap{} << "";
  QTest::newRow("no uri") << 0u << QVariantMap{{"other", 1}} << "";
  QTest::newRow("not a local file") << 0u << QVariantMap{{"uri", "https://x/y.png"}} << "";
  QTest::newRow("empty uri") << 0u << QVariantMap{{"uri", ""}} << "";
}

void CaptureWindowTest::portalResponse() {
  QFETCH(uint, response);
  QFETCH(QVariantMap, results);
  QFETCH(QString, file);
  const auto got = screenshotFileFromResponse(response, results);
  // value_or turns "no file" into an empty string, so one column covers both outcomes.
  QCOMPARE(got.value_or(QString()), file);
}

void CaptureWindowTest::portalRequestPath() {
  // The sender name ":1.42" loses its colon and has its dot turned into "_", and the token is
  // appended to the request path.
  QCOMPARE(quorlen::portalRequestPath(":1.42", "tok7"),
           QString("/org/freedesktop/portal/desktop/request/1_42/tok7"));
  // The screenshot file becomes the frozen picture of the desktop.
  QTemporaryDir dir;
  const QString png = dir.filePath("shot.png");
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(qRgb(10, 20, 30));
  QVERIFY(image.save(png));
  // The file's picture is kept at its own 8 x 6 size, even though the desktop rectangle is 4 x 3.
  // A missing file gives no frozen screen.
  const auto frozen = frozenScreenFromFile(png, Rect{0, 0, 4, 3});
  QVERIFY(frozen);
  QCOMPARE(frozen->picture.width(), 8);
  QCOMPARE(frozen->picture.pixel(7, 5), rgb(10, 20, 30));
  QVERIFY(!frozenScreenFromFile(dir.filePath("missing.png"), Rect{0, 0, 4, 3}));
}

// QTEST_MAIN creates the application and runs every private slot. The .moc include supplies the
// meta-object code for the Q_OBJECT class declared in this file.
QTEST_MAIN(CaptureWindowTest)
#include "capture_window_test.moc"
