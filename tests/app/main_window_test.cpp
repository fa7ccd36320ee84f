// The main window: start-up and shutdown of the working folder, the working icon's display and
// description, the background gradient drag, dropped files and the command-line argument, Help,
// About and the web links, and exceptions escaping a handler.
#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/application.h"
#include "iconfile/ico_writer.h"
#include "platform/qt/file_filter.h"
#include "platform/byte_reader.h"
#include "platform/qt/picture_box.h"
#include "tests/support/controls.h"
#include "tests/support/icon_bytes.h"
#include "tests/support/scripted_ui.h"

namespace fs = std::filesystem;
using namespace quorlen;
using quorlen::test::control;

namespace {

// A main window whose Load command records what it was handed instead of loading.
class RecordingWindow : public TIconConverter {
 public:
  using TIconConverter::TIconConverter;
  // One record per Load command: `file` is what loadFileName() returned at that moment, and `tag`
  // is the Load button's tag. The tests expect tag 0 when Load comes from Ctrl+O, as with a click,
  // and tag 1 when the file came from a drop or the command line.
  struct Call {
    std::string file;
    int tag;
  };
  // Filled in call order and never cleared, so a test can count how often Load ran and check each
  // call's file and tag.
  std::vector<Call> loads;
  int saves = 0;
  // Replaces the real Load so shortcuts, drops and the command-line argument can be checked by
  // what reaches the command, with no dialog and no working icon. The file name and tag are read
  // at the moment of the call, so the caller must set them before invoking Load.
  void suiButton1Click() override {
    loads.push_back({loadFileName(), tagOf(control<QToolButton>(*this, "suiButton1"))});
  }
  // Save is only counted; keysReachTheCommands uses the count to show that Ctrl+S is ignored while
  // the save button is off.
  void suiButton3Click() override { ++saves; }
};

// A single-image icon file with one 32-bit image of `w` x `h` filled with `bgra`, fully opaque
// (AND mask all 0).
test::Bytes icon32(int w, int h, std::uint32_t bgra) {
  // Wraps one DIB block in an icon container. For 32 x 32 at 32 bits the reported size is 40
  // header + 4096 colour + 128 mask = 4264 bytes.
  return test::icoFile({test::dibBlock(w, h, 32, bgra)});
}

using test::writeBytes;

// Creates or truncates the file with one byte; only the file's existence matters to the tests.
void touch(const std::string& path) { std::ofstream(path) << "x"; }

// A widget whose mouse press always throws. It checks that an exception escaping an event handler
// is shown as a message and that later events are still delivered.
class Thrower : public QWidget {
 public:
  // When set, the press throws an int, which carries no text, instead of a std::runtime_error.
  bool unknown = false;

 protected:
  void mousePressEvent(QMouseEvent*) override {
    if (unknown) throw 42;
    throw std::runtime_error("Disk full");
  }
};

}  // namespace

