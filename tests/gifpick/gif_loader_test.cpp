// The GIF frame picker driven through its handlers, with GIF files written by giflib and the
// scripted UI double answering the save dialogs.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>
#include <string>
#include <vector>

#include "gifpick/GifLoad.h"
#include "messages/messages.h"
#include "platform/bmp_codec.h"
#include "platform/file_io.h"
#include "platform/picture_convert.h"
#include "platform/qt/picture_box.h"
#include "tests/decoders/fixtures.h"
#include "tests/support/controls.h"
#include "tests/support/scripted_ui.h"

using namespace quorlen;
using test::GifFrameSpec;

namespace {

const std::vector<std::uint32_t> kPalette = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                             0x000000, 0xFFFFFF, 0x808080, 0x00FFFF};
const Color kFrameColour[4] = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255), rgb(255, 255, 0)};

GifFrameSpec solid(int w, int h, std::uint8_t index) {
  GifFrameSpec f;
  f.width = w;
  f.height = h;
  f.pixels.assign(std::size_t(w) * std::size_t(h), index);
  return f;
}

// Frames 0..count-1 of w x h, frame i in colour kPalette[i].
std::string writeAnimation(const test::TempDir& dir, const std::string& name, int count, int w,
                           int h) {
  std::vector<GifFrameSpec> frames;
  for (int i = 0; i < count; ++i) frames.push_back(solid(w, h, std::uint8_t(i)));
  const std::string path = dir.path(name);
  test::writeBytes(path, test::makeGif(w, h, kPalette, frames));
  return path;
}

// The pictures of the strip (Image1) and the preview (Image2).
const Bitmap& strip(const TGifLoader& w) {
  return test::control<PictureBox>(w, "Image1")->picture();
}
const Bitmap& preview(const TGifLoader& w) {
  return test::control<PictureBox>(w, "Image2")->picture();
}

}  // namespace

class GifLoaderTest : public QObject {
  Q_OBJECT

 private slots:
  void windowMatchesItsForm() {
    test::ScriptedUi ui;
    TGifLoader w;
    QCOMPARE(w.objectName(), QString("GifLoader"));
    QCOMPARE(w.windowTitle(), QString("Select Gif Image"));
    QCOMPARE(w.size(), QSize(550, 368));
    QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
    QCOMPARE(test::control<PictureBox>(w, "Image2")->geometry(), QRect(8, 293, 385, 68));
    QCOMPARE(test::control<QScrollArea>(w, "ScrollBox1")->height(), 220);
    QCOMPARE(test::control<QLabel>(w, "Label1")->text(), QString("Select one image"));
    QCOMPARE(test::control<QLabel>(w, "Label2")->text(), QString("Selected frame:"));
    QCOMPARE(test::control<QPushButton>(w, "BitBtn1")->text(), QString("OK"));
    QVERIFY(test::control<QPushButton>(w, "LoadGifImage")->isHidden());
    QCOMPARE(test::control<QAction>(w, "Savecurrentframeasbitmapfile1")->text(),
             QString("Save current frame as  bitmap file."));
    QCOMPARE(test::control<QAction>(w, "Saveallframesasbitmapfile1")->text(),
             QString("Save all frames as bitmap file."));
    QCOMPARE(w.selectedFrame(), 0);
    QCOMPARE(strip(w).width(), 546);
    QCOMPARE(strip(w).pixel(545, 215), rgb(255, 255, 255));
    ui.modalScripts.push_back([&w](QDialog&) {
      w.reject();  // Escape: the window stays
      if (w.result() != 0) return -1;
      test::control<QPushButton>(w, "BitBtn1")->click();
      return w.result();
    });
    QCOMPARE(windowServices().runModal(w), 1);
  }

