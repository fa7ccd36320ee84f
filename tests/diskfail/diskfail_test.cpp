// Saving onto a failing disk, for every form of saving the program has: the main window's Save
// command (new, overwritten and inserted icon files, BMP and PNG pictures), the icon list
// window's three saves, the capture window's bitmap, the GIF frame picker's two saves and the
// files quorlen-cli writes. The target folder is a small tmpfs, either filled up or remounted
// read-only, so that writing really fails; each case checks that the failure is reported, that
// no partial or temporary file is left and that the file that was there before is unchanged.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "app/application.h"
#include "capture/SelectArea.h"
#include "gifpick/GifLoad.h"
#include "iconfile/collection_writer.h"
#include "iconfile/ico_writer.h"
#include "iconfile/splitter.h"
#include "iconlist/Unit5.h"
#include "platform/bmp_codec.h"
#include "tests/decoders/fixtures.h"
#include "tests/save/save_fixtures.h"
#include "tests/support/scripted_ui.h"

namespace fs = std::filesystem;
using namespace quorlen;
using quorlen::test::Bytes;

namespace {

enum class Failure { Full, ReadOnly };

// A folder of its own where writing fails once `breakIt` has run. As root it is a 256 KiB tmpfs
// (root ignores permission bits), filled to the last byte or remounted read-only; otherwise a
// read-only folder is made with permission bits and a full one cannot be made.
class FailingFolder {
 public:
  FailingFolder(const std::string& path, Failure failure) : path_(path), failure_(failure) {
    fs::create_directories(path_);
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=256k,mode=0755") == 0) {
      mounted_ = true;
    } else if (failure == Failure::Full) {
      // A process-wide injected failure (a file size limit) would also stop the writes into the
      // working folder that every save makes first, so this case needs a file system of its own.
      why_ = std::string("cannot mount a small file system here: ") + std::strerror(errno);
    } else if (::geteuid() == 0) {
      why_ = "running as root without the right to mount: permission bits do not stop root";
    }
  }
  ~FailingFolder() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    ::chmod(path_.c_str(), 0755);
  }
  FailingFolder(const FailingFolder&) = delete;
  FailingFolder& operator=(const FailingFolder&) = delete;

  // Empty when the folder can be made to fail, else the reason why not.
  const std::string& whyNot() const { return why_; }
  std::string at(const std::string& name) const { return path_ + "/" + name; }
  std::string dir() const { return path_ + "/"; }

  void put(const std::string& name, const Bytes& bytes) {
    test::writeFileBytes(at(name), bytes);
    before_[name] = bytes;
  }

  bool breakIt() {
    if (failure_ == Failure::Full) {
      // Fill every free block: the filler keeps growing until the file system refuses.
      std::ofstream filler(at(".filler"), std::ios::binary);
      const std::vector<char> chunk(4096, 'f');
      while (filler.write(chunk.data(), std::streamsize(chunk.size())) && filler.flush()) {
      }
      filler.close();
      before_[".filler"] = test::readBytes(at(".filler"));
      // Even a single byte must not fit any more.
      std::ofstream probe(at(".probe"), std::ios::binary);
      probe << 'x';
      probe.flush();
      const bool full = !probe;
      probe.close();
      fs::remove(at(".probe"));
      return full;
    }
    if (mounted_)
      return ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=256k") == 0;
    return ::chmod(path_.c_str(), 0555) == 0;
  }

  // Every file is the one put there before, unchanged, and nothing else appeared.
  void expectUntouched() const {
    std::map<std::string, Bytes> now;
    for (const auto& e : fs::directory_iterator(path_))
      now[e.path().filename().string()] = test::readBytes(e.path().string());
    std::vector<std::string> names, wanted;
    for (const auto& [name, bytes] : now) names.push_back(name);
    for (const auto& [name, bytes] : before_) wanted.push_back(name);
    QCOMPARE(names, wanted);
    for (const auto& [name, bytes] : before_) QVERIFY2(now[name] == bytes, name.c_str());
  }

 private:
  std::string path_;
  Failure failure_;
  bool mounted_ = false;
  std::string why_;
  std::map<std::string, Bytes> before_;
};