// Each test builds its own ScriptedUi before the window and then inspects it for messages,
// questions, colour requests and opened URLs.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // Created once for the whole run; every window built from options() puts its runtime and temp
  // folders under this directory.
  QTemporaryDir tmp_;
  // Returns a fresh copy each call, always with the same paths and the current uid, so windows
  // from different tests share one runtime folder.
  WorkFolderOptions options() const {
    WorkFolderOptions o;
    o.runtimeDir = (tmp_.path() + "/run").toStdString();
    o.tempDir = (tmp_.path() + "/tmp").toStdString();
    o.uid = ::getuid();
    return o;
  }
  // Parent folder of every window's work folder; startUpRemovesLeftoversAndShowsNoIcon checks that
  // workDir() begins with it.
  std::string base() const { return options().runtimeDir + "/quorlen/"; }

 private slots:
  // Runs once before all tests: it creates both folders and makes the runtime folder owner-only
  // (0700) before any window is built.
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    fs::create_directories(options().runtimeDir);
    fs::create_directories(options().tempDir);
    ::chmod(options().runtimeDir.c_str(), 0700);
  }

  void startUpRemovesLeftoversAndShowsNoIcon() {
    // A run that was killed: its folder with a working icon and other files, lock not held.
    QVERIFY(ensurePrivateDirectory(base(), ::getuid()));
    // Imitates a killed run: a folder named ic_temp- plus a number, and a ".lock" file beside it
    // that nobody holds. The window's constructor is expected to treat this folder as abandoned
    // and delete it, with its contents.
    const std::string dead = base() + "ic_temp-4000001";
    fs::create_directory(dead);
    touch(dead + "/zqtemp.ico");
    touch(dead + "/zqtemp.bmp");
    touch(dead + ".lock");

    test::ScriptedUi ui;
    TIconConverter w(options());
    auto* image1 = control<PictureBox>(w, "Image1");  // the background
    // Checked right after construction and before any show, so the leftover cleanup happens in the
    // constructor.
    QVERIFY(!fs::exists(dead));
    // workDir() ends with '/', so callers append file names directly, as in workDir() +
    // "zqtemp.ico".
    QCOMPARE(w.workDir().back(), '/');
    // rfind with position 0 can only match at the start, so this is a starts-with test.
    QVERIFY(w.workDir().rfind(base(), 0) == 0);
    QVERIFY(fs::is_directory(w.workDir()));
    QVERIFY(fs::is_empty(w.workDir()));
    QCOMPARE(control<QLabel>(w, "Label1")->text(), QStringLiteral("Icon Info"));
    QVERIFY(!control<PictureBox>(w, "Image2")->hasPicture());
    // The background is painted at construction as a 400 x 400, 24-bit picture, larger than the
    // 339 x 353 area it is shown in.
    QVERIFY(image1->hasPicture());
    QCOMPARE(image1->picture().width(), 400);
    QCOMPARE(image1->picture().height(), 400);
    QCOMPARE(image1->picture().bits(), 24);
    // Green at the top, blue at the bottom.
    const Color top = image1->picture().pixel(200, 5), bottom = image1->picture().pixel(200, 395);
    QVERIFY(greenOf(top) > blueOf(top));
    QVERIFY(blueOf(bottom) > greenOf(bottom));
    // The dialogs' filters: eleven entries for loading, three for saving.
    QCOMPARE(toQtNameFilters(w.openPictureDialog1().filter).size(), 11);
    QCOMPARE(toQtNameFilters(w.saveDialog1().filter).size(), 3);
    QCOMPARE(w.saveDialog1().defaultExt, std::string(".ico"));
    QVERIFY(ui.messages.empty());
  }

  // "Modify Icon", "Save Icon" and the menu's save items are off while there is no working icon
  // and on as soon as a load has made one; closing takes the icon away again.
  void iconCommandsEnabledOnlyWithAWorkingIcon() {
    test::ScriptedUi ui;
    TIconConverter w(options());
    QWidget* modify = control<QToolButton>(w, "suiButton2");
    QWidget* save = control<QToolButton>(w, "suiButton3");
    const QList<QAction*> items = {
        control<QAction>(w, "SaveasICON1"), control<QAction>(w, "SaveasMultiSize1"),
        control<QAction>(w, "SaveasPNG1"), control<QAction>(w, "SaveasBMP1")};
    // True only when the enabled state of all six controls equals `on`; a single mismatch makes it
    // false.
    auto commandsOn = [&](bool on) {
      bool all = modify->isEnabled() == on && save->isEnabled() == on;
      for (QAction* a : items) all = all && a->isEnabled() == on;
      return all;
    };
    QVERIFY(commandsOn(false));
    // Load and the background colour menu item stay enabled even without a working icon.
    QVERIFY(control<QToolButton>(w, "suiButton1")->isEnabled());
    QVERIFY(control<QAction>(w, "SetBMPbackgroundcolor1")->isEnabled());

    const std::string given = (tmp_.path() + "/one.ico").toStdString();
    writeBytes(given, icon32(32, 32, 0xFF2040C0));
    // Loading an .ico file is expected to leave the working icon as zqtemp.ico in the work folder.
    w.LoadGivenFile(given);
    QVERIFY(fs::exists(w.workDir() + "zqtemp.ico"));
    QVERIFY(commandsOn(true));

    // FormClose empties the work folder, which removes the working icon and turns the commands off
    // again.
    w.FormClose();
    QVERIFY(commandsOn(false));
    QVERIFY(ui.messages.empty());
  }

  // Ctrl+O loads, Ctrl+S saves and F1 opens help, as their buttons do; the tooltips say so.
  // Ctrl+S does nothing while the save button is off.
  void keysReachTheCommands() {
    test::ScriptedUi ui;
    RecordingWindow w(options());
    // Points the help lookup at a folder with no help files, so F1 falls back to the help page and
    // shows up in openedUrls.
    w.setExeDir((tmp_.path() + "/no-help/").toStdString());
    w.show();
    w.activateWindow();
    // Key clicks only reach an active window, so the test waits for activation before sending
    // shortcuts.
    QVERIFY(QTest::qWaitForWindowActive(&w));

    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    // A fixed wait instead of QTRY, because the test must show that no save happened, and QTRY can
    // only wait for something to happen.
    QTest::qWait(300);
    QCOMPARE(w.saves, 0);
    QTest::keyClick(&w, Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(w.loads.size(), std::size_t(1));
    QCOMPARE(w.loads[0].tag, 0);  // the dialog is asked for, as with a click

    // Writing the file alone does not enable Save; Ctrl+S works only after ShowWorkingIcon has
    // refreshed the display from the file.
    writeBytes(w.workDir() + "zqtemp.ico", icon32(16, 16, 0xFF00FF00));
    w.ShowWorkingIcon();
    QTest::keyClick(&w, Qt::Key_S, Qt::ControlModifier);
    QTRY_COMPARE(w.saves, 1);
    QTest::keyClick(&w, Qt::Key_F1);
    QTRY_COMPARE(ui.openedUrls.size(), std::size_t(1));

    const struct {
      const char* button;
      const char* key;
    } hints[] = {{"suiButton1", "Ctrl+O"}, {"suiButton3", "Ctrl+S"}, {"suiButton5", "F1"}};
    for (const auto& h : hints)
      QVERIFY2(control<QToolButton>(w, h.button)->toolTip().contains(h.key), h.button);
  }

  // Geometries are relative to each control's parent. The side panels (90 wide) and the middle
  // panel (341 wide) give 90 + 341 + 90 = 521, the window's width. Their height of 355 plus the
  // 13-pixel Panel1 gives 368.
  void windowAndControls_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("Panel3") << "Panel3" << QRect(0, 0, 90, 355) << "";
    QTest::newRow("suiButton1") << "suiButton1" << QRect(0, 1, 90, 87) << "Load Icon";
    QTest::newRow("suiButton4") << "suiButton4" << QRect(0, 91, 90, 87) << "Capture Icon";
    QTest::newRow("suiButton2") << "suiButton2" << QRect(0, 181, 90, 87) << "Modify Icon";
    QTest::newRow("suiButton3") << "suiButton3" << QRect(0, 271, 90, 84) << "Save Icon";
    QTest::newRow("Panel4") << "Panel4" << QRect(431, 0, 90, 355) << "";
    QTest::newRow("suiButton5") << "suiButton5" << QRect(1, 2, 90, 87) << "Help";
    QTest::newRow("suiButton7") << "suiButton7" << QRect(1, 91, 90, 87) << "About";
    QTest::newRow("BitBtn1") << "BitBtn1" << QRect(1, 181, 90, 87) << "Home Page";
    QTest::newRow("Panel2") << "Panel2" << QRect(90, 0, 341, 355) << "";
    QTest::newRow("Image1") << "Image1" << QRect(1, 1, 339, 353) << "";
    QTest::newRow("Image2") << "Image2" << QRect(1, 1, 339, 353) << "";
    QTest::newRow("Panel1") << "Panel1" << QRect(0, 355, 521, 13) << "";
    QTest::newRow("Label2") << "Label2" << QRect(0, 0, 92, 13) << "qlab.example";
    QTest::newRow("Label1") << "Label1" << QRect(92, 0, 339, 13) << "Icon Info";
    QTest::newRow("Label3") << "Label3" << QRect(431, 0, 90, 13) << "";
    // The colour box is hidden until it is chosen from the menu. It starts at "Black", and the
    // selected colour is then 0.
    QTest::newRow("suiColorBox1") << "suiColorBox1" << QRect(89, 248, 165, 22) << "Black";
  }

  void windowAndControls() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    test::ScriptedUi ui;
    TIconConverter w(options());
    QCOMPARE(w.objectName(), QStringLiteral("IconConverter"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Quorlen"));
    QCOMPARE(w.size(), QSize(521, 368));
    // Equal minimum and maximum sizes keep the window at 521 x 368; the test also checks that
    // there is no maximize button.
    QCOMPARE(w.minimumSize(), w.maximumSize());
    // Arial with a character cell of at most 14 pixels (ascent + descent).
    QCOMPARE(w.font().family(), QStringLiteral("Arial"));
    // QFontMetrics::height() is ascent + descent; the test accepts values from 11 to 14.
    QVERIFY(QFontMetrics(w.font()).height() <= 14);
    QVERIFY(QFontMetrics(w.font()).height() >= 11);
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    auto* c = w.findChild<QWidget*>(name);
    QVERIFY(c);
    QCOMPARE(c->geometry(), geometry);
    // Checks depend on the actual widget type. Tool buttons are checked for caption, a non-null 48
    // x 48 icon and text under the icon; labels for their text; the colour box for its hidden
    // state and first entry. Panels and picture boxes are checked only for geometry.
    if (auto* b = qobject_cast<QToolButton*>(c)) {
      QCOMPARE(b->text(), text);
      QCOMPARE(b->iconSize(), QSize(48, 48));
      QVERIFY(!b->icon().isNull());
      QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    } else if (auto* l = qobject_cast<QLabel*>(c)) {
      QCOMPARE(l->text(), text);
    } else if (name == "suiColorBox1") {
      QVERIFY(c->isHidden());
      QCOMPARE(static_cast<QComboBox*>(c)->currentText(), text);
      QCOMPARE(w.selectedBackgroundColor(), Color(0));
    }
  }

  void workingIconIsDrawnCentredAndDescribed() {
    test::ScriptedUi ui;
    TIconConverter w(options());
    auto* image1 = control<PictureBox>(w, "Image1");  // the background
    auto* image2 = control<PictureBox>(w, "Image2");  // the display
    auto* label1 = control<QLabel>(w, "Label1");
    // With no zqtemp.ico present, the description and the display are left as they were.
    w.ShowWorkingIcon();  // no working icon: nothing changes
    QCOMPARE(label1->text(), QStringLiteral("Icon Info"));
    QVERIFY(!image2->hasPicture());

    // 32 x 32, 32 bits, opaque red: 40 + 4096 + 128 = 4264 bytes of image.
    writeBytes(w.workDir() + "zqtemp.ico", icon32(32, 32, 0xFFFF0000u));
    w.ShowWorkingIcon();
    QVERIFY(ui.messages.empty());
    QCOMPARE(label1->text(), QStringLiteral("32x32x32bits  [4264bytes]  "));
    const Bitmap& pic = image2->picture();
    // The display picture takes the size of the 339 x 353 area, not the icon's size.
    QCOMPARE(pic.width(), 339);
    QCOMPARE(pic.height(), 353);
    // Top-left corner at ((339 - 32) / 2, (353 - 32) / 2) = (153, 160).
    QCOMPARE(pic.pixel(153, 160), rgb(255, 0, 0));
    // The icon's last pixel is at (153 + 31, 160 + 31) = (184, 191). The pixels one step outside,
    // at columns 152 and 185, must equal the background at the same coordinates.
    QCOMPARE(pic.pixel(184, 191), rgb(255, 0, 0));
    QCOMPARE(pic.pixel(152, 160), image1->picture().pixel(152, 160));
    QCOMPARE(pic.pixel(185, 191), image1->picture().pixel(185, 191));
    // The black frame around the display.
    QCOMPARE(pic.pixel(0, 0), Color(0));
    QCOMPARE(pic.pixel(338, 352), Color(0));
    QCOMPARE(pic.pixel(170, 352), Color(0));
  }

  // Each 32 x 32 size is 40 header + palette + colour rows + 128 mask bytes (32 rows x 4 bytes).
  // For example, 8 bits gives 40 + 1024 + 1024 + 128 = 2216, 4 bits gives 40 + 64 + 512 + 128 =
  // 744, and 1 bit gives 40 + 8 + 128 + 128 = 304.
  void writtenIconIsDescribed_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("label");
    QTest::newRow("32 bits") << int(PixelFormat::Pf32) << "32x32x32bits  [4264bytes]  ";
    QTest::newRow("24 bits") << int(PixelFormat::Pf24) << "32x32x24bits  [3240bytes]  ";
    QTest::newRow("8 bits") << int(PixelFormat::Pf8) << "32x32x8bits  [2216bytes]  ";
    QTest::newRow("4 bits") << int(PixelFormat::Pf4) << "32x32x4bits  [744bytes]  ";
    QTest::newRow("1 bit") << int(PixelFormat::Pf1) << "32x32x1bits  [304bytes]  ";
  }

  void writtenIconIsDescribed() {
    QFETCH(int, format);
    QFETCH(QString, label);
    test::ScriptedUi ui;
    TIconConverter w(options());
    auto* image2 = control<PictureBox>(w, "Image2");  // the display
    Bitmap colour(32, 32, PixelFormat(format));
    // In the mask, black marks opaque pixels and white marks transparent ones: the left 16 columns
    // are opaque white and the right 16 are transparent.
    Bitmap mask(32, 32, PixelFormat::Pf8);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // Transparent pixels are black in the colour image, as the editor leaves them.
        colour.setPixel(x, y, x < 16 ? rgb(255, 255, 255) : rgb(0, 0, 0));
        // Only a 32-bit image carries alpha, so alpha is set only there; at the other depths
        // transparency comes from the mask alone.
        if (colour.bits() == 32) colour.setAlpha(x, y, x < 16 ? 255 : 0);
        mask.setPixel(x, y, x < 16 ? rgb(0, 0, 0) : rgb(255, 255, 255));
      }
    QVERIFY(WriteIconFile(colour, mask, w.workDir() + "zqtemp.ico"));
    w.ShowWorkingIcon();
    QCOMPARE(control<QLabel>(w, "Label1")->text(), label);
    // Opaque half drawn in white, transparent half shows the background.
    QCOMPARE(image2->picture().pixel(153 + 5, 170), rgb(255, 255, 255));
    QCOMPARE(image2->picture().pixel(153 + 20, 170),
             control<PictureBox>(w, "Image1")->picture().pixel(153 + 20, 170));
  }

  void unreadableWorkingIconKeepsDescription() {
    test::ScriptedUi ui;
    TIconConverter w(options());
    auto* label1 = control<QLabel>(w, "Label1");
    writeBytes(w.workDir() + "zqtemp.ico", icon32(16, 16, 0xFF00FF00u));
    w.ShowWorkingIcon();
    // 16 x 16 at 32 bits: 40 + 1024 + 64 mask bytes (16 rows x 4) = 1128.
    QCOMPARE(label1->text(), QStringLiteral("16x16x32bits  [1128bytes]  "));
    // A folder in place of the file cannot be opened as one.
    fs::remove(w.workDir() + "zqtemp.ico");
    // A folder with the same name keeps the path in place but makes opening it as a file fail.
    fs::create_directory(w.workDir() + "zqtemp.ico");
    w.ShowWorkingIcon();
    QCOMPARE(ui.messages,
             std::vector<std::string>{"Can not open file " + w.workDir() + "zqtemp.ico"});
    // The failed read reports the path once and leaves the previous description unchanged.
    QCOMPARE(label1->text(), QStringLiteral("16x16x32bits  [1128bytes]  "));
    fs::remove(w.workDir() + "zqtemp.ico");
  }

  // Calls readIconInfoBytes directly on bytes in memory, with no window involved.
  void readIconInfoCases() {
    // Two entries: the description follows the last one, each read from its own place.
    {
      const test::Bytes second = test::dibBlock(16, 16, 32, 0);
      auto info = readIconInfoBytes(test::icoFile({test::dibBlock(32, 32, 32, 0), second}));
      QVERIFY(info);
      QCOMPARE(info->width, 16);
      QCOMPARE(info->height, 16);
      // The byte count equals the second block's size, so each entry's own size and offset are
      // used rather than the first entry's.
      QCOMPARE(info->byteCount, std::uint32_t(second.size()));
    }
    // A PNG block reports its IHDR: 256 x 256, 8 bits x RGBA = 32.
    {
      // PNG colour type 6 is RGBA: 4 channels x 8 bits = 32 bits per pixel.
      auto info = readIconInfoBytes(test::icoFile({test::pngIhdr(256, 256, 8, 6)}));
      QVERIFY(info);
      QCOMPARE(info->width, 256);
      QCOMPARE(info->height, 256);
      QCOMPARE(info->bitCount, 32);
    }
    // Lying numbers: the count says 5000 entries, an entry claims 4 GiB at an offset past the
    // end; only what is really there is read.
    {
      // The icon header is 6 bytes with the entry count at offset 4. Each directory entry is 16
      // bytes, with its size at 6 + 8 and its offset at 6 + 12, so the single image starts at byte
      // 22.
      auto f = icon32(8, 8, 0);
      // An inflated entry count still yields the one real entry.
      putU16(&f[4], 5000);
      auto info = readIconInfoBytes(f);
      QVERIFY(info);
      QCOMPARE(info->width, 8);
      // The size field is reported as stored, while the image is still read from the bytes that
      // exist.
      putU32(&f[6 + 8], 0xFFFFFFFFu);
      info = readIconInfoBytes(f);
      QVERIFY(info);
      QCOMPARE(info->byteCount, 0xFFFFFFFFu);
      QCOMPARE(info->width, 8);
      // With the offset past the end of the data, no image can be read and the result is empty.
      putU32(&f[6 + 12], 0xFFFFFFF0u);
      QVERIFY(!readIconInfoBytes(f));
    }
    // A negative height halves toward zero; a file too short for any entry gives nothing.
    {
      auto f = icon32(4, 4, 0);
      // The DIB height at byte 22 + 8 holds colour plus mask rows; -9 halves toward zero to -4, as
      // C++ integer division does.
      putU32(&f[22 + 8], std::uint32_t(-9));
      auto info = readIconInfoBytes(f);
      QVERIFY(info);
      QCOMPARE(info->height, -4);
      // Six bytes is a header with no entry; three bytes is not even a full header.
      QVERIFY(!readIconInfoBytes({f.data(), 6}));
      QVERIFY(!readIconInfoBytes({f.data(), 3}));
    }
  }

  void readIconInfoOpensReadOnly() {
    test::ScriptedUi ui;
    TIconConverter w(options());
    const std::string path = w.workDir() + "ro.ico";
    writeBytes(path, icon32(24, 24, 0));
    ::chmod(path.c_str(), 0444);
    const auto before = fs::last_write_time(path);
    auto info = w.ReadIconInfo(path);
    QVERIFY(info);
    QCOMPARE(info->width, 24);
    QVERIFY(ui.messages.empty());
    QCOMPARE(fs::last_write_time(path), before);
    // A missing file gives an empty result and appends the "Can not open file" message with the
    // full path.
    QVERIFY(!w.ReadIconInfo(w.workDir() + "missing.ico"));
    QCOMPARE(ui.messages.back(), "Can not open file " + w.workDir() + "missing.ico");
  }

  void gradientDrag() {
    test::ScriptedUi ui;
    // The scripted 64 x 64 screen and pointer at (20, 30) supply the colour under the pointer,
    // which the drag uses as the gradient's end colour.
    ui.screen = Bitmap(64, 64, PixelFormat::Pf32);
    ui.pointer = {20, 30};
    TIconConverter w(options());
    auto* image1 = control<PictureBox>(w, "Image1");  // the background
    auto* image2 = control<PictureBox>(w, "Image2");  // the display
    const Bitmap original = image1->picture();
    const Color c1 = original.pixel(10, 10);
    // Red differs by 30 (less than the 40 bands: constant), green by 200, blue by -(blue).
    const Color c2 = rgb(redOf(c1) + 30 <= 255 ? redOf(c1) + 30 : redOf(c1) - 30,
                         greenOf(c1) + 200 <= 255 ? greenOf(c1) + 200 : 0, 0);
    ui.screen.setPixel(20, 30, c2);

    // 100 pixels sideways, or any vertical drag, change nothing.
    w.Image2MouseDown(Qt::LeftButton, 10, 10);
    w.Image2MouseUp(Qt::LeftButton, 110, 10);
    QVERIFY(image1->picture() == original);
    w.Image2MouseDown(Qt::LeftButton, 10, 10);
    w.Image2MouseUp(Qt::LeftButton, 10, 340);
    QVERIFY(image1->picture() == original);
    // A release without a press changes nothing either.
    w.Image2MouseUp(Qt::LeftButton, 300, 10);
    QVERIFY(image1->picture() == original);

    // 101 pixels (to the left, too) repaint the background in 40 bands of 10 rows.
    w.Image2MouseDown(Qt::LeftButton, 10, 10);
    // Dragging from 10 to -91 covers 101 pixels to the left, so the distance counts in either
    // direction.
    w.Image2MouseUp(Qt::LeftButton, -91, 10);
    QCOMPARE(tagOf(image1), 0);
    const Bitmap& bg = image1->picture();
    const int stepR = (redOf(c2) - redOf(c1)) / 40, stepG = (greenOf(c2) - greenOf(c1)) / 40,
              stepB = (blueOf(c2) - blueOf(c1)) / 40;
    QCOMPARE(stepR, 0);
    // Band k covers rows 10k to 10k + 9 and has colour c1 + k x step; 40 bands fill all 400 rows.
    // Columns 0, 200 and 399 check that each band spans the full width.
    for (int band : {0, 1, 20, 39}) {
      const Color want =
          rgb(redOf(c1) + stepR * band, greenOf(c1) + stepG * band, blueOf(c1) + stepB * band);
      for (int y : {10 * band, 10 * band + 9})
        for (int x : {0, 200, 399}) QCOMPARE(bg.pixel(x, y), want);
    }
    QVERIFY(!image2->hasPicture());  // no working icon: the display stays see-through

    // With a working icon the display is redrawn over the new background.
    writeBytes(w.workDir() + "zqtemp.ico", icon32(32, 32, 0xFFFF0000u));
    w.ShowWorkingIcon();
    ui.screen.setPixel(20, 30, rgb(255, 255, 255));
    // A 200-pixel drag from right to left also repaints the background, and the display is rebuilt
    // over it: its corners match the new background and (160, 170) lies inside the red icon.
    w.Image2MouseDown(Qt::LeftButton, 300, 5);
    w.Image2MouseUp(Qt::LeftButton, 100, 5);
    QCOMPARE(image2->picture().pixel(5, 5), image1->picture().pixel(5, 5));
    QCOMPARE(image2->picture().pixel(5, 345), image1->picture().pixel(5, 345));
    QCOMPARE(image2->picture().pixel(160, 170), rgb(255, 0, 0));

    // Through real mouse events, where the second press of a double-click is a press too.
    ui.screen.setPixel(20, 30, rgb(0, 0, 0));
    const Bitmap before = image1->picture();
    // The second press of the double-click must start a drag like a plain press, so the release
    // 200 pixels away changes the background.
    QTest::mouseDClick(image2, Qt::LeftButton, {}, QPoint(300, 5));
    QTest::mouseRelease(image2, Qt::LeftButton, {}, QPoint(100, 5));
    QVERIFY(!(image1->picture() == before));
  }

  void droppedFilesGoToLoad() {
    test::ScriptedUi ui;
    RecordingWindow w(options());
    auto* mime = new QMimeData;
    // Only the first URL is loaded, and its percent-encoded spaces are decoded into a local path.
    mime->setUrls({QUrl(QStringLiteral("file:///home/u/My%20Pictures/a%20b.png")),
                   QUrl::fromLocalFile(QStringLiteral("/tmp/second.png")),
                   QUrl::fromLocalFile(QStringLiteral("/tmp/third.ico"))});
    // The test keeps ownership of the QMimeData and deletes it after both events have been
    // handled.
    QDropEvent drop(QPointF(200, 100), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QDragEnterEvent enter(QPoint(200, 100), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    // Qt delivers a drop only to a widget that accepted the drag's entry.
    QApplication::sendEvent(&w, &enter);
    QVERIFY(enter.isAccepted());
    QApplication::sendEvent(&w, &drop);
    delete mime;
    QCOMPARE(w.loads.size(), std::size_t(1));
    QCOMPARE(w.loads[0].file, std::string("/home/u/My Pictures/a b.png"));
    // Tag 1 marks a file that was given, unlike the 0 sent by Ctrl+O.
    QCOMPARE(w.loads[0].tag, 1);
    QVERIFY(drop.isAccepted());
  }

  void commandLineArgumentLoadsOnFirstShow() {
    test::ScriptedUi ui;
    {
      RecordingWindow w(options());
      // The argument is loaded when the window is first shown, not in the constructor.
      w.setParamStr1("/data/picture.png");
      w.show();
      QCOMPARE(w.loads.size(), std::size_t(1));
      QCOMPARE(w.loads[0].file, std::string("/data/picture.png"));
      QCOMPARE(w.loads[0].tag, 1);
      w.hide();
      w.show();
      // Hiding and showing the window again does not repeat the load, so the argument is loaded
      // once.
      QCOMPARE(w.loads.size(), std::size_t(1));
      w.close();
    }
    RecordingWindow none(options());
    // An empty argument loads nothing.
    none.setParamStr1("");
    none.show();
    QVERIFY(none.loads.empty());
    none.close();
  }

  void aboutBox_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("urlsOpened");
    QTest::newRow("Yes opens the web page") << int(Answer::Yes) << 1;
    QTest::newRow("No does nothing") << int(Answer::No) << 0;
  }

  void aboutBox() {
    QFETCH(int, answer);
    QFETCH(int, urlsOpened);
    test::ScriptedUi ui;
    // This queued answer is taken by the single question the About box asks.
    ui.answers.push_back(Answer(answer));
    TIconConverter w(options());
    w.suiButton7Click();
    QCOMPARE(ui.questions.size(), std::size_t(1));
    QCOMPARE(ui.questions[0].caption, std::string("About"));
    QCOMPARE(ui.questions[0].text,
             std::string("Quorlen  version 2.4\n\nConvert images into icons.\nExtract icons from "
                         "libraries.\nCapture icon from screen.\nResize Icons.\n\n") +
                 weblinks::kHomePage);
    QCOMPARE(ui.questions[0].buttons, Buttons::YesNo);
    QCOMPARE(ui.questions[0].icon, MessageIcon::Question);
    QCOMPARE(int(ui.openedUrls.size()), urlsOpened);
    // Only Yes opens a URL, and that URL is the home page.
    if (urlsOpened) QCOMPARE(ui.openedUrls[0], std::string(weblinks::kHomePage));
  }

  void helpFallbackOrder() {
    test::ScriptedUi ui;
    TIconConverter w(options());
    QTemporaryDir exe;
    w.setExeDir(exe.path().toStdString() + "/");
    // Order of preference; the first name that exists as a file is opened.
    const std::vector<std::string> order = {"help.chm", "help.hlp", "help.htm", "help.html",
                                            "help.txt"};
    for (const auto& n : order) touch(w.exeDir() + n);
    fs::create_directory(w.exeDir() + "help.chm.d");
    fs::rename(w.exeDir() + "help.chm", w.exeDir() + "help.chm.d/x");
    // help.chm is now a folder; existence alone is not enough, so help.hlp comes first.
    fs::rename(w.exeDir() + "help.chm.d", w.exeDir() + "help.chm");  // a folder is not a help file
    w.suiButton5Click();
    QCOMPARE(ui.openedUrls.back(), w.exeDir() + "help.hlp");
    fs::remove_all(w.exeDir() + "help.chm");
    touch(w.exeDir() + "help.chm");
    // Each file is removed after it has been opened, which uncovers the next name in the order on
    // the following click.
    for (const auto& n : order) {
      w.suiButton5Click();
      QCOMPARE(ui.openedUrls.back(), w.exeDir() + n);
      fs::remove(w.exeDir() + n);
    }
    w.suiButton5Click();
    QCOMPARE(ui.openedUrls.back(), std::string(weblinks::kHelpPage));
    // One open for the folder case, five for the files and one for the fallback page: order.size()
    // + 2.
    QCOMPARE(ui.openedUrls.size(), order.size() + 2);
  }

  void webLinks() {
    test::ScriptedUi ui;
    TIconConverter w(options());
    w.BitBtn1Click();
    // A real mouse click on Label2 opens the maker page, after the home page from BitBtn1.
    QTest::mouseClick(control<QLabel>(w, "Label2"), Qt::LeftButton);
    QCOMPARE(ui.openedUrls, (std::vector<std::string>{weblinks::kHomePage, weblinks::kMakerPage}));
    QVERIFY(ui.messages.empty());
  }

  // Where the desktop cannot open a page (no browser, no viewer), the user is told which one.
  void pagesTheDesktopCannotOpenAreNamed() {
    test::ScriptedUi ui;
    // With the desktop refusing every open, each command reports the page or file it could not
    // open.
    ui.desktopOpensUrls = false;
    TIconConverter w(options());
    QTemporaryDir exe;
    w.setExeDir(exe.path().toStdString() + "/");
    w.suiButton5Click();
    touch(w.exeDir() + "help.html");
    // The first click found no help file and named the help page; this one finds help.html and
    // names its full path.
    w.suiButton5Click();
    w.BitBtn1Click();
    w.Label2Click();
    // Yes makes About try the home page, which fails as well and adds a fifth message.
    ui.answers.push_back(Answer::Yes);
    w.suiButton7Click();
    QCOMPARE(ui.messages,
             (std::vector<std::string>{std::string("Can not open page ") + weblinks::kHelpPage,
                                       "Can not open file " + w.exeDir() + "help.html",
                                       std::string("Can not open page ") + weblinks::kHomePage,
                                       std::string("Can not open page ") + weblinks::kMakerPage,
                                       std::string("Can not open page ") + weblinks::kHomePage}));
  }

  void backgroundColourBox() {
    test::ScriptedUi ui;
    TIconConverter w(options());
    auto* box = control<QComboBox>(w, "suiColorBox1");
    w.show();
    w.SetBMPbackgroundcolor1Click();
    // The menu item shows the colour box; choosing an entry hides it again.
    QVERIFY(box->isVisible());
    // A listed colour.
    const int red = box->findText(QStringLiteral("Red"));
    QVERIFY(red > 0);
    box->setCurrentIndex(red);
    // setCurrentIndex does not emit activated, so the test emits the signal itself, as a user's
    // choice would.
    emit box->activated(red);
    QVERIFY(!box->isVisible());
    QCOMPARE(w.selectedBackgroundColor(), rgb(255, 0, 0));
    // The custom entry asks for a colour; cancelling keeps the previous choice.
    const int custom = box->findText(QStringLiteral("Custom..."));
    box->setCurrentIndex(custom);
    // No colour is queued, so the request is counted but acts as a cancel, and red stays selected.
    emit box->activated(custom);
    QCOMPARE(ui.colorRequests.size(), std::size_t(1));
    QCOMPARE(w.selectedBackgroundColor(), rgb(255, 0, 0));
    // The queued colour answers the next request, which then becomes the selected colour.
    ui.colours.push_back(rgb(12, 34, 56));
    box->setCurrentIndex(custom);
    emit box->activated(custom);
    QCOMPARE(w.selectedBackgroundColor(), rgb(12, 34, 56));
    w.close();
  }

  void closingEmptiesFolderAndSecondWindowKeepsFirstOnesFiles() {
    test::ScriptedUi ui;
    TIconConverter first(options());
    writeBytes(first.workDir() + "zqtemp.ico", icon32(16, 16, 0));
    touch(first.workDir() + "zqtemp.bmp");
    {
      // Building a second window while the first is alive must not remove the first window's
      // folder, unlike the abandoned folder in the start-up test.
      TIconConverter second(options());
      QVERIFY(second.workDir() != first.workDir());
      QVERIFY(fs::exists(first.workDir() + "zqtemp.ico"));
      second.FormClose();
    }
    QVERIFY(fs::exists(first.workDir() + "zqtemp.bmp"));
    first.FormClose();
    // Closing empties the work folder but keeps the folder itself.
    QVERIFY(fs::is_directory(first.workDir()));
    QVERIFY(fs::is_empty(first.workDir()));
  }

  void escapedExceptionIsShownAndLoopGoesOn() {
    test::ScriptedUi ui;
    Thrower t;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Both sends return normally. The messages are the runtime_error's text, then an empty message
    // for the int, which has no text.
    QApplication::sendEvent(&t, &press);
    t.unknown = true;
    QApplication::sendEvent(&t, &press);
    QCOMPARE(ui.messages, (std::vector<std::string>{"Disk full", ""}));
  }
};

int main(int argc, char** argv) {
  // The application object is QuorlenApplication rather than a plain QApplication; the exception
  // test depends on how it handles exceptions escaping a handler.
  QuorlenApplication app(argc, argv);
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
