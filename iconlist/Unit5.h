#pragma once
// TListIcons: the window that shows the images of an icon file or executable as a grid of
// 128 x 128 cells, lets the user pick one, reorder, add and delete images, and saves the
// collection as one multi-image icon file, as numbered files or the selected image alone.
//
// The window works on two parallel lists filled by the splitter: the paths of single-image icon
// files in the working folder (IconFiles) and their descriptions (IconDescs). It owns those
// files: destroying the window deletes every listed file.
#include <QDialog>
#include <string>
#include <vector>

#include "platform/color.h"

class QAction;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStatusBar;
class QTimer;

namespace Ui {
class ListIcons;
}

namespace quorlen {

class GridImage;

// The settings of a file dialog the window uses. Tag 1 means "not shown": the preset FileName is
// taken as the user's choice.
struct TFileDialogSettings {
  int Tag = 0;
  std::string FileName;
  std::string Title;
  std::string Filter;
  std::string DefaultExt;
};

class TListIcons : public QDialog {
  Q_OBJECT
 public:
  explicit TListIcons(QWidget* parent = nullptr);
  ~TListIcons() override;

  std::vector<std::string> IconFiles;  // paths of the single-image files, in display order
  std::vector<std::string> IconDescs;  // description of each image, same order and length
  int SelectedIcon = 0;                // -1 when the list is empty
  bool Modified = false;
  std::string WorkDir;                 // where added files are split to; set by the creator

  // Shared by every window of this class for the whole run.
  static int GridCols;
  static Rect SelFrame;
  static int AddCounter;

  TFileDialogSettings OpenDialog1;
  TFileDialogSettings SaveDialog1;
  // When true, SaveAllExecute replaces an existing target without asking: for a caller that has
  // already asked the user (the main window inserting its icon into an existing icon file).
  bool OverwriteWithoutAsking = false;

  // Controls.
  QScrollArea* ScrollBox1 = nullptr;
  GridImage* Image1 = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QWidget* Panel1 = nullptr;
  QWidget* GroupBox1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPushButton* BitBtn6 = nullptr;  // "Fresh"
  QPushButton* BitBtn3 = nullptr;  // "Cancel"
  QPushButton* BitBtn7 = nullptr;  // "OK"
  QLineEdit* Edit1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QTimer* ResizeTimer = nullptr;

  // ActionList1.
  QAction* MoveToFirst = nullptr;
  QAction* MoveToPrevious = nullptr;
  QAction* MoveToNext = nullptr;
  QAction* MoveToLast = nullptr;
  QAction* AddIcon = nullptr;
  QAction* SaveAll = nullptr;
  QAction* SaveIcons = nullptr;
  QAction* SaveSelectedIcon = nullptr;
  QAction* DeleteSelectedIcon = nullptr;

  // Handlers.
  void FormCreate();
  void FormResize();
  void ResizeTimerTimer();
  void BitBtn6Click();
  void Edit1KeyDown(int Key, Qt::KeyboardModifiers Shift = Qt::NoModifier);
  void Image1MouseDown(Qt::MouseButton Button, int X, int Y);
  void Image1MouseUp(Qt::MouseButton Button, int X, int Y);
  void Image1DblClick();
  void MoveToFirstExecute();
  void MoveToPreviousExecute();
  void MoveToNextExecute();
  void MoveToLastExecute();
  void AddIconExecute();
  void DeleteSelectedIconExecute();
  void SaveAllExecute();
  void SaveIconsExecute();
  void SaveSelectedIconExecute();
  void ActionList1Update();
  void FormClose(int Result);
  void FormDestroy();

  // True while the screen cursor is the drag cursor (between selecting and dropping an image).
  bool DragCursorShown() const { return dragCursor_; }
  // The status text shown for the selected image ("" when none).
  std::string StatusText() const;

  void done(int result) override;
  void reject() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setDragCursor(bool drag);
  void moveSelectedTo(int target);
  bool letEventsThrough();  // false when the window went away meanwhile
  bool confirmOverwrite(const std::string& target);
  // Draws cell i of the grid (nothing for a file that does not load as an icon).
  void drawGridCell(int i);
  // Draws the cells of one grid row again, for the picture, which holds a few rows only.
  void renderGridRow(int row);

  Ui::ListIcons* ui_ = nullptr;
  bool dragCursor_ = false;
  int redrawGeneration_ = 0;
  int drawnCells_ = 0;  // cells the latest redraw has drawn
};

}  // namespace quorlen
