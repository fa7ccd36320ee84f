#include "iconlist/Unit5.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <optional>

#include "iconfile/collection_writer.h"
#include "iconfile/splitter.h"
#include "iconlist/grid_image.h"
#include "iconlist/icon_grid.h"
#include "messages/messages.h"
#include "platform/file_io.h"
#include "platform/icon_loader.h"
#include "platform/qt/window_services.h"  // ui(): the UI-services seam
#include "ui_Unit5.h"

namespace quorlen {
namespace {

using icongrid::kCell;

constexpr int kResizeDelayMs = 700;
constexpr int kFontHeightAt96Dpi = 1248 / 96;
constexpr int kSelectionPen = 3;
constexpr int kMaxTag = 25;

const char* const kOpenFilter = "Icon|*.ico;*.exe;*.dll;*.ocx;*.scr|*.*|*.*";
const char* const kSaveFilter = "Icon|*.ico";

FileDialogRequest requestFor(const TFileDialogSettings& d) {
  FileDialogRequest r;
  r.title = d.Title;
  r.filter = d.Filter;
  r.filterIndex = 1;
  r.defaultExt = d.DefaultExt;
  r.fileName = d.FileName;
  return r;
}

bool isForwardKey(int key) {
  return key == Qt::Key_Down || key == Qt::Key_Right || key == Qt::Key_PageDown;
}
bool isBackwardKey(int key) {
  return key == Qt::Key_Up || key == Qt::Key_Left || key == Qt::Key_PageUp;
}

// A push button that runs `action` and follows its enabled state.
void bindButton(QPushButton* button, QAction* action) {
  QObject::connect(button, &QPushButton::clicked, action, [action] { action->trigger(); });
  QObject::connect(action, &QAction::changed, button,
                   [button, action] { button->setEnabled(action->isEnabled()); });
  button->setEnabled(action->isEnabled());
}

}  // namespace

int TListIcons::GridCols = 2;
Rect TListIcons::SelFrame{-1, -1, -1, -1};
int TListIcons::AddCounter = 0;

TListIcons::TListIcons(QWidget* parent) : QDialog(parent), ui_(new Ui::ListIcons) {
  ui_->setupUi(this);
  setObjectName("ListIcons");

  ScrollBox1 = ui_->ScrollBox1;
  Image1 = ui_->Image1;
  StatusBar1 = ui_->StatusBar1;
  Panel1 = ui_->Panel1;
  GroupBox1 = ui_->GroupBox1;
  ProgressBar1 = ui_->ProgressBar1;
  BitBtn6 = ui_->BitBtn6;
  BitBtn3 = ui_->BitBtn3;
  BitBtn7 = ui_->BitBtn7;
  MoveToFirst = ui_->MoveToFirst;
  MoveToPrevious = ui_->MoveToPrevious;
  MoveToNext = ui_->MoveToNext;
  MoveToLast = ui_->MoveToLast;
  AddIcon = ui_->AddIcon;
  SaveAll = ui_->SaveAll;
  SaveIcons = ui_->SaveIcons;
  SaveSelectedIcon = ui_->SaveSelectedIcon;
  DeleteSelectedIcon = ui_->DeleteSelectedIcon;

  // Keys reach the window through a one-line edit kept outside the visible area.
  Edit1 = new QLineEdit(this);
  Edit1->setObjectName("Edit1");
  Edit1->setGeometry(-200, 0, 121, 21);
  Edit1->installEventFilter(this);

  ResizeTimer = new QTimer(this);
  ResizeTimer->setObjectName("ResizeTimer");
  ResizeTimer->setSingleShot(true);
  ResizeTimer->setInterval(kResizeDelayMs);
  connect(ResizeTimer, &QTimer::timeout, this, [this] { ResizeTimerTimer(); });

  OpenDialog1.Filter = kOpenFilter;
  SaveDialog1.Filter = kSaveFilter;

  connect(MoveToFirst, &QAction::triggered, this, [this] { MoveToFirstExecute(); });
  connect(MoveToPrevious, &QAction::triggered, this, [this] { MoveToPreviousExecute(); });
  connect(MoveToNext, &QAction::triggered, this, [this] { MoveToNextExecute(); });
  connect(MoveToLast, &QAction::triggered, this, [this] { MoveToLastExecute(); });
  connect(AddIcon, &QAction::triggered, this, [this] { AddIconExecute(); });
  connect(SaveAll, &QAction::triggered, this, [this] { SaveAllExecute(); });
  connect(SaveIcons, &QAction::triggered, this, [this] { SaveIconsExecute(); });
  connect(SaveSelectedIcon, &QAction::triggered, this, [this] { SaveSelectedIconExecute(); });
  connect(DeleteSelectedIcon, &QAction::triggered, this, [this] { DeleteSelectedIconExecute(); });

  bindButton(ui_->BitBtn1, MoveToFirst);
  bindButton(ui_->BitBtn2, MoveToPrevious);
  bindButton(ui_->BitBtn4, MoveToNext);
  bindButton(ui_->BitBtn5, MoveToLast);
  bindButton(ui_->BitBtn8, AddIcon);
  bindButton(ui_->BitBtn9, SaveAll);
  connect(BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { done(2); });
  connect(BitBtn7, &QPushButton::clicked, this, [this] { done(1); });

  // The menu items carry their own captions and run the shared actions.
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  PopupMenu1->addAction(SaveSelectedIcon);
  PopupMenu1->addAction("Save all as one icon file", SaveAll, &QAction::trigger);
  PopupMenu1->addAction(SaveIcons);
  PopupMenu1->addSeparator();
  PopupMenu1->addAction(DeleteSelectedIcon);
  PopupMenu1->addAction("Add icon", AddIcon, &QAction::trigger);

  Image1->onMouseDown = [this](Qt::MouseButton b, int x, int y) { Image1MouseDown(b, x, y); };
  Image1->onMouseUp = [this](Qt::MouseButton b, int x, int y) { Image1MouseUp(b, x, y); };
  Image1->onDblClick = [this] { Image1DblClick(); };
  Image1->onContextMenu = [this](QPoint global) { PopupMenu1->popup(global); };
  Image1->onRenderRow = [this](int row) { renderGridRow(row); };

  FormCreate();
  ActionList1Update();

  resize(615, 478);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

TListIcons::~TListIcons() {
  FormDestroy();
  setDragCursor(false);
  delete ui_;
}

void TListIcons::FormCreate() {
  // Design pixels are Qt's device-independent pixels; the font gets its 96-dpi pixel height.
  QFont f = font();
  f.setPixelSize(kFontHeightAt96Dpi);
  setFont(f);
  Modified = false;
}

void TListIcons::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  FormResize();
}

void TListIcons::FormResize() { ResizeTimer->start(); }

void TListIcons::ResizeTimerTimer() {
  ResizeTimer->stop();
  Edit1KeyDown(Qt::Key_F5);
}

bool TListIcons::letEventsThrough() {
  QPointer<TListIcons> self(this);
  QCoreApplication::processEvents();
  return !self.isNull();
}

void TListIcons::BitBtn6Click() {
  // A redraw started while this one lets events through supersedes it.
  const int generation = ++redrawGeneration_;

  ScrollBox1->horizontalScrollBar()->setValue(0);
  ScrollBox1->verticalScrollBar()->setValue(0);
  SelFrame = Rect{-1, -1, -1, -1};

  // The client area as it is without scroll bars.
  const QSize client = ScrollBox1->maximumViewportSize();
  const int W = client.width();
  const int H = client.height();
  GridCols = icongrid::columnsFor(W);
  Image1->resetPicture(std::max(GridCols * kCell + 3, W - 24), std::max(H - 24, 0));

  const int total = int(IconFiles.size());
  ProgressBar1->setRange(0, std::max(total, 1));
  ProgressBar1->setValue(0);
  drawnCells_ = 0;

  // The count and each path are read afresh on every step: handlers that run while events are
  // let through may change the lists.
  for (int i = 0; i < int(IconFiles.size()); ++i) {
    // The picture grows even for a cell whose file does not load, so that its selection frame
    // can be seen.
    const int y = icongrid::cellTop(i, GridCols);
    if (Image1->pictureHeight() < y + kCell) Image1->growPicture(y + kCell);
    drawGridCell(i);
    drawnCells_ = i + 1;

    ProgressBar1->setValue(std::min(i, ProgressBar1->maximum()));
    if (!letEventsThrough() || generation != redrawGeneration_) return;
  }
  // Along an axis without a scroll bar the scroll area centres Image1 (its alignment).
}

void TListIcons::drawGridCell(int i) {
  if (i < 0 || std::size_t(i) >= IconFiles.size()) return;
  const std::optional<Icon> icon = loadIconFile(IconFiles[std::size_t(i)]);
  if (!icon) return;  // the cell stays blank
  const int x = icongrid::cellLeft(i, GridCols);
  const int y = icongrid::cellTop(i, GridCols);
  const std::string desc = std::size_t(i) < IconDescs.size() ? IconDescs[std::size_t(i)] : std::string();
  const auto size = icongrid::fittedIconSize(icon->width(), icon->height());
  Image1->drawCell(x, y, icongrid::tagColor(desc), *icon, x + (kCell - size.w) / 2,
                   y + (kCell - size.h) / 2, size.w, size.h, desc, font());
}

void TListIcons::renderGridRow(int row) {
  // Only the cells the redraw has reached: the rest are drawn when it gets there.
  const int first = row * GridCols;
  const int end = std::min(first + GridCols, drawnCells_);
  for (int i = first; i < end; ++i) drawGridCell(i);
}

void TListIcons::Edit1KeyDown(int Key, Qt::KeyboardModifiers) {
  QPointer<TListIcons> self(this);
  if (Key == Qt::Key_F5) {
    BitBtn6Click();
    if (!self) return;
  }
  if (isForwardKey(Key)) ++SelectedIcon;
  if (isBackwardKey(Key)) --SelectedIcon;

  const int count = int(IconFiles.size());
  if (SelectedIcon < 0) SelectedIcon = 0;
  if (SelectedIcon >= count) SelectedIcon = count - 1;

  const int cols = GridCols;
  const int column = SelectedIcon % cols;
  const int row = SelectedIcon / cols;
  Image1MouseDown(Qt::LeftButton, column * kCell, row * kCell);
  if (!self) return;
  ScrollBox1->verticalScrollBar()->setValue(row * kCell);
  ScrollBox1->horizontalScrollBar()->setValue(column * kCell);
  setDragCursor(false);
}

std::string TListIcons::StatusText() const { return StatusBar1->currentMessage().toStdString(); }

void TListIcons::Image1MouseDown(Qt::MouseButton, int X, int Y) {
  const int count = int(IconFiles.size());
  const int i = icongrid::cellAt(X, Y, GridCols);
  if (i >= 0 && i < count) {
    SelectedIcon = i;
    setDragCursor(true);
  } else {
    SelectedIcon = count - 1;
  }

  if (SelectedIcon >= 0) {
    const std::string desc = std::size_t(SelectedIcon) < IconDescs.size()
                                 ? IconDescs[std::size_t(SelectedIcon)]
                                 : std::string();
    std::string status = "(";
    status.append(std::to_string(SelectedIcon + 1)).append("/").append(std::to_string(count));
    status.append(")    ").append(desc).append("     Right click to save the icon.");
    StatusBar1->showMessage(QString::fromStdString(status));
    // Inverting the old frame again removes it; then the new one is inverted in.
    Image1->invertFrame(SelFrame, kSelectionPen);
    const int x = icongrid::cellLeft(SelectedIcon, GridCols);
    const int y = icongrid::cellTop(SelectedIcon, GridCols);
    SelFrame = Rect{x + 4, y + 4, x + 123, y + 123};
    Image1->invertFrame(SelFrame, kSelectionPen);
  } else {
    StatusBar1->clearMessage();
  }

  if (isVisible()) Edit1->setFocus();
  ActionList1Update();
  letEventsThrough();
}

void TListIcons::Image1MouseUp(Qt::MouseButton, int X, int Y) {
  if (dragCursor_) {
    const int count = int(IconFiles.size());
    int t = icongrid::cellAt(X, Y, GridCols);
    if (t < 0 || t >= count) t = count - 1;
    if (SelectedIcon >= 0 && SelectedIcon < count && t != SelectedIcon) {
      moveSelectedTo(t);
      setDragCursor(false);
      return;
    }
  }
  setDragCursor(false);
}

void TListIcons::Image1DblClick() {
  if (SelectedIcon >= 0) done(1);
}

void TListIcons::moveSelectedTo(int target) {
  icongrid::moveItem(IconFiles, SelectedIcon, target);
  icongrid::moveItem(IconDescs, SelectedIcon, target);
  SelectedIcon = target;
  QPointer<TListIcons> self(this);
  Edit1KeyDown(Qt::Key_F5);
  if (self) Modified = true;
}

void TListIcons::MoveToFirstExecute() {
  if (SelectedIcon <= 0 || SelectedIcon >= int(IconFiles.size())) return;
  moveSelectedTo(0);
}

void TListIcons::MoveToPreviousExecute() {
  if (SelectedIcon <= 0 || SelectedIcon >= int(IconFiles.size())) return;
  moveSelectedTo(SelectedIcon - 1);
}

void TListIcons::MoveToNextExecute() {
  const int count = int(IconFiles.size());
  if (SelectedIcon < 0 || SelectedIcon >= count - 1) return;
  moveSelectedTo(SelectedIcon + 1);
}

void TListIcons::MoveToLastExecute() {
  const int count = int(IconFiles.size());
  if (SelectedIcon < 0 || SelectedIcon >= count - 1) return;
  moveSelectedTo(count - 1);
}

void TListIcons::ActionList1Update() {
  const int count = int(IconFiles.size());
  const bool back = count > 1 && SelectedIcon > 0;
  const bool forward = count > 1 && SelectedIcon < count - 1;
  MoveToFirst->setEnabled(back);
  MoveToPrevious->setEnabled(back);
  MoveToNext->setEnabled(forward);
  MoveToLast->setEnabled(forward);
}

void TListIcons::AddIconExecute() {
  if (OpenDialog1.Tag != 1) {
    const auto choice = ui().openFileDialog(requestFor(OpenDialog1));
    if (!choice.accepted) return;
    OpenDialog1.FileName = choice.fileName;
  }

  std::vector<std::string> files, descs;
  const SplitResult split = ExtractIcons(OpenDialog1.FileName, files, descs, WorkDir);
  if (split.problem != SplitProblem::None)
    ui().showMessage(messages::splitProblem(split.problem, OpenDialog1.FileName));

  const int count = int(IconFiles.size());
  int p = SelectedIcon < 0 ? 0 : SelectedIcon;
  p = std::clamp(p, 0, count);

  char tag = char(64);
  if (!files.empty()) {
    if (++AddCounter > kMaxTag) AddCounter = 0;
    tag = char(64 + AddCounter);
  }

  const std::size_t added = std::min(files.size(), descs.size());
  for (std::size_t k = 0; k < added; ++k) descs[k] = tag + descs[k];
  IconFiles.insert(IconFiles.begin() + p, files.begin(), files.begin() + std::ptrdiff_t(added));
  IconDescs.insert(IconDescs.begin() + p, descs.begin(), descs.begin() + std::ptrdiff_t(added));

  SelectedIcon += int(added);
  QPointer<TListIcons> self(this);
  Edit1KeyDown(Qt::Key_F5);
  if (self) Modified = true;
}

void TListIcons::DeleteSelectedIconExecute() {
  const int count = int(IconFiles.size());
  if (SelectedIcon < 0 || SelectedIcon >= count) return;
  removeFile(IconFiles[std::size_t(SelectedIcon)]);
  IconFiles.erase(IconFiles.begin() + SelectedIcon);
  if (std::size_t(SelectedIcon) < IconDescs.size())
    IconDescs.erase(IconDescs.begin() + SelectedIcon);

  const int n = int(IconFiles.size());
  if (SelectedIcon < n - 1)
    ++SelectedIcon;
  else
    SelectedIcon = n - 1;
  QPointer<TListIcons> self(this);
  Edit1KeyDown(Qt::Key_F5);
  if (self) Modified = true;
}

bool TListIcons::confirmOverwrite(const std::string& target) {
  const messages::Question q = messages::overwriteSavedIcons(target);
  return ui().question(q.caption, q.text, Buttons::YesNo, MessageIcon::Question) == Answer::Yes;
}

void TListIcons::SaveAllExecute() {
  SaveDialog1.Title = "Input file name";
  if (SaveDialog1.Tag != 1) {
    const auto choice = ui().saveFileDialog(requestFor(SaveDialog1));
    if (!choice.accepted) return;
    SaveDialog1.FileName = choice.fileName;
  }
  const std::string target = changeExtension(SaveDialog1.FileName, ".ico");
  if (isReadOnlyFile(target)) {
    ui().showMessage(messages::cannotWriteFile(target));
    return;
  }
  if (!OverwriteWithoutAsking && fileExists(target) && !confirmOverwrite(target)) return;

  // The collection is written beside the target and renamed over it only when complete, so a
  // failure leaves any earlier file of that name as it was. Only a written collection counts as
  // saved: after a declined or failed save the close question still offers to save it.
  const CollectionResult result = WriteIconCollection(IconFiles, target);
  if (result.ok) {
    Modified = false;
    return;
  }
  const std::string culprit =
      result.targetFailed || result.failedPath.empty() ? target : result.failedPath;
  ui().showMessage(messages::cannotOpenIconFile(culprit));
}

void TListIcons::SaveIconsExecute() {
  SaveDialog1.Title = "Input a basic name:";
  const auto choice = ui().saveFileDialog(requestFor(SaveDialog1));
  if (!choice.accepted) return;
  SaveDialog1.FileName = choice.fileName;

  const std::string base = changeExtension(SaveDialog1.FileName, "");
  int number = 0;
  const std::vector<std::string> files = IconFiles;
  for (const auto& file : files) {
    std::string name = base + "_" + std::to_string(number) + ".ico";
    while (fileExists(name)) name = base + "_" + std::to_string(++number) + ".ico";
    // A file that cannot be written ends the run; the ones before it stay.
    if (!copyFileAtomic(file, name)) {
      ui().showMessage(messages::cannotWriteFile(name));
      return;
    }
  }
  Modified = false;
  if (files.size() >= 2)
    ui().showMessage(messages::iconsSavedAs(base));
}

void TListIcons::SaveSelectedIconExecute() {
  if (SelectedIcon < 0 || SelectedIcon >= int(IconFiles.size())) return;
  SaveDialog1.Title = "Save selected icon as:";
  const auto choice = ui().saveFileDialog(requestFor(SaveDialog1));
  if (!choice.accepted) return;
  SaveDialog1.FileName = choice.fileName;

  const std::string target = changeExtension(SaveDialog1.FileName, ".ico");
  if (isReadOnlyFile(target)) {
    ui().showMessage(messages::cannotWriteFile(target));
    return;
  }
  if (fileExists(target) && !confirmOverwrite(target)) return;
  if (copyFileAtomic(IconFiles[std::size_t(SelectedIcon)], target))
    Modified = false;
  else
    ui().showMessage(messages::cannotWriteFile(target));
}

void TListIcons::FormClose(int) {
  if (!Modified) return;
  Modified = false;
  const messages::Question q = messages::saveModifiedIcons();
  if (ui().question(q.caption, q.text, Buttons::YesNo, MessageIcon::Question) == Answer::Yes)
    SaveAllExecute();
}

void TListIcons::done(int result) {
  // A double-click closes before the button's release could restore the cursor.
  setDragCursor(false);
  FormClose(result);
  QDialog::done(result);
}

void TListIcons::reject() { done(2); }

void TListIcons::FormDestroy() {
  for (const auto& file : IconFiles) removeFile(file);
}

void TListIcons::setDragCursor(bool drag) {
  if (drag == dragCursor_) return;
  dragCursor_ = drag;
  if (drag)
    QGuiApplication::setOverrideCursor(QCursor(Qt::DragMoveCursor));
  else
    QGuiApplication::restoreOverrideCursor();
}

bool TListIcons::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const int code = key->key();
    Edit1KeyDown(code, key->modifiers());
    return code == Qt::Key_F5 || isForwardKey(code) || isBackwardKey(code);
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quorlen