FileDialogResult chosen(const std::string& file, int filterIndex = 1) {
  return FileDialogResult{true, file, filterIndex};
}

const Bytes kOld = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};

// One form of saving: what lies in the folder before, and the save itself, which returns what it
// reported (the messages shown, or the command's exit status and error output).
struct Env {
  test::ScriptedUi* ui;
  FailingFolder* folder;
  std::string source;   // a normal folder with the inputs
  std::string workDir;  // a normal folder for split files
  WorkFolderOptions options;
};
struct SaveForm {
  const char* name;
  std::vector<std::string> previous;  // files that exist before the save (content kOld or an icon)
  std::function<void(Env&)> run;
  // The report expected, given the folder.
  std::function<std::vector<std::string>(const FailingFolder&)> messages;
};

Bytes smallIcon(Color c) { return IconFileBytes(test::checkerIcon(16, 16, c), 24); }

// Runs the Save command of a main window whose working icon is a small icon.
void mainWindowSave(Env& env, const std::string& file, int filter, std::vector<Answer> answers) {
  TIconConverter w(env.options);
  test::writeFileBytes(w.workDir() + "zqtemp.ico", smallIcon(rgb(0, 0, 255)));
  env.ui->saveResults.push_back(chosen(file, filter));
  env.ui->answers.assign(answers.begin(), answers.end());
  w.suiButton3Click();
}

// An icon list window holding the three images of the source icon file.
void fillList(TListIcons& w, const Env& env) {
  w.setWorkDir(env.workDir);
  std::vector<std::string> files, descs;
  ExtractIcons(env.source + "three.ico", files, descs, env.workDir);
  QCOMPARE(files.size(), std::size_t(3));
  w.setIconLists(std::move(files), std::move(descs));
}

std::vector<std::string> one(std::string s) { return {std::move(s)}; }

