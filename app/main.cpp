// Quorlen: turns pictures into icons. Starts the application and its main window; the first
// command-line argument, if any, is loaded when the window is shown.
#include <exception>

#include "app/Unit1.h"
#include "app/application.h"
#include "platform/qt/window_services.h"

int main(int argc, char** argv) {
  quorlen::QuorlenApplication app(argc, argv);
  quorlen::windowServices();  // the Qt dialogs, desktop and screen for every window
  try {
    quorlen::TIconConverter window;
    window.show();
    return app.exec();
  } catch (const std::exception& e) {
    quorlen::showEscapedException(e.what());
  } catch (...) {
    quorlen::showEscapedException("");
  }
  return 1;
}
