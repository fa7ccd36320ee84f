#include "app/application.h"

#include <exception>
#include <string>

#include "platform/qt/window_services.h"

namespace quorlen {

QuorlenApplication::QuorlenApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Quorlen"));
  setApplicationDisplayName(QStringLiteral("Quorlen"));
  // Lets the desktop match the windows to the menu entry and its icon.
  setDesktopFileName(QStringLiteral("org.quorlen.Quorlen"));
}

void showEscapedException(const char* text) {
  // A failure while showing the failure must not escape again.
  try {
    ui().showMessage(text ? std::string(text) : std::string());
  } catch (...) {
  }
}

bool QuorlenApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    showEscapedException(e.what());
  } catch (...) {
    showEscapedException("");
  }
  return false;
}

}  // namespace quorlen
