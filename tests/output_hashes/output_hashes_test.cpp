// Every output of a fixed corpus, hashed and held against the committed table hashes.txt:
// quorlen-cli with each command and option family (its files, standard output, messages and exit
// status), the window paths the window tests drive (Load and the editor's Finish, Save as icon,
// BMP and PNG, the list window's saves, Modify, Capture, the frame picker) with the texts they
// show, and the pixel routines under them (format changes, stretching, DIB rows, icon drawing,
// previews, depth conversions, icon files). Moving code between modules must leave every byte as
// it was.
//
// With QUORLEN_OUTPUT_HASHES_WRITE=FILE the table of this run is written to FILE, to renew
// hashes.txt after a change of behaviour that is meant (and said so in its commit); with
// QUORLEN_OUTPUT_HASHES_DUMP=DIR every output is written below DIR, to compare two runs.
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "capture/SelectArea.h"
#include "editor/depth.h"
#include "editor/preview.h"
#include "editor/size_page.h"
#include "editor/window/Unit4.h"
#include "gifpick/GifLoad.h"
#include "iconfile/ico_writer.h"
#include "iconfile/icon_export.h"
#include "iconlist/Unit5.h"
#include "platform/bmp_codec.h"
#include "platform/dib.h"
#include "platform/draw.h"
#include "platform/file_io.h"
#include "platform/icon.h"
#include "platform/qt/picture_box.h"
#include "tests/support/controls.h"
#include "tests/support/scripted_ui.h"

namespace fs = std::filesystem;
using namespace quorlen;
using test::control;

namespace {

const QString kTests = QStringLiteral(QUORLEN_TESTS_DIR);
const QString kCorpus = kTests + "/output_hashes/corpus/";

// The pictures of the corpus, as paths below tests/.
const QStringList kBmps = {"pal1.bmp",          "pal4.bmp",   "pal8.bmp",        "rle8.bmp",
                           "rle4.bmp",          "rgb555.bmp", "rgb565.bmp",      "rgb24.bmp",
                           "rgb24-topdown.bmp", "argb32.bmp", "rgb32-alpha0.bmp"};
const QStringList kOtherPictures = {
    "data/pictures/vim-gvim-48.png",          "data/pictures/adwaita-system-shutdown.png",
    "data/pictures/imagemagick-grey-key.png", "data/pictures/imagemagick-rgb-key.png",
    "data/pictures/pngquant-badge.png",       "data/pictures/qt6-doc-logo.png",
    "data/quality/computer-512.png",          "data/orientation/upright.jpg",
    "data/orientation/orientation-6.jpg",     "data/pictures/gifsicle-optimized.gif",
    "data/pictures/inkscape-logo.wmf"};
const QStringList kIcons = {"data/iconfile/multi.ico", "output_hashes/corpus/arrow.cur",
                            "output_hashes/corpus/depth16.ico", "output_hashes/corpus/depth24.ico",
                            "output_hashes/corpus/alpha0.ico"};
const QStringList kModules = {"data/iconfile/icons32.dll", "data/iconfile/icons64.dll",
                              "data/iconfile/real/hh.exe"};

QString corpusBmp(const QString& name) { return kCorpus + name; }
QString tests(const QString& rel) { return kTests + "/" + rel; }

// The outputs of one run of the test, by name.
class Outputs {
 public:
  void add(const QString& name, const QByteArray& bytes) {
    if (entries_.count(name)) qFatal("output %s recorded twice", qPrintable(name));
    entries_[name] = bytes;
  }
  void addFile(const QString& name, const QString& path) {
    QFile f(path);
    add(name, f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>"));
  }
  // Every file below `dir`, named `prefix` + its path inside `dir`.
  void addFolder(const QString& prefix, const QString& dir) {
    QStringList files;
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    for (const QString& f : files) addFile(prefix + QDir(dir).relativeFilePath(f), f);
  }
  // Every output as a file below `dir`, for a look at what changed.
  void dump(const QString& dir) const {
    for (const auto& [name, bytes] : entries_) {
      const QString path = dir + "/" + name;
      QDir().mkpath(QFileInfo(path).path());
      QFile f(path);
      if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    }
  }
  // The table: "sha256 size name" per line, by name.
  QString table() const {
    QString out;
    for (const auto& [name, bytes] : entries_)
      out +=
          QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) +
          " " + QString::number(bytes.size()) + " " + name + "\n";
    return out;
  }

