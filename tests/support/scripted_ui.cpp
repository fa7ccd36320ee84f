/*
 * Stands in for the window services during tests: each call logs its request in a public vector,
 * then takes the next scripted answer from the matching queue, or gives a cancelling default when
 * that queue is empty. The constructor installs the object as the process's services and the
 * destructor reinstalls the ones it found, so nested instances unwind correctly only when
 * destroyed in reverse order of creation.
 */
#include "tests/support/scripted_ui.h"

#include <QDialog>

namespace quorlen::test {

ScriptedUi::ScriptedUi() : previous_(windowServicesOrNull()) { setWindowServices(this); }
ScriptedUi::~ScriptedUi() { setWindowServices(previous_); }

void ScriptedUi::showMessage(const std::string& text) { messages.push_back(text); }

Answer ScriptedUi::question(const std::string& caption, const std::string& text, Buttons buttons,
                            MessageIcon icon) {
  questions.push_back({caption, text, buttons, icon});
  // Yes/No boxes have no Cancel button, so an empty queue answers No there and Cancel for every
  // other button set.
  if (answers.empty()) return buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
  Answer a = answers.front();
  answers.pop_front();
  return a;
}

FileDialogResult ScriptedUi::openFileDialog(const FileDialogRequest& request) {
  openRequests.push_back(request);
  // Empty queue: not accepted, no path, and the request's filter index handed back unchanged.
  if (openResults.empty()) return {false, "", request.filterIndex};
  auto r = openResults.front();
  openResults.pop_front();
  return r;
}

FileDialogResult ScriptedUi::saveFileDialog(const FileDialogRequest& request) {
  saveRequests.push_back(request);
  if (saveResults.empty()) return {false, "", request.filterIndex};
  auto r = saveResults.front();
  saveResults.pop_front();
  return r;
}

std::optional<Color> ScriptedUi::chooseColor(Color initial) {
  colorRequests.push_back(initial);
  if (colours.empty()) return std::nullopt;
  auto c = colours.front();
  colours.pop_front();
  return c;
}

bool ScriptedUi::openUrl(const std::string& urlOrPath) {
  openedUrls.push_back(urlOrPath);
  return desktopOpensUrls;
}
Point ScriptedUi::pointerPosition() { return pointer; }
void ScriptedUi::setPointerPosition(Point p) { pointer = p; }

void ScriptedUi::clickAtPointer() {
  // Recorded before the callback runs, so onClick already finds this click in clicks.
  clicks.push_back(pointer);
  if (onClick) onClick(pointer);
}

Color ScriptedUi::screenPixel(Point p) { return screen.pixel(p.x, p.y); }

std::optional<Bitmap> ScriptedUi::grabScreen(Rect r) {
  // Only a negative size gives no bitmap; a zero-sized rectangle gives an empty one.
  if (r.width() < 0 || r.height() < 0) return std::nullopt;
  Bitmap out(r.width(), r.height(), PixelFormat::Pf32);
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x) {
      int sx = r.left + x, sy = r.top + y;
      // Pixels outside the screen are left as the new bitmap holds them; those inside are copied
      // and made fully opaque.
      if (sx >= 0 && sy >= 0 && sx < screen.width() && sy < screen.height()) {
        out.setPixel(x, y, screen.pixel(sx, sy));
        out.setAlpha(x, y, 255);
      }
    }
  return out;
}

std::optional<Bitmap> ScriptedUi::clipboardBitmap() { return clipboard; }
bool ScriptedUi::setClipboardBitmap(const Bitmap& bitmap) {
  clipboard = bitmap;
  return true;
}

int ScriptedUi::runModal(QDialog& dialog) {
  modalWindows.push_back(dialog.objectName().toStdString());
  // Nothing scripted: the dialog is never driven and the result is 2, cancel.
  if (modalScripts.empty()) return 2;
  auto script = std::move(modalScripts.front());
  modalScripts.pop_front();
  return script(dialog);
}

}  // namespace quorlen::test
