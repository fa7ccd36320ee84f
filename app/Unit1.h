#pragma once
// TIconConverter: the main window. It owns the working folder and the working icon
// "zqtemp.ico" in it, shows the icon centred on a decorative background, describes it in the
// status strip, and offers the commands as seven picture buttons and a context menu.
#include <QList>
#include <QUrl>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/work_folder.h"
#include "iconfile/icon_info.h"
#include "platform/color.h"
#include "platform/qt/window_services.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;

namespace Ui {
class IconConverter;
}

namespace quorlen {

class TImage;

// The web addresses the program opens or shows.
namespace weblinks {
inline constexpr const char kHomePage[] = "https://quorlen.example.org/";
inline constexpr const char kHelpPage[] = "https://quorlen.example.org/help/";
inline constexpr const char kMakerPage[] = "https://qlab.example/";
inline constexpr const char kMakerShort[] = "qlab.example";
}  // namespace weblinks

// A control's Tag: a small integer kept as the dynamic property "Tag" (0 when never set).
int tagOf(const QObject* control);
void setTag(QObject* control, int tag);

class TIconConverter : public QWidget {
  Q_OBJECT
 public:
  // Opens the working folder from the environment's settings.
  explicit TIconConverter(QWidget* parent = nullptr);
  explicit TIconConverter(const WorkFolderOptions& folderOptions, QWidget* parent = nullptr);
  ~TIconConverter() override;

  // The working folder, ending with '/'.
  std::string WorkDir;
  // The file the Load command processes; one per process.
  static std::string LoadFileName;
  // Where the mouse last went down on the display (display coordinates); one per process.
  static int DownX, DownY;
  // The folder of the program, ending with '/': where the help files are looked for.
  std::string ExeDir;
  // The first command-line argument ("" when there is none), loaded by FormShow.
  std::string ParamStr1;

  // Controls.
  QFrame* Panel1 = nullptr;
  QFrame* Panel2 = nullptr;
  QFrame* Panel3 = nullptr;
  QFrame* Panel4 = nullptr;
  QToolButton* suiButton1 = nullptr;  // "Load Icon"
  QToolButton* suiButton2 = nullptr;  // "Modify Icon"
  QToolButton* suiButton3 = nullptr;  // "Save Icon"
  QToolButton* suiButton4 = nullptr;  // "Capture Icon"
  QToolButton* suiButton5 = nullptr;  // "Help"
  QToolButton* suiButton7 = nullptr;  // "About"
  QToolButton* BitBtn1 = nullptr;     // "Home Page"
  TImage* Image1 = nullptr;           // the background picture
  TImage* Image2 = nullptr;           // the display, above Image1
  QLabel* Label1 = nullptr;           // description of the working icon
  QLabel* Label2 = nullptr;           // the maker's address
  QLabel* Label3 = nullptr;
  QComboBox* suiColorBox1 = nullptr;  // background colour for saving as BMP
  QMenu* PopupMenu1 = nullptr;
  QAction* SaveasICON1 = nullptr;
  QAction* SaveasPNG1 = nullptr;
  QAction* SaveasBMP1 = nullptr;
  QAction* SetBMPbackgroundcolor1 = nullptr;
  // Settings of the dialogs, which are shown through ui(); the filter index a dialog reports is
  // kept for the next time.
  FileDialogRequest OpenPictureDialog1;
  FileDialogRequest SaveDialog1;

  // Draws the working icon centred on the display and describes it in Label1; does nothing when
  // "zqtemp.ico" is missing.
  void ShowWorkingIcon();
  // Width, height, bit count and image byte count of the icon file at `path` (its last
  // directory entry). Shows "Can not open file " + path and gives nothing when it cannot be
  // opened.
  std::optional<IconInfo> ReadIconInfo(const std::string& path);
  // The Load command with a given file: LoadFileName := path, suiButton1's Tag := 1, then
  // suiButton1Click.
  void LoadGivenFile(const std::string& path);
  // The editor hand-off of the Load command: edits LoadFileName (the working bitmap) and writes
  // the result as the working icon. True when the working icon was written.
  bool RunEditorOnBitmap();
  // The colour selected in suiColorBox1 (black at start).
  Color SelectedBackgroundColor() const;

 public slots:
  // Commands filled by the loading, saving, modifying and capturing work.
  virtual void suiButton1Click();  // "Load Icon"
  virtual void suiButton2Click();  // "Modify Icon"
  virtual void suiButton3Click();  // "Save Icon"
  virtual void suiButton4Click();  // "Capture Icon"
  virtual void SaveasICON1Click();
  virtual void SaveasPNG1Click();
  virtual void SaveasBMP1Click();
  void SetBMPbackgroundcolor1Click();
  void suiColorBox1Change();

  void suiButton5Click();  // "Help"
  void suiButton7Click();  // "About"
  void BitBtn1Click();     // "Home Page"
  void Label2Click();
  void FormShow();
  void FormClose();
  void Image2MouseDown(Qt::MouseButton button, int X, int Y);
  void Image2MouseUp(Qt::MouseButton button, int X, int Y);
  // Files dropped on the window: the first one is loaded.
  void WMDropFiles(const QList<QUrl>& urls);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setUpControls();
  void fillColorBox();
  void colorBoxActivated(int index);

  std::unique_ptr<Ui::IconConverter> form_;
  WorkFolder folder_;
  bool shown_ = false;
  int colorBoxIndex_ = 0;  // the entry selected before the custom entry was picked
};

}  // namespace quorlen
