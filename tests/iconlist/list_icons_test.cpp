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
#include "platform/byte_reader.h"
#include "platform/file_io.h"
#include "tests/support/icon_bytes.h"
#include "tests/support/scripted_ui.h"

using namespace quorlen;
using Bytes = std::vector<std::uint8_t>;

namespace {

struct Img {
  int w, h, bits;
  Color c;
};

// An icon file of opaque one-colour images.
Bytes icoFile(const std::vector<Img>& images) {
  std::vector<Bytes> blocks;
  for (const auto& i : images) blocks.push_back(test::dibBlock(i.w, i.h, i.bits, test::opaque(i.c)));
  return test::icoFile(blocks);
}

using test::readBytes;
using test::writeBytes;

// Distinct colours so that every image of a list can be told apart by its pixels and sizes.
std::vector<Img> sampleImages(int n) {
  std::vector<Img> v;
  for (int i = 0; i < n; ++i) v.push_back({16 + 8 * (i % 6), 16 + 8 * (i % 6), 32, rgb(10 * i, 0, 200)});
  return v;
}

const Img k16x4{16, 16, 4, rgb(128, 0, 0)};
const Img k32x8{32, 32, 8, rgb(0, 128, 0)};
const Img k48x32{48, 48, 32, rgb(0, 0, 255)};

}  // namespace

class ListIconsTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir* dir_ = nullptr;
  std::string work_, out_;

  std::string icoPath(const std::string& name, const std::vector<Img>& images) {
    const std::string path = out_ + name;
    writeBytes(path, icoFile(images));
    return path;
  }
  // Fills the window's lists the way its creator does.
  void fill(TListIcons& w, const std::vector<Img>& images) {
    QCOMPARE(ExtractIcons(icoPath("source.ico", images), w.IconFiles, w.IconDescs, work_).count,
             int(images.size()));
    w.WorkDir = work_;
  }
  // Index in the original list of every listed file, told by its 16x16..56x56 sizes.
  static std::vector<int> order(const TListIcons& w, const std::vector<std::string>& original) {
    std::vector<int> v;
    for (const auto& f : w.IconFiles)
      v.push_back(int(std::find(original.begin(), original.end(), f) - original.begin()));
    return v;
  }
  static void pressKey(TListIcons& w, int key) { w.Edit1KeyDown(key); }
  static QPoint cellOrigin(int i) {
    return {icongrid::cellLeft(i, TListIcons::GridCols), icongrid::cellTop(i, TListIcons::GridCols)};
  }

 private slots:
  void init() {
    dir_ = new QTemporaryDir;
    QVERIFY(dir_->isValid());
    work_ = dir_->path().toStdString() + "/work/";
    out_ = dir_->path().toStdString() + "/out/";
    QVERIFY(QDir().mkpath(QString::fromStdString(work_)));
    QVERIFY(QDir().mkpath(QString::fromStdString(out_)));
    TListIcons::GridCols = 2;
    TListIcons::SelFrame = Rect{-1, -1, -1, -1};
    TListIcons::AddCounter = 0;
  }
  void cleanup() { delete dir_; }

  void tagColours_data() {
    QTest::addColumn<QByteArray>("desc");
    QTest::addColumn<uint>("colour");
    QTest::newRow("space") << QByteArray(" 0# 16x16x4bits") << uint(rgb(0xA0, 0x3C, 0x01));
    QTest::newRow("A") << QByteArray("A 0# 16x16x4bits") << uint(rgb(0x25, 0x83, 0x02));
    QTest::newRow("code 64") << QByteArray("@ 1#") << uint(rgb(0x40, 0x79, 0x02));
    // A character above 127 counts as a negative byte: -56 * 2533, low 24 bits.
    QTest::newRow("signed byte") << QByteArray("\xC8") << uint(std::uint32_t(-56 * 2533) & 0xFFFFFF);
  }
  void tagColours() {
    QFETCH(QByteArray, desc);
    QFETCH(uint, colour);
    QCOMPARE(uint(icongrid::tagColor(desc.toStdString())), colour);
  }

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

  void cellUnderPointer() {
    QCOMPARE(icongrid::cellAt(130, 260, 4), 9);
    QCOMPARE(icongrid::cellAt(511, 0, 4), 3);
    // The margin right of the last column and points left of or above the grid hit no cell.
    QCOMPARE(icongrid::cellAt(520, 0, 4), -1);
    QCOMPARE(icongrid::cellAt(-200, 300, 4), -1);
    QCOMPARE(icongrid::cellAt(10, -5, 4), -1);
  }

  void gridGeometryFollowsClientArea() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(9));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const int frame = w.ScrollBox1->frameWidth();

    w.ScrollBox1->setFixedSize(600 + 2 * frame, 300 + 2 * frame);
    w.layout()->activate();
    QCOMPARE(w.ScrollBox1->maximumViewportSize(), QSize(600, 300));
    w.BitBtn6Click();
    QCOMPARE(TListIcons::GridCols, 4);
    QCOMPARE(w.Image1->pictureWidth(), 576);
    QCOMPARE(w.Image1->pictureHeight(), 384);  // rows 0 to 2
    QCOMPARE(w.Image1->size(), QSize(576, 384));

    w.ScrollBox1->setFixedSize(250 + 2 * frame, 300 + 2 * frame);
    w.layout()->activate();
    w.BitBtn6Click();
    QCOMPARE(TListIcons::GridCols, 2);
    QCOMPARE(w.Image1->pictureWidth(), 259);
    QCOMPARE(w.Image1->pictureHeight(), 640);  // five rows of two
  }

  void cellsShowFrameAndFittedIcon() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, {{256, 256, 32, rgb(255, 0, 0)}, {16, 16, 32, rgb(0, 0, 255)}, {16, 16, 4, 0}});
    w.IconDescs[1][0] = 'A';
    // A listed file that is not an icon leaves its cell blank.
    writeBytes(w.IconFiles[2], Bytes(10, 7));
    w.BitBtn6Click();
    GridImage& g = *w.Image1;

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
    for (int y = 100; y < 122; ++y)
      for (int x = 128 + 2; x < 128 + 125; ++x) text |= g.pixel(x, y) == rgb(0, 0, 0);
    QVERIFY(text);
    for (int x = 129; x < 128 + 126; ++x) QCOMPARE(g.pixel(x, 124), rgb(255, 255, 255));

    // Blank third cell: no frame.
    const QPoint c2 = cellOrigin(2);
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
    few.Image1->setMaxLiveRows(2);
    // One window after the other: the selection frame last drawn is shared by the windows.
    for (TListIcons* w : {&all, &few}) {
      pressKey(*w, Qt::Key_F5);
      const QPoint c = cellOrigin(13) + QPoint(20, 20);
      w->Image1MouseDown(Qt::LeftButton, c.x(), c.y());
      w->Image1MouseUp(Qt::LeftButton, c.x(), c.y());
    }
    QCOMPARE(few.Image1->liveRows(), 2);
    QVERIFY(all.Image1->liveRows() > 2);
    QCOMPARE(few.Image1->pictureHeight(), all.Image1->pictureHeight());
    QVERIFY(few.Image1->pictureHeight() >= 5 * 128);
    for (int y = 0; y < all.Image1->pictureHeight(); ++y)
      for (int x = 0; x < all.Image1->pictureWidth(); ++x)
        if (few.Image1->pixel(x, y) != all.Image1->pixel(x, y))
          QFAIL(qPrintable(QString("pixel %1, %2 differs").arg(x).arg(y)));
    QVERIFY(few.Image1->liveRows() <= 2);
  }

  // A width and height byte of 0 in the entry means 256 pixels, and is shown so.
  void imagesOf256PixelsAreDescribedAs256() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, {k16x4, {256, 256, 32, rgb(1, 2, 3)}});
    QCOMPARE(w.IconDescs[1], std::string(" 1# 256x256x32bits"));
    pressKey(w, Qt::Key_F5);
    pressKey(w, Qt::Key_Down);
    QCOMPARE(w.StatusText(), "(2/2)     1# 256x256x32bits     Right click to save the icon.");
  }

  void keyboardSelectsAndClamps() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, {k16x4, k32x8, k48x32});
    pressKey(w, Qt::Key_F5);
    QCOMPARE(w.SelectedIcon, 0);
    const Color before = w.Image1->pixel(128 + 5, 60);

    pressKey(w, Qt::Key_Down);
    QCOMPARE(w.SelectedIcon, 1);
    QCOMPARE(w.StatusText(), "(2/3)     1# 32x32x8bits     Right click to save the icon.");
    // The selection frame is drawn by inverting; the first cell's frame is gone again.
    QCOMPARE(w.Image1->pixel(128 + 5, 60), Color(~before & 0xFFFFFF));
    QCOMPARE(w.Image1->pixel(5, 60), rgb(255, 255, 255));
    QCOMPARE(TListIcons::SelFrame, (Rect{128 + 4, 4, 128 + 123, 123}));
    QVERIFY(!w.DragCursorShown());

    pressKey(w, Qt::Key_PageDown);
    pressKey(w, Qt::Key_Right);
    QCOMPARE(w.SelectedIcon, 2);  // Down on the last keeps it
    for (int k : {Qt::Key_Up, Qt::Key_Left, Qt::Key_PageUp, Qt::Key_Up}) pressKey(w, k);
    QCOMPARE(w.SelectedIcon, 0);  // Up on the first keeps it
    pressKey(w, Qt::Key_A);       // any other key reselects
    QCOMPARE(w.SelectedIcon, 0);
  }

  void dragMovesTheSelectedImage() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(5));
    const auto original = w.IconFiles;
    const auto descs = w.IconDescs;
    pressKey(w, Qt::Key_F5);

    // A click without moving selects and moves nothing.
    QPoint c1 = cellOrigin(1) + QPoint(10, 10);
    w.Image1MouseDown(Qt::LeftButton, c1.x(), c1.y());
    QVERIFY(w.DragCursorShown());
    w.Image1MouseUp(Qt::LeftButton, c1.x(), c1.y());
    QVERIFY(!w.DragCursorShown());
    QCOMPARE(w.SelectedIcon, 1);
    QCOMPARE(order(w, original), (std::vector<int>{0, 1, 2, 3, 4}));
    QVERIFY(!w.Modified);

    // 0 onto the cell of 3.
    const QPoint c0 = cellOrigin(0) + QPoint(3, 3), c3 = cellOrigin(3) + QPoint(60, 60);
    w.Image1MouseDown(Qt::LeftButton, c0.x(), c0.y());
    w.Image1MouseUp(Qt::LeftButton, c3.x(), c3.y());
    QCOMPARE(order(w, original), (std::vector<int>{1, 2, 3, 0, 4}));
    QCOMPARE(w.IconDescs[3], descs[0]);
    QCOMPARE(w.SelectedIcon, 3);
    QVERIFY(w.Modified);
    QVERIFY(!w.DragCursorShown());

    // Dropped beyond the last cell, or in the margin right of the columns: to the end.
    const QPoint c2 = cellOrigin(2) + QPoint(3, 3);
    w.Image1MouseDown(Qt::LeftButton, c2.x(), c2.y());
    w.Image1MouseUp(Qt::LeftButton, 5, 128 * 40);
    QCOMPARE(order(w, original), (std::vector<int>{1, 2, 0, 4, 3}));
    w.Image1MouseDown(Qt::LeftButton, 3, 3);
    w.Image1MouseUp(Qt::LeftButton, TListIcons::GridCols * 128 + 5, 3);
    QCOMPARE(order(w, original), (std::vector<int>{2, 0, 4, 3, 1}));
    QCOMPARE(w.SelectedIcon, 4);

    // A press outside every cell selects the last image and starts no drag.
    w.Image1MouseDown(Qt::LeftButton, 5, 128 * 40);
    QVERIFY(!w.DragCursorShown());
    w.Image1MouseUp(Qt::LeftButton, 3, 3);
    QCOMPARE(order(w, original), (std::vector<int>{2, 0, 4, 3, 1}));
  }

  void mouseAndKeysReachTheHandlers() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(4));
    const auto original = w.IconFiles;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    pressKey(w, Qt::Key_F5);

    QTest::keyClick(w.Edit1, Qt::Key_Right);
    QCOMPARE(w.SelectedIcon, 1);

    QTest::mousePress(w.Image1, Qt::LeftButton, {}, cellOrigin(0) + QPoint(20, 20));
    QTest::mouseRelease(w.Image1, Qt::LeftButton, {}, cellOrigin(2) + QPoint(20, 20));
    QCOMPARE(order(w, original), (std::vector<int>{1, 2, 0, 3}));
    QVERIFY(w.Edit1->hasFocus());

    // A right click selects the image under the pointer, then opens the menu on it.
    QTest::mouseClick(w.Image1, Qt::RightButton, {}, cellOrigin(3) + QPoint(20, 20));
    QCOMPARE(w.SelectedIcon, 3);
    QTRY_VERIFY(w.PopupMenu1->isVisible());
    QStringList items;
    for (QAction* a : w.PopupMenu1->actions()) items << (a->isSeparator() ? "-" : a->text());
    QCOMPARE(items, (QStringList{"Save selected icon", "Save all as one icon file", "Save all icons",
                                 "-", "Delete selected icon", "Add icon"}));
    w.PopupMenu1->close();
    QVERIFY(!w.DragCursorShown());
  }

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
    const auto original = w.IconFiles;
    w.SelectedIcon = from;
    pressKey(w, Qt::Key_F5);
    auto* a = w.findChild<QAction*>(action);
    QVERIFY(a);
    a->trigger();
    QCOMPARE(order(w, original), std::vector<int>(expected.begin(), expected.end()));
    QCOMPARE(w.SelectedIcon, selected);
    QCOMPARE(w.Modified, from != selected);
  }

  void actionsEnabledBySelection() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(3));
    auto state = [&] {
      w.ActionList1Update();
      return QList<bool>{w.MoveToFirst->isEnabled(), w.MoveToPrevious->isEnabled(),
                         w.MoveToNext->isEnabled(), w.MoveToLast->isEnabled()};
    };
    w.SelectedIcon = 0;
    QCOMPARE(state(), (QList<bool>{false, false, true, true}));
    w.SelectedIcon = 1;
    QCOMPARE(state(), (QList<bool>{true, true, true, true}));
    w.SelectedIcon = 2;
    QCOMPARE(state(), (QList<bool>{true, true, false, false}));
    w.IconFiles.resize(1);
    w.IconDescs.resize(1);
    w.SelectedIcon = 0;
    QCOMPARE(state(), (QList<bool>{false, false, false, false}));
  }

  void addInsertsBeforeTheSelection() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(5));
    const auto before = w.IconFiles;
    w.SelectedIcon = 2;
    const std::string added = icoPath("three.ico", {k16x4, k32x8, k48x32});
    ui.openResults.push_back({true, added, 1});
    w.AddIconExecute();

    QCOMPARE(ui.openRequests.size(), std::size_t(1));
    QCOMPARE(ui.openRequests[0].filter, std::string("Icon|*.ico;*.exe;*.dll;*.ocx;*.scr|*.*|*.*"));
    QCOMPARE(w.IconFiles.size(), std::size_t(8));
    QCOMPARE(w.IconDescs.size(), std::size_t(8));
    QCOMPARE(w.IconDescs[2], std::string("A 0# 16x16x4bits"));
    QCOMPARE(w.IconDescs[3], std::string("A 1# 32x32x8bits"));
    QCOMPARE(w.IconDescs[4], std::string("A 2# 48x48x32bits"));
    QCOMPARE(w.IconFiles[5], before[2]);
    QCOMPARE(w.SelectedIcon, 5);
    QVERIFY(w.Modified);
    QCOMPARE(TListIcons::AddCounter, 1);
    for (int i = 2; i < 5; ++i) QVERIFY(fileExists(w.IconFiles[std::size_t(i)]));

    // A cancelled dialog adds nothing and changes nothing.
    w.Modified = false;
    w.AddIconExecute();
    QCOMPARE(w.IconFiles.size(), std::size_t(8));
    QVERIFY(!w.Modified);
  }

  void addTagsCycleAndEmptyFilesKeepTheSequence() {
    test::ScriptedUi ui;
    TListIcons w;
    w.WorkDir = work_;
    w.SelectedIcon = -1;  // an empty list
    const std::string one = icoPath("one.ico", {k16x4});
    const std::string none = icoPath("none.ico", {});
    TListIcons::AddCounter = 24;
    for (const auto& f : {one, none, one, one}) ui.openResults.push_back({true, f, 1});

    w.AddIconExecute();
    QCOMPARE(w.IconDescs.back()[0], 'Y');
    QCOMPARE(w.SelectedIcon, 0);  // from -1 the last new item
    w.Modified = false;
    w.AddIconExecute();  // no image: lists and letters unchanged, still counts as a change
    QCOMPARE(w.IconFiles.size(), std::size_t(1));
    QCOMPARE(TListIcons::AddCounter, 25);
    QVERIFY(w.Modified);
    w.AddIconExecute();
    w.AddIconExecute();
    QCOMPARE(w.IconDescs.size(), std::size_t(3));
    QCOMPARE(TListIcons::AddCounter, 1);
    // Each add goes in front of the selected image, which stays selected.
    QCOMPARE(int(w.IconDescs[0][0]), 64);
    QCOMPARE(w.IconDescs[1][0], 'A');
    QCOMPARE(w.IconDescs[2][0], 'Y');
    QCOMPARE(w.SelectedIcon, 2);
  }

  void deleteFollowsTheSelectionRule() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(4));
    const auto original = w.IconFiles;

    w.SelectedIcon = 1;
    w.DeleteSelectedIconExecute();
    QVERIFY(!fileExists(original[1]));
    QCOMPARE(order(w, original), (std::vector<int>{0, 2, 3}));
    QCOMPARE(w.SelectedIcon, 2);  // the former fourth image
    QVERIFY(w.Modified);

    w.SelectedIcon = 1;  // one of the last two: the new last
    w.DeleteSelectedIconExecute();
    QCOMPARE(order(w, original), (std::vector<int>{0, 3}));
    QCOMPARE(w.SelectedIcon, 1);

    w.DeleteSelectedIconExecute();
    w.DeleteSelectedIconExecute();
    QVERIFY(w.IconFiles.empty() && w.IconDescs.empty());
    QCOMPARE(w.SelectedIcon, -1);
    QCOMPARE(w.StatusText(), std::string());

    // With nothing left the delete, moves, save-selected and double-click do nothing.
    w.Modified = false;
    w.DeleteSelectedIconExecute();
    w.MoveToFirstExecute();
    w.MoveToLastExecute();
    w.SaveSelectedIconExecute();
    w.Image1MouseDown(Qt::LeftButton, 5, 5);
    QCOMPARE(w.SelectedIcon, -1);
    w.Image1DblClick();
    QCOMPARE(w.result(), 0);
    QVERIFY(!w.Modified);
    QVERIFY(ui.saveRequests.empty() && ui.questions.empty());
  }

  void doubleClickAndButtonsCloseWithTheirResults() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(2));
    w.Image1MouseDown(Qt::LeftButton, 130, 5);
    QVERIFY(w.DragCursorShown());
    w.Image1DblClick();
    QCOMPARE(w.result(), 1);
    QVERIFY(!w.DragCursorShown());
    QVERIFY(!QGuiApplication::overrideCursor());
    w.BitBtn3->click();
    QCOMPARE(w.result(), 2);
    w.BitBtn7->click();
    QCOMPARE(w.result(), 1);
    QVERIFY(ui.questions.empty());  // nothing was modified
  }

  void closingAsksToSaveAModifiedCollection() {
    test::ScriptedUi ui;
    const std::string target = out_ + "closing.ico";
    {
      TListIcons w;
      fill(w, sampleImages(3));
      w.Modified = true;
      ui.answers.push_back(Answer::Yes);
      ui.saveResults.push_back({true, target, 1});
      w.BitBtn3->click();
      QCOMPARE(w.result(), 2);
      QCOMPARE(ui.questions.size(), std::size_t(1));
      QCOMPARE(ui.questions[0].caption, std::string("Save File"));
      QCOMPARE(ui.questions[0].text,
               std::string("Icons have been modified, Do you want to save them?"));
      QCOMPARE(ui.questions[0].buttons, Buttons::YesNo);
      QCOMPARE(ui.questions[0].icon, MessageIcon::Question);
      QCOMPARE(ui.saveRequests.at(0).title, std::string("Input file name"));
      QVERIFY(fileExists(target));
      QVERIFY(!w.Modified);

      // Answered No: nothing saved, the question is not asked twice.
      w.Modified = true;
      w.BitBtn7->click();
      QCOMPARE(w.result(), 1);
      QCOMPARE(ui.questions.size(), std::size_t(2));
      QCOMPARE(ui.saveRequests.size(), std::size_t(1));
      w.BitBtn7->click();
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
    w.Modified = true;
    ui.saveResults.push_back({true, out_ + "all.bmp", 1});
    w.SaveAllExecute();

    QCOMPARE(ui.saveRequests.at(0).title, std::string("Input file name"));
    QCOMPARE(ui.saveRequests.at(0).filter, std::string("Icon|*.ico"));
    QVERIFY(!fileExists(out_ + "all.bmp"));
    const Bytes b = readBytes(out_ + "all.ico");
    QCOMPARE(b.size(), std::size_t(12206));
    ByteReader r(b);
    QCOMPARE(*r.u16(2), std::uint16_t(1));
    QCOMPARE(*r.u16(4), std::uint16_t(3));
    const std::uint32_t sizes[] = {296, 2216, 9640}, offsets[] = {54, 350, 2566};
    for (int k = 0; k < 3; ++k) {
      QCOMPARE(*r.u32(6 + 16 * k + 8), sizes[k]);
      QCOMPARE(*r.u32(6 + 16 * k + 12), offsets[k]);
      // Entry fields and block copied from the listed file.
      const Bytes one = readBytes(w.IconFiles[std::size_t(k)]);
      QVERIFY(std::equal(one.begin() + 6, one.begin() + 14, b.begin() + 6 + 16 * k));
      QVERIFY(std::equal(one.begin() + 22, one.end(), b.begin() + offsets[k]));
    }
    QVERIFY(ui.messages.empty());
    QVERIFY(!w.Modified);
  }

  void saveAllOfOneImageIsItsListedFile() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, {k32x8});
    ui.saveResults.push_back({true, out_ + "single", 1});  // no extension: ".ico" appended
    w.SaveAllExecute();
    QCOMPARE(readBytes(out_ + "single.ico"), readBytes(w.IconFiles[0]));
  }

  void saveAllAsksBeforeOverwriting() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(2));
    const std::string target = out_ + "exists.ico";
    writeBytes(target, Bytes{1, 2, 3});

    w.Modified = true;
    ui.saveResults.push_back({true, target, 1});
    w.SaveAllExecute();  // answered No
    QCOMPARE(ui.questions.at(0).caption, std::string("Save File"));
    QCOMPARE(ui.questions.at(0).text,
             "File\n" + target + "\nhas been existed. \nDo you want to overwrite it?");
    QCOMPARE(readBytes(target), (Bytes{1, 2, 3}));
    QVERIFY(w.Modified);  // nothing was saved

    ui.saveResults.push_back({true, target, 1});
    ui.answers.push_back(Answer::Yes);
    w.SaveAllExecute();
    QCOMPARE(readBytes(target).size(), std::size_t(6 + 32) + readBytes(w.IconFiles[0]).size() - 22 +
                                           readBytes(w.IconFiles[1]).size() - 22);
    QVERIFY(!w.Modified);
  }

  // A reordered collection whose save was declined at the overwrite question is still offered
  // for saving when the window closes.
  void declinedSaveStillAsksOnClosing() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(3));
    const std::string target = out_ + "declined.ico";
    writeBytes(target, Bytes{1, 2, 3});
    w.SelectedIcon = 2;
    w.MoveToFirstExecute();
    ui.saveResults.push_back({true, target, 1});
    ui.answers.push_back(Answer::No);  // do not overwrite
    w.SaveAllExecute();
    ui.answers.push_back(Answer::No);  // do not save on closing either
    w.BitBtn7->click();
    QCOMPARE(ui.questions.size(), std::size_t(2));
    QCOMPARE(ui.questions[1].text, std::string("Icons have been modified, Do you want to save them?"));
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
    QVERIFY(::chmod(target.c_str(), 0444) == 0);
    w.Modified = true;

    ui.saveResults.push_back({true, target, 1});
    w.SaveAllExecute();
    ui.saveResults.push_back({true, out_ + "locked.bmp", 1});  // saved as locked.ico
    w.SaveSelectedIconExecute();
    w.OverwriteWithoutAsking = true;
    w.SaveDialog1.Tag = 1;
    w.SaveDialog1.FileName = target;
    w.SaveAllExecute();

    QCOMPARE(ui.messages, std::vector<std::string>(3, "Can not write file " + target));
    QVERIFY(ui.questions.empty());
    QCOMPARE(readBytes(target), (Bytes{1, 2, 3}));
    QVERIFY(w.Modified);
  }

  void failedSaveAllLeavesTheOldFile() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(3));
    const std::string target = out_ + "keep.ico";
    const Bytes old = icoFile({k16x4});
    writeBytes(target, old);

    const std::string missing = w.IconFiles[1];
    removeFile(missing);
    w.Modified = true;
    ui.saveResults.push_back({true, target, 1});
    ui.answers.push_back(Answer::Yes);
    w.SaveAllExecute();
    QCOMPARE(ui.messages, std::vector<std::string>{"Can not open " + missing + "!"});
    QCOMPARE(readBytes(target), old);
    QVERIFY(w.Modified);
    // No temporary file is left beside the target.
    QCOMPARE(QDir(QString::fromStdString(out_)).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"keep.ico", "source.ico"}));

    const std::string unreachable = out_ + "no/such/folder/x.ico";
    w.SaveDialog1.Tag = 1;
    w.SaveDialog1.FileName = unreachable;
    w.IconFiles.erase(w.IconFiles.begin() + 1);
    w.SaveAllExecute();
    QCOMPARE(ui.messages.back(), "Can not open " + unreachable + "!");
    QCOMPARE(ui.saveRequests.size(), std::size_t(1));
  }

  void saveIconsNumbersFromTheFirstFreeName() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, {k16x4, k32x8, k48x32});
    writeBytes(out_ + "set_0.ico", Bytes{9});
    w.Modified = true;
    ui.saveResults.push_back({true, out_ + "set.ico", 1});
    w.SaveIconsExecute();

    QCOMPARE(ui.saveRequests.at(0).title, std::string("Input a basic name:"));
    QCOMPARE(readBytes(out_ + "set_0.ico"), Bytes{9});
    for (int k = 0; k < 3; ++k)
      QCOMPARE(readBytes(out_ + "set_" + std::to_string(k + 1) + ".ico"),
               readBytes(w.IconFiles[std::size_t(k)]));
    const std::string base = out_ + "set";
    QCOMPARE(ui.messages, std::vector<std::string>{"Icon has been saved as:\n" + base + "_0.ico\n" +
                                                   base + "_1.ico\n...\n...\nand so on."});
    QVERIFY(ui.questions.empty());
    QVERIFY(!w.Modified);

    // One image: the next free number, no message. The dialog is shown even with Tag 1.
    w.IconFiles.resize(1);
    w.IconDescs.resize(1);
    w.SaveDialog1.Tag = 1;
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
    w.SelectedIcon = 1;
    w.Modified = true;
    ui.saveResults.push_back({true, out_ + "chosen.bmp", 1});
    w.SaveSelectedIconExecute();
    QCOMPARE(ui.saveRequests.at(0).title, std::string("Save selected icon as:"));
    QCOMPARE(readBytes(out_ + "chosen.ico"), readBytes(w.IconFiles[1]));
    QVERIFY(!w.Modified);

    // Existing target: declined keeps it, accepted replaces it.
    w.SelectedIcon = 2;
    ui.saveResults.push_back({true, out_ + "chosen.ico", 1});
    w.SaveSelectedIconExecute();
    QCOMPARE(ui.questions.size(), std::size_t(1));
    QCOMPARE(readBytes(out_ + "chosen.ico"), readBytes(w.IconFiles[1]));
    ui.saveResults.push_back({true, out_ + "chosen.ico", 1});
    ui.answers.push_back(Answer::Yes);
    w.SaveSelectedIconExecute();
    QCOMPARE(readBytes(out_ + "chosen.ico"), readBytes(w.IconFiles[2]));
  }

  void silentInsertSaveOnAWindowNeverShown() {
    test::ScriptedUi ui;
    const std::string target = icoPath("existing.ico", {k16x4, k48x32});
    const std::string working = icoPath("zqtemp.ico", {k32x8});
    {
      TListIcons w;
      QCOMPARE(ExtractIcons(target, w.IconFiles, w.IconDescs, work_).count, 2);
      w.WorkDir = work_;
      w.OpenDialog1.FileName = working;
      w.OpenDialog1.Tag = 1;
      w.SelectedIcon = 0;
      w.AddIconExecute();
      w.SaveDialog1.FileName = target;
      w.SaveDialog1.Tag = 1;
      ui.answers.push_back(Answer::Yes);  // the existing file is overwritten
      w.SaveAllExecute();
      QVERIFY(!w.isVisible());
    }
    QVERIFY(ui.openRequests.empty() && ui.saveRequests.empty());
    std::vector<std::string> files, descs;
    QCOMPARE(ExtractIcons(target, files, descs, work_).count, 3);
    QCOMPARE(descs, (std::vector<std::string>{" 0# 32x32x8bits", " 1# 16x16x4bits", " 2# 48x48x32bits"}));
  }

  void redrawSurvivesChangesMadeWhileEventsRun() {
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, sampleImages(40));
    // A handler that empties most of the list and one that starts a new redraw, both running
    // while the redraw lets events through.
    QTimer::singleShot(0, &w, [&] {
      w.IconFiles.resize(3);
      w.IconDescs.resize(3);
    });
    w.BitBtn6Click();
    QCOMPARE(w.IconFiles.size(), std::size_t(3));
    QVERIFY(w.Image1->pictureHeight() < icongrid::cellTop(39, TListIcons::GridCols) + 128);

    QTimer::singleShot(0, &w, [&] { w.Edit1KeyDown(Qt::Key_F5); });
    QTimer::singleShot(0, &w, [&] { w.DeleteSelectedIconExecute(); });
    w.SelectedIcon = 0;
    w.Edit1KeyDown(Qt::Key_F5);
    QCOMPARE(w.IconFiles.size(), std::size_t(2));
    QVERIFY(w.SelectedIcon >= 0 && w.SelectedIcon < 2);
  }

  void otherToolsReadAReorderedCollection() {
    const QString icotool = QStandardPaths::findExecutable("icotool");
    if (icotool.isEmpty()) QSKIP("icotool is not installed");
    test::ScriptedUi ui;
    TListIcons w;
    fill(w, {k16x4, k32x8, k48x32});
    w.SelectedIcon = 2;
    w.MoveToFirstExecute();
    w.SaveDialog1.Tag = 1;
    w.SaveDialog1.FileName = out_ + "reordered.ico";
    w.SaveAllExecute();

    QProcess p;
    p.start(icotool, {"-l", QString::fromStdString(out_ + "reordered.ico")});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    const char* widths[] = {"--width=48", "--width=16", "--width=32"};
    for (int k = 0; k < 3; ++k) QVERIFY2(lines[k].contains(widths[k]), qPrintable(lines[k]));
  }
};

QTEST_MAIN(ListIconsTest)
#include "list_icons_test.moc"
