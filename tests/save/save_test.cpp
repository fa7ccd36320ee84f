// The Save command driven through the main window's handlers, with the scripted UI double
// answering the dialog and the questions, and the written files read back from disk.
#include <QAction>
#include <QComboBox>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/application.h"
#include "iconfile/collection_writer.h"
#include "iconfile/icon_export.h"
#include "platform/bmp_codec.h"
#include "platform/icon_loader.h"
#include "platform/png_codec.h"
#include "tests/save/save_fixtures.h"
#include "tests/support/controls.h"
#include "tests/support/scripted_ui.h"

namespace fs = std::filesystem;
using namespace quorlen;
using quorlen::test::Bytes;
using quorlen::test::control;

namespace {

// The text of the insert question after the file's path. insertIntoExistingIconFile puts "Icon
// file\n" and the path in front of it, so every space and line break here must match what the
// handler shows.
const char kInsertText[] =
    "\nhas existed. \nDo you want to insert the current icon or overwrite?\n\n'Yes' to insert and "
    "'No' to overwrite.";

// A dialog answer that is accepted (the first field is true) with this name and type. Type 1 is
// ICON, 2 is BMP and 3 is PNG, in the order of the filter string checked in
// dialogSettingsAndNothingWithoutWorkingIconOrChoice.
FileDialogResult chosen(const std::string& file, int filterIndex) {
  return FileDialogResult{true, file, filterIndex};
}

// The files directly inside `dir`, by name.
std::vector<std::string> namesIn(const std::string& dir) {
  std::vector<std::string> names;
  // The listing is not recursive, so files inside subfolders are not counted.
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order; sorting lets tests compare the listing with a fixed
  // vector.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

// Each private slot is one QtTest case. initTestCase runs once and init runs before every case.
// Each case queues its dialog results and answers on its own ScriptedUi.
class SaveTest : public QObject {
  Q_OBJECT

 private:
  // Holds the run, tmp and user folders for the whole run, and is removed with the object.
  QTemporaryDir tmp_;
  std::string user_;  // the user's folder, emptied before each test

  // Two windows built from these same options still get different work folders, as
  // twoInstancesInsertIntoOneFile checks.
  WorkFolderOptions options() const {
    WorkFolderOptions o;
    o.runtimeDir = (tmp_.path() + "/run").toStdString();
    o.tempDir = (tmp_.path() + "/tmp").toStdString();
    o.uid = ::getuid();
    return o;
  }
  // user_ ends with a slash, so a name is joined to it directly. A name may also reach into a
  // subfolder, as "v1.2/logo" does.
  std::string at(const std::string& name) const { return user_ + name; }
  // Makes `icon` the window's working icon at `depth` and shows it, as every command that
  // produces one ends; returns the file's bytes.
  static Bytes setWorkingIcon(TIconConverter& w, const Icon& icon, int depth) {
    // A single-image file is a 6-byte header and one 16-byte directory entry, so the image block
    // starts at offset 22. Tests compare written blocks with these bytes from offset 22 on.
    const Bytes bytes = IconFileBytes(icon, depth);
    // The work folder's zqtemp.ico is the working icon. Later saves take it from there, and the
    // tests read it back to check that it is unchanged.
    test::writeFileBytes(w.workDir() + "zqtemp.ico", bytes);
    w.ShowWorkingIcon();
    return bytes;
  }

 private slots:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    fs::create_directories(options().runtimeDir);
    fs::create_directories(options().tempDir);
    // Gives the runtime folder owner-only access (0700), replacing whatever bits it had.
    fs::permissions(options().runtimeDir, fs::perms::owner_all, fs::perm_options::replace);
  }
  void init() {
    // The user folder is recreated empty for each case, so namesIn(user_) counts only files the
    // current case wrote.
    user_ = (tmp_.path() + "/user/").toStdString();
    fs::remove_all(user_);
    fs::create_directories(user_);
  }

  void dialogSettingsAndNothingWithoutWorkingIconOrChoice() {
    test::ScriptedUi ui;
    TIconConverter w(options());
    // With no working icon the click does nothing at all. With one but no queued result, the
    // dialog counts as cancelled.
    w.suiButton3Click();
    QVERIFY(ui.saveRequests.empty());  // no working icon: no dialog either
    setWorkingIcon(w, test::checkerIcon(16, 16, rgb(0, 0, 255)), 24);
    w.suiButton3Click();  // the dialog is cancelled
    QCOMPARE(ui.saveRequests.size(), std::size_t(1));
    QCOMPARE(ui.saveRequests[0].filter, std::string("ICON|*.ico|BMP|*.bmp|PNG|*.png"));
    QCOMPARE(ui.saveRequests[0].defaultExt, std::string(".ico"));
    QCOMPARE(ui.saveRequests[0].filterIndex, 1);
    QVERIFY(namesIn(user_).empty());
    QVERIFY(ui.messages.empty() && ui.questions.empty());
  }

  // The extension comes from the type the dialog reports, not from the typed name.
  void typedNameTakesTheChosenTypesExtension_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("written");
    QTest::newRow("logo.png as ICON") << "logo.png" << 1 << "logo.ico";
    QTest::newRow("logo as BMP") << "logo" << 2 << "logo.bmp";
    QTest::newRow("logo.ico as PNG") << "logo.ico" << 3 << "logo.png";
    // The dot in the folder name must not be taken for the file's extension; ".ico" is added to
    // "logo" rather than replacing ".2/logo".
    QTest::newRow("dotted folder, no extension") << "v1.2/logo" << 1 << "v1.2/logo.ico";
  }
  void typedNameTakesTheChosenTypesExtension() {
    QFETCH(QString, typed);
    QFETCH(int, filter);
    QFETCH(QString, written);
    // Only the dotted row needs this folder; creating it for every row does no harm.
    fs::create_directories(at("v1.2"));
    test::ScriptedUi ui;
    TIconConverter w(options());
    const Bytes working = setWorkingIcon(w, test::checkerIcon(16, 16, rgb(0, 0, 255)), 24);
    ui.saveResults.push_back(chosen(at(typed.toStdString()), filter));
    w.suiButton3Click();
    const std::string target = at(written.toStdString());
    QVERIFY2(fs::exists(target), target.c_str());
    QVERIFY(ui.messages.empty() && ui.questions.empty());
    // An ICO save writes the working icon's bytes unchanged. BMP and PNG saves are only checked to
    // decode.
    if (filter == 1) QCOMPARE(test::readBytes(target), working);
    if (filter == 2) QVERIFY(readBmpFile(target).bitmap.has_value());
    if (filter == 3) QVERIFY(decodePngFile(target).has_value());
    // A typed extension that differs from the chosen type must not produce a second file under the
    // typed name.
    if (typed.toStdString() != written.toStdString()) QVERIFY(!fs::exists(at(typed.toStdString())));
  }

