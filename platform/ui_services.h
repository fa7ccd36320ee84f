#pragma once
// The UI-services seam: every modal interaction and every contact with the desktop goes through
// this interface. The windows use a Qt implementation, quorlen-cli a console one, and the tests a
// scripted double that answers in order and records the exact texts shown.
#include <optional>
#include <string>

#include "platform/bitmap.h"
#include "platform/color.h"

namespace quorlen {

enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };
enum class MessageIcon { None, Information, Question, Warning, Error };

struct FileDialogRequest {
  std::string title;       // window title ("" = the platform's default)
  std::string filter;      // "Desc|*.a;*.b|Desc2|*.c" as the windows define it
  int filterIndex = 1;     // 1-based
  std::string defaultExt;  // ".ico" or ""
  std::string fileName;    // preset file name
};

struct FileDialogResult {
  bool accepted = false;
  std::string fileName;
  int filterIndex = 1;  // 1-based index the user left selected
};

class UiServices {
 public:
  virtual ~UiServices() = default;

  // Plain message box with an OK button and the application's title ("Quorlen").
  virtual void showMessage(const std::string& text) = 0;
  // Question box with an explicit caption, buttons and icon.
  virtual Answer question(const std::string& caption, const std::string& text, Buttons buttons,
                          MessageIcon icon) = 0;
  virtual FileDialogResult openFileDialog(const FileDialogRequest& request) = 0;
  virtual FileDialogResult saveFileDialog(const FileDialogRequest& request) = 0;
  // Colour dialog preset to `initial`; empty when cancelled.
  virtual std::optional<Color> chooseColor(Color initial) = 0;
  // The desktop's "open" on a web address or a local file path; false when the desktop could
  // not open it (no browser or viewer, no desktop at all).
  virtual bool openUrl(const std::string& urlOrPath) = 0;

  // Pointer and screen, in global device-independent pixels.
  virtual Point pointerPosition() = 0;
  virtual void setPointerPosition(Point p) = 0;
  // A left press and release at the pointer's position, delivered to what lies under it.
  virtual void clickAtPointer() = 0;
  virtual Color screenPixel(Point p) = 0;
  // The screen area r (device-independent pixels) at exactly r.width() x r.height() pixels,
  // 32-bit; empty when the screen cannot be read.
  virtual std::optional<Bitmap> grabScreen(Rect r) = 0;

  virtual std::optional<Bitmap> clipboardBitmap() = 0;
  virtual bool setClipboardBitmap(const Bitmap& bitmap) = 0;
};

// The process's services. Set once by main() (or a test) before any window is made.
UiServices& ui();
void setUi(UiServices* services);

// Services for programs without windows: messages go to stderr, questions answer No / Cancel,
// dialogs are cancelled, the pointer and the screen are not available.
class ConsoleUiServices : public UiServices {
 public:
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
};

}  // namespace quorlen
