// The icon list window driven through its handlers, with real icon files on disk and the
// scripted UI double answering every dialog and question.
#include <sys/stat.h>

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "iconfile/splitter.h"
#include "iconlist/Unit5.h"
#include "iconlist/grid_image.h"
#include "iconlist/icon_grid.h"
#include "platform/qt/picture_box.h"
#include "platform/byte_reader.h"
#include "platform/file_io.h"
#include "tests/support/controls.h"
#include "tests/support/icon_bytes.h"
#include "tests/support/scripted_ui.h"

using namespace quorlen;
using Bytes = std::vector<std::uint8_t>;
using test::control;

namespace {

// One image of a test icon file: width, height, bit depth and the single colour it is filled with.
struct Img {
  int w, h, bits;
  Color c;
};

// An icon file of opaque one-colour images.
Bytes icoFile(const std::vector<Img>& images) {
  // Each image becomes a DIB block of uniform opaque colour; test::icoFile adds the header and
  // directory.
  std::vector<Bytes> blocks;
  for (const auto& i : images)
    blocks.push_back(test::dibBlock(i.w, i.h, i.bits, test::opaque(i.c)));
  return test::icoFile(blocks);
}

using test::readBytes;
using test::writeBytes;

// Distinct colours so that every image of a list can be told apart by its pixels and sizes.
std::vector<Img> sampleImages(int n) {
  // Sizes cycle through 16, 24, ..., 56 every six images and red grows by 10 per index, so
  // neighbouring images differ in both.
  std::vector<Img> v;
  for (int i = 0; i < n; ++i)
    v.push_back({16 + 8 * (i % 6), 16 + 8 * (i % 6), 32, rgb(10 * i, 0, 200)});
  return v;
}

// Three images of different size, depth and colour, so each listed file is recognisable by its
// description.
const Img k16x4{16, 16, 4, rgb(128, 0, 0)};
const Img k32x8{32, 32, 8, rgb(0, 128, 0)};
const Img k48x32{48, 48, 32, rgb(0, 0, 255)};

}  // namespace

// Each slot builds its own window on files in a fresh temporary folder. A test::ScriptedUi stays
// in scope to record dialogs, questions and messages and to hand back queued answers.
class ListIconsTest : public QObject {
  Q_OBJECT

 private:
  // Created in init and deleted in cleanup, so every slot starts with empty work and out folders.
  QTemporaryDir* dir_ = nullptr;
  // work_ receives the per-image files that ExtractIcons writes and the window owns; out_ holds
  // the files the tests write and the targets of saves. Both end with a slash because paths are
  // built by appending a name.
  std::string work_, out_;

  // Writes an icon file into out_, replacing any file of that name, and returns its path.
  std::string icoPath(const std::string& name, const std::vector<Img>& images) {
    const std::string path = out_ + name;
    writeBytes(path, icoFile(images));
    return path;
  }
  // Fills the window's lists the way its creator does.
  void fill(TListIcons& w, const std::vector<Img>& images) {
    std::vector<std::string> files, descs;
    // ExtractIcons splits source.ico into one file per image in work_, each with a description.
    // The count must match, or the slot fails before the window is filled.
    QCOMPARE(ExtractIcons(icoPath("source.ico", images), files, descs, work_).count,
             int(images.size()));
    // The window takes over both lists, and setWorkDir tells it the folder its files live in.
    w.setIconLists(std::move(files), std::move(descs));
    w.setWorkDir(work_);
  }
  // The window's lists with their first `n` items kept.
  static void keepFirst(TListIcons& w, std::size_t n) {
    // Truncates both lists together, keeping files and descriptions paired, and hands them back
    // through setIconLists.
    auto files = w.iconFiles();
    auto descs = w.iconDescs();
    files.resize(n);
    descs.resize(n);
    w.setIconLists(files, descs);
  }

  // Index in the original list of every listed file, told by its 16x16..56x56 sizes.
  static std::vector<int> order(const TListIcons& w, const std::vector<std::string>& original) {
    std::vector<int> v;
    for (const auto& f : w.iconFiles())
      v.push_back(int(std::find(original.begin(), original.end(), f) - original.begin()));
    return v;
  }
  // Calls the window's key handler directly instead of sending a key event.
  static void pressKey(TListIcons& w, int key) { w.Edit1KeyDown(key); }
  static QPoint cellOrigin(const TListIcons& w, int i) {
    // Top-left corner of cell i in the grid's picture, for the window's current column count.
    return {icongrid::cellLeft(i, w.gridCols()), icongrid::cellTop(i, w.gridCols())};
  }

 private slots:
  void init() {
    // Heap-allocated so that cleanup can delete it, which removes the folder and everything in it.
    dir_ = new QTemporaryDir;
    QVERIFY(dir_->isValid());
    work_ = dir_->path().toStdString() + "/work/";
    out_ = dir_->path().toStdString() + "/out/";
    QVERIFY(QDir().mkpath(QString::fromStdString(work_)));
    QVERIFY(QDir().mkpath(QString::fromStdString(out_)));
  }
  void cleanup() { delete dir_; }

  // The tag colour is taken from the first character of the description. The rows agree with that
  // character's code times 2533, kept to 24 bits: 'A' is 65, and 65 * 2533 = 164645 = 0x028325,
  // which matches rgb(0x25, 0x83, 0x02).
  void tagColours_data() {
    QTest::addColumn<QByteArray>("desc");
    QTest::addColumn<uint>("colour");
    QTest::newRow("space") << QByteArray(" 0# 16x16x4bits") << uint(rgb(0xA0, 0x3C, 0x01));
    QTest::newRow("A") << QByteArray("A 0# 16x16x4bits") << uint(rgb(0x25, 0x83, 0x02));
    QTest::newRow("code 64") << QByteArray("@ 1#") << uint(rgb(0x40, 0x79, 0x02));
    // A character above 127 counts as a negative byte: -56 * 2533, low 24 bits.
    QTest::newRow("signed byte") << QByteArray("\xC8")
                                 << uint(std::uint32_t(-56 * 2533) & 0xFFFFFF);
  }
  void tagColours() {
    QFETCH(QByteArray, desc);
    QFETCH(uint, colour);
    QCOMPARE(uint(icongrid::tagColor(desc.toStdString())), colour);
  }