  void fourFramesMakeACentredStripAndReleasesSelect() {
    test::ScriptedUi ui;
    test::TempDir dir;
    TGifLoader w;
    w.move(40, 30);
    w.setGifFileName(writeAnimation(dir, "four.gif", 4, 32, 32));
    QVERIFY(w.LoadGifImageClick());

    QCOMPARE(ui.pointer, (Point{w.frameGeometry().left(), w.frameGeometry().top()}));
    QCOMPARE(w.frameCount(), 4);
    QCOMPARE(strip(w).width(), 32);
    QCOMPARE(strip(w).height(), 128);
    QCOMPARE(test::control<PictureBox>(w, "Image1")->geometry(),
             QRect((550 - 32) / 2, (220 - 128) / 2, 32, 128));
    for (int i = 0; i < 4; ++i) QCOMPARE(strip(w).pixel(31, 32 * i + 31), kFrameColour[i]);
    QCOMPARE(test::control<QLabel>(w, "Label1")->text(),
             QString("Select one frame from the following 4 frames"));

    // Frame 0 is selected and previewed centred in a white box with a black border.
    const int px = (385 - 32) / 2, py = (68 - 32) / 2;
    QCOMPARE(w.selectedFrame(), 0);
    QCOMPARE(preview(w).pixel(0, 0), rgb(0, 0, 0));
    QCOMPARE(preview(w).pixel(384, 67), rgb(0, 0, 0));
    QCOMPARE(preview(w).pixel(1, 1), rgb(255, 255, 255));
    QCOMPARE(preview(w).pixel(px, py), kFrameColour[0]);
    QCOMPARE(preview(w).pixel(px - 1, py), rgb(255, 255, 255));
    QCOMPARE(preview(w).pixel(px + 31, py + 31), kFrameColour[0]);
    QCOMPARE(preview(w).pixel(px + 32, py + 32), rgb(255, 255, 255));

    w.Image1MouseUp(Qt::LeftButton, 10, 70);
    QCOMPARE(w.selectedFrame(), 2);
    QCOMPARE(preview(w).pixel(px + 16, py + 16), kFrameColour[2]);

    w.Image1MouseMove(3, 100);
    QCOMPARE(test::control<QLabel>(w, "Label1")->text(),
             QString("NO. 3     Total frames: 4      Selected frame: 2"));

    // Releases off the strip (dragged out with the button held) select nothing.
    const Bitmap shown = preview(w);
    for (QPoint p :
         {QPoint(10, 128), QPoint(10, -1), QPoint(-1, 10), QPoint(32, 10), QPoint(10, 5000)}) {
      w.Image1MouseUp(Qt::LeftButton, p.x(), p.y());
      QCOMPARE(w.selectedFrame(), 2);
    }
    QVERIFY(preview(w) == shown);

    // A right-button release selects too and opens the menu on that frame.
    w.Image1MouseUp(Qt::RightButton, 4, 40);
    QCOMPARE(w.selectedFrame(), 1);
    QVERIFY(test::control<QMenu>(w, "PopupMenu2")->isVisible());
    test::control<QMenu>(w, "PopupMenu2")->hide();
  }

  // A smaller frame sits at its offset over what the earlier frames left; its transparent
  // pixels and what no frame painted show the strip's white.
  void framesShowAsAViewerShowsThem() {
    test::ScriptedUi ui;
    test::TempDir dir;
    GifFrameSpec big = solid(20, 20, 0), small = solid(5, 4, 2);
    small.left = 10;
    small.top = 12;
    small.pixels[0] = 7;
    small.transparentIndex = 7;
    big.disposal = 1;
    const std::string path = dir.path("offset.gif");
    test::writeBytes(path, test::makeGif(20, 20, kPalette, {big, small}));
    TGifLoader w;
    w.setGifFileName(path);
    QVERIFY(w.LoadGifImageClick());
    QCOMPARE(w.frameBitmap(1).width(), 20);
    QCOMPARE(strip(w).pixel(0, 20), kFrameColour[0]);   // frame 0 under frame 1
    QCOMPARE(strip(w).pixel(11, 32), kFrameColour[2]);  // the patch at its offset
    QCOMPARE(strip(w).pixel(10, 32), kFrameColour[0]);  // its transparent pixel
    QCOMPARE(strip(w).pixel(15, 32), kFrameColour[0]);
    w.Image1MouseUp(Qt::LeftButton, 1, 21);
    const int px = (385 - 20) / 2, py = (68 - 20) / 2;
    QCOMPARE(preview(w).pixel(px + 11, py + 12), kFrameColour[2]);
    QCOMPARE(preview(w).pixel(px, py), kFrameColour[0]);

    // Cleared to the background after frame 0: transparent, shown over white.
    big.disposal = 2;
    test::writeBytes(path, test::makeGif(20, 20, kPalette, {big, small}));
    TGifLoader cleared;
    cleared.setGifFileName(path);
    QVERIFY(cleared.LoadGifImageClick());
    QCOMPARE(strip(cleared).pixel(0, 20), rgb(255, 255, 255));
    QCOMPARE(strip(cleared).pixel(11, 32), kFrameColour[2]);
    QCOMPARE(int(cleared.frameBitmap(1).alpha(0, 0)), 0);
  }

  // The picker's frames are the pictures quorlen-cli convert --frame K loads: an optimised
  // animation from a Debian package, frame by frame.
  void framesAreWhatTheConsoleLoads() {
    test::ScriptedUi ui;
    TGifLoader w;
    const std::string spinner = QUORLEN_PICTURES "/qt6-doc-spinner.gif";
    w.setGifFileName(spinner);
    QVERIFY(w.LoadGifImageClick());
    QCOMPARE(w.frameCount(), 12);
    for (int k = 0; k < w.frameCount(); ++k) {
      const LoadedPicture console = loadPictureAsBitmap(spinner, k);
      QVERIFY(console.ok());
      QVERIFY(console.bitmap == w.frameBitmap(k));
    }
  }

