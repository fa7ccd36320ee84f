/*
 * A dialog that shows the icon files in IconFiles, with descriptions in IconDescs, as a grid; the
 * user can select, reorder, add, delete and save them, and the dialog closes with 1 or 2. Mouse
 * presses and keys lead into Image1MouseDown, which sets SelectedIcon and moves the inverted
 * selection frame. Each change to the lists ends in Edit1KeyDown(F5), which reruns the full redraw
 * in BitBtn6Click and then reselects. The redraw lets events through after each cell, so handlers
 * may run during it: a generation counter stops a superseded redraw, and QPointer checks stop work
 * once the dialog is gone. The listed files are removed from disk when an entry is deleted and
 * when the dialog is destroyed.
 */
#include "iconlist/Unit5.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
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
#include "messages/check_findings.h"
#include "messages/messages.h"
#include "platform/file_io.h"
#include "platform/icon_loader.h"
#include "platform/qt/picture_box.h"
#include "platform/qt/window_services.h"  // ui(): the UI-services seam
#include "ui_Unit5.h"

namespace quorlen {
namespace {

using icongrid::kCell;

// Each resize restarts the single-shot timer, so the redraw runs only after this many milliseconds
// without a further resize.
constexpr int kResizeDelayMs = 700;
constexpr int kFontHeightAt96Dpi = 1248 / 96;
constexpr int kSelectionPen = 3;
constexpr int kMaxTag = 25;

const char* const kOpenFilter = "Icon|*.ico;*.exe;*.dll;*.ocx;*.scr|*.*|*.*";
const char* const kSaveFilter = "Icon|*.ico";

// filterIndex is always 1; every other field comes from the stored dialog settings.
FileDialogRequest requestFor(const TFileDialogSettings& d) {
  FileDialogRequest r;
  r.title = d.Title;
  r.filter = d.Filter;
  r.filterIndex = 1;
  r.defaultExt = d.DefaultExt;
  r.fileName = d.FileName;
  return r;
}

// PageDown and PageUp step by one icon, like the arrow keys.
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
  // Takes the action's current state at once, because changed only fires on later changes.
  button->setEnabled(action->isEnabled());
}

}  // namespace

// The form's controls and those made in code (the key edit, the timer, the pop-up menu), all
// reached as form_->Name.
struct TListIcons::Form : Ui::ListIcons {
  QLineEdit* Edit1 = nullptr;
  QTimer* ResizeTimer = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QLabel* LabelCheck = nullptr;  // made by setCheckFindings
};

