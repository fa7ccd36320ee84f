// "Save as multi-size icon..." driven through the main window's handlers with the scripted UI
// services: the same bytes as quorlen-cli convert after a picture session, the working icon
// resampled when it came from an icon file, and the icon list window's check line.
#include <QAction>
#include <QCheckBox>
#include <QTemporaryDir>
#include <QTest>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Unit1.h"
#include "app/application.h"
#include "app/multi_size_dialog.h"
#include "editor/window/Unit4.h"
#include "iconfile/icon_export.h"
#include "iconfile/ico_writer.h"
#include "iconfile/icon_check.h"
#include "iconlist/Unit5.h"
#include "platform/icon_loader.h"
#include "platform/png_codec.h"
#include "tests/save/save_fixtures.h"
#include "tests/support/controls.h"
#include "tests/support/scripted_ui.h"

namespace fs = std::filesystem;
using namespace quorlen;
using quorlen::test::Bytes;

namespace {

FileDialogResult chosen(const std::string& file) { return FileDialogResult{true, file, 1}; }

// Drives the editor through its pages to "Finish" with the choices it proposes.
int finishEditor(QDialog& d) {
  auto* e = qobject_cast<TIconEditor*>(&d);
  if (!e) return -1;
  e->BitBtn1Click();
  if (e->activePage() == TIconEditor::TabSheet2) e->BitBtn2Click();
  e->BitBtn6Click();
  e->BitBtn3Click();
  return e->result();
}

// Accepts the multi-size dialog after `change` has set its controls.
std::function<int(QDialog&)> acceptDialog(std::function<void(TMultiSizeDialog&)> change = {}) {
  return [change](QDialog& d) {
    auto* m = qobject_cast<TMultiSizeDialog*>(&d);
    if (!m) return -1;
    if (change) change(*m);
    m->accept();
    return m->result();
  };
}

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A 32 x 32 picture with transparent, soft and opaque parts in many colours.
void writePicture(const std::string& path) {
  Bitmap pic(32, 32, PixelFormat::Pf32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      pic.setPixel(x, y, rgb(x * 8, y * 8, (x * y) & 0xFF));
      pic.setAlpha(x, y, x < 4 ? 0 : x < 12 ? std::uint8_t(x * 20) : 255);
    }
  writePngRgbaFile(pic, path);
}

}  // namespace

class MultiSizeSaveTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir tmp_;
  std::string user_;

  WorkFolderOptions options() const {
    WorkFolderOptions o;
    o.runtimeDir = (tmp_.path() + "/run").toStdString();
    o.tempDir = (tmp_.path() + "/tmp").toStdString();
    o.uid = ::getuid();
    return o;
  }
  std::string at(const std::string& name) const { return user_ + name; }

 private slots:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    fs::create_directories(options().runtimeDir);
    fs::create_directories(options().tempDir);
    fs::permissions(options().runtimeDir, fs::perms::owner_all, fs::perm_options::replace);
  }
  void init() {
    user_ = (tmp_.path() + "/user/").toStdString();
    fs::remove_all(user_);
    fs::create_directories(user_);
  }

  // The dialog starts with the Windows set, 32 bits and the 256 size as PNG.
  void dialogDefaults() {
    TMultiSizeDialog d;
    QCOMPARE(d.sizes(), (std::vector<int>{256, 48, 32, 24, 16}));
    QCOMPARE(d.depthBits(), 32);
    QVERIFY(d.store256AsPng());
    QCOMPARE(test::control<QCheckBox>(d, "cbStorePng")->text(), QString("Store 256 as PNG"));
    for (int side : TMultiSizeDialog::kSizes) d.setSizeChecked(side, false);
    d.accept();  // nothing to save: the dialog stays open
    QCOMPARE(d.result(), 0);
  }

  // After the wizard made the working icon from a picture, the menu entry writes what
  // quorlen-cli convert writes with the same sizes and choices, and it is Windows-ready.
  void sameBytesAsConvertAfterAPictureSession() {
    test::ScriptedUi ui;
    TIconConverter w(options());
    writePicture(at("pic.png"));
    ui.modalScripts.push_back(finishEditor);
    w.LoadGivenFile(at("pic.png"));
    QVERIFY(fs::exists(w.workDir() + "zqtemp.ico"));
    ui.modalScripts.push_back(acceptDialog());
    ui.saveResults.push_back(chosen(at("multi")));
    test::control<QAction>(w, "SaveasMultiSize1")->trigger();
    QVERIFY(ui.messages.empty());
    QCOMPARE(ui.saveRequests.back().filter, std::string("ICON|*.ico"));
    const Bytes made = test::readBytes(at("multi.ico"));
    QVERIFY(CheckIconFile(made, IconCheckTarget::Windows).empty());

    const std::string line = quote(QUORLEN_CLI) + " convert --preset windows --png-from 256 " +
                             quote(at("pic.png")) + " " + quote(at("ref.ico"));
    QCOMPARE(std::system(line.c_str()), 0);
    QVERIFY(made == test::readBytes(at("ref.ico")));

    // Bitmap depth and sizes from the dialog; an existing file is replaced after the question.
    ui.modalScripts.push_back(acceptDialog([](TMultiSizeDialog& d) {
      d.setSizeChecked(24, false);
      d.setSizeChecked(64, true);
      d.setDepthBits(8);
      d.setStore256AsPng(false);
    }));
    ui.saveResults.push_back(chosen(at("multi")));
    ui.answers.push_back(Answer::Yes);
    w.SaveasMultiSize1Click();
    QCOMPARE(ui.questions.size(), std::size_t(1));
    const std::string line8 =
        quote(QUORLEN_CLI) +
        " convert --size 256 --size 64 --size 48 --size 32 --size 16 --depth 8 --depth 8 "
        "--depth 8 --depth 32 --depth 8 " +
        quote(at("pic.png")) + " " + quote(at("ref8.ico"));
    QCOMPARE(std::system(line8.c_str()), 0);
    QVERIFY(test::readBytes(at("multi.ico")) == test::readBytes(at("ref8.ico")));
  }

  // A working icon from an icon file is stored as it stands at its size; the other sizes are
  // made from it. Cancelling the dialog writes nothing.
  void workingIconFromAnIconFile() {
    test::ScriptedUi ui;
    TIconConverter w(options());
    const Icon icon = test::softEdgedIcon(48, 48);
    const Bytes working = IconFileBytes(icon, 32);
    test::writeFileBytes(w.workDir() + "zqtemp.ico", working);
    w.SaveasMultiSize1Click();  // dialog cancelled
    QVERIFY(ui.saveRequests.empty());
    QVERIFY(!fs::exists(at("m.ico")));

    ui.modalScripts.push_back(
        acceptDialog([](TMultiSizeDialog& d) { d.setSizeChecked(48, false); }));
    ui.saveResults.push_back(chosen(at("m.ico")));
    w.SaveasMultiSize1Click();
    const Bytes made = test::readBytes(at("m.ico"));
    const std::vector<Bytes> blocks = test::iconBlocks(made);
    QCOMPARE(blocks.size(), std::size_t(5));  // 256, 48 (the working icon), 32, 24, 16
    QVERIFY(blocks[1] == test::iconBlocks(working)[0]);
    QVERIFY(isPngSignature(blocks[0]));
    QVERIFY(CheckIconFile(made, IconCheckTarget::Windows).empty());
    // The 24 image is the icon resampled weighted by alpha: its colour kept where it shows,
    // the soft edges still soft.
    test::writeFileBytes(at("24.ico"), SingleIconFileBytes(blocks[3]));
    const std::optional<Icon> small = loadIconFile(at("24.ico"));
    QVERIFY(small && small->width() == 24);
    const Bitmap rgba = IconRgba(*small, 32);
    QCOMPARE(rgba.pixel(12, 12), rgb(220, 160, 40));
    QVERIFY(rgba.alpha(12, 12) > 240);
    QVERIFY(rgba.alpha(0, 12) < 120);
  }

  // An icon file opened into the list window: its faults in the status bar's check line.
  void listWindowShowsTheFindings() {
    test::ScriptedUi ui;
    TIconConverter w(options());
    const Bytes good = test::dibBlock(16, 16, 32, 0xFF102030u);
    Bytes noMask = test::dibBlock(32, 32, 32, 0xFF102030u);
    noMask.resize(noMask.size() - 128);
    test::writeFileBytes(at("faulty.ico"), test::icoFile({good, noMask}));
    test::writeFileBytes(at("fine.ico"), test::icoFile({good, test::dibBlock(32, 32, 8, 0)}));
    std::vector<std::string> lines;
    const auto grab = [&lines](QDialog& d) {
      auto* list = qobject_cast<TListIcons*>(&d);
      lines.push_back(list ? list->checkLine() : "?");
      return 2;
    };
    ui.modalScripts = {grab, grab};
    w.LoadGivenFile(at("faulty.ico"));
    w.LoadGivenFile(at("fine.ico"));
    QCOMPARE(lines.size(), std::size_t(2));
    QCOMPARE(lines[0], std::string("Check: 1 error, 0 warnings - mask-short: image 2 (32x32): the "
                                   "AND mask is missing"));
    QCOMPARE(lines[1], std::string("Check: no problems found."));
  }
};

int main(int argc, char** argv) {
  QuorlenApplication app(argc, argv);
  MultiSizeSaveTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "multi_size_save_test.moc"