  // A menu item presets the type; the type picked in the dialog wins and sticks. The items are
  // triggered as the context menu does.
  void menuPresetOverriddenInTheDialogAndKept() {
    test::ScriptedUi ui;
    TIconConverter w(options());
    setWorkingIcon(w, test::checkerIcon(16, 16, rgb(0, 0, 255)), 24);
    ui.saveResults.push_back(chosen(at("pic"), 3));
    // The menu item presets type 2 (BMP), but the dialog reports 3. So only pic.png is written.
    control<QAction>(w, "SaveasBMP1")->trigger();
    QCOMPARE(ui.saveRequests.back().filterIndex, 2);
    QVERIFY(decodePngFile(at("pic.png")).has_value());
    QVERIFY(!fs::exists(at("pic.bmp")));
    // No result is queued, so the dialog is cancelled. The request still shows that the type (3)
    // and the name picked last time were remembered.
    w.suiButton3Click();  // cancelled, but offered with the last type
    QCOMPARE(ui.saveRequests.back().filterIndex, 3);
    QCOMPARE(ui.saveRequests.back().fileName, at("pic"));
    // Each menu item presets its own type again, overriding the remembered one.
    control<QAction>(w, "SaveasICON1")->trigger();
    QCOMPARE(ui.saveRequests.back().filterIndex, 1);
    control<QAction>(w, "SaveasPNG1")->trigger();
    QCOMPARE(ui.saveRequests.back().filterIndex, 3);
  }

