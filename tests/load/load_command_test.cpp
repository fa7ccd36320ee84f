// The Load command of the main window with every kind of input, Modify Icon, Capture Icon, dropped
// files and the command-line argument, and a table of crafted files of every input kind.
#include <QDialog>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <png.h>
#include <zlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/application.h"
#include "capture/SelectArea.h"
#include "editor/size_page.h"
#include "editor/window/Unit4.h"
#include "gifpick/GifLoad.h"
#include "iconfile/collection_writer.h"
#include "iconfile/ico_writer.h"
#include "iconlist/Unit5.h"
#include "platform/bmp_codec.h"
#include "platform/byte_reader.h"
#include "platform/file_io.h"
#include "platform/icon_loader.h"
#include "platform/qt/picture_box.h"
#include "tests/decoders/fixtures.h"
#include "tests/support/controls.h"
#include "tests/support/icon_bytes.h"
#include "tests/support/scripted_ui.h"

namespace fs = std::filesystem;
using namespace quorlen;
using test::Bytes;
using test::control;

namespace {

using test::readBytes;

// A 32-bit picture whose pixel (x, y) has colour (x, y, 7) and alpha `alphaOf(x, y)`.
Bitmap pattern32(int w, int h, const std::function<std::uint8_t(int, int)>& alphaOf) {
  Bitmap b(w, h, PixelFormat::Pf32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = b.scanLine(y) + 4 * x;
      p[0] = 7;
      p[1] = std::uint8_t(y);
      p[2] = std::uint8_t(x);
      p[3] = alphaOf(x, y);
    }
  return b;
}

// A single-image 32-bit icon of w x h with the given alpha; the mask marks (0, 0) transparent.
bool writeIcon32(const std::string& path, int w, int h, std::uint8_t alpha00, std::uint8_t alpha) {
  Bitmap colour = pattern32(w, h, [&](int x, int y) { return x == 0 && y == 0 ? alpha00 : alpha; });
  Bitmap mask = MakeMask(w, h, 0);
  mask.scanLine(0)[0] = 255;
  return WriteIconFile(colour, mask, path);
}

// Writes a PNG with libpng: 8-bit samples, `channels` per pixel as the colour type has them.
void writePng(const std::string& path, int w, int h, int colourType,
              const std::vector<int>& samples, const std::vector<png_color>& palette = {},
              const std::vector<png_byte>& trns = {}) {
  FILE* f = std::fopen(path.c_str(), "wb");
  QVERIFY(f);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  if (!trns.empty()) png_set_tRNS(png, info, trns.data(), int(trns.size()), nullptr);
  png_write_info(png, info);
  const int channels = png_get_channels(png, info);
  std::vector<png_byte> rows(samples.begin(), samples.end());
  std::vector<png_bytep> ptrs;
  for (int y = 0; y < h; ++y) ptrs.push_back(&rows[std::size_t(y * w * channels)]);
  png_write_image(png, ptrs.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// Drives the editor through its pages to "Finish" (depth as proposed).
int finishEditor(QDialog& d) {
  auto* e = qobject_cast<TIconEditor*>(&d);
  if (!e) return -1;
  e->BitBtn1Click();
  if (e->activePage() == TIconEditor::TabSheet2) e->BitBtn2Click();
  e->BitBtn6Click();
  e->BitBtn3Click();
  return e->result();
}

}  // namespace

class LoadCommandTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir tmp_;
  std::string dir_;  // the user's files

  WorkFolderOptions options() const {
    WorkFolderOptions o;
    o.runtimeDir = (tmp_.path() + "/run").toStdString();
    o.tempDir = (tmp_.path() + "/tmp").toStdString();
    o.uid = ::getuid();
    return o;
  }
  std::string user(const std::string& name) const { return dir_ + name; }

  // Gives the window a working icon (a 20 x 20 32-bit one) and shows it.
  Bytes givePreviousIcon(TIconConverter& w) {
    const std::string path = w.workDir() + "zqtemp.ico";
    writeIcon32(path, 20, 20, 0, 200);
    w.ShowWorkingIcon();
    return readBytes(path);
  }

  // A multi-image icon file of 32-bit images of the given sizes.
  void writeMultiIcon(const std::string& target, const std::vector<int>& sizes) {
    std::vector<std::string> parts;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      parts.push_back(target + ".part" + std::to_string(i));
      QVERIFY(writeIcon32(parts.back(), sizes[i], sizes[i], 0, 255));
    }
    QVERIFY(WriteIconCollection(parts, target).ok);
    for (const auto& p : parts) fs::remove(p);
  }

  static void makeCursor(const std::string& path) {
    Bytes b = readBytes(path);
    b[2] = 2;
    test::writeBytes(path, b);
  }

