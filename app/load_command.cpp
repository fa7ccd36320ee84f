// The Load command: every kind of input becomes the working icon "zqtemp.ico".
//
// A picture (WMF, JPEG, PNG, GIF) is converted into the working bitmap "zqtemp.bmp", limited to
// 256 x 256 and edited; the editor's result is the new working icon. Icon files, cursor files
// and executables are split into single-image files, and the user picks one when there are
// several. Each conversion is a guarded stage: a picture that cannot be decoded ends the
// command with one message naming the file and the reason, unless its bytes are an icon file,
// a cursor file or an executable, which keep their name and fall through to the splitter.
#include <QScreen>
#include <QToolButton>
#include <exception>
#include <new>
#include <filesystem>
#include <string>
#include <utility>

#include "app/Unit1.h"
#include "app/main_window_form.h"
#include "editor/fit_picture.h"
#include "editor/window/Unit4.h"
#include "gifpick/GifLoad.h"
#include "iconfile/ico_writer.h"
#include "iconfile/icon_check.h"
#include "iconfile/splitter.h"
#include "iconlist/Unit5.h"
#include "messages/messages.h"
#include "platform/bmp_codec.h"
#include "platform/file_io.h"
#include "platform/fitted_load.h"
#include "platform/icon_loader.h"
#include "platform/picture_convert.h"
#include "platform/qt/window_services.h"