  // Yes inserts the working icon in front of the file's three images, without a second question,
  // and leaves no split files behind in the working folder.
  void insertIntoExistingIconFile() {
    test::ScriptedUi ui;
    TIconConverter w(options());
    std::vector<std::string> parts;
    const Color colours[] = {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255)};
    const int sizes[] = {16, 24, 48};
    for (int i = 0; i < 3; ++i) {
      parts.push_back(at("part" + std::to_string(i) + ".ico"));
      // The depth 8 << (i % 2 * 2) gives 8, 32 and 8 for the 16, 24 and 48 pixel parts.
      QVERIFY(SaveIconHandle(test::checkerIcon(sizes[i], sizes[i], colours[i]), parts.back(),
                             8 << (i % 2 * 2)));
    }
    // Joins the three one-image files into three.ico, in the order of parts.
    QVERIFY(WriteIconCollection(parts, at("three.ico")).ok);
    const std::vector<Bytes> before = test::iconBlocks(test::readBytes(at("three.ico")));
    QCOMPARE(before.size(), std::size_t(3));
    const Bytes working = setWorkingIcon(w, test::softEdgedIcon(32, 32), 32);

    // The reported name ends in .png but the type is ICON, so the target is three.ico. That file
    // exists, so the question is asked.
    ui.saveResults.push_back(chosen(at("three.png"), 1));
    ui.answers.push_back(Answer::Yes);
    w.suiButton3Click();

    QCOMPARE(ui.questions.size(), std::size_t(1));
    QCOMPARE(ui.questions[0].caption, std::string("Insert or overwrite"));
    QCOMPARE(ui.questions[0].text, "Icon file\n" + at("three.ico") + kInsertText);
    QCOMPARE(ui.questions[0].buttons, Buttons::YesNoCancel);
    QCOMPARE(ui.questions[0].icon, MessageIcon::Question);
    QVERIFY(ui.messages.empty());
    const Bytes after = test::readBytes(at("three.ico"));
    const std::vector<Bytes> blocks = test::iconBlocks(after);
    QCOMPARE(blocks.size(), std::size_t(4));
    // The new image comes first and the three old blocks follow unchanged. That means inserting
    // rebuilds the directory around the old image bytes instead of re-encoding them.
    QCOMPARE(blocks[0], Bytes(working.begin() + 22, working.end()));
    for (int i = 0; i < 3; ++i) QCOMPARE(blocks[std::size_t(i + 1)], before[std::size_t(i)]);
    // Only the working icon remains in the work folder; the split files used for inserting are
    // gone.
    QCOMPARE(namesIn(w.workDir()), std::vector<std::string>{"zqtemp.ico"});
    // The user folder holds part0.ico, part1.ico, part2.ico and three.ico.
    QCOMPARE(namesIn(user_).size(), std::size_t(4));  // three parts and the file, nothing else

    const QString icotool = QStandardPaths::findExecutable(QStringLiteral("icotool"));
    // icotool is optional; without it the case ends here with its earlier checks passed.
    if (icotool.isEmpty()) return;
    QProcess p;
    // icotool -l prints one line per image, in directory order. The first line is the inserted 32
    // x 32 image at 32 bits and the last is the old 48 x 48 part.
    p.start(icotool, {QStringLiteral("-l"), QString::fromStdString(at("three.ico"))});
    QVERIFY(p.waitForFinished(10000));
    QCOMPARE(p.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
    QCOMPARE(lines.size(), 4);
    QVERIFY2(lines[0].contains(QStringLiteral("--width=32 --height=32 --bit-depth=32")),
             qPrintable(lines[0]));
    QVERIFY2(lines[3].contains(QStringLiteral("--width=48 --height=48")), qPrintable(lines[3]));
  }