TListIcons::TListIcons(QWidget* parent) : QDialog(parent), form_(std::make_unique<Form>()) {
  Form& f = *form_;
  f.setupUi(this);
  setObjectName("ListIcons");
  // grid_ draws onto Image1 and holds the grid picture.
  grid_ = std::make_unique<GridImage>(*f.Image1);
  // The window opens its pop-up menu itself after the right button's release.
  f.Image1->setContextMenuPolicy(Qt::PreventContextMenu);

  // Keys reach the window through a one-line edit kept outside the visible area.
  f.Edit1 = new QLineEdit(this);
  f.Edit1->setObjectName("Edit1");
  // The edit sits at x -200, so it can hold the focus and receive keys without being seen.
  f.Edit1->setGeometry(-200, 0, 121, 21);
  f.Edit1->installEventFilter(this);

  f.ResizeTimer = new QTimer(this);
  f.ResizeTimer->setObjectName("ResizeTimer");
  f.ResizeTimer->setSingleShot(true);
  f.ResizeTimer->setInterval(kResizeDelayMs);

  OpenDialog1.Filter = kOpenFilter;
  SaveDialog1.Filter = kSaveFilter;

  // The menu items carry their own captions and run the shared actions.
  f.PopupMenu1 = new QMenu(this);
  f.PopupMenu1->setObjectName("PopupMenu1");
  f.PopupMenu1->addAction(f.SaveSelectedIcon);
  // These two items get their captions here and trigger the action; the other items show the
  // actions' own text.
  f.PopupMenu1->addAction("Save all as one icon file", f.SaveAll, &QAction::trigger);
  f.PopupMenu1->addAction(f.SaveIcons);
  f.PopupMenu1->addSeparator();
  f.PopupMenu1->addAction(f.DeleteSelectedIcon);
  f.PopupMenu1->addAction("Add icon", f.AddIcon, &QAction::trigger);

  connectControls();
  // grid_ asks for a row to be drawn again through this callback.
  grid_->onRenderRow = [this](int row) { renderGridRow(row); };

  FormCreate();
  // Enables the move actions for the initial, empty selection.
  ActionList1Update();

  resize(615, 478);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

TListIcons::~TListIcons() {
  // The listed files are removed, and any override cursor a drag pushed is popped, before the
  // dialog goes.
  FormDestroy();
  setDragCursor(false);
}

void TListIcons::connectControls() {
  Form& f = *form_;
  connect(f.ResizeTimer, &QTimer::timeout, this, [this] { ResizeTimerTimer(); });
  connect(f.MoveToFirst, &QAction::triggered, this, [this] { MoveToFirstExecute(); });
  connect(f.MoveToPrevious, &QAction::triggered, this, [this] { MoveToPreviousExecute(); });
  connect(f.MoveToNext, &QAction::triggered, this, [this] { MoveToNextExecute(); });
  connect(f.MoveToLast, &QAction::triggered, this, [this] { MoveToLastExecute(); });
  connect(f.AddIcon, &QAction::triggered, this, [this] { AddIconExecute(); });
  connect(f.SaveAll, &QAction::triggered, this, [this] { SaveAllExecute(); });
  connect(f.SaveIcons, &QAction::triggered, this, [this] { SaveIconsExecute(); });
  connect(f.SaveSelectedIcon, &QAction::triggered, this, [this] { SaveSelectedIconExecute(); });
  connect(f.DeleteSelectedIcon, &QAction::triggered, this, [this] { DeleteSelectedIconExecute(); });

  bindButton(f.BitBtn1, f.MoveToFirst);
  bindButton(f.BitBtn2, f.MoveToPrevious);
  bindButton(f.BitBtn4, f.MoveToNext);
  bindButton(f.BitBtn5, f.MoveToLast);
  bindButton(f.BitBtn8, f.AddIcon);
  bindButton(f.BitBtn9, f.SaveAll);
  connect(f.BitBtn6, &QPushButton::clicked, this, [this] { BitBtn6Click(); });
  // BitBtn3 closes with 2 and BitBtn7 with 1, the same codes reject and a double-click use.
  connect(f.BitBtn3, &QPushButton::clicked, this, [this] { done(2); });
  connect(f.BitBtn7, &QPushButton::clicked, this, [this] { done(1); });

  PictureBox* grid = f.Image1;
  connect(grid, &PictureBox::mouseDown, this,
          [this](Qt::MouseButton b, int x, int y) { Image1MouseDown(b, x, y); });
  connect(grid, &PictureBox::mouseUp, this, [this, grid](Qt::MouseButton b, int x, int y) {
    // Where the menu opens is taken before the drop may scroll the grid.
    const QPoint global = grid->mapToGlobal(QPoint(x, y));
    Image1MouseUp(b, x, y);
    if (b == Qt::RightButton) form_->PopupMenu1->popup(global);
  });
  // The second press of a double-click selects like any press, then the double-click acts.
  connect(grid, &PictureBox::doubleClicked, this, [this](Qt::MouseButton b, int x, int y) {
    // The selection changes before Image1DblClick decides whether to close.
    Image1MouseDown(b, x, y);
    Image1DblClick();
  });
}

void TListIcons::setIconLists(std::vector<std::string> files, std::vector<std::string> descs) {
  IconFiles = std::move(files);
  IconDescs = std::move(descs);
}

void TListIcons::presetOpenDialog1(const std::string& fileName) {
  OpenDialog1.FileName = fileName;
  // Tag 1 makes AddIconExecute use FileName without showing the open dialog.
  OpenDialog1.Tag = 1;
}

void TListIcons::presetSaveDialog1(const std::string& fileName) {
  SaveDialog1.FileName = fileName;
  // Tag 1 makes SaveAllExecute skip its save dialog; the other save actions always show it.
  SaveDialog1.Tag = 1;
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

// Each resize only restarts the timer, so a burst of resizes leads to one redraw.
void TListIcons::FormResize() { form_->ResizeTimer->start(); }

void TListIcons::ResizeTimerTimer() {
  form_->ResizeTimer->stop();
  // The F5 path both redraws and reselects the current icon.
  Edit1KeyDown(Qt::Key_F5);
}

// processEvents may run handlers that close and delete the dialog. The guard reports whether this
// object still exists, and callers must stop touching members when it returns false.
bool TListIcons::letEventsThrough() {
  QPointer<TListIcons> self(this);
  QCoreApplication::processEvents();
  return !self.isNull();
}

void TListIcons::BitBtn6Click() {
  // A redraw started while this one lets events through supersedes it.
  const int generation = ++redrawGeneration_;

  form_->ScrollBox1->horizontalScrollBar()->setValue(0);
  form_->ScrollBox1->verticalScrollBar()->setValue(0);
  // Cleared so the next selection does not invert a frame left from the previous picture.
  SelFrame = Rect{-1, -1, -1, -1};

  // The client area as it is without scroll bars.
  const QSize client = form_->ScrollBox1->maximumViewportSize();
  const int W = client.width();
  const int H = client.height();
  GridCols = icongrid::columnsFor(W);
  // The picture is at least wide enough for GridCols cells plus 3 pixels. Its height starts 24
  // pixels below the client height, never negative, and grows row by row below.
  grid_->resetPicture(std::max(GridCols * kCell + 3, W - 24), std::max(H - 24, 0));

  const int total = int(IconFiles.size());
  // A range of at least 1 keeps the bar valid for an empty list.
  form_->ProgressBar1->setRange(0, std::max(total, 1));
  form_->ProgressBar1->setValue(0);
  drawnCells_ = 0;

  // The count and each path are read afresh on every step: handlers that run while events are
  // let through may change the lists.
  for (int i = 0; i < int(IconFiles.size()); ++i) {
    // The picture grows even for a cell whose file does not load, so that its selection frame
    // can be seen.
    const int y = icongrid::cellTop(i, GridCols);
    if (grid_->pictureHeight() < y + kCell) grid_->growPicture(y + kCell);
    drawGridCell(i);
    // drawnCells_ limits what renderGridRow may draw while this loop is still running.
    drawnCells_ = i + 1;

    // Clamped to the maximum, because the list may have grown while events were let through.
    form_->ProgressBar1->setValue(std::min(i, form_->ProgressBar1->maximum()));
    if (!letEventsThrough() || generation != redrawGeneration_) return;
  }
  // Along an axis without a scroll bar the scroll area centres Image1 (its alignment).
}

void TListIcons::drawGridCell(int i) {
  if (i < 0 || std::size_t(i) >= IconFiles.size()) return;
  const std::optional<Icon> icon = loadIconFile(IconFiles[std::size_t(i)]);
  // Cells are skipped, not shifted, so indices keep matching positions in the grid.
  if (!icon) return;  // the cell stays blank
  const int x = icongrid::cellLeft(i, GridCols);
  const int y = icongrid::cellTop(i, GridCols);
  const std::string desc =
      std::size_t(i) < IconDescs.size() ? IconDescs[std::size_t(i)] : std::string();
  // The icon is centred in its kCell square at the size fittedIconSize gives.
  const auto size = icongrid::fittedIconSize(icon->width(), icon->height());
  grid_->drawCell(x, y, icongrid::tagColor(desc), *icon, x + (kCell - size.w) / 2,
                  y + (kCell - size.h) / 2, size.w, size.h, desc, font());
}

void TListIcons::renderGridRow(int row) {
  // Only the cells the redraw has reached: the rest are drawn when it gets there.
  const int first = row * GridCols;
  // Example: with GridCols 5 and 12 cells drawn, row 2 draws cells 10 and 11 only.
  const int end = std::min(first + GridCols, drawnCells_);
  for (int i = first; i < end; ++i) drawGridCell(i);
}

void TListIcons::Edit1KeyDown(int Key, Qt::KeyboardModifiers) {
  QPointer<TListIcons> self(this);
  if (Key == Qt::Key_F5) {
    BitBtn6Click();
    // The redraw may have let the dialog close, so nothing is touched after that.
    if (!self) return;
  }
  if (isForwardKey(Key)) ++SelectedIcon;
  if (isBackwardKey(Key)) --SelectedIcon;

  const int count = int(IconFiles.size());
  // Clamped into the list; an empty list leaves it at -1.
  if (SelectedIcon < 0) SelectedIcon = 0;
  if (SelectedIcon >= count) SelectedIcon = count - 1;

  const int cols = GridCols;
  const int column = SelectedIcon % cols;
  const int row = SelectedIcon / cols;
  // Selects through a press at the cell's top-left corner, reusing the mouse path. That also turns
  // on the drag cursor, which is turned off at the end.
  Image1MouseDown(Qt::LeftButton, column * kCell, row * kCell);
  if (!self) return;
  // Scrolls so the selected cell's corner comes into view.
  form_->ScrollBox1->verticalScrollBar()->setValue(row * kCell);
  form_->ScrollBox1->horizontalScrollBar()->setValue(column * kCell);
  setDragCursor(false);
}

std::string TListIcons::statusText() const {
  return form_->StatusBar1->currentMessage().toStdString();
}

void TListIcons::setCheckFindings(const std::vector<IconFinding>& findings) {
  Form& f = *form_;
  // The label is made the first time findings are shown and reused after that.
  if (!f.LabelCheck) {
    f.LabelCheck = new QLabel(this);
    f.LabelCheck->setObjectName(QStringLiteral("LabelCheck"));
    f.LabelCheck->setMaximumWidth(300);
    f.StatusBar1->addPermanentWidget(f.LabelCheck);
  }
  const QString line = QString::fromStdString(messages::checkFindingsLine(findings));
  // The full line is kept as a property, because the shown text may be elided at 300 pixels;
  // checkLine returns this full line.
  f.LabelCheck->setProperty("line", line);
  f.LabelCheck->setText(
      f.LabelCheck->fontMetrics().elidedText(line, Qt::ElideRight, f.LabelCheck->maximumWidth()));
  f.LabelCheck->setToolTip(QString::fromStdString(messages::checkFindingsList(findings)));
}

std::string TListIcons::checkLine() const {
  return form_->LabelCheck ? form_->LabelCheck->property("line").toString().toStdString() : "";
}

void TListIcons::Image1MouseDown(Qt::MouseButton, int X, int Y) {
  const int count = int(IconFiles.size());
  const int i = icongrid::cellAt(X, Y, GridCols);
  if (i >= 0 && i < count) {
    SelectedIcon = i;
    setDragCursor(true);
  } else {
    // A press off every cell selects the last icon, or -1 when the list is empty.
    SelectedIcon = count - 1;
  }

  if (SelectedIcon >= 0) {
    const std::string desc = std::size_t(SelectedIcon) < IconDescs.size()
                                 ? IconDescs[std::size_t(SelectedIcon)]
                                 : std::string();
    std::string status = "(";
    // Example: the third of ten icons shows "(3/10)" followed by its description and the hint.
    status.append(std::to_string(SelectedIcon + 1)).append("/").append(std::to_string(count));
    status.append(")    ").append(desc).append("     Right click to save the icon.");
    form_->StatusBar1->showMessage(QString::fromStdString(status));
    // Inverting the old frame again removes it; then the new one is inverted in.
    grid_->invertFrame(SelFrame, kSelectionPen);
    const int x = icongrid::cellLeft(SelectedIcon, GridCols);
    const int y = icongrid::cellTop(SelectedIcon, GridCols);
    // The frame sits 4 pixels inside the cell, from x+4 to x+123.
    SelFrame = Rect{x + 4, y + 4, x + 123, y + 123};
    grid_->invertFrame(SelFrame, kSelectionPen);
  } else {
    form_->StatusBar1->clearMessage();
  }

  // Focus returns to the hidden edit, so keys keep arriving after a click.
  if (isVisible()) form_->Edit1->setFocus();
  ActionList1Update();
  // Lets the status text and the frame appear before returning.
  letEventsThrough();
}

void TListIcons::Image1MouseUp(Qt::MouseButton, int X, int Y) {
  // Only a press that landed on a cell turned on the drag cursor, so a press off the grid never
  // moves anything.
  if (dragCursor_) {
    const int count = int(IconFiles.size());
    int t = icongrid::cellAt(X, Y, GridCols);
    // A drop off every cell targets the last icon.
    if (t < 0 || t >= count) t = count - 1;
    // Dropping on the icon's own cell is only a click.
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
  // Both lists move the same way, so each description stays with its file.
  icongrid::moveItem(IconFiles, SelectedIcon, target);
  icongrid::moveItem(IconDescs, SelectedIcon, target);
  SelectedIcon = target;
  QPointer<TListIcons> self(this);
  Edit1KeyDown(Qt::Key_F5);
  // Modified is set only if the dialog survived the redraw.
  if (self) Modified = true;
}

void TListIcons::MoveToFirstExecute() {
  // Nothing moves when the first icon, or no icon, is selected.
  if (SelectedIcon <= 0 || SelectedIcon >= int(IconFiles.size())) return;
  moveSelectedTo(0);
}

void TListIcons::MoveToPreviousExecute() {
  if (SelectedIcon <= 0 || SelectedIcon >= int(IconFiles.size())) return;
  moveSelectedTo(SelectedIcon - 1);
}

void TListIcons::MoveToNextExecute() {
  const int count = int(IconFiles.size());
  // Nothing moves when the last icon, or no icon, is selected.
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
  // With one icon or none, all four move actions are disabled.
  const bool back = count > 1 && SelectedIcon > 0;
  const bool forward = count > 1 && SelectedIcon < count - 1;
  form_->MoveToFirst->setEnabled(back);
  form_->MoveToPrevious->setEnabled(back);
  form_->MoveToNext->setEnabled(forward);
  form_->MoveToLast->setEnabled(forward);
}

void TListIcons::AddIconExecute() {
  if (OpenDialog1.Tag != 1) {
    const auto choice = ui().openFileDialog(requestFor(OpenDialog1));
    if (!choice.accepted) return;
    OpenDialog1.FileName = choice.fileName;
  }

  std::vector<std::string> files, descs;
  // A problem is reported, but any icons that were extracted are still inserted.
  const SplitResult split = ExtractIcons(OpenDialog1.FileName, files, descs, WorkDir);
  if (split.problem != SplitProblem::None)
    ui().showMessage(messages::splitProblem(split.problem, OpenDialog1.FileName));

  const int count = int(IconFiles.size());
  // New icons go in at the selection, before the selected icon, or at the start when nothing is
  // selected. The clamp keeps p within 0..count.
  int p = SelectedIcon < 0 ? 0 : SelectedIcon;
  p = std::clamp(p, 0, count);

  // An extract that found nothing gets the tag code 64.
  char tag = char(64);
  if (!files.empty()) {
    // The counter AddCounter points at is stepped per add; a step past kMaxTag wraps it to 0.
    // Example: 25 becomes 26, which is over 25, so it becomes 0 and the tag code is 64.
    if (++*AddCounter > kMaxTag) *AddCounter = 0;
    tag = char(64 + *AddCounter);
  }

  // Only pairs present in both lists are taken, so the two lists stay the same length.
  const std::size_t added = std::min(files.size(), descs.size());
  for (std::size_t k = 0; k < added; ++k) descs[k] = tag + descs[k];
  IconFiles.insert(IconFiles.begin() + p, files.begin(), files.begin() + std::ptrdiff_t(added));
  IconDescs.insert(IconDescs.begin() + p, descs.begin(), descs.begin() + std::ptrdiff_t(added));

  // The previous selection moves down by the number inserted before it. Example: with nothing
  // selected (-1) and 3 added, SelectedIcon becomes 2, the last new icon.
  SelectedIcon += int(added);
  QPointer<TListIcons> self(this);
  Edit1KeyDown(Qt::Key_F5);
  if (self) Modified = true;
}

void TListIcons::DeleteSelectedIconExecute() {
  const int count = int(IconFiles.size());
  if (SelectedIcon < 0 || SelectedIcon >= count) return;
  // The file on disk is removed before the entry is erased.
  removeFile(IconFiles[std::size_t(SelectedIcon)]);
  IconFiles.erase(IconFiles.begin() + SelectedIcon);
  if (std::size_t(SelectedIcon) < IconDescs.size())
    IconDescs.erase(IconDescs.begin() + SelectedIcon);

  const int n = int(IconFiles.size());
  // Example: deleting index 2 of 6 leaves 5 and selects index 3. Deleting at the end selects the
  // new last icon, or -1 when the list becomes empty.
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
  // The extension is forced to .ico, whatever name was chosen.
  const std::string target = changeExtension(SaveDialog1.FileName, ".ico");
  if (isReadOnlyFile(target)) {
    ui().showMessage(messages::cannotWriteFile(target));
    return;
  }
  // OverwriteWithoutAsking skips the question for an existing file.
  if (!OverwriteWithoutAsking && fileExists(target) && !confirmOverwrite(target)) return;

  // The collection is written beside the target and renamed over it only when complete, so a
  // failure leaves any earlier file of that name as it was. Only a written collection counts as
  // saved: after a declined or failed save the close question still offers to save it.
  const CollectionResult result = WriteIconCollection(IconFiles, target);
  if (result.ok) {
    Modified = false;
    return;
  }
  // The message names the target when writing the target failed or no source path is given;
  // otherwise it names the icon file that failed.
  const std::string culprit =
      result.targetFailed || result.failedPath.empty() ? target : result.failedPath;
  ui().showMessage(messages::cannotOpenIconFile(culprit));
}

void TListIcons::SaveIconsExecute() {
  SaveDialog1.Title = "Input a basic name:";
  const auto choice = ui().saveFileDialog(requestFor(SaveDialog1));
  if (!choice.accepted) return;
  SaveDialog1.FileName = choice.fileName;

  // Each icon is saved as base_N.ico, with the extension of the chosen name removed.
  const std::string base = changeExtension(SaveDialog1.FileName, "");
  int number = 0;
  const std::vector<std::string> files = IconFiles;
  for (const auto& file : files) {
    // number is never reset, and a file just written now exists, so each file moves to the next
    // free number. Example: with base_0.ico already present, the files go to base_1, base_2 and so
    // on.
    std::string name = base + "_" + std::to_string(number) + ".ico";
    while (fileExists(name)) name = base + "_" + std::to_string(++number) + ".ico";
    // A file that cannot be written ends the run; the ones before it stay.
    if (!copyFileAtomic(file, name)) {
      ui().showMessage(messages::cannotWriteFile(name));
      return;
    }
  }
  Modified = false;
  // A summary is shown only when two or more files were written.
  if (files.size() >= 2) ui().showMessage(messages::iconsSavedAs(base));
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
  // Unlike SaveAll, this always asks before overwriting an existing file.
  if (fileExists(target) && !confirmOverwrite(target)) return;
  if (copyFileAtomic(IconFiles[std::size_t(SelectedIcon)], target))
    Modified = false;
  else
    ui().showMessage(messages::cannotWriteFile(target));
}

void TListIcons::FormClose(int) {
  if (!Modified) return;
  // Cleared before the question, so closing asks at most once.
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

// Escape and the window's close go through reject and close with 2.
void TListIcons::reject() { done(2); }

void TListIcons::FormDestroy() {
  for (const auto& file : IconFiles) removeFile(file);
}

void TListIcons::setDragCursor(bool drag) {
  // Keeping its own state makes each setOverrideCursor match exactly one restoreOverrideCursor.
  if (drag == dragCursor_) return;
  dragCursor_ = drag;
  if (drag)
    QGuiApplication::setOverrideCursor(QCursor(Qt::DragMoveCursor));
  else
    QGuiApplication::restoreOverrideCursor();
}

bool TListIcons::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_->Edit1 && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const int code = key->key();
    Edit1KeyDown(code, key->modifiers());
    // Edit1KeyDown runs for every key. F5 and the navigation keys are then consumed, and any other
    // key still reaches the edit.
    return code == Qt::Key_F5 || isForwardKey(code) || isBackwardKey(code);
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace quorlen
