// Start-up probe: builds the application and its main window as the program's main() does,
// shows it, and quits from the first turn of the event loop after the window is shown. Timing
// the whole process (hyperfine, see compare.sh) against startup_minimal gives Quorlen's own
// start-up cost over Qt's. Prints the milliseconds from main() to the window shown.
#include <chrono>
#include <cstdio>

#include <QTimer>

#include "app/Unit1.h"
#include "app/application.h"
#include "platform/qt/window_services.h"

int main(int argc, char** argv) {
  const auto t0 = std::chrono::steady_clock::now();
  quorlen::QuorlenApplication app(argc, argv);
  quorlen::windowServices();
  quorlen::TIconConverter window;
  window.show();
  QTimer::singleShot(0, &app, [&] {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("shown %d after %.2f ms\n", int(window.isVisible()), ms);
    app.quit();
  });
  return app.exec();
}
