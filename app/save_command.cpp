// The Save command: the working icon "zqtemp.ico" becomes an icon file (new, overwritten, or
// inserted as the first image of an existing icon file), a BMP picture over the chosen
// background colour, or a PNG picture with an alpha channel.
//
// Every file of the user is written beside its target and renamed over it only when complete,
// so a failed save leaves the previous file as it was; failures are reported naming the file.
#include <optional>
#include <string>

#include "app/Unit1.h"
#include "iconfile/icon_export.h"
#include "iconfile/splitter.h"
#include "iconlist/Unit5.h"
#include "messages/messages.h"
#include "platform/file_io.h"
#include "platform/icon_loader.h"
#include "platform/qt/window_services.h"

namespace quorlen {

namespace {

enum SaveFilter { kFilterIcon = 1, kFilterBmp = 2, kFilterPng = 3 };

void reportSaveFailure(const std::string& target) {
  ui().showMessage(messages::cannotWriteFile(target));
}

// "Overwrite" question for an existing picture file; true when it may be replaced.
bool mayOverwritePicture(const std::string& target) {
  if (!fileExists(target)) return true;
  const messages::Question q = messages::overwriteFile(target);
  return ui().question(q.caption, q.text, Buttons::YesNo, MessageIcon::Question) == Answer::Yes;
}

void copyWorkingIcon(const std::string& workingIcon, const std::string& target) {
  if (!copyFileAtomic(workingIcon, target)) reportSaveFailure(target);
}

// Puts the working icon's image in front of the images of the icon file `target`, through an
// icon list window that is never shown. The list window writes the new file beside the old
// one and renames it over it only when complete, so a failed write keeps the user's file;
// it reports that failure itself ("Can not open ...!").
//
// A file that yields no image (damaged, or no icon file at all) would be replaced by the
// working icon alone: it is kept and reported as unreadable; the user may still overwrite it.
// `addCounter` is the run's tag letter counter of the icon list windows.
void insertIntoIconFile(TIconConverter& owner, const std::string& target, int& addCounter) {
  const auto cannotRead = [&] { ui().showMessage(messages::cannotOpenIconFile(target)); };
  if (const auto bytes = readWholeFile(target); bytes && !HasIconFileHeader(*bytes)) {
    cannotRead();
    return;
  }
  TListIcons w(&owner);
  w.setWorkDir(owner.workDir());
  std::vector<std::string> files, descs;
  const SplitResult found = ExtractIcons(target, files, descs, owner.workDir());
  w.setIconLists(std::move(files), std::move(descs));
  if (found.problem != SplitProblem::None)
    ui().showMessage(messages::splitProblem(found.problem, target));
  if (found.count < 0) return;
  if (found.count == 0) {
    cannotRead();
    return;
  }
  w.shareAddCounter(addCounter);
  w.presetOpenDialog1(owner.workDir() + kWorkingIcon);
  w.AddIconExecute();
  w.presetSaveDialog1(target);
  // The user has just chosen to insert into this very file.
  w.setOverwriteWithoutAsking(true);
  w.SaveAllExecute();
}

}  // namespace

void TIconConverter::suiButton3Click() {
  const std::string workingIcon = WorkDir + kWorkingIcon;
  if (!fileExists(workingIcon)) return;
  const std::optional<Icon> icon = loadIconFile(workingIcon);
  const std::optional<IconInfo> info = ReadIconInfo(workingIcon);
  // ReadIconInfo has shown why when the file cannot be opened.
  if (!info) return;

  const FileDialogResult choice = ui().saveFileDialog(SaveDialog1);
  if (!choice.accepted) return;
  SaveDialog1.fileName = choice.fileName;
  SaveDialog1.filterIndex = choice.filterIndex;
  const std::string& chosen = choice.fileName;

  switch (choice.filterIndex) {
    case kFilterIcon: {
      const std::string target = changeExtension(chosen, ".ico");
      // A read-only file is never replaced, neither by a copy nor by an insert.
      if (isReadOnlyFile(target)) {
        reportSaveFailure(target);
        return;
      }
      if (!fileExists(target)) {
        copyWorkingIcon(workingIcon, target);
        return;
      }
      const messages::Question q = messages::insertOrOverwrite(target);
      const Answer answer =
          ui().question(q.caption, q.text, Buttons::YesNoCancel, MessageIcon::Question);
      if (answer == Answer::Yes)
        insertIntoIconFile(*this, target, listAddCounter_);
      else if (answer == Answer::No)
        copyWorkingIcon(workingIcon, target);
      return;
    }
    case kFilterBmp: {
      const std::string target = changeExtension(chosen, ".bmp");
      if (isReadOnlyFile(target)) {
        reportSaveFailure(target);
        return;
      }
      if (!mayOverwritePicture(target)) return;
      if (!icon || !IconToBmp(*icon, selectedBackgroundColor(), target)) reportSaveFailure(target);
      return;
    }
    case kFilterPng: {
      const std::string target = changeExtension(chosen, ".png");
      if (isReadOnlyFile(target)) {
        reportSaveFailure(target);
        return;
      }
      if (!mayOverwritePicture(target)) return;
      if (!icon || !IconToPng(*icon, info->bitCount, target)) reportSaveFailure(target);
      return;
    }
    default: return;
  }
}

void TIconConverter::SaveasICON1Click() {
  SaveDialog1.filterIndex = kFilterIcon;
  suiButton3Click();
}

void TIconConverter::SaveasPNG1Click() {
  SaveDialog1.filterIndex = kFilterPng;
  suiButton3Click();
}

void TIconConverter::SaveasBMP1Click() {
  SaveDialog1.filterIndex = kFilterBmp;
  suiButton3Click();
}

}  // namespace quorlen
