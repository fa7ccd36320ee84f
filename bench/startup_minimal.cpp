// The yardstick for startup_probe: a minimal Qt Widgets program that shows one window and
// quits from the first turn of the event loop after it is shown.
#include <chrono>
#include <cstdio>

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  const auto t0 = std::chrono::steady_clock::now();
  QApplication app(argc, argv);
  QWidget window;
  window.resize(400, 300);
  window.show();
  QTimer::singleShot(0, &app, [&] {
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    std::printf("shown %d after %.2f ms\n", int(window.isVisible()), ms);
    app.quit();
  });
  return app.exec();
}
