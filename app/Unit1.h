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

namespace quorlen {

class TIconEditor;
struct WizardSession;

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
  const std::string& workDir() const { return WorkDir; }
  // The file the Load command processes.
  const std::string& loadFileName() const { return LoadFileName; }
  // The folder of the program, ending with '/': where the help files are looked for.
  const std::string& exeDir() const { return ExeDir; }
  void setExeDir(const std::string& dir) { ExeDir = dir; }
  // The first command-line argument ("" when there is none), loaded by FormShow.
  void setParamStr1(const std::string& argument) { ParamStr1 = argument; }
  // Settings of the dialogs, which are shown through ui().
  const FileDialogRequest& openPictureDialog1() const { return OpenPictureDialog1; }
  const FileDialogRequest& saveDialog1() const { return SaveDialog1; }
  // The colour selected in suiColorBox1 (black at start).
  Color selectedBackgroundColor() const;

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

  // Handlers, with the captions of the controls that run them. The commands are virtual so that
  // a test can stand in for one of them.
 public slots:
  virtual void suiButton1Click();        // "Load Icon"
  virtual void suiButton2Click();        // "Modify Icon"
  virtual void suiButton3Click();        // "Save Icon"
  virtual void suiButton4Click();        // "Capture Icon"
  virtual void SaveasICON1Click();       // "Save as ICON"
  virtual void SaveasPNG1Click();        // "Save as PNG"
  virtual void SaveasBMP1Click();        // "Save as BMP"
  virtual void SaveasMultiSize1Click();  // "Save as multi-size icon..."
  void SetBMPbackgroundcolor1Click();    // "Set BMP background color"
  void suiColorBox1Change();

  void suiButton5Click();  // "Help"
  void suiButton7Click();  // "About"
  void BitBtn1Click();     // "Home Page"
  void Label2Click();      // the maker's address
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
  void connectControls();
  void fillColorBox();
  void colorBoxActivated(int index);
  // Keeps the picture and choices of an editor session that has just written the working icon.
  void rememberWizardSession(const TIconEditor& editor);
  // "Modify Icon", "Save Icon" and the menu's save items are enabled exactly while there is a
  // working icon.
  void updateIconCommands();

  struct Form;
  std::unique_ptr<Form> form_;
  WorkFolder folder_;
  std::string WorkDir;
  std::string LoadFileName;
  // The SVG drawing the working bitmap was rendered from ("" for other pictures): the editor
  // renders each icon size from it again.
  std::string DrawingFileName;
  int DownX = -1, DownY = -1;  // where the mouse last went down on the display
  std::string ExeDir;
  std::string ParamStr1;
  // The filter index a dialog reports is kept for the next time.
  FileDialogRequest OpenPictureDialog1;
  FileDialogRequest SaveDialog1;
  // The icon list windows' tag letter counter, which counts on over the whole run.
  int listAddCounter_ = 0;
  bool shown_ = false;
  int colorBoxIndex_ = 0;                   // the entry selected before the custom entry was picked
  std::shared_ptr<WizardSession> session_;  // the last picture session, for multi-size saves
};

}  // namespace quorlen
