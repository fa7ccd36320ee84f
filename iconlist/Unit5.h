#pragma once
// TListIcons: the window that shows the images of an icon file or executable as a grid of
// 128 x 128 cells, lets the user pick one, reorder, add and delete images, and saves the
// collection as one multi-image icon file, as numbered files or the selected image alone.
//
// The window works on two parallel lists filled by the splitter: the paths of single-image icon
// files in the working folder (IconFiles) and their descriptions (IconDescs). It owns those
// files: destroying the window deletes every listed file.
#include <QDialog>
#include <memory>
#include <string>
#include <vector>

#include "iconfile/icon_check.h"
#include "platform/color.h"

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

  // Hand-over: the single-image files in display order with their descriptions (the window owns
  // the files from now on and deletes them when it is destroyed), and where added files are
  // split to.
  void setIconLists(std::vector<std::string> files, std::vector<std::string> descs);
  const std::vector<std::string>& iconFiles() const { return IconFiles; }
  const std::vector<std::string>& iconDescs() const { return IconDescs; }
  void setWorkDir(const std::string& dir) { WorkDir = dir; }
  // The selected image; -1 when the list is empty.
  int selectedIcon() const { return SelectedIcon; }
  void setSelectedIcon(int index) { SelectedIcon = index; }
  // The order or content of the lists changed since the last save.
  bool modified() const { return Modified; }
  void setModified(bool modified) { Modified = modified; }

  // Silent use: AddIconExecute and SaveAllExecute take these file names without showing their
  // dialogs (the dialogs' Tag 1).
  void presetOpenDialog1(const std::string& fileName);
  void presetSaveDialog1(const std::string& fileName);
  // SaveAllExecute replaces an existing target without asking: for a caller that has already
  // asked the user (the main window inserting its icon into an existing icon file).
  void setOverwriteWithoutAsking(bool overwrite) { OverwriteWithoutAsking = overwrite; }

  // The number of the last tag letter given to an added file counts on over every list window
  // of a run: the opener passes its counter, which must outlive the window. Without one the
  // window counts on its own.
  void shareAddCounter(int& counter) { AddCounter = &counter; }
  int addCounter() const { return *AddCounter; }

  // The grid as drawn last: its number of columns, the selection frame on it and its picture,
  // which Image1 shows.
  int gridCols() const { return GridCols; }
  Rect selFrame() const { return SelFrame; }
  GridImage& grid() { return *grid_; }

  // True while the screen cursor is the drag cursor (between selecting and dropping an image).
  bool dragCursorShown() const { return dragCursor_; }
  // The status text shown for the selected image ("" when none).
  std::string statusText() const;
  // The faults found in the icon or cursor file the list was opened from, summed up in a line
  // at the right of the status bar (every finding in its tool tip); checkLine() gives that line,
  // "" while no file's findings were given.
  void setCheckFindings(const std::vector<IconFinding>& findings);
  std::string checkLine() const;

  // Handlers, with the captions of the controls that run them.
  void FormCreate();
  void FormResize();
  void ResizeTimerTimer();
  void BitBtn6Click();  // "Fresh"
  void Edit1KeyDown(int Key, Qt::KeyboardModifiers Shift = Qt::NoModifier);
  void Image1MouseDown(Qt::MouseButton Button, int X, int Y);
  void Image1MouseUp(Qt::MouseButton Button, int X, int Y);
  void Image1DblClick();
  void MoveToFirstExecute();         // "First"
  void MoveToPreviousExecute();      // "Prev"
  void MoveToNextExecute();          // "Next"
  void MoveToLastExecute();          // "Last"
  void AddIconExecute();             // "Add Icon", "Add icon"
  void DeleteSelectedIconExecute();  // "Delete selected icon"
  void SaveAllExecute();             // "Save all in one", "Save all as one icon file"
  void SaveIconsExecute();           // "Save all icons"
  void SaveSelectedIconExecute();    // "Save selected icon"
  void ActionList1Update();
  void FormClose(int Result);
  void FormDestroy();

  void done(int result) override;
  void reject() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void connectControls();
  void setDragCursor(bool drag);
  void moveSelectedTo(int target);
  bool letEventsThrough();  // false when the window went away meanwhile
  bool confirmOverwrite(const std::string& target);
  // Draws cell i of the grid (nothing for a file that does not load as an icon).
  void drawGridCell(int i);
  // Draws the cells of one grid row again, for the picture, which holds a few rows only.
  void renderGridRow(int row);

  struct Form;
  std::unique_ptr<Form> form_;
  std::unique_ptr<GridImage> grid_;

  std::vector<std::string> IconFiles;  // paths of the single-image files, in display order
  std::vector<std::string> IconDescs;  // description of each image, same order and length
  int SelectedIcon = 0;
  bool Modified = false;
  std::string WorkDir;
  int GridCols = 2;               // recomputed at every redraw
  Rect SelFrame{-1, -1, -1, -1};  // the selection frame last drawn; reset at every redraw
  int ownAddCounter_ = 0;
  int* AddCounter = &ownAddCounter_;
  TFileDialogSettings OpenDialog1;
  TFileDialogSettings SaveDialog1;
  bool OverwriteWithoutAsking = false;

  bool dragCursor_ = false;
  int redrawGeneration_ = 0;
  int drawnCells_ = 0;  // cells the latest redraw has drawn
};

}  // namespace quorlen
