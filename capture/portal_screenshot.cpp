/*
 * Asks the desktop portal's Screenshot interface over the session bus for a whole-screen picture
 * and reports the file it wrote. request() subscribes to the Response signal on the request path
 * it expects, sends the call asynchronously, moves the subscription if the reply names another
 * path, and starts a timeout. The response, a call error or the timeout then reach finish, which
 * acts once: it records error (fileName and cancelled are set by a response), drops the
 * subscription and emits finished. The free functions decide whether the portal is needed, turn a
 * response into a local path, build the request path and load the file as a FrozenScreen.
 */
#include "capture/portal_screenshot.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrl>

namespace quorlen {
namespace {
const char* const kService = "org.freedesktop.portal.Desktop";
const char* const kPath = "/org/freedesktop/portal/desktop";
const char* const kInterface = "org.freedesktop.portal.Screenshot";
const char* const kRequestInterface = "org.freedesktop.portal.Request";
// The portal may ask the user; give up after this long.
constexpr int kTimeoutMs = 60000;
}  // namespace

bool screenNeedsPortal() {
  // QUORLEN_SCREEN_PORTAL=1 or 0 overrides the guess, for desktops it gets wrong.
  const QByteArray forced = qgetenv("QUORLEN_SCREEN_PORTAL");
  // An override of exactly 1 or 0 wins; any other value falls back to the guess from the platform.
  if (forced == "1") return true;
  if (forced == "0") return false;
  if (QGuiApplication::platformName() == QLatin1String("wayland")) return true;
  // An X11 connection inside a Wayland session, as under XWayland, also needs the portal.
  return QGuiApplication::platformName() == QLatin1String("xcb") &&
         qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

std::optional<QString> screenshotFileFromResponse(uint response, const QVariantMap& results) {
  // Only response 0 can yield a file; onResponse treats 1 as a cancel.
  if (response != 0) return std::nullopt;
  const auto it = results.constFind(QStringLiteral("uri"));
  if (it == results.constEnd()) return std::nullopt;
  const QUrl url(it->toString());
  // Only a valid file URL is accepted; remote or malformed URIs give no file.
  if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
  const QString path = url.toLocalFile();
  if (path.isEmpty()) return std::nullopt;
  return path;
}

QString portalRequestPath(const QString& uniqueName, const QString& token) {
  QString sender = uniqueName;
  // For example, unique name ":1.42" becomes "1_42", giving the path .../request/1_42/ followed by
  // the token.
  if (sender.startsWith(QLatin1Char(':'))) sender.remove(0, 1);
  sender.replace(QLatin1Char('.'), QLatin1Char('_'));
  return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

std::optional<FrozenScreen> frozenScreenFromFile(const QString& path, Rect geometry) {
  // Checked before reading the file: a geometry without area could not map picture pixels to
  // desktop pixels.
  if (geometry.width() <= 0 || geometry.height() <= 0) return std::nullopt;
  QImageReader reader(path);
  // Applies the orientation stored in the image file, so the picture is read upright.
  reader.setAutoTransform(true);
  const QImage image = reader.read();
  if (image.isNull()) return std::nullopt;
  FrozenScreen screen{bitmapOfImage(image), geometry};
  if (screen.picture.empty()) return std::nullopt;
  return screen;
}

PortalScreenshot::PortalScreenshot(QObject* parent) : QObject(parent) {}

bool PortalScreenshot::request() {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    // finish runs here as well, so finished is emitted even when request returns false.
    finish(QStringLiteral("no session bus"));
    return false;
  }
  const QString token =
      QStringLiteral("quorlen%1").arg(QRandomGenerator::global()->generate() & 0x7fffffff);
  requestPath_ = portalRequestPath(bus.baseService(), token);
  // Listen before asking, so a quick answer is not missed.
  bus.connect(QString::fromLatin1(kService), requestPath_, QString::fromLatin1(kRequestInterface),
              QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));

  QDBusMessage call =
      QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                     QString::fromLatin1(kInterface), QStringLiteral("Screenshot"));
  // handle_token must match the token in requestPath_ for the subscription made above to hear the
  // answer; interactive false asks for no selection dialog.
  QVariantMap options{{QStringLiteral("handle_token"), token},
                      {QStringLiteral("interactive"), false},
                      {QStringLiteral("modal"), true}};
  // The empty string stands for no parent window, followed by the options.
  call << QString() << options;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
    // The reply carries the request path the portal actually uses.
    QDBusPendingReply<QDBusObjectPath> reply = *w;
    w->deleteLater();
    if (reply.isError()) {
      finish(reply.error().message());
      return;
    }
    // Older portals choose the request path themselves.
    const QString path = reply.value().path();
    // When the returned path differs, the subscription is moved to it; otherwise the Response
    // would never arrive and only the timeout would end the request.
    if (path != requestPath_) {
      QDBusConnection session = QDBusConnection::sessionBus();
      session.disconnect(QString::fromLatin1(kService), requestPath_,
                         QString::fromLatin1(kRequestInterface), QStringLiteral("Response"), this,
                         SLOT(onResponse(uint, QVariantMap)));
      requestPath_ = path;
      session.connect(QString::fromLatin1(kService), requestPath_,
                      QString::fromLatin1(kRequestInterface), QStringLiteral("Response"), this,
                      SLOT(onResponse(uint, QVariantMap)));
    }
  });
  // The timer is not stopped by an answer; after an earlier ending finish ignores it.
  QTimer::singleShot(kTimeoutMs, this, [this] { finish(QStringLiteral("no answer")); });
  return true;
}

void PortalScreenshot::onResponse(uint response, const QVariantMap& results) {
  fileName = screenshotFileFromResponse(response, results);
  // A cancel ends with an empty error, like a success, but with no fileName.
  cancelled = response == 1;
  // Success without a usable file, or any code other than 0 and 1, is reported as a refusal.
  finish(fileName || cancelled ? QString() : QStringLiteral("the portal refused the screenshot"));
}

void PortalScreenshot::finish(const QString& why) {
  // After the first ending, a later response, call error or timeout changes nothing and emits
  // nothing.
  if (done_) return;
  done_ = true;
  error = why;
  // requestPath_ is empty only when the session bus was not connected, so there is no subscription
  // to drop.
  if (!requestPath_.isEmpty())
    QDBusConnection::sessionBus().disconnect(
        QString::fromLatin1(kService), requestPath_, QString::fromLatin1(kRequestInterface),
        QStringLiteral("Response"), this, SLOT(onResponse(uint, QVariantMap)));
  emit finished();
}

}  // namespace quorlen
