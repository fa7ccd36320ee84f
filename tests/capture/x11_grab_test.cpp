// The screen grab and a whole capture on a real X server: starts its own Xvfb, which picks a free
// display, shows a window painted with a known pattern and finds the pattern in what is grabbed.
// Skips when Xvfb is not installed.
#include <QApplication>
#include <QCheckBox>
#include <QSlider>
#include <QToolButton>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>
#include <QtTest>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>

#include "capture/SelectArea.h"
#include "tests/capture/capture_faces.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/qt/screen_capture.h"
#include "platform/qt/window_services.h"

using namespace quorlen;
using quorlen::test::control;
using quorlen::test::frozenViewOf;
using quorlen::test::overlayOf;
using quorlen::test::picture;

namespace {

// The pattern: a 2-pixel checker of two colours in the left half, plain blue in the right.
QColor patternAt(int x, int y) {
  if (x >= 60) return QColor(0, 0, 255);
  return ((x / 2 + y / 2) & 1) ? QColor(250, 200, 0) : QColor(20, 120, 40);
}

class PatternWindow : public QWidget {
 public:
  PatternWindow()
      : QWidget(nullptr, Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                             Qt::WindowStaysOnTopHint) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    for (int y = 0; y < height(); ++y)
      for (int x = 0; x < width(); ++x) p.fillRect(x, y, 1, 1, patternAt(x, y));
  }
};

bool matchesPattern(const Bitmap& b, int offsetX, int offsetY, QString* why) {
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) {
      const QColor want = patternAt(x + offsetX, y + offsetY);
      const Color got = b.pixel(x, y);
      if (redOf(got) != want.red() || greenOf(got) != want.green() || blueOf(got) != want.blue()) {
        *why = QString("pixel %1,%2 is %3 %4 %5")
                   .arg(x)
                   .arg(y)
                   .arg(redOf(got))
                   .arg(greenOf(got))
                   .arg(blueOf(got));
        return false;
      }
    }
  return true;
}

void waitForPaint(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
}

// Reads the display number Xvfb writes to its -displayfd pipe ("87\n"); -1 when none arrives
// within `timeoutMs` or the server ends first.
int readDisplayNumber(int fd, int timeoutMs) {
  std::string text;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    const int left = int(timeoutMs - clock.elapsed());
    if (::poll(&p, 1, left > 0 ? left : 0) <= 0) break;
    char buf[32];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, size_t(n));
    if (text.find('\n') != std::string::npos) break;
  }
  if (text.empty() || text.size() > 8 ||
      text.find_first_not_of("0123456789\n") != std::string::npos)
    return -1;
  return std::atoi(text.c_str());
}

}  // namespace