  // A screen wider than the strip is scaled down to the strip's width; the window keeps its
  // size, and releases pick frames by the scaled slots.
  void wideScreensAreScaledDownToTheStrip() {
    test::ScriptedUi ui;
    test::TempDir dir;
    TGifLoader w;
    w.setGifFileName(writeAnimation(dir, "wide.gif", 3, 1092, 100));
    QVERIFY(w.LoadGifImageClick());
    QCOMPARE(w.size(), QSize(550, 368));
    QCOMPARE(w.slotWidth(), 546);
    QCOMPARE(w.slotHeight(), 50);
    QCOMPARE(strip(w).width(), 546);
    QCOMPARE(strip(w).height(), 150);
    for (int i = 0; i < 3; ++i) QCOMPARE(strip(w).pixel(545, 50 * i + 49), kFrameColour[i]);
    w.Image1MouseUp(Qt::LeftButton, 5, 120);
    QCOMPARE(w.selectedFrame(), 2);
    // The preview shows the scaled frame centred in the box.
    QCOMPARE(preview(w).pixel(192, 34), kFrameColour[2]);
    // Saves write the frame itself, at the screen's size.
    ui.saveResults.push_back({true, dir.path("f.bmp"), 1});
    w.Savecurrentframeasbitmapfile1Click();
    BmpResult r = readBmpFile(dir.path("f.bmp"));
    QVERIFY(r.bitmap);
    QCOMPARE(r.bitmap->width(), 1092);
  }

  void framesLargerThanThePreviewAreCutOnAllSides() {
    test::ScriptedUi ui;
    test::TempDir dir;
    GifFrameSpec f = solid(400, 70, 0);
    for (int x = 0; x < 400; ++x) f.pixels[std::size_t(x)] = 4;  // black top row
    f.pixels[std::size_t(68 * 400 + 7)] = 2;                     // a blue dot in row 68
    const std::string path = dir.path("wide.gif");
    test::writeBytes(path, test::makeGif(400, 70, kPalette, {f}));
    TGifLoader w;
    w.setGifFileName(path);
    QVERIFY(w.LoadGifImageClick());
    // Drawn at ((385 - 400) / 2, (68 - 70) / 2) = (-7, -1): the top row and 7 columns are cut.
    QCOMPARE(preview(w).pixel(0, 0), kFrameColour[0]);
    QCOMPARE(preview(w).pixel(0, 67), rgb(0, 0, 255));
  }

  void thinAndTallGifsStayWithinTheirFrames() {
    test::ScriptedUi ui;
    test::TempDir dir;
    // One pixel high: the first selection is frame 0, not the frame under y = 1.
    TGifLoader thin;
    thin.setGifFileName(writeAnimation(dir, "thin.gif", 3, 1, 1));
    QVERIFY(thin.LoadGifImageClick());
    QCOMPARE(thin.selectedFrame(), 0);
    QCOMPARE(preview(thin).pixel(192, 33), kFrameColour[0]);
    thin.Image1MouseUp(Qt::LeftButton, 0, 2);
    QCOMPARE(thin.selectedFrame(), 2);

    // 70 frames of 1000 rows: the strip holds the 65 that fit in a bitmap's height.
    TGifLoader tall;
    tall.setGifFileName(writeAnimation(dir, "tall.gif", 70, 2, 1000));
    QVERIFY(tall.LoadGifImageClick());
    QCOMPARE(tall.frameCount(), 70);
    QCOMPARE(strip(tall).height(), 65000);
    tall.Image1MouseUp(Qt::LeftButton, 1, 64999);
    QCOMPARE(tall.selectedFrame(), 64);
  }

