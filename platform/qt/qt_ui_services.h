#pragma once
// UI services for the real program: Qt message boxes and dialogs, QDesktopServices, the cursor,
// the screen and the clipboard.
#include "platform/qt/window_services.h"

namespace quorlen {

class QtUiServices : public WindowServices {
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
  int runModal(QDialog& dialog) override;
};

}  // namespace quorlen