  // No replaces the file by the working icon; Cancel writes nothing.
  void overwriteOrCancelAnExistingIconFile() {
    test::ScriptedUi ui;
    TIconConverter w(options());
    const Bytes working = setWorkingIcon(w, test::checkerIcon(16, 16, rgb(9, 9, 9)), 24);
    const Bytes old = IconFileBytes(test::checkerIcon(32, 32, rgb(1, 2, 3)), 8);
    test::writeFileBytes(at("a.ico"), old);
    // The first save targets a.ico and is answered Cancel. The second types "a", gets .ico from
    // type 1, and is answered No, which overwrites.
    ui.saveResults = {chosen(at("a.ico"), 1), chosen(at("a"), 1)};
    ui.answers = {Answer::Cancel, Answer::No};
    w.suiButton3Click();
    QCOMPARE(test::readBytes(at("a.ico")), old);
    w.suiButton3Click();
    QCOMPARE(test::readBytes(at("a.ico")), working);
    // After an overwrite the file holds the working icon's one image only, with none of the old
    // file's.
    QCOMPARE(test::iconBlocks(test::readBytes(at("a.ico"))).size(), std::size_t(1));
    QCOMPARE(ui.questions.size(), std::size_t(2));
    QCOMPARE(namesIn(user_), std::vector<std::string>{"a.ico"});
    QVERIFY(ui.messages.empty());
  }

  // "Overwrite" for pictures: No keeps the file, Yes replaces it.
  void overwriteQuestionForPictures_data() {
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("name");
    QTest::newRow("BMP") << 2 << "p.bmp";
    QTest::newRow("PNG") << 3 << "p.png";
  }
  void overwriteQuestionForPictures() {
    QFETCH(int, filter);
    QFETCH(QString, name);
    const std::string target = at(name.toStdString());
    test::ScriptedUi ui;
    TIconConverter w(options());
    setWorkingIcon(w, test::checkerIcon(8, 8, rgb(0, 200, 0)), 24);
    // A 3-byte placeholder that is not a picture. Being replaced makes the file longer than 3
    // bytes.
    test::writeFileBytes(target, Bytes{'o', 'l', 'd'});
    // Both saves type "p"; the extension comes from the type, so both hit the placeholder.
    ui.saveResults = {chosen(at("p"), filter), chosen(at("p"), filter)};
    ui.answers = {Answer::No, Answer::Yes};
    w.suiButton3Click();
    QCOMPARE(test::readBytes(target), (Bytes{'o', 'l', 'd'}));
    w.suiButton3Click();
    QVERIFY(test::readBytes(target).size() > 3);
    QCOMPARE(ui.questions.size(), std::size_t(2));
    for (const auto& q : ui.questions) {
      QCOMPARE(q.caption, std::string("Overwrite"));
      // For pictures the question is a plain overwrite with Yes and No only; insertion is offered
      // only for icon files.
      QCOMPARE(q.text, "File\n" + target + "\nhas existed. \nDo you want to overwrite it?");
      QCOMPARE(q.buttons, Buttons::YesNo);
      QCOMPARE(q.icon, MessageIcon::Question);
    }
  }

