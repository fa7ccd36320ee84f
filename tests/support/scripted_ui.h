#pragma once
// Scripted UI services for window tests: answers come from queues filled by the test, every text
// shown is recorded in order. An empty queue gives the "cancel" answer.
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/window_services.h"

namespace quorlen::test {

struct QuestionRecord {
  std::string caption, text;
  Buttons buttons = Buttons::Ok;
  MessageIcon icon = MessageIcon::None;
};

class ScriptedUi : public WindowServices {
 public:
  ScriptedUi();            // installs itself as the process's services
  ~ScriptedUi() override;  // restores the previous ones

  // Recorded.
  std::vector<std::string> messages;
  std::vector<QuestionRecord> questions;
  std::vector<FileDialogRequest> openRequests, saveRequests;
  std::vector<Color> colorRequests;
  std::vector<std::string> openedUrls;
  bool desktopOpensUrls = true;  // what openUrl answers: false as on a desktop without a browser
  std::vector<Point> clicks;     // pointer positions of clickAtPointer()
  std::vector<std::string> modalWindows;  // objectName() of each window run modally

  // Scripted.
  std::deque<Answer> answers;                             // empty: Cancel (or No for Yes/No boxes)
  std::deque<FileDialogResult> openResults, saveResults;  // empty: cancelled
  std::deque<std::optional<Color>> colours;               // empty: cancelled
  // Each modal window runs the next callback (which may drive the window and must return the
  // modal result); empty: result 2 (cancel).
  std::deque<std::function<int(QDialog&)>> modalScripts;
  Point pointer{0, 0};
  std::function<void(Point)> onClick;  // called by clickAtPointer()
  Bitmap screen;                       // the "screen": 32-bit, origin (0, 0)
  std::optional<Bitmap> clipboard;

  void showMessage(const std::string& text) override;
  Answer question(const std::string& caption, const std::string& text, Buttons buttons,
                  MessageIcon icon) override;
  FileDialogResult openFileDialog(const FileDialogRequest& request) override;
  FileDialogResult saveFileDialog(const FileDialogRequest& request) override;
  std::optional<Color> chooseColor(Color initial) override;
  bool openUrl(const std::string& urlOrPath) override;
  Point pointerPosition() override;
  void setPointerPosition(Point p) override;
  void clickAtPointer() override;
  Color screenPixel(Point p) override;
  std::optional<Bitmap> grabScreen(Rect r) override;
  std::optional<Bitmap> clipboardBitmap() override;
  bool setClipboardBitmap(const Bitmap& bitmap) override;
  int runModal(QDialog& dialog) override;

 private:
  WindowServices* previous_ = nullptr;
};

}  // namespace quorlen::test
