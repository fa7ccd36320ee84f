// Peak memory of a whole picture -> wizard -> icon run: the main window shown, the picture
// read and fitted as the Load command does, the editor walked through its pages with the wizard's
// buttons at 256 x 256 and 32 bits, and the icon written. Prints the peak resident set size
// (getrusage) in megabytes.
//
//   memory_probe PICTURE OUT.ico      (run with QT_QPA_PLATFORM=offscreen)
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QSlider>

#include "app/Unit1.h"
#include "app/application.h"
#include "editor/convert_road.h"
#include "editor/fit_picture.h"
#include "editor/window/Unit4.h"
#include "iconfile/ico_writer.h"
#include "platform/bmp_codec.h"

int main(int argc, char** argv) {
  using namespace quorlen;
  if (argc != 3) {
    std::fprintf(stderr, "usage: memory_probe PICTURE OUT.ico\n");
    return 2;
  }
  const std::string picture = argv[1], out = argv[2];
  int qtArgc = 1;
  QuorlenApplication app(qtArgc, argv);
  TIconConverter window;
  window.show();
  QApplication::processEvents();

  // The Load command's road: the picture read and converted, fitted, kept as a BMP.
  const std::string fitted =
      (std::filesystem::temp_directory_path() / "quorlen-memory-probe.bmp").string();
  PictureResult loaded = LoadPictureFile(picture);
  if (!loaded.bitmap || !writeBmpFile(FitPicture(*loaded.bitmap), fitted)) {
    std::fprintf(stderr, "memory_probe: cannot read '%s'\n", picture.c_str());
    return 1;
  }
  TIconEditor ed;
  ed.setSrcFileName(fitted);
  ed.setActivePage(TIconEditor::TabSheet1);
  ed.show();
  ed.InitImagesClick();
  QApplication::processEvents();
  ed.findChild<QSlider*>("TrackBar1")->setValue(256);
  ed.BitBtn1Click();  // size -> transparency
  QApplication::processEvents();
  ed.BitBtn2Click();  // transparency -> paint
  QApplication::processEvents();
  ed.BitBtn6Click();  // paint -> depth
  QApplication::processEvents();
  ed.findChild<QComboBox*>("ComboBox2")->setCurrentIndex(5);  // 32 bits
  ed.ComboBox2Change();
  ed.BitBtn3Click();  // Finish
  QApplication::processEvents();
  const bool written = ed.result() == 1 && WriteIconFile(ed.xorBmp(), ed.andBmp(), out);
  std::filesystem::remove(fitted);

  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("icon %dx%d written %d, peak resident %.1f MB\n", ed.xorBmp().width(),
              ed.xorBmp().height(), int(written), double(ru.ru_maxrss) / 1024.0);
  return written ? 0 : 1;
}