 private:
  std::map<QString, QByteArray> entries_;
};

// The used bits of a bitmap with its size, format and palette; row padding is left out.
QByteArray bitmapBytes(const Bitmap& b) {
  QByteArray out;
  out += QByteArray::number(b.width()) + "x" + QByteArray::number(b.height()) + "f" +
         QByteArray::number(int(b.format())) + "p";
  for (const PaletteEntry& e : b.palette()) {
    out += char(e.b);
    out += char(e.g);
    out += char(e.r);
  }
  const std::size_t usedBits = std::size_t(b.bits()) * std::size_t(b.width());
  const std::size_t full = usedBits / 8, rest = usedBits % 8;
  for (int y = 0; y < b.height(); ++y) {
    out.append(reinterpret_cast<const char*>(b.scanLine(y)), qsizetype(full));
    if (rest) out += char(b.scanLine(y)[full] & std::uint8_t(0xFF << (8 - rest)));
  }
  return out;
}

QByteArray bytesOf(const std::vector<std::uint8_t>& v) {
  return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

Bitmap readCorpusBmp(const QString& name) {
  BmpResult r = readBmpFile(corpusBmp(name).toStdString());
  if (!r.bitmap) qFatal("cannot read %s", qPrintable(name));
  return *r.bitmap;
}

// A background with every kind of neighbour: a checker of two colours and a ramp.
Bitmap backdrop(int w, int h, PixelFormat f) {
  Bitmap b(w, h, PixelFormat::Pf24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.setPixel(x, y, ((x / 3 + y / 2) & 1) ? rgb(x * 9, 200 - y * 5, 60) : rgb(250, 240, 10 * x));
  b.setFormat(f);
  return b;
}

// An 8-bit mask (255 transparent) that holes the picture in a diagonal band and a corner.
Bitmap bandMask(int w, int h) {
  Bitmap m = MakeMask(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if ((x + y) % 7 < 2 || (x < 3 && y < 3)) m.scanLine(y)[x] = 255;
  return m;
}

constexpr PixelFormat kFormats[] = {PixelFormat::Pf1,  PixelFormat::Pf4,  PixelFormat::Pf8,
                                    PixelFormat::Pf16, PixelFormat::Pf24, PixelFormat::Pf32};

// Drives the editor through its pages to "Finish": the transparent colour taken from the
// top-left pixel when `transparent`, then depth item `depthItem` (-1: as proposed).
int finishEditor(QDialog& d, bool transparent, int depthItem) {
  auto* e = qobject_cast<TIconEditor*>(&d);
  if (!e) return -1;
  e->BitBtn1Click();
  if (e->activePage() == TIconEditor::TabSheet2) {
    if (transparent) control<QCheckBox>(*e, "CheckBox1")->setChecked(true);
    e->BitBtn2Click();
  }
  e->BitBtn6Click();
  if (depthItem >= 0) {
    control<QComboBox>(*e, "ComboBox2")->setCurrentIndex(depthItem);
    e->ComboBox2Change();
  }
  e->BitBtn3Click();
  return e->result();
}

}  // namespace

class OutputHashesTest : public QObject {
  Q_OBJECT

  QTemporaryDir tmp_;
  Outputs out_;
  int windowRun_ = 0;

  QString runsDir() const { return tmp_.path() + "/runs/"; }

  // Paths of this machine made the same on every machine.
  QByteArray normalised(QByteArray text) const {
    text.replace(tmp_.path().toUtf8(), "$TMP");
    text.replace(kTests.toUtf8(), "$TESTS");
    return text;
  }

  // quorlen-cli with `args`; "$TESTS/" stands for tests/, "$OUT/" for the run's own folder and
  // "$RUNS/" for the folder of every run's folder. Records the exit status, standard output,
  // messages and every file the run left in its folder.
  void cli(const QString& label, QStringList args) {
    const QString dir = runsDir() + label + "/";
    QVERIFY(QDir().mkpath(dir));
    for (QString& a : args) {
      a.replace("$TESTS/", kTests + "/");
      a.replace("$OUT/", dir);
      a.replace("$RUNS/", runsDir());
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp_.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUORLEN_CLI), args);
    QVERIFY2(p.waitForFinished(60000), qPrintable(label));
    const QString name = "cli/" + label + "/";
    out_.add(name + "(status)", QByteArray::number(p.exitCode()));
    out_.add(name + "(stdout)", normalised(p.readAllStandardOutput()));
    out_.add(name + "(stderr)", normalised(p.readAllStandardError()));
    out_.addFolder(name, dir);
  }

  WorkFolderOptions folderOptions() const {
    WorkFolderOptions o;
    o.runtimeDir = (tmp_.path() + "/xdg").toStdString();
    o.tempDir = (tmp_.path() + "/t").toStdString();
    o.uid = ::getuid();
    return o;
  }

  // A folder for the files one window path saves.
  QString userDir(const QString& label) {
    const QString dir = tmp_.path() + "/user/" + label + "/";
    QDir().mkpath(dir);
    return dir;
  }

  // What a window path leaves: the working icon, the display, the texts shown and the user's
  // files.
  void recordWindow(const QString& label, TIconConverter& win, const test::ScriptedUi& ui) {
    const QString name = "window/" + label + "/";
    out_.addFile(name + "(working icon)", QString::fromStdString(win.workDir() + "zqtemp.ico"));
    out_.add(name + "(display)", bitmapBytes(control<PictureBox>(win, "Image2")->picture()));
    QByteArray texts;
    for (const std::string& m : ui.messages) texts += QByteArray::fromStdString(m) + "\n--\n";
    for (const auto& q : ui.questions)
      texts += QByteArray::fromStdString(q.caption + "|" + q.text) + "\n--\n";
    out_.add(name + "(texts)",
             normalised(texts.replace(QByteArray::fromStdString(win.workDir()), "$WORK/")));
    out_.addFolder(name, userDir(label));
  }

  // Load of `file` with the editor scripted to "Finish", then Save as icon, BMP and PNG.
  void loadFinishSave(const QString& label, const QString& file, bool transparent, int depthItem,
                      int colourBoxIndex = 0) {
    test::ScriptedUi ui;
    TIconConverter win(folderOptions());
    ui.modalScripts.push_back([&](QDialog& d) {
      if (auto* picker = qobject_cast<TGifLoader*>(&d)) {
        picker->Image1MouseUp(Qt::LeftButton, 0, 2 * picker->slotHeight());  // the third frame
        return 1;
      }
      return finishEditor(d, transparent, depthItem);
    });
    if (file.endsWith(".gif"))
      ui.modalScripts.push_back(
          [&](QDialog& d) { return finishEditor(d, transparent, depthItem); });
    win.LoadGivenFile(file.toStdString());
    const QString dir = userDir(label);
    control<QComboBox>(win, "suiColorBox1")->setCurrentIndex(colourBoxIndex);
    ui.saveResults = {{true, (dir + "icon").toStdString(), 1},
                      {true, (dir + "picture").toStdString(), 2},
                      {true, (dir + "picture").toStdString(), 3}};
    win.suiButton3Click();
    win.suiButton3Click();
    win.suiButton3Click();
    recordWindow(label, win, ui);
  }

 private slots:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    QVERIFY(QDir().mkpath(tmp_.path() + "/xdg"));
    QVERIFY(QDir().mkpath(tmp_.path() + "/t"));
    QFile::setPermissions(tmp_.path() + "/xdg",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  void commandLine() {
    cli("help", {"--help"});
    for (const char* c : {"ani", "check", "convert", "extract", "join", "list", "thumbnail",
                          "tobmp", "topng", "xcursor"})
      cli(QString("help-") + c, {c, "--help"});

    // list and extract: icon and cursor files, modules, a file that is neither, a missing file.
    for (const QString& f : kIcons + kModules)
      cli("list/" + QFileInfo(f).fileName(), {"list", "$TESTS/" + f});
    cli("list/not-a-module", {"list", "$TESTS/output_hashes/corpus/rgb24.bmp"});
    cli("list/missing", {"list", "$OUT/missing.ico"});
    QStringList extract = {"extract"};
    for (const QString& f : kIcons + kModules) extract << "$TESTS/" + f;
    cli("extract", extract << "$OUT/x");
    cli("extract-bad",
        {"extract", "$TESTS/output_hashes/corpus/pal1.bmp", "$OUT/missing.cur", "$OUT/x"});

    // join: every icon and cursor file into one; a picture refused.
    QStringList join = {"join", "$OUT/all.ico"};
    for (const QString& f : kIcons) join << "$TESTS/" + f;
    cli("join", join);
    cli("join-extracted", {"join", "$OUT/some.ico", "$RUNS/extract/x/multi-4.ico",
                           "$RUNS/extract/x/arrow-1.cur", "$RUNS/extract/x/icons64-2.ico"});
    cli("join-cursors",
        {"join", "$OUT/c.cur", "$RUNS/extract/x/arrow-1.cur", "$RUNS/extract/x/arrow-0.cur"});
    cli("join-bad", {"join", "$OUT/no.ico", "$TESTS/output_hashes/corpus/rgb24.bmp"});

    // check: the icon and cursor files of the corpus and the files join and extract wrote.
    QStringList check = {"check"};
    for (const QString& f : kIcons) check << "$TESTS/" + f;
    check << "$RUNS/join/all.ico";
    for (const QString& f : QDir(runsDir() + "extract/x").entryList(QDir::Files, QDir::Name))
      check << "$RUNS/extract/x/" + f;
    cli("check", check);
    cli("check-windows", {"check", "--for", "windows", "$TESTS/data/iconfile/multi.ico"});

    // topng and tobmp of every icon and cursor file and of every image extracted.
    QStringList icons;
    for (const QString& f : kIcons) icons << "$TESTS/" + f;
    for (const QString& f : QDir(runsDir() + "extract/x").entryList(QDir::Files, QDir::Name))
      icons << "$RUNS/extract/x/" + f;
    for (const QString& icon : icons) {
      const QString base = QFileInfo(icon).completeBaseName() + "-" + QFileInfo(icon).suffix();
      cli("topng/" + base, {"topng", icon, "$OUT/p.png"});
      cli("tobmp/" + base, {"tobmp", icon, "$OUT/b.bmp"});
    }
    cli("tobmp-background",
        {"tobmp", "--background", "336699", "$TESTS/data/iconfile/multi.ico", "$OUT/b.bmp"});
    cli("topng-bad", {"topng", "$TESTS/output_hashes/corpus/rgb24.bmp", "$OUT/p.png"});

    // Animated cursors and X cursor files: listed, split, made, converted both ways.
    cli("list/horse3.ani", {"list", "$TESTS/data/thumbnail/horse3.ani"});
    cli("extract-ani", {"extract", "$TESTS/data/thumbnail/hourglass.ani", "$OUT/x"});
    cli("xcursor/arrow", {"xcursor", "$TESTS/output_hashes/corpus/arrow.cur", "$OUT/arrow"});
    cli("xcursor/hourglass", {"xcursor", "$TESTS/data/thumbnail/hourglass.ani", "$OUT/watch"});
    cli("list/xcursor", {"list", "$RUNS/xcursor/hourglass/watch"});
    cli("extract-xcursor", {"extract", "$RUNS/xcursor/arrow/arrow", "$OUT/x"});
    cli("ani", {"ani", "--rate", "7", "--hotspot", "3,3", "$OUT/a.ani",
                "$TESTS/output_hashes/corpus/arrow.cur", "$TESTS/output_hashes/corpus/pal4.bmp",
                "$RUNS/xcursor/hourglass/watch"});
    cli("ani-bad", {"ani", "$OUT/a.ani", "$TESTS/data/iconfile/real/README.md"});

    // thumbnail: every icon, cursor and module and an animated cursor, shrunk and as they are or
    // doubled; a file that holds no icon.
    for (const QString& f : kIcons + kModules + QStringList{"data/thumbnail/horse3.ani"})
      for (const char* size : {"16", "128"})
        cli("thumbnail/" + QFileInfo(f).fileName() + "-" + size,
            {"thumbnail", "-s", size, "$TESTS/" + f, "$OUT/t.png"});
    cli("thumbnail-bad", {"thumbnail", "$TESTS/output_hashes/corpus/rgb24.bmp", "$OUT/t.png"});

    // convert: every picture with the defaults, then each option family over a few.
    QStringList all = {"convert", "-o", "$OUT/"};
    for (const QString& b : kBmps) all << "$TESTS/output_hashes/corpus/" + b;
    for (const QString& p : kOtherPictures) all << "$TESTS/" + p;
    cli("convert/defaults", all);
    const QStringList some = {
        "$TESTS/output_hashes/corpus/pal4.bmp",    "$TESTS/output_hashes/corpus/rgb565.bmp",
        "$TESTS/output_hashes/corpus/argb32.bmp",  "$TESTS/output_hashes/corpus/rgb24.bmp",
        "$TESTS/data/pictures/pngquant-badge.png", "$TESTS/data/orientation/orientation-6.jpg"};
    const std::vector<std::pair<QString, QStringList>> families = {
        {"preset-windows-png256", {"--preset", "windows", "--png-from", "256"}},
        {"preset-favicon-8", {"--preset", "favicon", "--depth", "8"}},
        {"odd-sizes-per-depth",
         {"--size",  "21x13", "--size",  "33",   "--size",  "7",  "--size",  "15x9",
          "--size",  "1",     "--size",  "9x33", "--depth", "1",  "--depth", "4",
          "--depth", "16",    "--depth", "24",   "--depth", "32", "--depth", "8"}},
        {"size40-24-unsmoothed", {"--size", "40", "--depth", "24", "--no-smooth"}},
        {"stretch-30x20", {"--size", "30x20", "--stretch"}},
        {"no-stretch-64", {"--no-stretch", "--size", "64", "--depth", "4"}},
        {"transparent-white-8", {"--transparent", "FFFFFF", "--similarity", "40", "--depth", "8"}},
        {"transparent-exact-1", {"--transparent", "FFFFFF", "--depth", "1", "--size", "33"}},
        {"canvas-threshold-24",
         {"--canvas", "336699", "--opacity-threshold", "128", "--depth", "24"}},
        {"no-threshold-16", {"--opacity-threshold", "-1", "--depth", "16"}},
        {"no-auto-alpha", {"--no-auto-alpha", "--size", "25"}},
        {"png-from-32", {"--png-from", "32", "--size", "16", "--size", "32", "--size", "48"}},
    };
    for (const auto& [label, options] : families)
      cli("convert/" + label, QStringList{"convert", "-o", "$OUT/"} + options + some);
    cli("convert/gif-frame-3",
        {"convert", "--frame", "3", "$TESTS/data/pictures/gifsicle-optimized.gif", "$OUT/f.ico"});
    cli("convert/gif-frame-99",
        {"convert", "--frame", "99", "$TESTS/data/pictures/gifsicle-optimized.gif", "$OUT/f.ico"});
    cli("convert/cursor", {"convert", "--cursor", "10,5", "--size", "32", "--size", "48",
                           "$TESTS/output_hashes/corpus/pal1.bmp", "$OUT/c.cur"});
    cli("convert/all-frames", {"convert", "--all-frames", "--size", "24", "--cursor", "2,2",
                               "$TESTS/data/pictures/gifsicle-optimized.gif", "$OUT/g.ani"});
    cli("convert/single",
        {"convert", "--size", "24", "$TESTS/output_hashes/corpus/rle8.bmp", "$OUT/one.ico"});
    cli("convert/exists",
        {"convert", "$TESTS/output_hashes/corpus/rle4.bmp", "$RUNS/convert/single/one.ico"});
    cli("convert/not-a-picture", {"convert", "$TESTS/data/iconfile/real/README.md", "$OUT/n.ico"});
    cli("convert/missing", {"convert", "$OUT/missing.png", "$OUT/n.ico"});
    cli("convert/usage", {"convert", "--depth", "7", "$OUT/a.png", "$OUT/n.ico"});
  }

  void windowPaths() {
    // Pictures of every kind through the editor, each to another depth.
    int k = 0;
    for (const QString& b : kBmps) {
      loadFinishSave("load/" + b, corpusBmp(b), k % 3 == 1, k % 7 - 1, k % 5);
      ++k;
    }
    for (const QString& p : kOtherPictures) {
      loadFinishSave("load/" + QFileInfo(p).fileName(), tests(p), k % 3 == 1, k % 7 - 1, k % 5);
      ++k;
    }

    // An icon file of several images: the list window saves all in one, each, the selected one,
    // then the third image is taken, modified and saved, inserted into an existing icon file.
    {
      test::ScriptedUi ui;
      TIconConverter win(folderOptions());
      const QString dir = userDir("list-multi");
      ui.modalScripts.push_back([&](QDialog& d) {
        auto* l = qobject_cast<TListIcons*>(&d);
        if (!l) return -1;
        ui.saveResults = {{true, (dir + "all").toStdString(), 1},
                          {true, (dir + "each.ico").toStdString(), 1},
                          {true, (dir + "selected.ico").toStdString(), 1}};
        l->SaveAllExecute();
        l->SaveIconsExecute();
        l->setSelectedIcon(3);
        l->SaveSelectedIconExecute();
        l->setSelectedIcon(2);
        return 1;
      });
      win.LoadGivenFile(tests("data/iconfile/multi.ico").toStdString());
      ui.modalScripts.push_back([](QDialog& d) { return finishEditor(d, false, 3); });
      win.suiButton2Click();
      QFile::copy(tests("output_hashes/corpus/depth24.ico"), dir + "into.ico");
      QFile::setPermissions(dir + "into.ico", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
      ui.saveResults = {{true, (dir + "into.ico").toStdString(), 1}};
      ui.answers = {Answer::Yes};
      win.suiButton3Click();
      recordWindow("list-multi", win, ui);
    }
    // Modules, a cursor and an animated cursor through the list window; a module's image modified
    // to one bit.
    for (const QString& f :
         kModules + QStringList{"output_hashes/corpus/arrow.cur", "data/thumbnail/horse3.ani"}) {
      test::ScriptedUi ui;
      TIconConverter win(folderOptions());
      const QString label = "list-" + QFileInfo(f).fileName();
      const QString dir = userDir(label);
      ui.modalScripts.push_back([&](QDialog& d) {
        auto* l = qobject_cast<TListIcons*>(&d);
        if (!l) return -1;
        ui.saveResults = {{true, (dir + "all.ico").toStdString(), 1}};
        l->SaveAllExecute();
        l->setSelectedIcon(int(l->iconFiles().size()) - 1);
        return 1;
      });
      win.LoadGivenFile(tests(f).toStdString());
      ui.modalScripts.push_back([](QDialog& d) { return finishEditor(d, true, 0); });
      win.suiButton2Click();
      ui.saveResults = {{true, (dir + "shown.png").toStdString(), 3}};
      win.suiButton3Click();
      recordWindow(label, win, ui);
    }
    // Single-image icon files: taken as they are, shown, saved as pictures over a colour.
    for (const QString& f : kIcons.mid(2)) {
      test::ScriptedUi ui;
      TIconConverter win(folderOptions());
      const QString label = "icon-" + QFileInfo(f).fileName();
      const QString dir = userDir(label);
      win.LoadGivenFile(tests(f).toStdString());
      control<QComboBox>(win, "suiColorBox1")->setCurrentIndex(10);
      ui.saveResults = {{true, (dir + "p").toStdString(), 2}, {true, (dir + "p").toStdString(), 3}};
      win.suiButton3Click();
      win.suiButton3Click();
      recordWindow(label, win, ui);
    }
    // Capture: a pasted picture saved as a bitmap file, a grab from the screen, then the editor.
    {
      test::ScriptedUi ui;
      TIconConverter win(folderOptions());
      const QString dir = userDir("capture");
      ui.clipboard = readCorpusBmp("argb32.bmp");
      Bitmap screen = backdrop(200, 150, PixelFormat::Pf32);
      ui.screen = screen;
      ui.modalScripts.push_back([&](QDialog& d) {
        auto* f = qobject_cast<TForm2*>(&d);
        if (!f) return -1;
        f->suiButton5Click();
        ui.saveResults = {{true, (dir + "pasted").toStdString(), 1}};
        f->BitBtn3Click();
        control<QCheckBox>(*f, "CheckBox2")->setChecked(false);
        f->setBothBars(31, 21);
        f->SpeedButton4MouseDown();
        ui.pointer = {77, 55};
        f->Timer2Timer();
        f->SpeedButton4MouseUp();
        ui.saveResults = {{true, (dir + "grabbed.bmp").toStdString(), 1}};
        f->BitBtn3Click();
        return 1;
      });
      ui.modalScripts.push_back([](QDialog& d) { return finishEditor(d, true, 2); });
      win.suiButton4Click();
      recordWindow("capture", win, ui);
    }
    // The frame picker's saves.
    {
      test::ScriptedUi ui;
      const QString dir = userDir("gif-frames");
      TGifLoader picker;
      picker.setGifFileName(tests("data/pictures/gifsicle-dispose-previous.gif").toStdString());
      QVERIFY(picker.LoadGifImageClick());
      ui.saveResults = {{true, (dir + "frame").toStdString(), 1},
                        {true, (dir + "all").toStdString(), 1}};
      picker.Savecurrentframeasbitmapfile1Click();
      picker.Saveallframesasbitmapfile1Click();
      QByteArray texts;
      for (const std::string& m : ui.messages) texts += QByteArray::fromStdString(m) + "\n--\n";
      out_.add("window/gif-frames/(texts)", normalised(texts));
      out_.addFolder("window/gif-frames/", dir);
    }
    // Texts of failures: a file that is no icon, a read-only target.
    {
      test::ScriptedUi ui;
      TIconConverter win(folderOptions());
      const QString dir = userDir("failures");
      win.LoadGivenFile(tests("data/iconfile/real/README.md").toStdString());
      win.LoadGivenFile(corpusBmp("rgb24.bmp").toStdString() + ".missing.png");
      win.LoadGivenFile(tests("output_hashes/corpus/depth16.ico").toStdString());
      QFile locked(dir + "locked.ico");
      QVERIFY(locked.open(QIODevice::WriteOnly));
      locked.write("old");
      locked.close();
      QFile::setPermissions(dir + "locked.ico", QFileDevice::ReadOwner);
      ui.saveResults = {{true, (dir + "locked.ico").toStdString(), 1}};
      win.suiButton3Click();
      recordWindow("failures", win, ui);
    }
  }

  // The pixel routines under the windows and the commands, on the decoded corpus pictures.
  void pixelRoutines() {
    for (const QString& name : kBmps) {
      const Bitmap src = readCorpusBmp(name);
      const QString at = "core/" + name + "/";

      QByteArray formats, dib, bmp;
      for (PixelFormat f : kFormats) {
        Bitmap b = src;
        b.setFormat(f);
        formats += bitmapBytes(b);
        bmp += bytesOf(encodeBmp(b));
      }
      for (int bits : {1, 4, 8, 16, 24, 32})
        for (bool rgb565 : {false, true}) {
          const DibRows r = dibRows(src, bits, rgb565);
          dib += bytesOf(r.rows);
          for (const PaletteEntry& e : r.colourTable)
            dib += QByteArray(reinterpret_cast<const char*>(&e), 4);
        }
      out_.add(at + "setFormat", formats);
      out_.add(at + "encodeBmp", bmp);
      out_.add(at + "dibRows", dib);

      // Stretching in both modes to odd sizes, into targets of every format, and the variants.
      QByteArray stretched;
      const Point sizes[] = {{1, 1}, {7, 9}, {15, 33}, {33, 15}, {74, 46}};
      for (StretchMode mode : {StretchMode::Halftone, StretchMode::Default}) {
        for (const Point s : sizes) {
          for (PixelFormat f : {src.format(), PixelFormat::Pf1, PixelFormat::Pf4, PixelFormat::Pf8,
                                PixelFormat::Pf16, PixelFormat::Pf24, PixelFormat::Pf32}) {
            Bitmap t = backdrop(s.x + 4, s.y + 3, f);
            stretch(src, t, Rect{2, 1, 2 + s.x, 1 + s.y}, mode);
            stretched += bitmapBytes(t);
          }
        }
        Bitmap t = backdrop(40, 30, src.format());
        stretchPart(src, Rect{-5, 3, 30, 40}, t, Rect{-3, 2, 45, 20}, mode, true);
        stretched += bitmapBytes(t);
        Bitmap same = src;
        stretch(same, same, Rect{5, 5, 20, 15}, mode);
        stretched += bitmapBytes(same);
      }
      out_.add(at + "stretch", stretched);

      QByteArray blocks;
      for (PixelFormat f : kFormats) {
        Bitmap t = backdrop(45, 30, f);
        blockCopy(src, t, 5, -3);
        blocks += bitmapBytes(t);
        Bitmap u = backdrop(45, 30, f);
        blockAnd(src, u, -4, 6);
        blocks += bitmapBytes(u);
        Bitmap v = src;
        v.setFormat(f);
        fillRect(v, Rect{3, 2, 20, 9}, rgb(10, 200, 30), 77);
        frameRect(v, Rect{1, 1, 30, 20}, rgb(200, 10, 100), 2);
        fillEllipse(v, Rect{5, 4, 26, 19}, rgb(0, 80, 255));
        invertRect(v, Rect{0, 10, 37, 14});
        invertEllipse(v, Rect{10, 0, 30, 23});
        invertFrame(v, Rect{2, 2, 35, 21}, 3);
        drawLine(v, Point{0, 22}, Point{36, 0}, rgb(255, 255, 0), 3);
        drawLine(v, Point{0, 0}, Point{36, 22}, rgb(1, 2, 3), 1);
        blocks += bitmapBytes(v);
      }
      out_.add(at + "blocks and shapes", blocks);

      // Icons of the picture: drawn at their size, enlarged, shrunk and clipped onto targets of
      // every format; their files at every depth; their pictures.
      const Bitmap mask = bandMask(src.width(), src.height());
      const std::optional<Icon> icon = Icon::create(src, mask);
      QVERIFY(icon);
      QByteArray drawn, files, pictures;
      for (PixelFormat f : kFormats) {
        Bitmap t = backdrop(130, 80, f);
        drawIcon(t, *icon, 1, 2, 0, 0);
        drawIcon(t, *icon, 40, -5, 111, 69);
        drawIcon(t, *icon, 100, 60, 18, 11);
        drawIconClipped(t, *icon, 3, 30, 74, 46, Rect{10, 35, 60, 70});
        drawn += bitmapBytes(t);
      }
      for (int depth : {1, 4, 8, 16, 24, 32}) files += bytesOf(IconFileBytes(*icon, depth));
      for (int bitCount : {24, 32}) pictures += bitmapBytes(IconRgba(*icon, bitCount));
      pictures += bitmapBytes(IconOverBackground(*icon, rgb(30, 60, 90)));
      out_.add(at + "drawIcon", drawn);
      out_.add(at + "IconFileBytes", files);
      out_.add(at + "icon pictures", pictures);

      // The editor's previews and depth conversions.
      QByteArray previews, depths;
      const Bitmap tile = DefaultBackgroundTile();
      for (int item = 0; item < 6; ++item)
        for (int threshold : {-1, 128}) {
          Bitmap preview(96, 64, PixelFormat::Pf24);
          RenderDepthPreview(src, mask, item, threshold, rgb(255, 128, 0), tile, preview);
          previews += bitmapBytes(preview);
          Bitmap colour = src, m = mask;
          FinishDepth(colour, m, item, threshold, rgb(0, 128, 255));
          depths += bitmapBytes(colour) + bitmapBytes(m);
        }
      for (PixelFormat cf : {PixelFormat::Pf24, PixelFormat::Pf32})
        for (PixelFormat tf : {PixelFormat::Pf24, PixelFormat::Pf32}) {
          Bitmap colour = src;
          colour.setFormat(cf);
          for (const Rect r : {Rect{3, 2, 40, 25}, Rect{-20, 7, 165, 122}, Rect{9, -4, 101, 65},
                               Rect{0, 0, 18, 11}}) {
            Bitmap t(130, 100, tf);
            TileBackground(t, tile);
            QVERIFY(DrawPreviewIcon(t, mask, colour, r.left, r.top, r.width(), r.height()));
            previews += bitmapBytes(t);
          }
        }
      out_.add(at + "previews", previews);
      out_.add(at + "FinishDepth", depths);
    }
  }

  void tableIsUnchanged() {
    const QString table = out_.table();
    if (const QByteArray to = qgetenv("QUORLEN_OUTPUT_HASHES_WRITE"); !to.isEmpty()) {
      QFile f(QString::fromLocal8Bit(to));
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(table.toUtf8());
    }
    if (const QByteArray to = qgetenv("QUORLEN_OUTPUT_HASHES_DUMP"); !to.isEmpty())
      out_.dump(QString::fromLocal8Bit(to));
    QFile f(kTests + "/output_hashes/hashes.txt");
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList expected = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    const QStringList actual = table.split('\n', Qt::SkipEmptyParts);
    std::map<QString, QString> want, got;
    for (const QString& l : expected) want[l.section(' ', 2)] = l.section(' ', 0, 1);
    for (const QString& l : actual) got[l.section(' ', 2)] = l.section(' ', 0, 1);
    QStringList differences;
    for (const auto& [name, hash] : want) {
      auto it = got.find(name);
      if (it == got.end())
        differences << "missing: " + name;
      else if (it->second != hash)
        differences << "changed: " + name;
    }
    for (const auto& [name, hash] : got)
      if (!want.count(name)) differences << "new: " + name;
    QVERIFY2(differences.isEmpty(), qPrintable(differences.join('\n')));
  }
};

QTEST_MAIN(OutputHashesTest)
#include "output_hashes_test.moc"
