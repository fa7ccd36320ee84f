// Shows the icon editor on a generated picture, for looking at it by hand or in a screenshot:
//   editor_window_demo [page 1..4] [alpha | trans]
// page 1 size, 2 transparency, 3 colour depth, 4 paint; "alpha" opens the alpha adjustment on
// the paint page, "trans" checks "Transparent" on the transparency page.
#include <QApplication>
#include <QCheckBox>
#include <QTemporaryDir>

#include "editor/window/Unit4.h"
#include "platform/bmp_codec.h"
#include "platform/qt/window_services.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  quorlen::windowServices();
  const int page = argc > 1 ? std::atoi(argv[1]) : 1;
  const bool alpha = argc > 2 && std::string(argv[2]) == "alpha";

  // A 48 x 48 picture: white background, a blue disc with a soft edge and a red bar.
  quorlen::Bitmap pic(48, 48, quorlen::PixelFormat::Pf32);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      const int dx = x - 24, dy = y - 24, d2 = dx * dx + dy * dy;
      quorlen::Color c = quorlen::rgb(255, 255, 255);
      if (d2 < 18 * 18)
        c = quorlen::rgb(40, 90, 220);
      else if (d2 < 20 * 20)
        c = quorlen::rgb(150, 170, 240);
      if (y >= 20 && y < 28 && x >= 8 && x < 40) c = quorlen::rgb(220, 30, 30);
      pic.setPixel(x, y, c);
      pic.setAlpha(x, y, 0);
    }
  // A folder of its own, so two demos started side by side never share the picture or undo files.
  QTemporaryDir folder;
  if (!folder.isValid()) return 1;
  const std::string path = folder.filePath("editor_demo.bmp").toStdString();
  quorlen::writeBmpFile(pic, path);

  quorlen::TIconEditor editor;
  editor.setSrcFileName(path);
  editor.setActivePage(quorlen::TIconEditor::TabSheet1);
  editor.InitImagesClick();
  editor.show();
  if (page >= 2) editor.BitBtn1Click();
  if (page == 2 && argc > 2 && std::string(argv[2]) == "trans") {
    editor.findChild<QCheckBox*>("CheckBox1")->setChecked(true);
    editor.SBTransRemoveClick();
    editor.Image3MouseMove(130, 130);
    editor.Image2MouseMove(20, 20);
  }
  if (page >= 4) editor.BitBtn2Click();
  if (page == 3) {
    editor.BitBtn2Click();
    editor.BitBtn6Click();
  }
  if (page == 4 && alpha) {
    quorlen::Bitmap colour = editor.xorBmp();
    colour.setFormat(quorlen::PixelFormat::Pf32);
    editor.setXorBmp(colour);
    editor.BitBtn8Click();
  }
  return app.exec();
}