std::vector<SaveForm> windowForms() {
  return {
      {"ICO new",
       {},
       [](Env& e) { mainWindowSave(e, e.folder->at("new"), 1, {}); },
       [](const FailingFolder& f) { return one("Can not write file " + f.at("new.ico")); }},
      {"ICO overwrite",
       {"t.ico"},
       [](Env& e) { mainWindowSave(e, e.folder->at("t.ico"), 1, {Answer::No}); },
       [](const FailingFolder& f) { return one("Can not write file " + f.at("t.ico")); }},
      {"ICO insert",
       {"t.ico"},
       [](Env& e) { mainWindowSave(e, e.folder->at("t.ico"), 1, {Answer::Yes}); },
       [](const FailingFolder& f) { return one("Can not open " + f.at("t.ico") + "!"); }},
      {"BMP",
       {"p.bmp"},
       [](Env& e) { mainWindowSave(e, e.folder->at("p"), 2, {Answer::Yes}); },
       [](const FailingFolder& f) { return one("Can not write file " + f.at("p.bmp")); }},
      {"PNG",
       {"p.png"},
       [](Env& e) { mainWindowSave(e, e.folder->at("p"), 3, {Answer::Yes}); },
       [](const FailingFolder& f) { return one("Can not write file " + f.at("p.png")); }},
      {"list: save all in one",
       {"all.ico"},
       [](Env& e) {
         TListIcons w;
         fillList(w, e);
         e.ui->saveResults.push_back(chosen(e.folder->at("all.ico")));
         e.ui->answers.push_back(Answer::Yes);
         w.SaveAllExecute();
       },
       [](const FailingFolder& f) { return one("Can not open " + f.at("all.ico") + "!"); }},
      {"list: save all icons",
       {"keep.ico"},
       [](Env& e) {
         TListIcons w;
         fillList(w, e);
         e.ui->saveResults.push_back(chosen(e.folder->at("n.ico")));
         w.SaveIconsExecute();
       },
       // The run stops at the first file; no "has been saved" message follows.
       [](const FailingFolder& f) { return one("Can not write file " + f.at("n_0.ico")); }},
      {"list: save selected icon",
       {"sel.ico"},
       [](Env& e) {
         TListIcons w;
         fillList(w, e);
         w.setSelectedIcon(1);
         e.ui->saveResults.push_back(chosen(e.folder->at("sel.ico")));
         e.ui->answers.push_back(Answer::Yes);
         w.SaveSelectedIconExecute();
       },
       [](const FailingFolder& f) { return one("Can not write file " + f.at("sel.ico")); }},
      {"capture: bitmap",
       {"cap.bmp"},
       [](Env& e) {
         TForm2 form;
         e.ui->saveResults.push_back(chosen(e.folder->at("cap")));
         e.ui->answers.push_back(Answer::Yes);  // replace cap.bmp
         form.BitBtn3Click();
       },
       [](const FailingFolder& f) { return one("Can not write file " + f.at("cap.bmp")); }},
      {"GIF: current frame",
       {"frame.bmp"},
       [](Env& e) {
         TGifLoader w;
         w.setGifFileName(e.source + "two.gif");
         QVERIFY(w.LoadGifImageClick());
         e.ui->saveResults.push_back(chosen(e.folder->at("frame.bmp")));
         w.Savecurrentframeasbitmapfile1Click();
       },
       [](const FailingFolder& f) { return one("Can not write file " + f.at("frame.bmp")); }},
      {"GIF: all frames",
       {"f0.bmp"},
       [](Env& e) {
         TGifLoader w;
         w.setGifFileName(e.source + "two.gif");
         QVERIFY(w.LoadGifImageClick());
         e.ui->saveResults.push_back(chosen(e.folder->at("f.bmp")));
         w.Saveallframesasbitmapfile1Click();
       },
       [](const FailingFolder& f) { return one("Can not write file " + f.at("f0.bmp")); }},
  };
}

#ifdef QUORLEN_CLI
struct CliForm {
  const char* name;
  std::vector<std::string> previous;
  // Arguments, given the source folder and the failing folder.
  std::function<QStringList(const std::string&, const FailingFolder&)> args;
  std::string culprit;  // the file the error output must name
};

std::vector<CliForm> cliForms() {
  auto q = [](const std::string& s) { return QString::fromStdString(s); };
  return {
      {"cli convert",
       {"c.ico"},
       [q](const std::string& src, const FailingFolder& f) {
         return QStringList{"convert", q(src + "pic.bmp"), q(f.at("c.ico"))};
       },
       "c.ico"},
      {"cli extract",
       {"three-0.ico"},
       [q](const std::string& src, const FailingFolder& f) {
         return QStringList{"extract", q(src + "three.ico"), q(f.dir())};
       },
       "three-0.ico"},
      {"cli topng",
       {"i.png"},
       [q](const std::string& src, const FailingFolder& f) {
         return QStringList{"topng", q(src + "part0.ico"), q(f.at("i.png"))};
       },
       "i.png"},
      {"cli tobmp",
       {"i.bmp"},
       [q](const std::string& src, const FailingFolder& f) {
         return QStringList{"tobmp", q(src + "part0.ico"), q(f.at("i.bmp"))};
       },
       "i.bmp"},
      {"cli join",
       {"j.ico"},
       [q](const std::string& src, const FailingFolder& f) {
         return QStringList{"join", q(f.at("j.ico")), q(src + "three.ico"), q(src + "three.ico")};
       },
       "j.ico"},
  };
}
#endif

}  // namespace

class DiskFailTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir tmp_;
  std::string source_;
  int round_ = 0;

  WorkFolderOptions options() const {
    WorkFolderOptions o;
    o.runtimeDir = (tmp_.path() + "/run").toStdString();
    o.tempDir = (tmp_.path() + "/tmp").toStdString();
    o.uid = ::getuid();
    return o;
  }
  std::string freshFolder(const char* what) {
    return (tmp_.path() + "/" + what + QString::number(++round_)).toStdString();
  }
  static void addRows(int count, const std::function<const char*(int)>& nameOf) {
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("failure");
    for (int i = 0; i < count; ++i) {
      QTest::addRow("%s, full disk", nameOf(i)) << i << int(Failure::Full);
      QTest::addRow("%s, read-only folder", nameOf(i)) << i << int(Failure::ReadOnly);
    }
  }

 private slots:
  void initTestCase() {
    QVERIFY(tmp_.isValid());
    fs::create_directories(options().runtimeDir);
    fs::create_directories(options().tempDir);
    fs::permissions(options().runtimeDir, fs::perms::owner_all, fs::perm_options::replace);
    source_ = (tmp_.path() + "/source/").toStdString();
    fs::create_directories(source_);
    std::vector<std::string> parts;
    for (Color c : {rgb(255, 0, 0), rgb(0, 255, 0), rgb(0, 0, 255)}) {
      parts.push_back(source_ + "part" + std::to_string(parts.size()) + ".ico");
      test::writeFileBytes(parts.back(), smallIcon(c));
    }
    QVERIFY(WriteIconCollection(parts, source_ + "three.ico").ok);
    test::GifFrameSpec frame;
    frame.width = frame.height = 8;
    frame.pixels.assign(64, 0);
    test::GifFrameSpec second = frame;
    second.pixels.assign(64, 1);
    test::writeBytes(source_ + "two.gif",
                     test::makeGif(8, 8, {0xFF0000, 0x00FF00}, {frame, second}));
    Bitmap pic(20, 10, PixelFormat::Pf24);
    pic.fillBytes(0x80);
    QVERIFY(writeBmpFile(pic, source_ + "pic.bmp"));
  }

  void windowSaves_data() {
    static const auto forms = windowForms();
    addRows(int(forms.size()), [](int i) { return forms[std::size_t(i)].name; });
  }
  void windowSaves() {
    QFETCH(int, form);
    QFETCH(int, failure);
    const SaveForm f = windowForms()[std::size_t(form)];
    FailingFolder folder(freshFolder("disk"), Failure(failure));
    if (!folder.whyNot().empty()) QSKIP(folder.whyNot().c_str());
    for (const auto& name : f.previous)
      folder.put(name, extensionOf(name) == ".ico" ? smallIcon(rgb(9, 9, 9)) : kOld);
    QVERIFY(folder.breakIt());

    test::ScriptedUi ui;
    const std::string workDir = freshFolder("split") + "/";
    fs::create_directories(workDir);
    Env env{&ui, &folder, source_, workDir, options()};
    f.run(env);
    QCOMPARE(ui.messages, f.messages(folder));
    folder.expectUntouched();
  }

#ifdef QUORLEN_CLI
  void cliOutputs_data() {
    static const auto forms = cliForms();
    addRows(int(forms.size()), [](int i) { return forms[std::size_t(i)].name; });
  }
  void cliOutputs() {
    QFETCH(int, form);
    QFETCH(int, failure);
    const CliForm f = cliForms()[std::size_t(form)];
    FailingFolder folder(freshFolder("disk"), Failure(failure));
    if (!folder.whyNot().empty()) QSKIP(folder.whyNot().c_str());
    for (const auto& name : f.previous) folder.put(name, smallIcon(rgb(9, 9, 9)));
    QVERIFY(folder.breakIt());

    QProcess p;
    p.start(QStringLiteral(QUORLEN_CLI), f.args(source_, folder));
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains(QString::fromStdString(folder.at(f.culprit))), qPrintable(err));
    folder.expectUntouched();
  }
#endif
};

int main(int argc, char** argv) {
  QuorlenApplication app(argc, argv);
  DiskFailTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "diskfail_test.moc"
