// Loading an SVG drawing and an animated WebP picture in the main window; the editor drawing each
// size from the drawing on "Next >>", its "Sharpen small sizes" box and the depth page's
// "Adaptive palette" and "Dithering" boxes (all unchecked at first).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include "app/Unit1.h"
#include "editor/window/Unit4.h"
#include "gifpick/GifLoad.h"
#include "platform/bmp_codec.h"
#include "platform/palette.h"
#include "platform/svg_codec.h"
#include "tests/support/controls.h"
#include "tests/support/scripted_ui.h"

using namespace quorlen;
using test::control;
namespace fs = std::filesystem;

namespace {
const std::string kData = QUORLEN_TEST_DATA;
}

class SharperWindowTest : public QObject {
  Q_OBJECT

  QTemporaryDir tmp_;

  WorkFolderOptions options() const {
    WorkFolderOptions o;
    o.runtimeDir = (tmp_.path() + "/run").toStdString();
    o.tempDir = (tmp_.path() + "/tmp").toStdString();
    o.uid = ::getuid();
    return o;
  }

  // Sets the size page to n x n (Width=Height is checked at first).
  static void chooseSize(TIconEditor& e, int n) { control<QSlider>(e, "TrackBar1")->setValue(n); }

 private slots:
  void initTestCase() {
    fs::create_directories(options().runtimeDir);
    fs::create_directories(options().tempDir);
    ::chmod(options().runtimeDir.c_str(), 0700);
  }

  // The editor gets the drawing fitted to 256 as its source, and "Next >>" renders the chosen
  // size from the drawing itself.
  void drawingIsRenderedAtTheChosenSize() {
    const std::string svg = kData + "/svg/gradient-stroke.svg";
    test::ScriptedUi ui;
    TIconConverter win(options());
    Bitmap source, working;
    bool boxesUnchecked = false;
    ui.modalScripts.push_back([&](QDialog& d) {
      auto* e = qobject_cast<TIconEditor*>(&d);
      if (!e) return -1;
      source = e->srcBmp();
      boxesUnchecked = !control<QCheckBox>(*e, "cbSharpen")->isChecked() &&
                       !control<QCheckBox>(*e, "cbAdaptivePalette")->isChecked() &&
                       !control<QCheckBox>(*e, "cbDither")->isChecked();
      chooseSize(*e, 24);
      e->BitBtn1Click();
      working = e->xorBmp();
      return 2;
    });
    win.LoadGivenFile(svg);
    QVERIFY(ui.messages.empty());
    QCOMPARE(source.width(), 64);
    QVERIFY(boxesUnchecked);
    const SvgResult drawn = renderSvgFile(svg, 24, 24);
    QVERIFY(drawn.ok());
    QCOMPARE(working.width(), 24);
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        QCOMPARE(working.alpha(x, y), drawn.bitmap.alpha(x, y));
        if (drawn.bitmap.alpha(x, y)) QCOMPARE(working.pixel(x, y), drawn.bitmap.pixel(x, y));
      }
  }

  // A drawing the renderer refuses ends the command with the Load command's message.
  void brokenDrawingIsReported() {
    const std::string bad = (tmp_.path() + "/broken.svg").toStdString();
    QFile f(QString::fromStdString(bad));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<svg xmlns='http://www.w3.org/2000/svg'><g>");
    f.close();
    test::ScriptedUi ui;
    TIconConverter win(options());
    win.LoadGivenFile(bad);
    QCOMPARE(ui.messages.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(ui.messages[0]),
             QString::fromStdString("The picture " + bad +
                                    " cannot be read: the picture data is damaged."));
    QVERIFY(ui.modalWindows.empty());
  }

  // An animated WebP goes through the frame picker; the chosen frame goes to the editor.
  void animatedWebpThroughThePicker() {
    test::ScriptedUi ui;
    TIconConverter win(options());
    int frames = 0;
    Bitmap seen;
    ui.modalScripts.push_back([&](QDialog& d) {
      auto* g = qobject_cast<TGifLoader*>(&d);
      if (!g) return -1;
      frames = g->frameCount();
      g->Image1MouseUp(Qt::LeftButton, 1, 2 * g->slotHeight() + 1);  // the third frame
      return 1;
    });
    ui.modalScripts.push_back([&](QDialog& d) {
      auto* e = qobject_cast<TIconEditor*>(&d);
      if (!e) return -1;
      if (auto r = readBmpFile(e->srcFileName()); r.bitmap) seen = *r.bitmap;
      return 2;
    });
    win.LoadGivenFile(kData + "/webp/anim.webp");
    QVERIFY(ui.messages.empty());
    QCOMPARE(frames, 3);
    QCOMPARE(seen.width(), 24);
    QCOMPARE(seen.height(), 16);
    QCOMPARE(seen.pixel(0, 0), rgb(0x20, 0x40, 0xFF));  // the opaque blue of the third frame
  }

  // Sharpening changes a shrunk small size only when asked; the palette boxes give a palette
  // of the image's own colours and a dithered result at 4 bits.
  void sharpenAndPaletteBoxes() {
    Bitmap pic(64, 64, PixelFormat::Pf32);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        pic.setPixel(x, y, rgb(x * 4, 100 + y, x < 32 ? 40 : 220));
        pic.setAlpha(x, y, 0);
      }
    const std::string src = (tmp_.path() + "/zqtemp.bmp").toStdString();
    QVERIFY(writeBmpFile(pic, src));
    test::ScriptedUi ui;
    auto make = [&](bool sharpen, bool adaptive, bool dither) {
      TIconEditor e;
      e.setSrcFileName(src);
      e.setActivePage(TIconEditor::TabSheet1);
      e.InitImagesClick();
      chooseSize(e, 16);
      control<QCheckBox>(e, "cbSharpen")->setChecked(sharpen);
      e.BitBtn1Click();
      e.BitBtn2Click();
      e.BitBtn6Click();
      control<QComboBox>(e, "ComboBox2")->setCurrentIndex(1);
      control<QCheckBox>(e, "cbAdaptivePalette")->setChecked(adaptive);
      control<QCheckBox>(e, "cbDither")->setChecked(dither);
      e.BitBtn3Click();
      return e.xorBmp();
    };
    const Bitmap plain = make(false, false, false);
    QCOMPARE(plain.bits(), 4);
    QVERIFY(plain.palette() == standard16Palette());
    QVERIFY(!(make(true, false, false) == plain));
    const Bitmap adaptive = make(false, true, false);
    QCOMPARE(adaptive.bits(), 4);
    QVERIFY(!(adaptive.palette() == standard16Palette()));
    const Bitmap dithered = make(false, true, true);
    QVERIFY(dithered.palette() == adaptive.palette());
    QVERIFY(!(dithered == adaptive));
  }
};

QTEST_MAIN(SharperWindowTest)
#include "sharper_window_test.moc"
