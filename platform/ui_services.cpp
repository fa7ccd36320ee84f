/*
 * Holds the process-wide UiServices pointer and a console fallback: ui() returns the installed
 * services, else a static ConsoleUiServices whose methods write text to standard error and
 * otherwise decline, returning no, cancel, nothing or false.
 */
#include "platform/ui_services.h"

#include <iostream>

namespace quorlen {
namespace {
ConsoleUiServices& consoleServices() {
  static ConsoleUiServices s;
  return s;
}
UiServices* g_services = nullptr;
}  // namespace

UiServices& ui() { return g_services ? *g_services : consoleServices(); }
void setUi(UiServices* services) { g_services = services; }

void ConsoleUiServices::showMessage(const std::string& text) { std::cerr << text << '\n'; }
Answer ConsoleUiServices::question(const std::string&, const std::string& text, Buttons buttons,
                                   MessageIcon) {
  std::cerr << text << '\n';
  // A console cannot ask, so the answer is the refusing choice: Cancel when the buttons offer it,
  // else No.
  return buttons == Buttons::YesNoCancel ? Answer::Cancel : Answer::No;
}
// The request comes back unaccepted, with its file name and filter index unchanged.
FileDialogResult ConsoleUiServices::openFileDialog(const FileDialogRequest& r) {
  return {false, r.fileName, r.filterIndex};
}
FileDialogResult ConsoleUiServices::saveFileDialog(const FileDialogRequest& r) {
  return {false, r.fileName, r.filterIndex};
}
std::optional<Color> ConsoleUiServices::chooseColor(Color) { return std::nullopt; }
bool ConsoleUiServices::openUrl(const std::string&) { return false; }
Point ConsoleUiServices::pointerPosition() { return {}; }
void ConsoleUiServices::setPointerPosition(Point) {}
void ConsoleUiServices::clickAtPointer() {}
Color ConsoleUiServices::screenPixel(Point) { return 0; }
std::optional<Bitmap> ConsoleUiServices::grabScreen(Rect) { return std::nullopt; }
std::optional<Bitmap> ConsoleUiServices::clipboardBitmap() { return std::nullopt; }
bool ConsoleUiServices::setClipboardBitmap(const Bitmap&) { return false; }

}  // namespace quorlen