  void saveAllWritesNumberedFilesAndReportsTheFirstTwo() {
    test::ScriptedUi ui;
    test::TempDir dir;
    TGifLoader w;
    w.setGifFileName(writeAnimation(dir, "in.gif", 3, 6, 5));
    QVERIFY(w.LoadGifImageClick());
    const std::string base = dir.path("anim");
    ui.saveResults.push_back({true, base + ".bmp", 1});
    test::control<QAction>(w, "Saveallframesasbitmapfile1")->trigger();

    QCOMPARE(ui.saveRequests.size(), std::size_t(1));
    QCOMPARE(ui.saveRequests[0].title, std::string("Input a basic name:"));
    QCOMPARE(ui.saveRequests[0].filter, std::string("BMP |*.bmp"));
    for (int i = 0; i < 3; ++i) {
      BmpResult r = readBmpFile(base + std::to_string(i) + ".bmp");
      QVERIFY(r.bitmap);
      QCOMPARE(r.bitmap->width(), 6);
      QCOMPARE(r.bitmap->bits(), 32);  // with the frame's alpha
      QCOMPARE(r.bitmap->pixel(5, 4), kFrameColour[i]);
      QCOMPARE(int(r.bitmap->alpha(5, 4)), 255);
    }
    QVERIFY(!fileExists(base + "3.bmp"));
    const std::string expected =
        "Gif frames has been saved as:\n" + base + "0.bmp\n" + base + "1.bmp\n...\n...\nand so on.";
    QCOMPARE(ui.messages, std::vector<std::string>{expected});

    // A name without extension is the base as it stands; cancelling writes nothing.
    ui.saveResults.push_back({true, dir.path("plain"), 1});
    w.Saveallframesasbitmapfile1Click();
    QVERIFY(fileExists(dir.path("plain0.bmp")));
    w.Saveallframesasbitmapfile1Click();
    QCOMPARE(ui.messages.size(), std::size_t(2));
  }

  void saveCurrentUsesTheNameExactly() {
    test::ScriptedUi ui;
    test::TempDir dir;
    TGifLoader w;
    w.setGifFileName(writeAnimation(dir, "in.gif", 4, 8, 8));
    QVERIFY(w.LoadGifImageClick());
    w.Image1MouseUp(Qt::LeftButton, 0, 25);  // frame 3
    ui.saveResults.push_back({true, dir.path("frame"), 1});
    test::control<QAction>(w, "Savecurrentframeasbitmapfile1")->trigger();
    QCOMPARE(ui.saveRequests.at(0).title, std::string("Input file name"));
    BmpResult r = readBmpFile(dir.path("frame"));
    QVERIFY(r.bitmap);
    QCOMPARE(r.bitmap->pixel(0, 0), kFrameColour[3]);
    QVERIFY(!fileExists(dir.path("frame.bmp")));
    QVERIFY(ui.messages.empty());
  }

  void oneFrameGifLoadsWithoutAMessageOnSave() {
    test::ScriptedUi ui;
    test::TempDir dir;
    TGifLoader w;
    w.setGifFileName(writeAnimation(dir, "one.gif", 1, 10, 10));
    QVERIFY(w.LoadGifImageClick());
    QCOMPARE(w.frameCount(), 1);
    QCOMPARE(test::control<QLabel>(w, "Label1")->text(),
             QString("Select one frame from the following 1 frames"));
    ui.saveResults.push_back({true, dir.path("single.bmp"), 1});
    w.Saveallframesasbitmapfile1Click();
    QVERIFY(fileExists(dir.path("single0.bmp")));
    QVERIFY(ui.messages.empty());
  }

  void unloadableFilesLoadNothing() {
    test::ScriptedUi ui;
    test::TempDir dir;
    const std::string empty = dir.path("empty.gif");
    test::writeBytes(empty, test::craftGif(4, 4, {0, 0xFFFFFF}, {}));
    TGifLoader w;
    w.setGifFileName(empty);
    QVERIFY(!w.LoadGifImageClick());
    QCOMPARE(w.loadError(), GifError::NoFrames);
    QCOMPARE(w.frameCount(), 0);
    QCOMPARE(ui.messages, std::vector<std::string>{messages::gifWithoutFrames(empty)});
    // Releases and moves on an empty picker do nothing.
    w.Image1MouseUp(Qt::LeftButton, 1, 1);
    w.Image1MouseMove(1, 1);
    QCOMPARE(w.selectedFrame(), 0);

    // Undecodable and oversized files fail without a message of their own: the opener drops
    // the load or names the file.
    const std::string text = dir.path("text.gif");
    test::writeBytes(text, {'n', 'o', 't', ' ', 'a', ' ', 'g', 'i', 'f'});
    TGifLoader w2;
    w2.setGifFileName(text);
    QVERIFY(!w2.LoadGifImageClick());
    QCOMPARE(w2.loadError(), GifError::NotGif);
    TGifLoader w3;
    const std::string manyFrames = dir.path("many.gif");
    const std::vector<GifFrameSpec> many(20000, solid(1, 1, 0));
    test::writeBytes(manyFrames, test::craftGif(1, 1, {0, 1}, many));
    w3.setGifFileName(manyFrames);
    QVERIFY(!w3.LoadGifImageClick());
    QCOMPARE(w3.loadError(), GifError::TooManyFrames);
    QCOMPARE(ui.messages.size(), std::size_t(1));
  }
};

QTEST_MAIN(GifLoaderTest)
#include "gif_loader_test.moc"