class X11GrabTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    static QtUiServices services;
    setWindowServices(&services);
    window_ = std::make_unique<PatternWindow>();
    window_->setGeometry(100, 80, 120, 90);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    waitForPaint(300);
    const QByteArray scale = qgetenv("QT_SCALE_FACTOR");
    if (!scale.isEmpty()) QCOMPARE(window_->devicePixelRatio(), scale.toDouble());
  }

  void grabFindsThePattern() {
    const auto shot = grabScreenArea(Rect{110, 85, 110 + 40, 85 + 30});
    QVERIFY(shot);
    QCOMPARE(shot->width(), 40);
    QCOMPARE(shot->height(), 30);
    QCOMPARE(shot->bits(), 32);
    QString why;
    QVERIFY2(matchesPattern(*shot, 10, 5, &why), qPrintable(why));
    const auto pixel = readScreenPixel(Point{100 + 70, 80 + 10});
    QVERIFY(pixel);
    QCOMPARE(*pixel, rgb(0, 0, 255));
  }

  void captureWindowGrabsWithoutItsFrame() {
    // The whole grab on the real screen: the pointer over the pattern, real timer ticks with the
    // overlay frame drawn, then the release. The frame must not show in the picture.
    TForm2 form;
    control<QCheckBox>(form, "CheckBox2")->setChecked(true);
    control<QSlider>(form, "TrackBar1")->setValue(40);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCursor::setPos(100 + 30, 80 + 40);
    waitForPaint(100);
    form.SpeedButton4MouseDown();
    QVERIFY(form.grabbing());
    waitForPaint(350);
    QCOMPARE(form.lastCursorPos(), (Point{130, 120}));
    QVERIFY(overlayOf(form) && overlayOf(form)->isVisible());
    form.SpeedButton4MouseUp();
    QCOMPARE(form.captureBitmap().width(), 40);
    QString why;
    QVERIFY2(matchesPattern(form.captureBitmap(), 10, 20, &why), qPrintable(why));
    QVERIFY(form.isVisible());
  }

  void realMouseDragOverTheScreen() {
    // Real X input: press on the cross, the window hides, the pointer moves and is released
    // where none of our windows lies; the release must still end the grab.
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xdotool.isEmpty()) QSKIP("xdotool is not installed");
    if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) QSKIP("xdotool moves in device pixels");
    auto xdo = [&](const QStringList& args) { QCOMPARE(QProcess::execute(xdotool, args), 0); };
    TForm2 form;
    control<QCheckBox>(form, "CheckBox2")->setChecked(false);
    control<QSlider>(form, "TrackBar1")->setValue(30);
    control<QSlider>(form, "TrackBar2")->setValue(20);
    form.move(140, 120);  // over part of the pattern, which must repaint once it hides
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    waitForPaint(200);
    auto* crossButton = control<QToolButton>(form, "SpeedButton4");
    const QPoint cross = crossButton->mapToGlobal(crossButton->rect().center());
    xdo({"mousemove", QString::number(cross.x()), QString::number(cross.y()), "mousedown", "1"});
    waitForPaint(200);
    QVERIFY(form.grabbing());
    QVERIFY(!form.isVisible());
    xdo({"mousemove", "150", "130"});
    waitForPaint(350);
    QCOMPARE(form.lastCursorPos(), (Point{150, 130}));
    QCOMPARE(overlayOf(form)->frame(), (Rect{134, 119, 165, 140}));
    xdo({"mousemove", "600", "30"});  // the bare desktop
    waitForPaint(350);
    QCOMPARE(form.lastCursorPos(), (Point{600, 30}));
    xdo({"mouseup", "1"});
    for (int i = 0; i < 50 && form.grabbing(); ++i) waitForPaint(20);
    QVERIFY(!form.grabbing());
    QVERIFY(form.isVisible());
    QCOMPARE(form.captureBitmap().width(), 30);
    QCOMPARE(form.captureBitmap().height(), 20);
    const auto now = grabScreenArea(Rect{585, 20, 615, 40});
    QVERIFY(now);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) QCOMPARE(form.captureBitmap().pixel(x, y), now->pixel(x, y));
  }

  void cleanupTestCase() { window_.reset(); }

 private:
  std::unique_ptr<PatternWindow> window_;
};

int main(int argc, char** argv) {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  if (xvfb.isEmpty()) {
    std::printf("SKIP: Xvfb is not installed\n");
    return 0;
  }
  // Xvfb picks the display itself and tells us which: it takes the first number whose lock file
  // it can create (an atomic step), so tests started side by side never share or reuse a server.
  // The number arrives on a pipe once the server accepts connections.
  int ready[2];
  if (::pipe(ready) != 0) {
    std::printf("SKIP: no pipe for Xvfb\n");
    return 0;
  }
  QProcess server;
  // The server goes when this process goes, even when a test crashes: it ends with its last
  // client (-terminate) and with its parent.
  const int readEnd = ready[0];
  server.setChildProcessModifier([readEnd] {
    ::close(readEnd);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
  });
  server.start(xvfb, {"-displayfd", QString::number(ready[1]), "-screen", "0", "1280x960x24",
                      "-nolisten", "tcp", "-terminate"});
  ::close(ready[1]);
  if (!server.waitForStarted(5000)) {
    ::close(ready[0]);
    std::printf("SKIP: Xvfb did not start\n");
    return 0;
  }
  const int display = readDisplayNumber(ready[0], 20000);
  ::close(ready[0]);
  if (display < 0) {
    std::printf("SKIP: Xvfb did not report a display\n");
    return 0;
  }
  qputenv("DISPLAY", QByteArray(":") + QByteArray::number(display));
  qputenv("QT_QPA_PLATFORM", "xcb");
  qunsetenv("WAYLAND_DISPLAY");
  qunsetenv("XDG_SESSION_TYPE");
  // A high-dpi run: device-independent areas must still come back at exactly their size.
  const QByteArray scale = qgetenv("QUORLEN_X11_TEST_SCALE");
  if (!scale.isEmpty()) qputenv("QT_SCALE_FACTOR", scale);
  int rc = 1;
  {
    QApplication app(argc, argv);
    X11GrabTest test;
    rc = QTest::qExec(&test, argc, argv);
  }
  server.terminate();
  server.waitForFinished(5000);
  return rc;
}

#include "x11_grab_test.moc"
