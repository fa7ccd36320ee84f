// The desktop portal's Screenshot request against a stand-in portal on a private session bus
// (the test runs under dbus-run-session), and a whole grab on the frozen screen it returns.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include "capture/SelectArea.h"
#include "tests/capture/capture_faces.h"
#include "capture/portal_screenshot.h"
#include "tests/support/scripted_ui.h"

using namespace quorlen;
using quorlen::test::control;
using quorlen::test::frozenViewOf;
using quorlen::test::overlayOf;
using quorlen::test::picture;

namespace {

// Answers Screenshot(parent, options) the way the portal does: returns the request path made
// from the caller's name and handle_token, then emits Response on it.
class FakePortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

 public:
  explicit FakePortal(QDBusConnection bus) : bus_(bus) {}
  uint response = 0;
  QString uri;
  int requests = 0;

 public slots:
  QDBusObjectPath Screenshot(const QString&, const QVariantMap& options,
                             const QDBusMessage& message) {
    ++requests;
    const QString path =
        portalRequestPath(message.service(), options.value("handle_token").toString());
    QTimer::singleShot(20, this, [this, path] {
      QDBusMessage signal =
          QDBusMessage::createSignal(path, "org.freedesktop.portal.Request", "Response");
      QVariantMap results;
      if (!uri.isEmpty()) results.insert("uri", uri);
      signal << response << results;
      bus_.send(signal);
    });
    return QDBusObjectPath(path);
  }

 private:
  QDBusConnection bus_;
};

}  // namespace

class PortalTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!QDBusConnection::sessionBus().isConnected()) QSKIP("no session bus");
    QVERIFY(dir_.isValid());
    png_ = dir_.filePath("screen.png");
    // A 200 x 100 "desktop" whose pixels tell where they are.
    QImage image(200, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 200; ++x) image.setPixel(x, y, qRgb(x, y, 7));
    QVERIFY(image.save(png_));
  }

  void noPortalIsAFailure() {
    PortalScreenshot shot;
    QSignalSpy finished(&shot, &PortalScreenshot::finished);
    shot.request();
    QVERIFY(finished.count() == 1 || finished.wait(5000));
    QVERIFY(!shot.fileName);
    QVERIFY(!shot.cancelled);
    QVERIFY(!shot.error.isEmpty());
  }

  void answers_data() {
    QTest::addColumn<uint>("response");
    QTest::addColumn<bool>("withUri");
    QTest::addColumn<bool>("gotFile");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("success") << 0u << true << true << false;
    QTest::newRow("cancelled by the user") << 1u << false << false << true;
    QTest::newRow("refused") << 2u << false << false << false;
  }

  void answers() {
    QFETCH(uint, response);
    QFETCH(bool, withUri);
    QFETCH(bool, gotFile);
    QFETCH(bool, cancelled);
    PortalHost host;
    host.portal->response = response;
    host.portal->uri = withUri ? QUrl::fromLocalFile(png_).toString() : QString();
    PortalScreenshot shot;
    QSignalSpy finished(&shot, &PortalScreenshot::finished);
    QVERIFY(shot.request());
    QVERIFY(finished.wait(5000));
    QCOMPARE(host.portal->requests, 1);
    QCOMPARE(bool(shot.fileName), gotFile);
    if (gotFile) QCOMPARE(*shot.fileName, png_);
    QCOMPARE(shot.cancelled, cancelled);
    QCOMPARE(shot.error.isEmpty(), gotFile || cancelled);
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
  }

  void grabOnTheFrozenScreen() {
    // The whole road where the screen may not be read: the press hides the window and asks the
    // portal, the frozen picture appears full-screen, the frame follows the pointer over it and
    // the release cuts the area from the picture.
    qputenv("QUORLEN_SCREEN_PORTAL", "1");
    const Rect desk = virtualDesktopGeometry();
    QImage screen(desk.width(), desk.height(), QImage::Format_RGB32);
    for (int y = 0; y < screen.height(); ++y)
      for (int x = 0; x < screen.width(); ++x) screen.setPixel(x, y, qRgb(x & 255, y & 255, 7));
    const QString file = dir_.filePath("desktop.png");
    QVERIFY(screen.save(file));
    PortalHost host;
    host.portal->uri = QUrl::fromLocalFile(file).toString();
    test::ScriptedUi ui;
    TForm2 form;
    control<QSlider>(form, "TrackBar1")->setValue(20);
    form.show();
    form.SpeedButton4MouseDown();
    QVERIFY(form.grabbing());
    QVERIFY(!form.isVisible());
    form.SpeedButton4MouseUp();  // the release of the press itself does not end the grab
    QVERIFY(form.grabbing());
    QTRY_VERIFY_WITH_TIMEOUT(frozenViewOf(form) != nullptr, 5000);
    QCOMPARE(host.portal->requests, 1);
    QVERIFY(frozenViewOf(form)->isVisible());
    ui.pointer = {60, 40};
    form.Timer2Timer();
    form.SpeedButton4MouseUp();
    QVERIFY(!form.grabbing());
    QVERIFY(form.isVisible());
    QVERIFY(ui.messages.empty());
    QCOMPARE(form.captureBitmap().width(), 20);
    QCOMPARE(form.captureBitmap().height(), 20);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x)
        QCOMPARE(form.captureBitmap().pixel(x, y), rgb(50 + x - desk.left, 30 + y - desk.top, 7));
    QVERIFY(!form.frozenScreen());  // a portal picture serves one grab only
    qunsetenv("QUORLEN_SCREEN_PORTAL");
  }

  void portalFailureSaysSo() {
    qputenv("QUORLEN_SCREEN_PORTAL", "1");
    test::ScriptedUi ui;
    TForm2 form;
    form.show();
    form.SpeedButton4MouseDown();
    QTRY_VERIFY_WITH_TIMEOUT(!form.grabbing(), 5000);
    QVERIFY(form.isVisible());
    QCOMPARE(ui.messages.size(), size_t(1));
    QVERIFY(ui.messages[0].find("cannot be read") != std::string::npos);
    qunsetenv("QUORLEN_SCREEN_PORTAL");
  }

 private:
  // The stand-in portal on its own connection, registered for the life of a test.
  struct PortalHost {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "fakeportal");
    std::unique_ptr<FakePortal> portal = std::make_unique<FakePortal>(bus);
    PortalHost() {
      bus.registerObject("/org/freedesktop/portal/desktop", portal.get(),
                         QDBusConnection::ExportAllSlots);
      bus.registerService("org.freedesktop.portal.Desktop");
    }
    ~PortalHost() {
      bus.unregisterService("org.freedesktop.portal.Desktop");
      bus.unregisterObject("/org/freedesktop/portal/desktop");
    }
  };

  QTemporaryDir dir_;
  QString png_;
};

QTEST_MAIN(PortalTest)
#include "portal_test.moc"