  // A soft-edged 32-bit icon: blended over black in the BMP, its alpha kept in the PNG.
  void softEdgedIconAsBmpAndPng() {
    test::ScriptedUi ui;
    TIconConverter w(options());
    setWorkingIcon(w, test::softEdgedIcon(32, 32), 32);
    // Reads the working icon back from disk, so the expected values come from what the saved file
    // actually holds.
    const Icon icon = *loadIconFile(w.workDir() + "zqtemp.ico");
    // Neither file exists yet, so no answers are needed and no question is asked.
    ui.saveResults = {chosen(at("soft"), 2), chosen(at("soft"), 3)};
    w.suiButton3Click();
    w.suiButton3Click();
    const auto bmp = readBmpFile(at("soft.bmp"));
    QVERIFY(bmp.bitmap);
    QCOMPARE(bmp.bitmap->width(), 32);
    QCOMPARE(bmp.bitmap->height(), 32);
    // Row 7 avoids the masked top-left pixel. With w = 32, alpha at x = 0 is 255 - 250 * 31 / 32 =
    // 255 - 242 = 13 in integer steps.
    for (int x : {0, 1, 15, 31}) {
      const std::uint8_t* s = icon.colour().scanLine(7) + x * 4;
      // The scan line stores blue, green, red, alpha. Each channel times alpha / 255 is the pixel
      // laid over black; at x = 0 blue is 220 * 13 / 255 = 11.
      QCOMPARE(bmp.bitmap->pixel(x, 7),
               rgb(s[2] * s[3] / 255, s[1] * s[3] / 255, s[0] * s[3] / 255));
    }
    QVERIFY(bmp.bitmap->pixel(0, 7) != bmp.bitmap->pixel(15, 7));
    const auto png = decodePngFile(at("soft.png"));
    QVERIFY(png);
    // Colour type 6 is truecolour with alpha, at 8 bits per sample.
    QCOMPARE(png->info.colourType, 6);
    QCOMPARE(png->info.bitDepth, 8);
    // The AND mask set only at (0, 0) makes that pixel fully transparent in the PNG, whatever its
    // colour alpha was.
    QCOMPARE(png->rgba.alpha(0, 0), std::uint8_t(0));  // masked
    for (int x : {0, 1, 15, 31}) QCOMPARE(png->rgba.alpha(x, 7), icon.colour().alpha(x, 7));
    QVERIFY(png->rgba.alpha(0, 7) < 20);

    // Other tools read both pictures the same way.
    const QString identify = QStandardPaths::findExecutable(QStringLiteral("identify"));
    if (identify.isEmpty()) return;
    QProcess p;
    p.start(identify,
            {QStringLiteral("-format"), QStringLiteral("%m %w %h %A\n"),
             QString::fromStdString(at("soft.png")), QString::fromStdString(at("soft.bmp"))});
    QVERIFY(p.waitForFinished(20000));
    QCOMPARE(p.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split('\n');
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("PNG 32 32 True"));
    QVERIFY2(lines[1].startsWith(QStringLiteral("BMP")) &&
                 lines[1].endsWith(QStringLiteral(" 32 32 False")),
             qPrintable(lines[1]));
  }

