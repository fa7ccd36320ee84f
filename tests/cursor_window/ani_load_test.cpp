// Load of an animated cursor: every image of every frame is offered in the icon list window,
// as the images of a multi-image icon are; the one taken becomes the working icon. A damaged
// animated cursor is named in a message (then, as for any file without images, "No icon exists
// in this file!") and changes nothing.
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

#include <filesystem>

#include "app/Unit1.h"
#include "iconfile/ani_cursor.h"
#include "iconlist/Unit5.h"
#include "platform/byte_reader.h"
#include "tests/support/cursor_corpus.h"
#include "tests/support/icon_bytes.h"
#include "tests/support/scripted_ui.h"

using namespace quorlen;
using test::Bytes;
using test::readBytes;

class AniLoadTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir tmp_;

  WorkFolderOptions options() const {
    WorkFolderOptions o;
    o.runtimeDir = (tmp_.path() + "/run").toStdString();
    o.tempDir = (tmp_.path() + "/tmp").toStdString();
    o.uid = ::getuid();
    return o;
  }

 private slots:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    std::filesystem::create_directories(options().runtimeDir);
    std::filesystem::create_directories(options().tempDir);
    std::filesystem::permissions(options().runtimeDir, std::filesystem::perms::owner_all);
  }

  void framesAreOfferedLikeAMultiImageIcon() {
    const test::CorpusAni corpus = test::corpusAni(2, {0, 1}, {3, 9}, {32, 48});
    const std::string ani = (tmp_.path() + "/anim.ani").toStdString();
    test::writeBytes(ani, corpus.bytes);
    test::ScriptedUi ui;
    TIconConverter win(options());
    std::size_t listed = 0;
    Bytes chosen;
    ui.modalScripts.push_back([&](QDialog& d) {
      auto* l = qobject_cast<TListIcons*>(&d);
      if (!l) return -1;
      listed = l->iconFiles().size();
      l->setSelectedIcon(3);  // frame 1, 48 pixels
      chosen = readBytes(l->iconFiles()[3]);
      return 1;
    });
    win.LoadGivenFile(ani);
    QCOMPARE(listed, std::size_t(4));
    QVERIFY(ui.messages.empty());
    const Bytes icon = readBytes(win.workDir() + "zqtemp.ico");
    QCOMPARE(icon, chosen);
    QCOMPARE(int(icon[2]), 1);  // the working icon is an icon
    // Its block is frame 1's 48-pixel image.
    const Bytes frame = corpus.frames[1];
    const ByteReader f(frame), w(icon);
    const auto block = f.slice(*f.u32(6 + 16 + 12), *f.u32(6 + 16 + 8));
    QVERIFY(block);
    QVERIFY(w.slice(22, block->size()) &&
            std::equal(block->begin(), block->end(), w.slice(22, block->size())->begin()));
  }

  void damagedAnimatedCursorChangesNothing() {
    using namespace test;
    const Bytes cur = corpusCursor({32});
    const std::string ani = (tmp_.path() + "/bad.ani").toStdString();
    writeBytes(ani, riffAcon({anihChunk(2, 2, 0),
                              listChunk("fram", {chunk("icon", cur), chunk("icon", cur)})}));
    test::ScriptedUi ui;
    TIconConverter win(options());
    const std::string working = win.workDir() + "zqtemp.ico";
    const bool hadIcon = std::filesystem::exists(working);
    const Bytes before = hadIcon ? readBytes(working) : Bytes{};
    win.LoadGivenFile(ani);
    QVERIFY(ui.modalWindows.empty());
    QCOMPARE(ui.messages.size(), std::size_t(2));
    QCOMPARE(ui.messages[0], "The animated cursor " + ani + " cannot be read.");
    QCOMPARE(ui.messages[1], std::string("No icon exists in this file!"));
    QCOMPARE(hadIcon ? readBytes(working) : Bytes{}, before);
  }
};

QTEST_MAIN(AniLoadTest)
#include "ani_load_test.moc"
