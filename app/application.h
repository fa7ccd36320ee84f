#pragma once
// The application object: an exception that escapes an event handler is shown in a message box
// (its what() text; an empty text for an exception of an unknown type) and the event loop goes
// on, so only the command that failed ends.
#include <QApplication>

namespace quorlen {

class QuorlenApplication : public QApplication {
  Q_OBJECT
 public:
  QuorlenApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an escaped exception's text through the UI services.
void showEscapedException(const char* text);

}  // namespace quorlen