  void twentyFourBitIconPngAlphaFollowsTheMask() {
    test::ScriptedUi ui;
    TIconConverter w(options());
    // A 15 x 9 checker. Every hole, where x + y is even, must come out with alpha 0 and black, and
    // every other pixel opaque in the icon's colour.
    const Icon original = test::checkerIcon(15, 9, rgb(10, 20, 30));
    setWorkingIcon(w, original, 24);
    ui.saveResults.push_back(chosen(at("c.png"), 3));
    w.suiButton3Click();
    const auto png = decodePngFile(at("c.png"));
    QVERIFY(png);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 15; ++x) {
        const bool hole = (x + y) % 2 == 0;
        QCOMPARE(png->rgba.alpha(x, y), std::uint8_t(hole ? 0 : 255));
        QCOMPARE(png->rgba.pixel(x, y), hole ? Color(0) : rgb(10, 20, 30));
      }
  }

  void redBackgroundFromTheColourBox() {
    test::ScriptedUi ui;
    TIconConverter w(options());
    setWorkingIcon(w, test::checkerIcon(8, 8, rgb(0, 0, 255)), 24);
    // Opens the background colour box. Picking "Red" there sets the colour that BMP saves put
    // behind masked pixels.
    w.SetBMPbackgroundcolor1Click();
    auto* box = control<QComboBox>(w, "suiColorBox1");
    const int red = box->findText(QStringLiteral("Red"));
    // Red must exist and must not be the first entry, so choosing it is a real change.
    QVERIFY(red > 0);
    box->setCurrentIndex(red);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice. So
    // the signal is raised by hand, as the window would get it.
    emit box->activated(red);
    ui.saveResults.push_back(chosen(at("r"), 2));
    w.suiButton3Click();
    const auto bmp = readBmpFile(at("r.bmp"));
    QVERIFY(bmp.bitmap);
    // (0, 0) is a hole, since 0 + 0 is even, so it shows the background. (1, 0) keeps the icon's
    // blue.
    QCOMPARE(bmp.bitmap->pixel(0, 0), rgb(255, 0, 0));  // a hole: the background
    QCOMPARE(bmp.bitmap->pixel(1, 0), rgb(0, 0, 255));
  }

  // An icon file that cannot be read is left alone instead of being replaced by the working
  // icon alone.
  void insertIntoUnreadableIconFileWritesNothing() {
    test::ScriptedUi ui;
    TIconConverter w(options());
    setWorkingIcon(w, test::checkerIcon(8, 8, rgb(0, 0, 255)), 24);
    // A folder named like an icon file exists but cannot be opened as one. Answering Yes to insert
    // must fail with a message and leave the folder as it is.
    fs::create_directory(at("dir.ico"));
    ui.saveResults.push_back(chosen(at("dir.ico"), 1));
    ui.answers.push_back(Answer::Yes);
    w.suiButton3Click();
    QCOMPARE(ui.messages, std::vector<std::string>{"Can not open " + at("dir.ico") + "!"});
    QVERIFY(fs::is_directory(at("dir.ico")));
    QCOMPARE(namesIn(user_), std::vector<std::string>{"dir.ico"});
  }

  // A file that yields no image (not an icon file at all, or one whose entries all point past
  // its end) is kept and reported instead of being replaced by the working icon alone; the user
  // may still overwrite it.
  void insertIntoAFileWithoutImagesKeepsIt_data() {
    QTest::addColumn<QByteArray>("content");
    const Bytes png = encodePngRgba(Bitmap(2, 2, PixelFormat::Pf32));
    QTest::newRow("PNG named .ico")
        << QByteArray(reinterpret_cast<const char*>(png.data()), qsizetype(png.size()));
    QTest::newRow("text") << QByteArray("not an icon file at all, but long enough to hold entries");
    // 38 bytes: a header and two 16-byte directory entries with no image data behind them.
    QTest::newRow("entries past the end") << QByteArray(
        "\0\0\1\0\2\0"
        "\x10\x10\0\0\1\0\4\0\x28\1\0\0\xff\xff\0\0"
        "\x20\x20\0\0\1\0\x08\0\x28\x08\0\0\0\0\1\0",
        38);
    QTest::newRow("empty") << QByteArray();
    // Whole image entries behind a header that is no icon file's.
    Bytes odd = IconFileBytes(test::checkerIcon(16, 16, rgb(1, 2, 3)), 8);
    // Changing the first byte makes the header's reserved field non-zero while the image entries
    // and data stay whole.
    odd[0] = 'X';
    QTest::newRow("reserved field not 0")
        << QByteArray(reinterpret_cast<const char*>(odd.data()), qsizetype(odd.size()));
  }
  void insertIntoAFileWithoutImagesKeepsIt() {
    QFETCH(QByteArray, content);
    const Bytes old(content.begin(), content.end());
    test::ScriptedUi ui;
    TIconConverter w(options());
    const Bytes working = setWorkingIcon(w, test::checkerIcon(8, 8, rgb(0, 0, 255)), 24);
    test::writeFileBytes(at("not.ico"), old);
    ui.saveResults = {chosen(at("not.ico"), 1), chosen(at("not.ico"), 1)};
    // Yes fails on these contents, with a message, the file kept and no split files left. The
    // second save's No then overwrites as usual.
    ui.answers = {Answer::Yes, Answer::No};
    w.suiButton3Click();
    QCOMPARE(ui.messages, std::vector<std::string>{"Can not open " + at("not.ico") + "!"});
    QCOMPARE(test::readBytes(at("not.ico")), old);
    QCOMPARE(namesIn(w.workDir()), std::vector<std::string>{"zqtemp.ico"});
    w.suiButton3Click();
    QCOMPARE(test::readBytes(at("not.ico")), working);
  }

  // A file marked read-only (no write bit in its mode) is never replaced by any save: no question
  // is asked, the failure is reported and the file stays. The mode decides, also for root.
  void readOnlyTargetsAreKept_data() {
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("name");
    QTest::newRow("ICO") << 1 << "r.ico";
    QTest::newRow("BMP") << 2 << "r.bmp";
    QTest::newRow("PNG") << 3 << "r.png";
  }
  void readOnlyTargetsAreKept() {
    QFETCH(int, filter);
    QFETCH(QString, name);
    const std::string target = at(name.toStdString());
    test::ScriptedUi ui;
    TIconConverter w(options());
    setWorkingIcon(w, test::checkerIcon(8, 8, rgb(0, 200, 0)), 24);
    const Bytes old = IconFileBytes(test::checkerIcon(16, 16, rgb(1, 2, 3)), 8);
    test::writeFileBytes(target, old);
    // Mode 0444 clears every write bit. The save must refuse by the mode, before any question.
    QVERIFY(::chmod(target.c_str(), 0444) == 0);
    ui.saveResults = {chosen(at("r"), filter)};
    // An answer is queued but must stay unused: the checks below require that no question was
    // asked.
    ui.answers = {Answer::Yes};
    w.suiButton3Click();
    QCOMPARE(ui.messages, std::vector<std::string>{"Can not write file " + target});
    QVERIFY(ui.questions.empty());
    QCOMPARE(test::readBytes(target), old);
    // Only the target remains in the user folder; no temporary or side file is left behind.
    QCOMPARE(namesIn(user_), std::vector<std::string>{name.toStdString()});
  }

  // Two running instances saving into the same icon file: each insert keeps what the other
  // wrote, and neither instance's working icon is touched by the other's split files.
  void twoInstancesInsertIntoOneFile() {
    // Both windows take their dialog results and answers from this one queue, in click order.
    test::ScriptedUi ui;
    TIconConverter a(options());
    TIconConverter b(options());
    QVERIFY(a.workDir() != b.workDir());
    const Bytes iconA = setWorkingIcon(a, test::checkerIcon(16, 16, rgb(255, 0, 0)), 24);
    const Bytes iconB = setWorkingIcon(b, test::checkerIcon(24, 24, rgb(0, 255, 0)), 8);
    // The clicks go a, b, a. The first creates shared.ico without a question, so only the two
    // later inserts use answers.
    ui.saveResults = {chosen(at("shared"), 1), chosen(at("shared"), 1), chosen(at("shared"), 1)};
    ui.answers = {Answer::Yes, Answer::Yes};
    a.suiButton3Click();
    b.suiButton3Click();
    a.suiButton3Click();
    // Each insert puts its image in front: [A], then [B, A], then [A, B, A].
    const std::vector<Bytes> blocks = test::iconBlocks(test::readBytes(at("shared.ico")));
    QCOMPARE(blocks.size(), std::size_t(3));
    QCOMPARE(blocks[0], Bytes(iconA.begin() + 22, iconA.end()));
    QCOMPARE(blocks[1], Bytes(iconB.begin() + 22, iconB.end()));
    QCOMPARE(blocks[2], Bytes(iconA.begin() + 22, iconA.end()));
    // Each window's working icon is still the bytes it set, untouched by the other window's
    // inserts.
    QCOMPARE(test::readBytes(a.workDir() + "zqtemp.ico"), iconA);
    QCOMPARE(test::readBytes(b.workDir() + "zqtemp.ico"), iconB);
    QVERIFY(ui.messages.empty());
  }

  // A symlinked working icon is read, never written through.
  void symlinkedWorkingIconIsNotWrittenThrough() {
    test::ScriptedUi ui;
    TIconConverter w(options());
    const Bytes outside = IconFileBytes(test::checkerIcon(8, 8, rgb(7, 7, 7)), 24);
    test::writeFileBytes(at("outside.ico"), outside);
    // Replaces the working icon file with a link to a file in the user folder, holding an 8 x 8
    // icon.
    fs::create_symlink(at("outside.ico"), w.workDir() + "zqtemp.ico");
    test::writeFileBytes(at("t.ico"), IconFileBytes(test::checkerIcon(16, 16, rgb(1, 1, 1)), 24));
    // The first save inserts into the existing t.ico after Yes. The second writes the new t.png
    // without a question.
    ui.saveResults = {chosen(at("t"), 1), chosen(at("t"), 3)};
    ui.answers = {Answer::Yes};
    w.suiButton3Click();
    w.suiButton3Click();
    QCOMPARE(test::readBytes(at("outside.ico")), outside);
    QVERIFY(fs::is_symlink(w.workDir() + "zqtemp.ico"));
    // t.ico now holds its own image plus the one read through the link.
    QCOMPARE(test::iconBlocks(test::readBytes(at("t.ico"))).size(), std::size_t(2));
  }
};

int main(int argc, char** argv) {
  // The application object has to exist before any window is built; qExec then runs every private
  // slot as a case.
  QuorlenApplication app(argc, argv);
  SaveTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "save_test.moc"