  // Icons larger than 118 pixels are shrunk so that their larger side fits, keeping the ratio
  // (256x128 gives 118x59). Icons of 118 or less keep their own size.
  void fittedSizes_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("fw");
    QTest::addColumn<int>("fh");
    QTest::newRow("256 square") << 256 << 256 << 118 << 118;
    QTest::newRow("200 side truncates") << 200 << 200 << 117 << 117;
    QTest::newRow("16 own size") << 16 << 16 << 16 << 16;
    QTest::newRow("118 own size") << 118 << 118 << 118 << 118;
    QTest::newRow("wide") << 256 << 128 << 118 << 59;
  }
  void fittedSizes() {
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, fw);
    QFETCH(int, fh);
    QCOMPARE(icongrid::fittedIconSize(w, h), (icongrid::Size{fw, fh}));
  }

  // Cells are 128 pixels square. The point (130, 260) lies in column 130 / 128 = 1 and row 260 /
  // 128 = 2, so with 4 columns it is cell 2 * 4 + 1 = 9. x = 511 is still column 3, while x = 520
  // lies past the fourth column.
  void cellUnderPointer() {
    QCOMPARE(icongrid::cellAt(130, 260, 4), 9);
    QCOMPARE(icongrid::cellAt(511, 0, 4), 3);
    // The margin right of the last column and points left of or above the grid hit no cell.
    QCOMPARE(icongrid::cellAt(520, 0, 4), -1);
    QCOMPARE(icongrid::cellAt(-200, 300, 4), -1);
    QCOMPARE(icongrid::cellAt(10, -5, 4), -1);
  }

  // BitBtn6Click recomputes the column count from the scroll area's viewport and redraws the grid
  // picture at the new size.
  void gridGeometryFollowsClientArea() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(9));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* scrollBox = control<QScrollArea>(w, "ScrollBox1");
    const int frame = scrollBox->frameWidth();

    // The frame is added on both sides so that the viewport is exactly 600 x 300.
    scrollBox->setFixedSize(600 + 2 * frame, 300 + 2 * frame);
    // Applies the layout at once, so the new viewport size is in place before the click reads it.
    w.layout()->activate();
    QCOMPARE(scrollBox->maximumViewportSize(), QSize(600, 300));
    w.BitBtn6Click();
    QCOMPARE(w.gridCols(), 4);
    QCOMPARE(w.grid().pictureWidth(), 576);
    QCOMPARE(w.grid().pictureHeight(), 384);  // rows 0 to 2
    // The picture box is resized to the grid's picture.
    QCOMPARE(control<PictureBox>(w, "Image1")->size(), QSize(576, 384));

    scrollBox->setFixedSize(250 + 2 * frame, 300 + 2 * frame);
    w.layout()->activate();
    w.BitBtn6Click();
    QCOMPARE(w.gridCols(), 2);
    QCOMPARE(w.grid().pictureWidth(), 259);
    QCOMPARE(w.grid().pictureHeight(), 640);  // five rows of two
  }

  void cellsShowFrameAndFittedIcon() {
    test::ScriptedUi ui;
    TListIcons w;
    // A large image, a small one, and a third whose file is overwritten below.
    fill(w, {{256, 256, 32, rgb(255, 0, 0)}, {16, 16, 32, rgb(0, 0, 255)}, {16, 16, 4, 0}});
    auto descs = w.iconDescs();
    // Changing the first character of a description changes its tag, and so the frame colour of
    // that cell.
    descs[1][0] = 'A';
    w.setIconLists(w.iconFiles(), descs);
    // A listed file that is not an icon leaves its cell blank.
    writeBytes(w.iconFiles()[2], Bytes(10, 7));
    // Redraws after the lists were changed, so the grid shows the new tag and the unreadable file.
    w.BitBtn6Click();
    GridImage& g = w.grid();

    // 256 x 256 drawn 118 x 118 at (5, 5); frame in the space's tag colour, white around.
    QCOMPARE(g.pixel(5, 5), rgb(255, 0, 0));
    QCOMPARE(g.pixel(122, 60), rgb(255, 0, 0));
    QCOMPARE(g.pixel(4, 60), rgb(255, 255, 255));
    QCOMPARE(g.pixel(123, 60), rgb(255, 255, 255));
    QCOMPARE(g.pixel(0, 60), rgb(0xA0, 0x3C, 0x01));
    QCOMPARE(g.pixel(126, 60), rgb(0xA0, 0x3C, 0x01));
    QCOMPARE(g.pixel(127, 60), rgb(255, 255, 255));

    // 16 x 16 at its own size at (x + 56, y + 56), frame in "A"'s colour.
    QCOMPARE(g.pixel(128 + 56, 56), rgb(0, 0, 255));
    QCOMPARE(g.pixel(128 + 71, 71), rgb(0, 0, 255));
    QCOMPARE(g.pixel(128 + 55, 56), rgb(255, 255, 255));
    QCOMPARE(g.pixel(128 + 72, 71), rgb(255, 255, 255));
    QCOMPARE(g.pixel(128, 10), rgb(0x25, 0x83, 0x02));

    // The label: dark text pixels between the icon and the cell's bottom, none below 122.
    bool text = false;
    // Any pure black pixel in this band counts as label text.
    for (int y = 100; y < 122; ++y)
      for (int x = 128 + 2; x < 128 + 125; ++x) text |= g.pixel(x, y) == rgb(0, 0, 0);
    QVERIFY(text);
    for (int x = 129; x < 128 + 126; ++x) QCOMPARE(g.pixel(x, 124), rgb(255, 255, 255));

    // Blank third cell: no frame.
    const QPoint c2 = cellOrigin(w, 2);
    // The grid must be tall enough to hold the third cell, so the white check below reads pixels
    // that were drawn.
    QVERIFY(g.pictureHeight() >= c2.y() + 128);
    QCOMPARE(g.pixel(c2.x(), c2.y() + 60), rgb(255, 255, 255));
  }

  // The grid holds a few rows of picture at a time (a file may list tens of thousands of
  // images); a row dropped and drawn again shows the same pixels, the selection frame included.
  void gridDrawsDroppedRowsAgain() {
    test::ScriptedUi ui;
    TListIcons all, few;
    fill(all, sampleImages(23));
    fill(few, sampleImages(23));
    // Caps the rows kept drawn in `few` at two; `all` keeps its default.
    few.grid().setMaxLiveRows(2);
    // The same list in two windows, one holding every row, one only two.
    for (TListIcons* w : {&all, &few}) {
      pressKey(*w, Qt::Key_F5);
      // A press and release on the same point of cell 13 selects that cell and moves nothing.
      const QPoint c = cellOrigin(*w, 13) + QPoint(20, 20);
      w->Image1MouseDown(Qt::LeftButton, c.x(), c.y());
      w->Image1MouseUp(Qt::LeftButton, c.x(), c.y());
    }
    // After drawing, `few` holds only two rows while `all` holds more.
    QCOMPARE(few.grid().liveRows(), 2);
    QVERIFY(all.grid().liveRows() > 2);
    QCOMPARE(few.grid().pictureHeight(), all.grid().pictureHeight());
    QVERIFY(few.grid().pictureHeight() >= 5 * 128);
    // Reading every pixel of `few` forces each dropped row to be drawn again. The check after the
    // loop shows that doing so still keeps at most two rows live.
    for (int y = 0; y < all.grid().pictureHeight(); ++y)
      for (int x = 0; x < all.grid().pictureWidth(); ++x)
        if (few.grid().pixel(x, y) != all.grid().pixel(x, y))
          QFAIL(qPrintable(QString("pixel %1, %2 differs").arg(x).arg(y)));
    QVERIFY(few.grid().liveRows() <= 2);
  }

  // A width and height byte of 0 in the entry means 256 pixels, and is shown so.
  void imagesOf256PixelsAreDescribedAs256() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, {k16x4, {256, 256, 32, rgb(1, 2, 3)}});
    QCOMPARE(w.iconDescs()[1], std::string(" 1# 256x256x32bits"));
    pressKey(w, Qt::Key_F5);
    pressKey(w, Qt::Key_Down);
    // The status shows the 1-based position and the count, then the description and a hint.
    QCOMPARE(w.statusText(), "(2/2)     1# 256x256x32bits     Right click to save the icon.");
  }

  void keyboardSelectsAndClamps() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, {k16x4, k32x8, k48x32});
    pressKey(w, Qt::Key_F5);
    QCOMPARE(w.selectedIcon(), 0);
    // Pixel on the left frame column of the second cell, read before any selection frame is drawn
    // there.
    const Color before = w.grid().pixel(128 + 5, 60);

    pressKey(w, Qt::Key_Down);
    QCOMPARE(w.selectedIcon(), 1);
    QCOMPARE(w.statusText(), "(2/3)     1# 32x32x8bits     Right click to save the icon.");
    // The selection frame is drawn by inverting; the first cell's frame is gone again.
    QCOMPARE(w.grid().pixel(128 + 5, 60), Color(~before & 0xFFFFFF));
    QCOMPARE(w.grid().pixel(5, 60), rgb(255, 255, 255));
    // The selection frame is the cell inset by 4 pixels: x 132 to 251 and y 4 to 123 for the
    // second cell.
    QCOMPARE(w.selFrame(), (Rect{128 + 4, 4, 128 + 123, 123}));
    QVERIFY(!w.dragCursorShown());

    // PageDown reaches the last index, and Right then stays there.
    pressKey(w, Qt::Key_PageDown);
    pressKey(w, Qt::Key_Right);
    QCOMPARE(w.selectedIcon(), 2);  // Down on the last keeps it
    // Up, Left, PageUp and Up from index 2 give 1 and 0, then clamp at 0 twice.
    for (int k : {Qt::Key_Up, Qt::Key_Left, Qt::Key_PageUp, Qt::Key_Up}) pressKey(w, k);
    QCOMPARE(w.selectedIcon(), 0);  // Up on the first keeps it
    pressKey(w, Qt::Key_A);         // any other key reselects
    QCOMPARE(w.selectedIcon(), 0);
  }

  void dragMovesTheSelectedImage() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(5));
    const auto original = w.iconFiles();
    const auto descs = w.iconDescs();
    pressKey(w, Qt::Key_F5);

    // A click without moving selects and moves nothing.
    QPoint c1 = cellOrigin(w, 1) + QPoint(10, 10);
    // Pressing shows the drag cursor; releasing in the same cell hides it and only selects.
    w.Image1MouseDown(Qt::LeftButton, c1.x(), c1.y());
    QVERIFY(w.dragCursorShown());
    w.Image1MouseUp(Qt::LeftButton, c1.x(), c1.y());
    QVERIFY(!w.dragCursorShown());
    QCOMPARE(w.selectedIcon(), 1);
    QCOMPARE(order(w, original), (std::vector<int>{0, 1, 2, 3, 4}));
    QVERIFY(!w.modified());

    // 0 onto the cell of 3.
    const QPoint c0 = cellOrigin(w, 0) + QPoint(3, 3), c3 = cellOrigin(w, 3) + QPoint(60, 60);
    w.Image1MouseDown(Qt::LeftButton, c0.x(), c0.y());
    w.Image1MouseUp(Qt::LeftButton, c3.x(), c3.y());
    QCOMPARE(order(w, original), (std::vector<int>{1, 2, 3, 0, 4}));
    QCOMPARE(w.iconDescs()[3], descs[0]);
    QCOMPARE(w.selectedIcon(), 3);
    QVERIFY(w.modified());
    QVERIFY(!w.dragCursorShown());

    // Dropped beyond the last cell, or in the margin right of the columns: to the end.
    const QPoint c2 = cellOrigin(w, 2) + QPoint(3, 3);
    w.Image1MouseDown(Qt::LeftButton, c2.x(), c2.y());
    w.Image1MouseUp(Qt::LeftButton, 5, 128 * 40);
    QCOMPARE(order(w, original), (std::vector<int>{1, 2, 0, 4, 3}));
    w.Image1MouseDown(Qt::LeftButton, 3, 3);
    w.Image1MouseUp(Qt::LeftButton, w.gridCols() * 128 + 5, 3);
    QCOMPARE(order(w, original), (std::vector<int>{2, 0, 4, 3, 1}));
    QCOMPARE(w.selectedIcon(), 4);

    // A press outside every cell selects the last image and starts no drag.
    w.Image1MouseDown(Qt::LeftButton, 5, 128 * 40);
    QVERIFY(!w.dragCursorShown());
    w.Image1MouseUp(Qt::LeftButton, 3, 3);
    QCOMPARE(order(w, original), (std::vector<int>{2, 0, 4, 3, 1}));
  }

  void mouseAndKeysReachTheHandlers() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(4));
    const auto original = w.iconFiles();
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    pressKey(w, Qt::Key_F5);

    auto* edit1 = control<QLineEdit>(w, "Edit1");
    auto* popup = control<QMenu>(w, "PopupMenu1");
    auto* grid = control<PictureBox>(w, "Image1");
    // A real key event on Edit1 reaches the same handler that pressKey calls.
    QTest::keyClick(edit1, Qt::Key_Right);
    QCOMPARE(w.selectedIcon(), 1);

    // A real press and release over different cells drag image 0 into cell 2.
    QTest::mousePress(grid, Qt::LeftButton, {}, cellOrigin(w, 0) + QPoint(20, 20));
    QTest::mouseRelease(grid, Qt::LeftButton, {}, cellOrigin(w, 2) + QPoint(20, 20));
    QCOMPARE(order(w, original), (std::vector<int>{1, 2, 0, 3}));
    // Focus stays on Edit1 after the grid is clicked, so keys keep reaching Edit1KeyDown.
    QVERIFY(edit1->hasFocus());

    // A right click selects the image under the pointer, then opens the menu on it.
    QTest::mouseClick(grid, Qt::RightButton, {}, cellOrigin(w, 3) + QPoint(20, 20));
    QCOMPARE(w.selectedIcon(), 3);
    // QTRY_VERIFY waits for the menu, which opens through the event loop.
    QTRY_VERIFY(popup->isVisible());
    QStringList items;
    for (QAction* a : popup->actions()) items << (a->isSeparator() ? "-" : a->text());
    QCOMPARE(items, (QStringList{"Save selected icon", "Save all as one icon file",
                                 "Save all icons", "-", "Delete selected icon", "Add icon"}));
    popup->close();
    QVERIFY(!w.dragCursorShown());

    // The second press of a double-click selects like any press, then the window closes.
    QTest::mouseDClick(grid, Qt::LeftButton, {}, cellOrigin(w, 1) + QPoint(20, 20));
    QCOMPARE(w.selectedIcon(), 1);
    QCOMPARE(w.result(), 1);
    QVERIFY(!QGuiApplication::overrideCursor());
  }

  // Each row gives the action name, the starting index, the expected order as indices into the
  // original list, and the selection after the move.
  void moveActions_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("from");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<int>("selected");
    QTest::newRow("first") << "MoveToFirst" << 2 << QList<int>{2, 0, 1, 3} << 0;
    QTest::newRow("previous") << "MoveToPrevious" << 2 << QList<int>{0, 2, 1, 3} << 1;
    QTest::newRow("next") << "MoveToNext" << 1 << QList<int>{0, 2, 1, 3} << 2;
    QTest::newRow("last") << "MoveToLast" << 1 << QList<int>{0, 2, 3, 1} << 3;
    QTest::newRow("first at 0 does nothing") << "MoveToFirst" << 0 << QList<int>{0, 1, 2, 3} << 0;
    QTest::newRow("last at end does nothing") << "MoveToLast" << 3 << QList<int>{0, 1, 2, 3} << 3;
  }
  void moveActions() {
    QFETCH(QString, action);
    QFETCH(int, from);
    QFETCH(QList<int>, expected);
    QFETCH(int, selected);
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(4));
    const auto original = w.iconFiles();
    w.setSelectedIcon(from);
    pressKey(w, Qt::Key_F5);
    // Actions are found by object name; QVERIFY stops the row if one is missing.
    auto* a = control<QAction>(w, qPrintable(action));
    QVERIFY(a);
    a->trigger();
    QCOMPARE(order(w, original), std::vector<int>(expected.begin(), expected.end()));
    QCOMPARE(w.selectedIcon(), selected);
    // In every row from != selected exactly when the image moved, so modified is expected only for
    // a real move.
    QCOMPARE(w.modified(), from != selected);
  }

  void actionsEnabledBySelection() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(3));
    auto state = [&] {
      // Enabled states are recomputed only by this update call, so it runs before each read.
      w.ActionList1Update();
      QList<bool> enabled;
      for (const char* name : {"MoveToFirst", "MoveToPrevious", "MoveToNext", "MoveToLast"})
        enabled << control<QAction>(w, name)->isEnabled();
      return enabled;
    };
    w.setSelectedIcon(0);
    // At the first image nothing can move up and at the last nothing can move down; with one image
    // left nothing moves at all.
    QCOMPARE(state(), (QList<bool>{false, false, true, true}));
    w.setSelectedIcon(1);
    QCOMPARE(state(), (QList<bool>{true, true, true, true}));
    w.setSelectedIcon(2);
    QCOMPARE(state(), (QList<bool>{true, true, false, false}));
    keepFirst(w, 1);
    w.setSelectedIcon(0);
    QCOMPARE(state(), (QList<bool>{false, false, false, false}));
  }

  void addInsertsBeforeTheSelection() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(5));
    const auto before = w.iconFiles();
    w.setSelectedIcon(2);
    const std::string added = icoPath("three.ico", {k16x4, k32x8, k48x32});
    // Queues one accepted answer for the next open dialog. With an empty queue the dialog counts
    // as cancelled, which the second call below relies on.
    ui.openResults.push_back({true, added, 1});
    // The three images of three.ico are inserted at index 2, before the selected image, tagged 'A'
    // and numbered 0# to 2#. The formerly selected image moves to 5 and stays selected.
    w.AddIconExecute();

    QCOMPARE(ui.openRequests.size(), std::size_t(1));
    QCOMPARE(ui.openRequests[0].filter, std::string("Icon|*.ico;*.exe;*.dll;*.ocx;*.scr|*.*|*.*"));
    QCOMPARE(w.iconFiles().size(), std::size_t(8));
    QCOMPARE(w.iconDescs().size(), std::size_t(8));
    QCOMPARE(w.iconDescs()[2], std::string("A 0# 16x16x4bits"));
    QCOMPARE(w.iconDescs()[3], std::string("A 1# 32x32x8bits"));
    QCOMPARE(w.iconDescs()[4], std::string("A 2# 48x48x32bits"));
    QCOMPARE(w.iconFiles()[5], before[2]);
    QCOMPARE(w.selectedIcon(), 5);
    QVERIFY(w.modified());
    // addCounter advances once per add and supplies the tag letter; starting from 0, the first add
    // gets 'A'.
    QCOMPARE(w.addCounter(), 1);
    // The inserted entries name files that exist, so the add extracted them to disk.
    for (int i = 2; i < 5; ++i) QVERIFY(fileExists(w.iconFiles()[std::size_t(i)]));

    // A cancelled dialog adds nothing and changes nothing.
    w.setModified(false);
    w.AddIconExecute();
    QCOMPARE(w.iconFiles().size(), std::size_t(8));
    QVERIFY(!w.modified());
  }

  void addTagsCycleAndEmptyFilesKeepTheSequence() {
    test::ScriptedUi ui;
    TListIcons w;
    w.setWorkDir(work_);
    // Index -1 marks an empty list.
    w.setSelectedIcon(-1);  // an empty list
    const std::string one = icoPath("one.ico", {k16x4});
    const std::string none = icoPath("none.ico", {});
    int counter = 24;  // the opener's run-wide counter
    // The window then reads and advances the caller's counter instead of its own, so tags keep
    // running across windows.
    w.shareAddCounter(counter);
    // Four accepted open answers, used in order by the four adds below.
    for (const auto& f : {one, none, one, one}) ui.openResults.push_back({true, f, 1});

    // The asserts agree with the counter being advanced first and the tag being '@' plus the
    // counter, wrapping from 25 to 0. Here 24 becomes 25, which gives 'Y'.
    w.AddIconExecute();
    QCOMPARE(w.iconDescs().back()[0], 'Y');
    QCOMPARE(w.selectedIcon(), 0);  // from -1 the last new item
    w.setModified(false);
    w.AddIconExecute();  // no image: lists and letters unchanged, still counts as a change
    QCOMPARE(w.iconFiles().size(), std::size_t(1));
    // The empty file does not advance the counter.
    QCOMPARE(counter, 25);
    QVERIFY(w.modified());
    // These two adds take the counter from 25 to 0 and then to 1, giving '@' (code 64) and 'A'.
    w.AddIconExecute();
    w.AddIconExecute();
    QCOMPARE(w.iconDescs().size(), std::size_t(3));
    QCOMPARE(counter, 1);
    // Each add goes in front of the selected image, which stays selected.
    QCOMPARE(int(w.iconDescs()[0][0]), 64);
    QCOMPARE(w.iconDescs()[1][0], 'A');
    QCOMPARE(w.iconDescs()[2][0], 'Y');
    QCOMPARE(w.selectedIcon(), 2);
  }

  void deleteFollowsTheSelectionRule() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(4));
    const auto original = w.iconFiles();

    // Deleting also removes the listed file from disk.
    w.setSelectedIcon(1);
    w.DeleteSelectedIconExecute();
    QVERIFY(!fileExists(original[1]));
    QCOMPARE(order(w, original), (std::vector<int>{0, 2, 3}));
    QCOMPARE(w.selectedIcon(), 2);  // the former fourth image
    QVERIFY(w.modified());

    w.setSelectedIcon(1);  // one of the last two: the new last
    w.DeleteSelectedIconExecute();
    QCOMPARE(order(w, original), (std::vector<int>{0, 3}));
    QCOMPARE(w.selectedIcon(), 1);

    // Two more deletes empty the list; the selection becomes -1 and the status text is cleared.
    w.DeleteSelectedIconExecute();
    w.DeleteSelectedIconExecute();
    QVERIFY(w.iconFiles().empty() && w.iconDescs().empty());
    QCOMPARE(w.selectedIcon(), -1);
    QCOMPARE(w.statusText(), std::string());

    // With nothing left the delete, moves, save-selected and double-click do nothing.
    w.setModified(false);
    w.DeleteSelectedIconExecute();
    w.MoveToFirstExecute();
    w.MoveToLastExecute();
    w.SaveSelectedIconExecute();
    // A press on an empty grid selects nothing.
    w.Image1MouseDown(Qt::LeftButton, 5, 5);
    QCOMPARE(w.selectedIcon(), -1);
    w.Image1DblClick();
    QCOMPARE(w.result(), 0);
    QVERIFY(!w.modified());
    // None of these calls reached a dialog or a question.
    QVERIFY(ui.saveRequests.empty() && ui.questions.empty());
  }

  void doubleClickAndButtonsCloseWithTheirResults() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(2));
    // Presses inside the second cell, which shows the drag cursor; the double click must hide it
    // and leave no override cursor.
    w.Image1MouseDown(Qt::LeftButton, 130, 5);
    QVERIFY(w.dragCursorShown());
    w.Image1DblClick();
    QCOMPARE(w.result(), 1);
    QVERIFY(!w.dragCursorShown());
    QVERIFY(!QGuiApplication::overrideCursor());
    // BitBtn3 closes with result 2 and BitBtn7 with result 1; with nothing modified, neither asks
    // to save.
    control<QPushButton>(w, "BitBtn3")->click();
    QCOMPARE(w.result(), 2);
    control<QPushButton>(w, "BitBtn7")->click();
    QCOMPARE(w.result(), 1);
    QVERIFY(ui.questions.empty());  // nothing was modified
  }

  void closingAsksToSaveAModifiedCollection() {
    test::ScriptedUi ui;
    const std::string target = out_ + "closing.ico";
    {
      // The block ends the window's life before the work folder is checked below.
      TListIcons w;
      fill(w, sampleImages(3));
      w.setModified(true);
      // Queued so that the close question is answered Yes and the following save dialog returns
      // `target`.
      ui.answers.push_back(Answer::Yes);
      ui.saveResults.push_back({true, target, 1});
      // BitBtn3 asks first. Answering Yes opens the save dialog, writes the collection and clears
      // modified.
      control<QPushButton>(w, "BitBtn3")->click();
      QCOMPARE(w.result(), 2);
      QCOMPARE(ui.questions.size(), std::size_t(1));
      QCOMPARE(ui.questions[0].caption, std::string("Save File"));
      QCOMPARE(ui.questions[0].text,
               std::string("Icons have been modified, Do you want to save them?"));
      QCOMPARE(ui.questions[0].buttons, Buttons::YesNo);
      QCOMPARE(ui.questions[0].icon, MessageIcon::Question);
      QCOMPARE(ui.saveRequests.at(0).title, std::string("Input file name"));
      QVERIFY(fileExists(target));
      QVERIFY(!w.modified());

      // Answered No: nothing saved, the question is not asked twice.
      w.setModified(true);
      // No answer is queued, so the question goes unanswered as Yes and no save dialog follows.
      control<QPushButton>(w, "BitBtn7")->click();
      QCOMPARE(w.result(), 1);
      QCOMPARE(ui.questions.size(), std::size_t(2));
      QCOMPARE(ui.saveRequests.size(), std::size_t(1));
      control<QPushButton>(w, "BitBtn7")->click();
      QCOMPARE(ui.questions.size(), std::size_t(2));
    }
    // Destroying the window deleted every listed file; the saved collection stays.
    QVERIFY(QDir(QString::fromStdString(work_)).isEmpty());
    QVERIFY(fileExists(target));
  }

  void saveAllWritesOneFileInListOrder() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, {k16x4, k32x8, k48x32});
    w.setModified(true);
    // The chosen name ends in .bmp, but the file is written as all.ico, as checked below.
    ui.saveResults.push_back({true, out_ + "all.bmp", 1});
    w.SaveAllExecute();

    QCOMPARE(ui.saveRequests.at(0).title, std::string("Input file name"));
    QCOMPARE(ui.saveRequests.at(0).filter, std::string("Icon|*.ico"));
    QVERIFY(!fileExists(out_ + "all.bmp"));
    const Bytes b = readBytes(out_ + "all.ico");
    // The file is a 6-byte header, three 16-byte entries, then the blocks back to back: 6 + 48 =
    // 54 is the first offset, 54 + 296 = 350, 350 + 2216 = 2566, and 2566 + 9640 = 12206 bytes in
    // all.
    QCOMPARE(b.size(), std::size_t(12206));
    ByteReader r(b);
    // Type 1 at byte 2 and an image count of 3 at byte 4.
    QCOMPARE(*r.u16(2), std::uint16_t(1));
    QCOMPARE(*r.u16(4), std::uint16_t(3));
    const std::uint32_t sizes[] = {296, 2216, 9640}, offsets[] = {54, 350, 2566};
    for (int k = 0; k < 3; ++k) {
      QCOMPARE(*r.u32(6 + 16 * k + 8), sizes[k]);
      QCOMPARE(*r.u32(6 + 16 * k + 12), offsets[k]);
      // Entry fields and block copied from the listed file.
      const Bytes one = readBytes(w.iconFiles()[std::size_t(k)]);
      // The first 8 bytes of each single-image file's entry are copied unchanged, while size and
      // offset are rewritten.
      QVERIFY(std::equal(one.begin() + 6, one.begin() + 14, b.begin() + 6 + 16 * k));
      // A listed file's block starts at byte 22, after its header and its one entry.
      QVERIFY(std::equal(one.begin() + 22, one.end(), b.begin() + offsets[k]));
    }
    QVERIFY(ui.messages.empty());
    QVERIFY(!w.modified());
  }

  void saveAllOfOneImageIsItsListedFile() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, {k32x8});
    ui.saveResults.push_back({true, out_ + "single", 1});  // no extension: ".ico" appended
    w.SaveAllExecute();
    // With one image, the saved file is a byte-for-byte copy of the listed file.
    QCOMPARE(readBytes(out_ + "single.ico"), readBytes(w.iconFiles()[0]));
  }

  void saveAllAsksBeforeOverwriting() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(2));
    const std::string target = out_ + "exists.ico";
    writeBytes(target, Bytes{1, 2, 3});

    w.setModified(true);
    ui.saveResults.push_back({true, target, 1});
    // No answer is queued, so the overwrite question is not answered Yes and the save stops.
    w.SaveAllExecute();  // answered No
    QCOMPARE(ui.questions.at(0).caption, std::string("Save File"));
    QCOMPARE(ui.questions.at(0).text,
             "File\n" + target + "\nhas been existed. \nDo you want to overwrite it?");
    QCOMPARE(readBytes(target), (Bytes{1, 2, 3}));
    QVERIFY(w.modified());  // nothing was saved

    ui.saveResults.push_back({true, target, 1});
    ui.answers.push_back(Answer::Yes);
    w.SaveAllExecute();
    // Each listed file holds one image, so the combined size is the 6-byte header plus two 16-byte
    // entries plus each file less its own 22 bytes of header and entry.
    QCOMPARE(readBytes(target).size(), std::size_t(6 + 32) + readBytes(w.iconFiles()[0]).size() -
                                           22 + readBytes(w.iconFiles()[1]).size() - 22);
    QVERIFY(!w.modified());
  }

  // A reordered collection whose save was declined at the overwrite question is still offered
  // for saving when the window closes.
  void declinedSaveStillAsksOnClosing() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(3));
    const std::string target = out_ + "declined.ico";
    writeBytes(target, Bytes{1, 2, 3});
    w.setSelectedIcon(2);
    // Moving marks the collection modified, and the declined overwrite must leave that flag set so
    // that closing asks again.
    w.MoveToFirstExecute();
    ui.saveResults.push_back({true, target, 1});
    ui.answers.push_back(Answer::No);  // do not overwrite
    w.SaveAllExecute();
    ui.answers.push_back(Answer::No);  // do not save on closing either
    control<QPushButton>(w, "BitBtn7")->click();
    QCOMPARE(ui.questions.size(), std::size_t(2));
    QCOMPARE(ui.questions[1].text,
             std::string("Icons have been modified, Do you want to save them?"));
    QCOMPARE(readBytes(target), (Bytes{1, 2, 3}));
  }

  // A file whose mode has no write bit is never replaced by a save of the window, whoever runs
  // it (a rename would replace it, since it needs write access to the folder only).
  void readOnlyFilesAreNeverReplaced() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(2));
    const std::string target = out_ + "locked.ico";
    writeBytes(target, Bytes{1, 2, 3});
    // Mode 0444 clears every write bit.
    QVERIFY(::chmod(target.c_str(), 0444) == 0);
    w.setModified(true);

    ui.saveResults.push_back({true, target, 1});
    // No overwrite question is asked for a read-only target; the message is shown instead.
    w.SaveAllExecute();
    ui.saveResults.push_back({true, out_ + "locked.bmp", 1});  // saved as locked.ico
    // SaveSelectedIcon turns locked.bmp into locked.ico, which is the same locked file.
    w.SaveSelectedIconExecute();
    // Skipping both the question and the dialog still ends in the same message.
    w.setOverwriteWithoutAsking(true);
    w.presetSaveDialog1(target);
    w.SaveAllExecute();

    // One message per attempt, three in all, while the file's bytes and the modified flag stay
    // unchanged.
    QCOMPARE(ui.messages, std::vector<std::string>(3, "Can not write file " + target));
    QVERIFY(ui.questions.empty());
    QCOMPARE(readBytes(target), (Bytes{1, 2, 3}));
    QVERIFY(w.modified());
  }

  void failedSaveAllLeavesTheOldFile() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(3));
    const std::string target = out_ + "keep.ico";
    const Bytes old = icoFile({k16x4});
    writeBytes(target, old);

    const std::string missing = w.iconFiles()[1];
    // The second listed file is gone, so building the collection fails when it tries to open that
    // file.
    removeFile(missing);
    w.setModified(true);
    ui.saveResults.push_back({true, target, 1});
    ui.answers.push_back(Answer::Yes);
    w.SaveAllExecute();
    // The failed save leaves the target untouched and, as checked below, leaves no temporary file
    // in out_.
    QCOMPARE(ui.messages, std::vector<std::string>{"Can not open " + missing + "!"});
    QCOMPARE(readBytes(target), old);
    QVERIFY(w.modified());
    // No temporary file is left beside the target.
    QCOMPARE(QDir(QString::fromStdString(out_)).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"keep.ico", "source.ico"}));

    const std::string unreachable = out_ + "no/such/folder/x.ico";
    // The preset name is used without showing the dialog, so the request count stays at one.
    w.presetSaveDialog1(unreachable);
    auto files = w.iconFiles();
    auto descs = w.iconDescs();
    // Dropping the missing file means every remaining listed file can be read, so the failure now
    // comes from the target's folder not existing.
    files.erase(files.begin() + 1);
    w.setIconLists(files, descs);
    w.SaveAllExecute();
    QCOMPARE(ui.messages.back(), "Can not open " + unreachable + "!");
    QCOMPARE(ui.saveRequests.size(), std::size_t(1));
  }

  void saveIconsNumbersFromTheFirstFreeName() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, {k16x4, k32x8, k48x32});
    // set_0.ico already exists, so numbering starts at the first free number.
    writeBytes(out_ + "set_0.ico", Bytes{9});
    w.setModified(true);
    ui.saveResults.push_back({true, out_ + "set.ico", 1});
    w.SaveIconsExecute();

    QCOMPARE(ui.saveRequests.at(0).title, std::string("Input a basic name:"));
    QCOMPARE(readBytes(out_ + "set_0.ico"), Bytes{9});
    for (int k = 0; k < 3; ++k)
      QCOMPARE(readBytes(out_ + "set_" + std::to_string(k + 1) + ".ico"),
               readBytes(w.iconFiles()[std::size_t(k)]));
    const std::string base = out_ + "set";
    QCOMPARE(ui.messages, std::vector<std::string>{"Icon has been saved as:\n" + base + "_0.ico\n" +
                                                   base + "_1.ico\n...\n...\nand so on."});
    QVERIFY(ui.questions.empty());
    QVERIFY(!w.modified());

    // One image: the next free number, no message. The dialog is shown even with Tag 1.
    keepFirst(w, 1);
    // The preset does not suppress the dialog here: a second save request is recorded.
    w.presetSaveDialog1(out_ + "set.ico");
    ui.saveResults.push_back({true, out_ + "set.ico", 1});
    w.SaveIconsExecute();
    QCOMPARE(ui.saveRequests.size(), std::size_t(2));
    QVERIFY(fileExists(out_ + "set_4.ico"));
    QCOMPARE(ui.messages.size(), std::size_t(1));
  }

  void saveSelectedCopiesTheSelectedFile() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, {k16x4, k32x8, k48x32});
    w.setSelectedIcon(1);
    w.setModified(true);
    // The .bmp name is saved as chosen.ico.
    ui.saveResults.push_back({true, out_ + "chosen.bmp", 1});
    w.SaveSelectedIconExecute();
    QCOMPARE(ui.saveRequests.at(0).title, std::string("Save selected icon as:"));
    QCOMPARE(readBytes(out_ + "chosen.ico"), readBytes(w.iconFiles()[1]));
    QVERIFY(!w.modified());

    // Existing target: declined keeps it, accepted replaces it.
    w.setSelectedIcon(2);
    ui.saveResults.push_back({true, out_ + "chosen.ico", 1});
    // The target now exists and no answer is queued, so the question is asked, the overwrite is
    // declined, and the first copy stays.
    w.SaveSelectedIconExecute();
    QCOMPARE(ui.questions.size(), std::size_t(1));
    QCOMPARE(readBytes(out_ + "chosen.ico"), readBytes(w.iconFiles()[1]));
    ui.saveResults.push_back({true, out_ + "chosen.ico", 1});
    ui.answers.push_back(Answer::Yes);
    w.SaveSelectedIconExecute();
    QCOMPARE(readBytes(out_ + "chosen.ico"), readBytes(w.iconFiles()[2]));
  }

  void silentInsertSaveOnAWindowNeverShown() {
    test::ScriptedUi ui;
    const std::string target = icoPath("existing.ico", {k16x4, k48x32});
    const std::string working = icoPath("zqtemp.ico", {k32x8});
    {
      TListIcons w;
      std::vector<std::string> files, descs;
      QCOMPARE(ExtractIcons(target, files, descs, work_).count, 2);
      w.setIconLists(files, descs);
      w.setWorkDir(work_);
      // The presets replace the open and save dialogs, so nothing is requested from the UI.
      w.presetOpenDialog1(working);
      w.setSelectedIcon(0);
      // The single image of zqtemp.ico goes in front of the selected image 0.
      w.AddIconExecute();
      w.presetSaveDialog1(target);
      // The overwrite question is still asked and must be answered Yes.
      ui.answers.push_back(Answer::Yes);  // the existing file is overwritten
      w.SaveAllExecute();
      // The window was never shown, and saving does not show it.
      QVERIFY(!w.isVisible());
    }
    QVERIFY(ui.openRequests.empty() && ui.saveRequests.empty());
    std::vector<std::string> files, descs;
    // Reading the saved target back shows the added 32x32x8 image first and the two originals
    // after it, renumbered 0# to 2#.
    QCOMPARE(ExtractIcons(target, files, descs, work_).count, 3);
    QCOMPARE(descs,
             (std::vector<std::string>{" 0# 32x32x8bits", " 1# 16x16x4bits", " 2# 48x48x32bits"}));
  }

  void redrawSurvivesChangesMadeWhileEventsRun() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(40));
    // A handler that empties most of the list and one that starts a new redraw, both running
    // while the redraw lets events through.
    QTimer::singleShot(0, &w, [&] { keepFirst(w, 3); });
    w.BitBtn6Click();
    QCOMPARE(w.iconFiles().size(), std::size_t(3));
    // The picture must not stay sized for the 40 cells the redraw started with.
    QVERIFY(w.grid().pictureHeight() < icongrid::cellTop(39, w.gridCols()) + 128);

    // One callback starts a nested redraw and the other deletes the selected image during it.
    QTimer::singleShot(0, &w, [&] { w.Edit1KeyDown(Qt::Key_F5); });
    QTimer::singleShot(0, &w, [&] { w.DeleteSelectedIconExecute(); });
    w.setSelectedIcon(0);
    w.Edit1KeyDown(Qt::Key_F5);
    QCOMPARE(w.iconFiles().size(), std::size_t(2));
    // After the delete, the selection must still be a valid index into the two remaining images.
    QVERIFY(w.selectedIcon() >= 0 && w.selectedIcon() < 2);
  }

  void otherToolsReadAReorderedCollection() {
    // Runs the icotool program found on the path to check that an outside reader accepts the
    // written file; the slot is skipped when icotool is absent.
    const QString icotool = QStandardPaths::findExecutable("icotool");
    if (icotool.isEmpty()) QSKIP("icotool is not installed");
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, {k16x4, k32x8, k48x32});
    w.setSelectedIcon(2);
    // The 48-pixel image moves to the front, giving the order 48, 16, 32.
    w.MoveToFirstExecute();
    w.presetSaveDialog1(out_ + "reordered.ico");
    w.SaveAllExecute();

    QProcess p;
    p.start(icotool, {"-l", QString::fromStdString(out_ + "reordered.ico")});
    // Waits up to 10 seconds for icotool to finish.
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    const char* widths[] = {"--width=48", "--width=16", "--width=32"};
    // icotool prints one line per image with its width, in file order.
    for (int k = 0; k < 3; ++k) QVERIFY2(lines[k].contains(widths[k]), qPrintable(lines[k]));
  }
};

// Creates the QApplication and runs every private slot, with init before and cleanup after each.
// The moc include supplies the Q_OBJECT code for a class defined in this .cpp file.
QTEST_MAIN(ListIconsTest)
#include "list_icons_test.moc"