 private slots:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    fs::create_directories(options().runtimeDir);
    fs::create_directories(options().tempDir);
    ::chmod(options().runtimeDir.c_str(), 0700);
    dir_ = (tmp_.path() + "/user/").toStdString();
    fs::create_directories(dir_);
  }

  // The bitmap the editor is handed: fitted inside 256 x 256 keeping its proportions, always
  // 32-bit, alpha the area average of a 32-bit source's (each 2 x 2 block of a 512 x 512
  // picture) and 0 for any other source.
  void bitmapsAreFittedForTheEditor_data() {
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("bits");
    QTest::addColumn<int>("fitW");
    QTest::addColumn<int>("fitH");
    QTest::newRow("300x100 keeps its proportions") << 300 << 100 << 24 << 256 << 85;
    QTest::newRow("40x40 unchanged") << 40 << 40 << 24 << 40 << 40;
    QTest::newRow("512x512 alpha averaged") << 512 << 512 << 32 << 256 << 256;
  }
  void bitmapsAreFittedForTheEditor() {
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, bits);
    QFETCH(int, fitW);
    QFETCH(int, fitH);
    auto alphaOf = [](int x, int y) { return std::uint8_t(1 + (x * 3 + y * 5) % 254); };
    Bitmap src = pattern32(w, h, alphaOf);
    if (bits == 24) src.setFormat(PixelFormat::Pf24);
    const std::string path = user("fit.bmp");
    QVERIFY(writeBmpFile(src, path));

    test::ScriptedUi ui;
    TIconConverter win(options());
    Bitmap seen;
    std::string source;
    ui.modalScripts.push_back([&](QDialog& d) {
      auto* e = qobject_cast<TIconEditor*>(&d);
      if (!e) return -1;
      source = e->srcFileName();
      auto r = readBmpFile(source);
      if (r.bitmap) seen = *r.bitmap;
      return 2;
    });
    win.LoadGivenFile(path);
    QCOMPARE(source, win.workDir() + "zqtemp.bmp");
    QCOMPARE(seen.width(), fitW);
    QCOMPARE(seen.height(), fitH);
    QCOMPARE(seen.bits(), 32);
    auto meanAlpha = [&](int j, int i) {
      return (alphaOf(2 * j, 2 * i) + alphaOf(2 * j + 1, 2 * i) + alphaOf(2 * j, 2 * i + 1) +
              alphaOf(2 * j + 1, 2 * i + 1) + 2) /
             4;
    };
    for (int i = 0; i < fitH; i += 17)
      for (int j = 0; j < fitW; j += 13)
        QCOMPARE(int(seen.alpha(j, i)), bits == 32 ? meanAlpha(j, i) : 0);
    if (w == fitW && h == fitH) QCOMPARE(seen.pixel(5, 3), src.pixel(5, 3));
    QVERIFY(ui.messages.empty());
    QVERIFY(!fs::exists(win.workDir() + "zqtemp.ico"));
    QCOMPARE(readBytes(path), encodeBmp(src));  // the user's file is only read
  }

  // Picture kinds through their conversions: the extension in any letter case, PNG alpha from
  // an alpha channel or a tRNS chunk, a single-frame GIF without the picker; then the editor
  // to "Finish".
  void picturesBecomeTheWorkingIcon() {
    const std::string jpg = user("PHOTO.JPG");
    test::writeBytes(jpg, test::makeJpeg(test::JpegKind::Rgb, 20, 10));
    const std::string pal = user("palette.png");
    writePng(pal, 2, 1, PNG_COLOR_TYPE_PALETTE, {0, 1}, {{255, 0, 0}, {0, 128, 0}}, {0});
    const std::string rgba = user("alpha.png");
    writePng(rgba, 2, 1, PNG_COLOR_TYPE_RGB_ALPHA, {255, 0, 0, 0, 0, 0, 255, 99});
    const std::string gif = user("one.gif");
    test::GifFrameSpec frame;
    frame.width = 3;
    frame.height = 2;
    frame.pixels = {0, 1, 0, 1, 0, 1};
    test::writeBytes(gif, test::makeGif(3, 2, {0xFF0000, 0x0000FF}, {frame}));

    const std::string big = user("big.bmp");
    QVERIFY(writeBmpFile(pattern32(300, 256, [](int, int) { return 255; }), big));
    const std::string wmf = user("box.wmf");
    test::writeBytes(wmf, test::makeWmf(40, 30, 96, 10, 10, 30, 20));

    struct Case {
      std::string file;
      int w, h;
      std::function<void(const Bitmap&)> check;
    };
    const std::vector<Case> cases = {
        {jpg, 20, 10, [](const Bitmap& b) { QVERIFY(redOf(b.pixel(2, 2)) > 200); }},
        {pal, 2, 1,
         [](const Bitmap& b) {
           QCOMPARE(int(b.alpha(0, 0)), 0);  // the tRNS entry is alpha, not a matte colour
           QCOMPARE(int(b.alpha(1, 0)), 255);
           QCOMPARE(b.pixel(1, 0), rgb(0, 128, 0));
         }},
        {rgba, 2, 1,
         [](const Bitmap& b) {
           QCOMPARE(int(b.alpha(0, 0)), 0);
           QCOMPARE(int(b.alpha(1, 0)), 99);
         }},
        {gif, 3, 2, [](const Bitmap& b) { QCOMPARE(b.pixel(1, 0), rgb(0, 0, 255)); }},
        {big, 256, 218, [](const Bitmap& b) { QCOMPARE(int(b.alpha(100, 100)), 255); }},
        {wmf, 40, 30,
         [](const Bitmap& b) {
           QCOMPARE(b.pixel(2, 2), rgb(255, 255, 255));
           QCOMPARE(b.pixel(20, 15), rgb(255, 0, 0));
         }},
    };
    for (const Case& c : cases) {
      test::ScriptedUi ui;
      TIconConverter win(options());
      Bitmap seen;
      ui.modalScripts.push_back([&](QDialog& d) {
        auto* e = qobject_cast<TIconEditor*>(&d);
        if (!e) return -1;
        if (auto r = readBmpFile(e->srcFileName()); r.bitmap) seen = *r.bitmap;
        return finishEditor(d);
      });
      win.LoadGivenFile(c.file);
      QVERIFY2(ui.modalWindows.size() == 1, c.file.c_str());  // the editor only
      QCOMPARE(seen.width(), c.w);
      QCOMPARE(seen.height(), c.h);
      c.check(seen);
      QVERIFY(ui.messages.empty());
      const auto info = win.ReadIconInfo(win.workDir() + "zqtemp.ico");
      QVERIFY(info);
      QCOMPARE(info->width, c.w);
      QVERIFY(
          control<QLabel>(win, "Label1")->text().startsWith(QString("%1x%2x").arg(c.w).arg(c.h)));
      // Only the working files remain: the single-image copies are gone.
      for (const auto& entry : fs::directory_iterator(win.workDir())) {
        const std::string name = entry.path().filename().string();
        QVERIFY2(name.rfind("ic", 0) != 0 || name == "icxor.bmp", name.c_str());
      }
    }
  }

  // Several frames: the picker opens and the frame chosen there goes to the editor.
  void animatedGifThroughThePicker() {
    const std::string gif = user("two.gif");
    test::GifFrameSpec a, b;
    a.width = 2;
    a.height = 2;
    a.pixels = {0, 0, 0, 0};
    b.width = 5;
    b.height = 3;
    b.pixels = std::vector<std::uint8_t>(15, 1);
    test::writeBytes(gif, test::makeGif(5, 3, {0xFF0000, 0x00FF00}, {a, b}));
    test::ScriptedUi ui;
    TIconConverter win(options());
    int frames = 0;
    Bitmap seen;
    ui.modalScripts.push_back([&](QDialog& d) {
      auto* g = qobject_cast<TGifLoader*>(&d);
      if (!g) return -1;
      frames = g->frameCount();
      g->Image1MouseUp(Qt::LeftButton, 1, g->slotHeight());  // the second frame
      return 1;
    });
    ui.modalScripts.push_back([&](QDialog& d) {
      auto* e = qobject_cast<TIconEditor*>(&d);
      if (!e) return -1;
      if (auto r = readBmpFile(e->srcFileName()); r.bitmap) seen = *r.bitmap;
      return 2;
    });
    win.LoadGivenFile(gif);
    QCOMPARE(frames, 2);
    QCOMPARE(seen.width(), 5);
    QCOMPARE(seen.height(), 3);
    QCOMPARE(seen.pixel(4, 2), rgb(0, 255, 0));
  }

  void cancelledEditorLeavesEverything() {
    const std::string path = user("cancel.bmp");
    QVERIFY(writeBmpFile(pattern32(30, 30, [](int, int) { return 255; }), path));
    test::ScriptedUi ui;
    TIconConverter win(options());
    const Bytes before = givePreviousIcon(win);
    const Bitmap shown = control<PictureBox>(win, "Image2")->picture();
    const QString label = control<QLabel>(win, "Label1")->text();
    ui.modalScripts.push_back([](QDialog& d) {
      d.reject();  // closed by its title bar
      return d.result();
    });
    win.LoadGivenFile(path);
    QCOMPARE(ui.modalWindows.size(), std::size_t(1));
    QCOMPARE(readBytes(win.workDir() + "zqtemp.ico"), before);
    QVERIFY(control<PictureBox>(win, "Image2")->picture() == shown);
    QCOMPARE(control<QLabel>(win, "Label1")->text(), label);
    QVERIFY(ui.messages.empty());
  }

  // Icon and cursor files: one image is taken without a window, several open the list window.
  void iconAndCursorFiles() {
    const std::string five = user("five.ico");
    writeMultiIcon(five, {16, 20, 24, 28, 32});
    const std::string oneCur = user("one.cur");
    QVERIFY(writeIcon32(oneCur, 24, 24, 0, 255));
    makeCursor(oneCur);
    const std::string manyCur = user("many.cur");
    writeMultiIcon(manyCur, {16, 32});
    makeCursor(manyCur);

    {  // five images, the third chosen
      test::ScriptedUi ui;
      TIconConverter win(options());
      Bytes chosen;
      ui.modalScripts.push_back([&](QDialog& d) {
        auto* l = qobject_cast<TListIcons*>(&d);
        if (!l || l->iconFiles().size() != 5) return -1;
        l->setSelectedIcon(2);
        chosen = readBytes(l->iconFiles()[2]);
        return 1;
      });
      win.LoadGivenFile(five);
      QVERIFY(!chosen.empty());
      QCOMPARE(readBytes(win.workDir() + "zqtemp.ico"), chosen);
      QVERIFY(control<QLabel>(win, "Label1")->text().startsWith("24x24x32bits"));
    }
    {  // one cursor image: no window at all
      test::ScriptedUi ui;
      TIconConverter win(options());
      win.LoadGivenFile(oneCur);
      QVERIFY(ui.modalWindows.empty());
      QVERIFY(ui.messages.empty());
      const Bytes icon = readBytes(win.workDir() + "zqtemp.ico");
      QVERIFY(icon.size() > 22);
      QCOMPARE(int(icon[2]), 1);  // a single-image icon file, not the cursor file itself
      QVERIFY(control<QLabel>(win, "Label1")->text().startsWith("24x24x32bits"));
    }
    {  // several cursor images: the list opens; cancelling keeps the previous icon
      test::ScriptedUi ui;
      TIconConverter win(options());
      const Bytes before = givePreviousIcon(win);
      std::size_t listed = 0;
      ui.modalScripts.push_back([&](QDialog& d) {
        auto* l = qobject_cast<TListIcons*>(&d);
        listed = l ? l->iconFiles().size() : 0;
        return 2;
      });
      win.LoadGivenFile(manyCur);
      QCOMPARE(listed, std::size_t(2));
      QCOMPARE(readBytes(win.workDir() + "zqtemp.ico"), before);
    }
  }

  // The tag letters of added files count on from one icon list window to the next of the same
  // run: the first added file gets "A", the one added in the next window "B".
  void addedFilesKeepCountingAcrossListWindows() {
    const std::string two = user("two.ico");
    writeMultiIcon(two, {16, 32});
    const std::string added = user("added.ico");
    writeMultiIcon(added, {20});
    test::ScriptedUi ui;
    TIconConverter win(options());
    std::string tags;
    for (int window = 0; window < 2; ++window) {
      ui.modalScripts.push_back([&](QDialog& d) {
        auto* l = qobject_cast<TListIcons*>(&d);
        if (!l) return -1;
        l->presetOpenDialog1(added);
        l->AddIconExecute();
        tags += l->iconDescs().front().front();
        return 2;
      });
      win.LoadGivenFile(two);
    }
    QCOMPARE(tags, std::string("AB"));
  }

  // A text file chosen through "*.*": both messages in order, the working icon stays, and the
  // dialog keeps the filter entry last chosen.
  void textFileThroughTheDialog() {
    const std::string path = user("notes.txt");
    test::writeBytes(path, Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
    test::ScriptedUi ui;
    TIconConverter win(options());
    const Bytes before = givePreviousIcon(win);
    ui.openResults.push_back(FileDialogResult{true, path, 11});
    win.suiButton1Click();
    QCOMPARE(ui.messages, (std::vector<std::string>{"There is no icon in this file!",
                                                    "No icon exists in this file!"}));
    QCOMPARE(readBytes(win.workDir() + "zqtemp.ico"), before);
    QCOMPARE(ui.openRequests.size(), std::size_t(1));
    QCOMPARE(ui.openRequests[0].filterIndex, 1);
    QCOMPARE(ui.openRequests[0].filter, win.openPictureDialog1().filter);

    // Cancelled: nothing happens; the entry chosen before is offered again.
    ui.messages.clear();
    win.suiButton1Click();
    QCOMPARE(ui.openRequests.size(), std::size_t(2));
    QCOMPARE(ui.openRequests[1].filterIndex, 11);
    QVERIFY(ui.messages.empty());
    QVERIFY(win.loadFileName().empty());
    QCOMPARE(readBytes(win.workDir() + "zqtemp.ico"), before);
  }

  void droppedFileAndFileUrlArgument() {
    const std::string path = user("with space.ico");
    QVERIFY(writeIcon32(path, 18, 18, 0, 255));
    {
      test::ScriptedUi ui;
      TIconConverter win(options());
      win.WMDropFiles({QUrl::fromLocalFile(QString::fromStdString(path))});
      QVERIFY(control<QLabel>(win, "Label1")->text().startsWith("18x18x32bits"));
    }
    {
      test::ScriptedUi ui;
      TIconConverter win(options());
      const std::string argument =
          QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded().toStdString();
      QVERIFY(argument.find("%20") != std::string::npos);
      win.setParamStr1(argument);
      win.FormShow();
      QVERIFY(ui.messages.empty());
      QVERIFY(control<QLabel>(win, "Label1")->text().startsWith("18x18x32bits"));
    }
  }

  // Modify: what the editor is handed for each kind of icon.
  void modifyHandsTheIconToTheEditor_data() {
    // 0: 32-bit with alpha 0 at (0,0); 1: 32-bit all 200; 2: 1-bit; 3: 32-bit all 0.
    QTest::addColumn<int>("kind");
    QTest::newRow("32-bit with a transparent pixel keeps its alpha") << 0;
    QTest::newRow("32-bit without alpha 0 takes it from the mask") << 1;
    QTest::newRow("32-bit with alpha 0 everywhere takes it from the mask") << 3;
    QTest::newRow("1-bit gives its picture and the top half of the mask") << 2;
  }
  void modifyHandsTheIconToTheEditor() {
    QFETCH(int, kind);
    test::ScriptedUi ui;
    TIconConverter win(options());
    const std::string icon = win.workDir() + "zqtemp.ico";
    if (kind == 2) {
      Bitmap colour(8, 6, PixelFormat::Pf1);
      colour.setPalette({{0, 0, 0, 0}, {255, 255, 255, 0}});
      for (int x = 0; x < 8; ++x) colour.setPixel(x, 1, rgb(255, 255, 255));
      Bitmap mask = MakeMask(8, 6, 0);
      mask.scanLine(0)[0] = 255;
      QVERIFY(WriteIconFile(colour, mask, icon));
    } else {
      const std::uint8_t alpha = kind == 3 ? 0 : 200;
      QVERIFY(writeIcon32(icon, 6, 5, kind == 0 ? 0 : alpha, alpha));
    }
    win.ShowWorkingIcon();
    const Bytes before = readBytes(icon);

    bool checked = false;
    ui.modalScripts.push_back([&](QDialog& d) {
      auto* e = qobject_cast<TIconEditor*>(&d);
      if (!e) return -1;
      [&] {
        QCOMPARE(e->srcFileName(), win.workDir() + "icxor.bmp");
        QVERIFY(e->hasAlpha());
        QVERIFY(e->srcBmp() == e->xorBmp());
        QVERIFY(e->srcMaskBmp() == e->andBmp());
        QCOMPARE(e->andBmp().bits(), 8);
        QCOMPARE(int(e->andBmp().scanLine(0)[0]), 255);
        QCOMPARE(int(e->andBmp().scanLine(1)[1]), 0);
        if (kind == 2) {
          QCOMPARE(e->xorBmp().bits(), 24);
          QCOMPARE(e->xorBmp().width(), 8);
          QCOMPARE(e->xorBmp().height(), 6);
          QCOMPARE(e->andBmp().height(), 6);
          // The picture half of the mask: white where its bit is set, black elsewhere.
          for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
              QCOMPARE(e->xorBmp().pixel(x, y), y == 1 ? rgb(255, 255, 255) : Color(0));
        } else {
          QCOMPARE(e->xorBmp().bits(), 32);
          QCOMPARE(int(e->xorBmp().alpha(0, 0)), 0);
          QCOMPARE(int(e->xorBmp().alpha(3, 2)), kind == 0 ? 200 : 255);
          QCOMPARE(e->xorBmp().pixel(3, 2), rgb(3, 2, 7));
        }
        checked = true;
      }();
      test::writeBytes(e->srcFileName(), Bytes{1});
      d.reject();  // closed by its title bar
      return d.result();
    });
    win.suiButton2Click();
    QVERIFY(checked);
    QCOMPARE(readBytes(icon), before);
    QVERIFY(!fs::exists(win.workDir() + "icxor.bmp"));
  }

  void modifyFinishedRewritesTheIcon() {
    test::ScriptedUi ui;
    TIconConverter win(options());
    const std::string icon = win.workDir() + "zqtemp.ico";
    QVERIFY(writeIcon32(icon, 6, 5, 0, 200));
    ui.modalScripts.push_back(finishEditor);
    win.suiButton2Click();
    QCOMPARE(ui.modalWindows.size(), std::size_t(1));
    const auto info = win.ReadIconInfo(icon);
    QVERIFY(info);
    QCOMPARE(info->width, 6);
    QVERIFY(control<QLabel>(win, "Label1")->text().startsWith("6x5x"));

    // Without a working icon nothing happens.
    fs::remove(icon);
    win.suiButton2Click();
    QCOMPARE(ui.modalWindows.size(), std::size_t(1));
    QVERIFY(ui.messages.empty());
  }

  // A monochrome icon taken through Modify and Finish looks as it did, over black and over
  // white (transparent pixels are black in its picture, as icons without inverted pixels have
  // them).
  void modifyFinishedKeepsAMonochromeIcon() {
    test::ScriptedUi ui;
    TIconConverter win(options());
    const std::string path = win.workDir() + "zqtemp.ico";
    Bitmap colour(16, 16, PixelFormat::Pf1);
    colour.setPalette({{0, 0, 0, 0}, {255, 255, 255, 0}});
    Bitmap mask = MakeMask(16, 16, 0);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        if (x + y < 6)
          mask.scanLine(y)[x] = 255;
        else if ((x / 4 + y / 4) % 2)
          colour.setPixel(x, y, rgb(255, 255, 255));
      }
    QVERIFY(WriteIconFile(colour, mask, path));
    const std::optional<Icon> before = loadIconFile(path);
    QVERIFY(before && before->monochrome());
    ui.modalScripts.push_back(finishEditor);
    win.suiButton2Click();
    const std::optional<Icon> after = loadIconFile(path);
    QVERIFY(after);
    for (std::uint8_t background : {0, 255}) {
      Bitmap a(16, 16, PixelFormat::Pf24), b(16, 16, PixelFormat::Pf24);
      a.fillBytes(background);
      b.fillBytes(background);
      drawIcon(a, *before, 0, 0, 0, 0);
      drawIcon(b, *after, 0, 0, 0, 0);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) QCOMPARE(b.pixel(x, y), a.pixel(x, y));
    }
    QVERIFY(ui.messages.empty());
  }

  // Capture: red 48 x 48 start, main window out of sight until the load has finished.
  void captureThenCancelledEditor() {
    test::ScriptedUi ui;
    TIconConverter win(options());
    win.move(120, 80);
    const Bytes before = givePreviousIcon(win);
    bool formChecked = false, editorOutOfSight = false, editorOnScreen = false;
    Bitmap handed;
    ui.modalScripts.push_back([&](QDialog& d) {
      auto* f = qobject_cast<TForm2*>(&d);
      if (!f) return -1;
      [&] {
        QCOMPARE(control<QSlider>(*f, "TrackBar1")->value(), 48);
        QCOMPARE(control<QSlider>(*f, "TrackBar2")->value(), 48);
        const Bitmap& result = control<PictureBox>(*f, "Image1")->picture();
        QCOMPARE(result.width(), 48);
        QCOMPARE(result.pixel(47, 47), rgb(255, 0, 0));
        QCOMPARE(win.x(), -1000);
        formChecked = true;
      }();
      return 1;
    });
    ui.modalScripts.push_back([&](QDialog& d) {
      auto* e = qobject_cast<TIconEditor*>(&d);
      if (!e) return -1;
      editorOutOfSight = win.x() == -1000;
      // The editor itself opens on the screen, not centred on the hidden main window.
      const QPoint off = d.geometry().center() - d.screen()->availableGeometry().center();
      editorOnScreen = off.manhattanLength() <= 2;
      if (auto r = readBmpFile(e->srcFileName()); r.bitmap) handed = *r.bitmap;
      return 2;
    });
    win.suiButton4Click();
    QVERIFY(formChecked);
    QVERIFY(editorOutOfSight);
    QVERIFY(editorOnScreen);
    QCOMPARE(handed.width(), 48);
    QCOMPARE(handed.pixel(10, 10), rgb(255, 0, 0));
    QCOMPARE(win.x(), 120);
    QCOMPARE(readBytes(win.workDir() + "zqtemp.ico"), before);

    // Cancelled capture: nothing written, window back.
    fs::remove(win.workDir() + "zqtemp.bmp");
    win.suiButton4Click();
    QCOMPARE(win.x(), 120);
    QVERIFY(!fs::exists(win.workDir() + "zqtemp.bmp"));
  }

  // Crafted files of every input kind: each ends with a message (or, when the damage still
  // leaves a picture, in the editor), and neither the working icon nor the file changes.
  void craftedFiles_data();
  void craftedFiles();
};

