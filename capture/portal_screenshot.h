#pragma once
// The desktop portal's Screenshot request (org.freedesktop.portal.Screenshot over D-Bus), the
// one way a program on Wayland may read the screen. The portal answers with a Response signal on
// a request object; a successful answer carries the picture's file URI.
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "capture/frozen_screen.h"

namespace quorlen {

// True where a program may not read the screen directly and must ask the portal: a Wayland
// session, whether Qt talks Wayland itself or runs through XWayland. The environment variable
// QUORLEN_SCREEN_PORTAL set to 1 or 0 forces the answer.
bool screenNeedsPortal();

// The local file of a successful screenshot from the portal's Response(response, results):
// response 0 and a "file:" URI in results["uri"]. Nothing for a cancelled (1) or failed (2)
// request, a missing URI or one that is not a local file.
std::optional<QString> screenshotFileFromResponse(uint response, const QVariantMap& results);

// The object path the portal gives the request made with `token` by the connection whose unique
// name is `uniqueName` (":1.42" -> "/org/freedesktop/portal/desktop/request/1_42/<token>").
QString portalRequestPath(const QString& uniqueName, const QString& token);

// The screenshot file as the frozen picture of the desktop rectangle `geometry`.
std::optional<FrozenScreen> frozenScreenFromFile(const QString& path, Rect geometry);

// One non-interactive Screenshot request. finished() is emitted exactly once, on the GUI thread,
// after which fileName holds the picture's file or error says why there is none (empty when the
// user cancelled).
class PortalScreenshot : public QObject {
  Q_OBJECT

 public:
  explicit PortalScreenshot(QObject* parent = nullptr);
  // Sends the request; false (with finished() already emitted) when it could not be sent.
  bool request();

  std::optional<QString> fileName;
  QString error;
  bool cancelled = false;

 signals:
  void finished();

 private slots:
  void onResponse(uint response, const QVariantMap& results);

 private:
  void finish(const QString& why);
  QString requestPath_;
  bool done_ = false;
};

}  // namespace quorlen
