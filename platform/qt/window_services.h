#pragma once
// The window side of the UI-services seam: running a window modally. The Qt implementation calls
// QDialog::exec(); the test double runs a test's callback on the window instead.
#include "platform/ui_services.h"

class QDialog;

namespace quorlen {

class WindowServices : public UiServices {
 public:
  // Runs `dialog` modally and returns its result code (1 = OK).
  virtual int runModal(QDialog& dialog) = 0;
};

// The process's window services; setting them also sets ui().
WindowServices& windowServices();
void setWindowServices(WindowServices* services);
// The services set so far, or null.
WindowServices* windowServicesOrNull();

}  // namespace quorlen
