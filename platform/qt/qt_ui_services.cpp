/*
 * Implements QtUiServices with Qt's dialogs, cursor, clipboard and desktop services. Dialogs are
 * parented to the active window, which may be none, and the file dialogs translate the windows'
 * "Desc|patterns" filters and 1-based filter indices through file_filter. Screen reads and
 * clipboard images go through screen_capture and qimage_view, so callers get Bitmaps and Colors
 * rather than Qt types.
 */
#include "platform/qt/qt_ui_services.h"

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include "platform/qt/file_filter.h"
#include "platform/qt/qimage_view.h"
#include "platform/qt/screen_capture.h"

namespace quorlen {
namespace {

const char* const kAppTitle = "Quorlen";

QString qs(const std::string& s) { return QString::fromStdString(s); }

QWidget* dialogParent() { return QApplication::activeWindow(); }

// Shared by the open and save dialogs; save accepts a file that does not exist yet.
FileDialogResult runFileDialog(const FileDialogRequest& request, bool save) {
  QFileDialog dlg(dialogParent());
  // The pattern lists are hidden, which is why filterIndexOf also matches a description alone.
  dlg.setOption(QFileDialog::HideNameFilterDetails, true);
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  // The windows ask their own overwrite questions.
  if (save) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (!request.title.empty()) dlg.setWindowTitle(qs(request.title));
  const QStringList filters = toQtNameFilters(request.filter);
  if (!filters.isEmpty()) {
    dlg.setNameFilters(filters);
    // Out-of-range indices select the nearest filter: 0 selects the first, and 5 of 3 selects the
    // third.
    const int idx = std::clamp(request.filterIndex, 1, int(filters.size()));
    dlg.selectNameFilter(filters[idx - 1]);
  }
  if (!request.defaultExt.empty()) {
    std::string ext = request.defaultExt;
    // Qt wants the suffix without its dot, so ".png" becomes "png".
    if (ext.front() == '.') ext.erase(0, 1);
    dlg.setDefaultSuffix(qs(ext));
  }
  if (!request.fileName.empty()) dlg.selectFile(qs(request.fileName));

  FileDialogResult result;
  // A cancelled dialog returns the requested index unchanged, with accepted false.
  result.filterIndex = request.filterIndex;
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return result;
  result.accepted = true;
  result.fileName = dlg.selectedFiles().constFirst().toStdString();
  // Falls back to the requested index when the chosen filter matches none.
  result.filterIndex = filterIndexOf(filters, dlg.selectedNameFilter(), request.filterIndex);
  return result;
}

QMessageBox::Icon toQtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    // Falls through to NoIcon.
    case MessageIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

void QtUiServices::showMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kAppTitle), qs(text), QMessageBox::Ok,
                  dialogParent());
  box.exec();
}

Answer QtUiServices::question(const std::string& caption, const std::string& text, Buttons buttons,
                              MessageIcon icon) {
  QMessageBox::StandardButtons set = QMessageBox::Ok;
  if (buttons == Buttons::YesNo) set = QMessageBox::Yes | QMessageBox::No;
  if (buttons == Buttons::YesNoCancel)
    set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  QMessageBox box(toQtIcon(icon), qs(caption), qs(text), set, dialogParent());
  // Escape or closing the box then counts as No.
  if (buttons == Buttons::YesNo) box.setEscapeButton(QMessageBox::No);
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Ok: return Answer::Ok;
    default: break;
  }
  // An outcome not mapped above, such as closing the box, becomes No for YesNo, Ok for Ok and
  // Cancel otherwise.
  return buttons == Buttons::YesNo ? Answer::No
                                   : (buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel);
}

FileDialogResult QtUiServices::openFileDialog(const FileDialogRequest& request) {
  return runFileDialog(request, false);
}

FileDialogResult QtUiServices::saveFileDialog(const FileDialogRequest& request) {
  return runFileDialog(request, true);
}

std::optional<Color> QtUiServices::chooseColor(Color initial) {
  const QColor c = QColorDialog::getColor(QColor(redOf(initial), greenOf(initial), blueOf(initial)),
                                          dialogParent());
  // An invalid colour means the dialog was cancelled.
  if (!c.isValid()) return std::nullopt;
  return rgb(c.red(), c.green(), c.blue());
}

bool QtUiServices::openUrl(const std::string& urlOrPath) {
  const QString s = qs(urlOrPath);
  // A leading slash marks a local path and becomes a file URL; anything else is parsed as a URL.
  const QUrl url = s.startsWith(QLatin1Char('/')) ? QUrl::fromLocalFile(s) : QUrl(s);
  return QDesktopServices::openUrl(url);
}

Point QtUiServices::pointerPosition() {
  const QPoint p = QCursor::pos();
  return {p.x(), p.y()};
}

void QtUiServices::setPointerPosition(Point p) { QCursor::setPos(p.x, p.y); }

void QtUiServices::clickAtPointer() {
  const QPoint global = QCursor::pos();
  // QPointer becomes null if the widget is deleted while it handles an event.
  QPointer<QWidget> target = QApplication::widgetAt(global);
  if (!target) return;
  const QPointF local = target->mapFromGlobal(QPointF(global));
  // A synthetic left press and release at the pointer, delivered to the widget under it in that
  // widget's coordinates.
  QMouseEvent press(QEvent::MouseButtonPress, local, QPointF(global), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &press);
  // The press may have closed or deleted the widget.
  if (!target) return;
  QMouseEvent release(QEvent::MouseButtonRelease, local, QPointF(global), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(target, &release);
}

// A failed read gives Color(0) instead of nullopt.
Color QtUiServices::screenPixel(Point p) { return readScreenPixel(p).value_or(Color(0)); }

std::optional<Bitmap> QtUiServices::grabScreen(Rect r) { return grabScreenArea(r); }

std::optional<Bitmap> QtUiServices::clipboardBitmap() {
  const QImage img = QGuiApplication::clipboard()->image();
  if (img.isNull()) return std::nullopt;
  return fromQImage(img, PixelFormat::Pf32);
}

bool QtUiServices::setClipboardBitmap(const Bitmap& bitmap) {
  const QImage img = toQImage(bitmap);
  // A bitmap that converts to a null image leaves the clipboard unchanged.
  if (img.isNull()) return false;
  QGuiApplication::clipboard()->setImage(img);
  return true;
}

int QtUiServices::runModal(QDialog& dialog) { return dialog.exec(); }

}  // namespace quorlen