namespace {

using quorlen::test::bmpHeader;
using quorlen::test::exeWith;
using quorlen::test::iconHeader;
using quorlen::test::iconWithBlock;
using quorlen::test::pngIhdr;
using quorlen::test::put16;
using quorlen::test::put32;

}  // namespace

void LoadCommandTest::craftedFiles_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<Bytes>("bytes");
  // The last message shown; "editor" when the damage still leaves a picture for the editor,
  // "list" when it leaves several icon images, "icon" when it leaves exactly one.
  QTest::addColumn<QString>("expected");

  const QString noIcon = "No icon exists in this file!";
  // Pictures read whole (GIF, metafiles) are limited to 32 megapixels, pictures read row by row
  // or scaled (BMP, PNG, JPEG) to 256.
  const QString tooLarge = "The picture %1 is larger than 32 megapixels and cannot be loaded.";
  const QString tooLargeStreamed =
      "The picture %1 is larger than 256 megapixels and cannot be loaded.";
  const QString cutShort = "The picture %1 cannot be read: the file is cut short.";
  const QString damaged = "The picture %1 cannot be read: the picture data is damaged.";
  const QString badIcon = "The icon in %1 cannot be read.";
  auto row = [](const char* tag, const char* name, Bytes b, QString expected) {
    QTest::newRow(tag) << QString(name) << b << expected;
  };
  row("ico truncated header", "a.ico", Bytes{0, 0, 1}, noIcon);
  row("ico count 65535 without entries", "a.ico", iconHeader(1, 0xFFFF), noIcon);
  row("ico block offset beyond the file", "a.ico", iconWithBlock(1, 16, 32, 32, 100, 0xFFFFFF00),
      noIcon);
  row("ico block size beyond the file", "a.ico", iconWithBlock(1, 16, 32, 32, 0xFFFFFFFF), badIcon);
  row("ico huge dimensions", "a.ico", iconWithBlock(1, 0x7FFFFFFF, 0x7FFFFFFE, 32, 104), badIcon);
  row("cur truncated header", "a.cur", Bytes{0, 0, 2, 0}, noIcon);
  row("cur huge dimensions", "a.cur", iconWithBlock(2, 60000, 120000, 32, 104), badIcon);
  row("exe signature pointer outside", "a.exe", exeWith(0x10000000, 0, 64), noIcon);
  row("exe 65535 sections cut short", "a.dll", exeWith(64, 0xFFFF, 200), noIcon);
  const Bytes dll = readBytes(QUORLEN_TEST_DATA "/iconfile/icons32.dll");
  // A cut module still gives the images it holds whole: one becomes the working icon, several
  // open the list (cancelled here).
  row("dll cut to a quarter", "a.dll", Bytes(dll.begin(), dll.begin() + long(dll.size() / 4)),
      "icon");
  row("dll cut in half", "a.dll", Bytes(dll.begin(), dll.begin() + long(dll.size() / 2)), "list");
  row("bmp 30000x30000 in 70 bytes", "a.bmp", bmpHeader(30000, 30000, 24), tooLargeStreamed);
  // 64 megapixels whose rows are all there: read row by row into the editor.
  row("bmp 8000x8000 one bit", "a.bmp", bmpHeader(8000, 8000, 1, 0, 8000 * 1000 + 62), "editor");
  Bytes shortBmp = bmpHeader(4, 4, 24);
  shortBmp.resize(20);
  row("bmp truncated header", "a.bmp", shortBmp, cutShort);
  row("bmp colour count 2^31", "a.bmp", bmpHeader(4, 4, 8, 0x80000000), cutShort);
  row("bmp height INT_MIN", "a.bmp", bmpHeader(4, std::int32_t(0x80000000u), 24), tooLargeStreamed);
  row("png IHDR 100000x100000", "a.png", pngIhdr(100000, 100000, 8, 6), tooLargeStreamed);
  row("png header only", "a.png", pngIhdr(4, 4, 8, 6), cutShort);
  row("png truncated signature", "a.png", Bytes{0x89, 'P', 'N', 'G'}, cutShort);
  row("text named png", "a.png", Bytes{'h', 'e', 'l', 'l', 'o', '\n'},
      "The picture %1 cannot be read: the file is not a PNG picture.");
  // Icon files and modules under a picture's name still reach the splitter.
  const Bytes multi = readBytes(QUORLEN_TEST_DATA "/iconfile/multi.ico");
  row("icon file named png", "a.png", multi, "list");
  row("icon file named gif", "a.gif", multi, "list");
  row("module named jpg", "a.jpg", dll, "list");
  Bytes jpegHuge = test::makeJpeg(test::JpegKind::Progressive, 16, 16);
  for (std::size_t i = 2; i + 8 < jpegHuge.size(); ++i)
    if (jpegHuge[i] == 0xFF && jpegHuge[i + 1] == 0xC2) {
      jpegHuge[i + 5] = jpegHuge[i + 7] = 0xEA;  // 60000 = 0xEA60
      jpegHuge[i + 6] = jpegHuge[i + 8] = 0x60;
      break;
    }
  row("jpeg 60000x60000 progressive", "a.jpg", jpegHuge, tooLargeStreamed);
  row("jpeg start marker only", "a.jpeg", Bytes{0xFF, 0xD8, 0xFF}, cutShort);
  const Bytes jpeg = test::makeJpeg(test::JpegKind::Rgb, 32, 32);
  row("jpeg cut in the middle", "a.jpg", Bytes(jpeg.begin(), jpeg.begin() + long(jpeg.size() / 2)),
      cutShort);
  test::GifFrameSpec f;
  f.width = 2;
  f.height = 2;
  f.pixels = {0, 1, 200, 255};
  row("gif indices beyond the colour table", "a.gif",
      test::craftGif(2, 2, {0xFF0000, 0x00FF00}, {f}), "editor");
  row("gif without colour map", "a.gif", test::craftGif(2, 2, {}, {f}), "editor");
  row("gif without frames", "a.gif", test::craftGif(4, 4, {0xFF0000}, {}),
      "The GIF file %1 holds no frames.");
  row("gif screen 65535x65535", "a.gif", test::craftGif(65535, 65535, {0xFF0000}, {}), tooLarge);
  test::GifFrameSpec dot;
  dot.pixels = {0};
  row("gif 20000 frames", "a.gif",
      test::craftGif(1, 1, {0xFF0000}, std::vector<test::GifFrameSpec>(20000, dot)),
      "The picture %1 has too many frames and cannot be loaded.");
  row("gif truncated", "a.gif", Bytes{'G', 'I', 'F', '8', '9', 'a', 1}, cutShort);
  row("wmf huge bounding box", "a.wmf", test::makeWmf(32767, 32767, 1, 0, 0, 100, 100), tooLarge);
  Bytes zero = test::makePlainWmf(100, 100, 0, 0, 50, 50);
  put32(zero, 18, 0);  // the first record's size
  row("wmf zero-size record", "a.wmf", zero, damaged);
  row("wmf truncated", "a.wmf", Bytes{0xD7, 0xCD, 0xC6, 0x9A, 0, 0}, cutShort);
}

