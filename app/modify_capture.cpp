// "Modify Icon" hands the working icon itself to the editor; "Capture Icon" grabs a picture in
// the capture window and sends it through the Load command.
#include <string>

#include "app/Unit1.h"
#include "capture/SelectArea.h"
#include "editor/modify_icon.h"
#include "editor/window/Unit4.h"
#include "iconfile/ico_writer.h"
#include "messages/messages.h"
#include "platform/bmp_codec.h"
#include "platform/file_io.h"
#include "platform/icon_loader.h"
#include "platform/qt/window_services.h"

namespace quorlen {

void TIconConverter::suiButton2Click() {
  const std::string workingIcon = WorkDir + kWorkingIcon;
  if (!fileExists(workingIcon)) return;
  const std::string undoPrefix = WorkDir + kUndoPrefix;

  const std::optional<Icon> icon = loadIconFile(workingIcon);
  const std::optional<IconInfo> info = ReadIconInfo(workingIcon);
  if (icon && !icon->empty() && info) {
    IconImages images = ImagesOfIcon(*icon, info->bitCount);
    TIconEditor editor(this);
    editor.setSrcFileName(undoPrefix);
    editor.setActivePage(TIconEditor::TabSheet1);
    editor.setSrcBmp(images.colour);
    editor.setSrcMaskBmp(images.mask);
    editor.setXorBmp(std::move(images.colour));
    editor.setAndBmp(std::move(images.mask));
    editor.setHasAlpha(true);
    editor.InitImagesClick();
    if (windowServices().runModal(editor) == 1 &&
        !WriteIconFile(editor.xorBmp(), editor.andBmp(), workingIcon)) {
      // The writer leaves the previous working icon as it was.
      ui().showMessage(messages::cannotWriteFile(workingIcon));
    }
  } else if (info) {
    // The description could be read but not the image (ReadIconInfo reports its own failure).
    ui().showMessage(messages::cannotOpenFile(workingIcon));
  }
  removeFile(undoPrefix);
  ShowWorkingIcon();
}

void TIconConverter::suiButton4Click() {
  TForm2 form(this);
  form.setBothBars(256, 256);
  form.setImage1BrushColor(rgb(255, 0, 0));
  form.Image1FillRect(Rect{-1, -1, 257, 257});
  form.setBothBars(48, 48);

  // Out of sight while the screen is captured, and until the whole load has finished.
  const int left = x();
  move(-1000, y());
  struct Restore {
    TIconConverter* window;
    int left;
    ~Restore() { window->move(left, window->y()); }
  } restore{this, left};

  if (windowServices().runModal(form) == 1) {
    Bitmap result = form.resultPicture();
    result.setFormat(PixelFormat::Device);
    const std::string picture = WorkDir + kWorkingBitmap;
    if (!writeBmpFile(result, picture)) {
      ui().showMessage(messages::cannotWriteFile(picture));
      return;
    }
    LoadGivenFile(picture);
  }
}

}  // namespace quorlen
