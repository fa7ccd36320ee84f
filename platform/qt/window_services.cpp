/*
 * Keeps the process-wide window services pointer: the first windowServices() call without one
 * installs a static Qt implementation, and each setter call also sets ui().
 */
#include "platform/qt/window_services.h"

#include "platform/qt/qt_ui_services.h"

namespace quorlen {
namespace {
WindowServices* g_windowServices = nullptr;
}

WindowServices& windowServices() {
  if (!g_windowServices) {
    static QtUiServices qtServices;
    setWindowServices(&qtServices);
  }
  return *g_windowServices;
}

WindowServices* windowServicesOrNull() { return g_windowServices; }

void setWindowServices(WindowServices* services) {
  g_windowServices = services;
  setUi(services);
}

}  // namespace quorlen