void LoadCommandTest::craftedFiles() {
  QFETCH(QString, name);
  QFETCH(Bytes, bytes);
  QFETCH(QString, expected);
  const std::string path = user(name.toStdString());
  test::writeBytes(path, bytes);

  test::ScriptedUi ui;
  TIconConverter win(options());
  const Bytes before = givePreviousIcon(win);
  bool editor = false;
  for (int i = 0; i < 3; ++i)
    ui.modalScripts.push_back([&](QDialog& d) {
      editor = editor || qobject_cast<TIconEditor*>(&d) != nullptr;
      return 2;
    });
  win.LoadGivenFile(path);
  const QString last = ui.messages.empty() ? QString() : QString::fromStdString(ui.messages.back());
  QCOMPARE(readBytes(path), bytes);
  if (expected == "icon") {
    QVERIFY(ui.messages.empty());
    QVERIFY(loadIconFile(win.workDir() + "zqtemp.ico"));
    return;
  }
  QCOMPARE(readBytes(win.workDir() + "zqtemp.ico"), before);
  if (expected == "editor") {
    QVERIFY(editor);
  } else if (expected == "list") {
    QCOMPARE(ui.modalWindows.size(), std::size_t(1));
    QVERIFY(!editor);
    QVERIFY(ui.messages.empty());
  } else {
    QCOMPARE(last, QString(expected).replace("%1", QString::fromStdString(path)));
    // An unreadable picture is one message, not a chain ending in the splitter's.
    if (expected.contains("cannot be read")) QCOMPARE(ui.messages.size(), std::size_t(1));
  }
}

int main(int argc, char** argv) {
  QuorlenApplication app(argc, argv);
  LoadCommandTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "load_command_test.moc"