namespace quorlen {

namespace {

constexpr char kNoFile[] = "no_file";

// Files of the working folder get plain owner permissions (the "normal" attributes).
void setNormalAttributes(const std::string& path) {
  std::error_code ec;
  std::filesystem::permissions(
      path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
      std::filesystem::perm_options::replace, ec);
}

// The JPEG and PNG conversions write the picture already fitted to the icon size range: a large
// picture is read scaled or row by row and never held whole (FitPicture then leaves it as it is).
LoadedPicture writeFitted(LoadedPicture picture, const std::string& target) {
  if (picture.ok() && !writeBmpFile(picture.bitmap, target)) {
    picture.error = PictureLoadError::CannotWrite;
    picture.detail = "cannot write " + target;
  }
  picture.bitmap = Bitmap();
  return picture;
}
LoadedPicture FittedJpegToBitmap(const std::string& source, const std::string& target) {
  return writeFitted(loadFittedJpeg(source, kMaxIconSide), target);
}
LoadedPicture FittedPngToBitmap(const std::string& source, const std::string& target) {
  return writeFitted(loadFittedPng(source, kMaxIconSide), target);
}
LoadedPicture FittedSvgToBitmap(const std::string& source, const std::string& target) {
  return writeFitted(loadFittedPicture(source, 0, kMaxIconSide), target);
}

// Copies a single-image file over the working icon, but only when its image can be shown: a
// damaged image (cut short, impossible sizes) must not replace a good working icon.
void takeAsWorkingIcon(const std::string& single, const std::string& workingIcon,
                       const std::string& source) {
  if (!loadIconFile(single)) {
    ui().showMessage(messages::unreadableIcon(source));
    return;
  }
  if (!copyFileAtomic(single, workingIcon, /*durable=*/false))
    ui().showMessage(messages::cannotWriteFile(workingIcon));
}

}  // namespace

bool TIconConverter::RunEditorOnBitmap() {
  TIconEditor editor(this);
  editor.setSrcFileName(LoadFileName);
  editor.setDrawingFileName(std::exchange(DrawingFileName, std::string()));
  editor.setActivePage(TIconEditor::TabSheet1);
  editor.InitImagesClick();
  // While the main window is out of sight (during a capture) the editor would open centred on
  // it, partly off the screen: it opens in the middle of the screen instead.
  if (const QScreen* s = screen()) {
    const QRect area = s->availableGeometry();
    if (!area.contains(frameGeometry().center()))
      editor.move(area.center() - editor.rect().center());
  }
  if (windowServices().runModal(editor) != 1) return false;
  const std::string target = WorkDir + kWorkingIcon;
  if (!WriteIconFile(editor.xorBmp(), editor.andBmp(), target)) {
    // The writer leaves the previous working icon as it was.
    ui().showMessage(messages::cannotWriteFile(target));
    return false;
  }
  rememberWizardSession(editor);
  return true;
}

void TIconConverter::suiButton1Click() {
  // 1. The file: given by the caller, or chosen in the Open dialog.
  if (tagOf(form_->suiButton1) == 1) {
    setTag(form_->suiButton1, 0);
  } else {
    LoadFileName.clear();
    const FileDialogResult chosen = ui().openFileDialog(OpenPictureDialog1);
    if (chosen.accepted) {
      OpenPictureDialog1.filterIndex = chosen.filterIndex;
      LoadFileName = chosen.fileName;
    }
  }
  // 2.
  if (LoadFileName.empty()) return;

  // 3. Every test compares the lower-cased extension, also after a stage has changed it.
  std::string E = toLowerAscii(extensionOf(LoadFileName));
  const std::string workingBitmap = WorkDir + kWorkingBitmap;
  const std::string workingIcon = WorkDir + kWorkingIcon;

  // A picture refused by the size limits or undecodable ends the command with a message; a
  // misnamed icon, cursor or executable goes on under its own name to the splitter.
  bool refused = false;
  bool iconFileBytes = false;  // an icon or cursor file under a picture's name
  auto refuse = [&](PictureReason reason) {
    switch (splitterInputOf(LoadFileName)) {
      case SplitterInput::IconOrCursorFile: iconFileBytes = true; return;
      case SplitterInput::Module: return;
      case SplitterInput::None: break;
    }
    ui().showMessage(messages::unreadablePicture(LoadFileName, reason));
    refused = true;
  };
  auto convert = [&](LoadedPicture (*conversion)(const std::string&, const std::string&)) {
    LoadedPicture result;
    try {
      result = conversion(LoadFileName, workingBitmap);
    } catch (const std::bad_alloc&) {
      refuse(PictureReason::OutOfMemory);
      return;
    } catch (const std::exception&) {
      refuse(PictureReason::Damaged);
      return;
    }
    if (result.error == PictureLoadError::TooLarge) {
      ui().showMessage(messages::pictureTooLarge(LoadFileName, result.pixelLimit));
      refused = true;
      return;
    }
    if (result.error == PictureLoadError::CannotWrite) {
      ui().showMessage(messages::cannotWriteFile(workingBitmap));
      refused = true;
      return;
    }
    if (!result.ok()) {
      refuse(result.reason);
      return;
    }
    LoadFileName = workingBitmap;
    E = ".bmp";
  };

  // 4. - 6.
  if (E == ".wmf") convert(&WmfToBitmap);
  if (refused) return;
  if (E == ".jpg" || E == ".jpeg") convert(&FittedJpegToBitmap);
  if (refused) return;
  if (E == ".png") convert(&FittedPngToBitmap);
  if (refused) return;
  // A drawing: the editor renders each size from it again; the bitmap is its preview.
  DrawingFileName.clear();
  if (E == ".svg" || E == ".svgz") {
    const std::string drawing = LoadFileName;
    convert(&FittedSvgToBitmap);
    if (refused) return;
    DrawingFileName = drawing;
  }

  // 7. GIF hand-off: the picker is shown only for two or more frames. An animated WebP picture
  // goes the same way.
  if (E == ".gif" || E == ".webp") {
    try {
      TGifLoader picker(this);
      picker.setGifFileName(LoadFileName);
      if (picker.LoadGifImageClick()) {
        if (picker.frameCount() > 1) windowServices().runModal(picker);
        const int frame = picker.selectedFrame();
        if (frame >= 0 && frame < picker.frameCount()) {
          if (!writeBmpFile(picker.frameBitmap(frame), workingBitmap)) {
            ui().showMessage(messages::cannotWriteFile(workingBitmap));
            return;
          }
          LoadFileName = workingBitmap;
          E = ".bmp";
        }
      } else if (picker.loadError() == GifError::TooLarge) {
        ui().showMessage(messages::pictureTooLarge(LoadFileName));
        return;
      } else if (picker.loadError() == GifError::TooManyFrames) {
        ui().showMessage(messages::pictureTooManyFrames(LoadFileName));
        return;
      } else if (picker.loadError() == GifError::NoFrames) {
        // The picker has said so already; there is nothing to load.
        return;
      } else {
        refuse(gifFailureReason(picker.loadError()));
      }
    } catch (const std::bad_alloc&) {
      refuse(PictureReason::OutOfMemory);
    } catch (const std::exception&) {
      refuse(PictureReason::Damaged);
    }
    if (refused) return;
  }

  // 8. A bitmap is limited to 256 x 256 (FitPicture, reading the file row by row) and edited.
  if (E == ".bmp") {
    const LoadedPicture fitted = loadFittedBmp(LoadFileName, kMaxIconSide);
    if (fitted.error == PictureLoadError::TooLarge) {
      ui().showMessage(messages::pictureTooLarge(LoadFileName, fitted.pixelLimit));
      return;
    }
    if (!fitted.ok() || fitted.bitmap.empty()) {
      ui().showMessage(messages::unreadablePicture(
          LoadFileName, fitted.ok() ? PictureReason::Damaged : fitted.reason));
      return;
    }
    if (!writeBmpFile(fitted.bitmap, workingBitmap)) {
      ui().showMessage(messages::cannotWriteFile(workingBitmap));
      return;
    }
    LoadFileName = workingBitmap;
    setNormalAttributes(LoadFileName);
    if (RunEditorOnBitmap()) {
      LoadFileName = workingIcon;
      E = ".ico";
    } else {
      E = kNoFile;
    }
  }

  // 9. A cursor file (or an icon or cursor file under a picture's name) is split as an icon
  // file. It is read in place rather than copied over the working icon first, so a cursor
  // without usable images leaves the working icon as it was.
  bool cursorFile = iconFileBytes;
  if (E == ".cur") {
    cursorFile = true;
    E = ".ico";
  }

  // 10. Split the file; one image is taken, several are offered in the icon list window.
  if (E != kNoFile) {
    {
      TListIcons list(this);
      list.setWorkDir(WorkDir);
      list.shareAddCounter(listAddCounter_);
      std::vector<std::string> files, descs;
      const SplitResult split = cursorFile
                                    ? ExtractIconFileImages(LoadFileName, files, descs, WorkDir)
                                    : ExtractIcons(LoadFileName, files, descs, WorkDir);
      if (split.problem != SplitProblem::None)
        ui().showMessage(messages::splitProblem(split.problem, LoadFileName));
      list.setIconLists(std::move(files), std::move(descs));
      // An icon or cursor file the user opened is checked for what consumers refuse.
      if ((cursorFile || E == ".ico") && LoadFileName != workingIcon) {
        if (const auto bytes = readWholeFile(LoadFileName))
          list.setCheckFindings(CheckIconFile(*bytes));
      }
      const std::size_t count = list.iconFiles().size();
      if (count > 1) {
        list.setSelectedIcon(0);
        if (windowServices().runModal(list) == 1 && list.selectedIcon() >= 0 &&
            std::size_t(list.selectedIcon()) < list.iconFiles().size()) {
          takeAsWorkingIcon(list.iconFiles()[std::size_t(list.selectedIcon())], workingIcon,
                            LoadFileName);
        }
      } else if (count == 1) {
        takeAsWorkingIcon(list.iconFiles().front(), workingIcon, LoadFileName);
      } else {
        ui().showMessage(messages::kNoIconExists);
      }
    }
    ShowWorkingIcon();
  }
}

}  // namespace quorlen
