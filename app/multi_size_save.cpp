// "Save as multi-size icon...": the working icon and the other sizes of the dialog in one icon
// file. The working icon is stored as edited at its own size; the other sizes are made by the
// same maker as quorlen-cli convert's, from the picture of the editor session that made the
// working icon with that session's choices or, when the working icon came from an icon file,
// from the working icon itself (its 32-bit picture, resampled weighted by alpha).
#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "app/Unit1.h"
#include "app/multi_size_dialog.h"
#include "app/multi_size_save.h"
#include "editor/drawn_sizes.h"
#include "editor/fit_picture.h"
#include "editor/multi_size_icon.h"
#include "editor/window/Unit4.h"
#include "iconfile/icon_export.h"
#include "iconfile/splitter.h"
#include "messages/messages.h"
#include "platform/file_io.h"
#include "platform/fitted_load.h"
#include "platform/icon_loader.h"
#include "platform/qt/window_services.h"

namespace quorlen {
namespace {

// The first image block of an icon file's bytes (empty when there is none).
std::vector<std::uint8_t> firstBlock(std::span<const std::uint8_t> file) {
  const std::vector<IconImageRef> refs = ScanIconDirectory(file);
  if (refs.empty()) return {};
  const auto block = file.subspan(std::size_t(refs[0].offset), std::size_t(refs[0].size));
  return {block.begin(), block.end()};
}

bool validDepth(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

void TIconConverter::rememberWizardSession(const TIconEditor& editor) {
  session_.reset();
  const auto bytes = readWholeFile(WorkDir + kWorkingIcon);
  if (!bytes) return;
  // The file the editor was given: the picture, or the working bitmap made of it.
  LoadedPicture picture = loadFittedPicture(LoadFileName, 0, kMaxIconSide);
  if (!picture.ok() || picture.bitmap.empty()) return;
  auto session = std::make_shared<WizardSession>();
  session->picture = std::move(picture.bitmap);
  session->options = editor.sessionChoices();
  session->drawing = editor.drawingFileName();
  session->iconBlock = firstBlock(*bytes);
  session_ = std::move(session);
}

void TIconConverter::SaveasMultiSize1Click() {
  const std::string workingIcon = WorkDir + kWorkingIcon;
  if (!fileExists(workingIcon)) return;
  const std::optional<IconInfo> info = ReadIconInfo(workingIcon);
  // ReadIconInfo has shown why when the file cannot be opened.
  if (!info) return;
  const std::optional<Icon> icon = loadIconFile(workingIcon);
  const auto bytes = readWholeFile(workingIcon);
  if (!icon || !bytes) {
    ui().showMessage(messages::cannotOpenIconFile(workingIcon));
    return;
  }
  const WizardSession* session =
      session_ && !session_->iconBlock.empty() && session_->iconBlock == firstBlock(*bytes)
          ? session_.get()
          : nullptr;
  const int editedDepth = validDepth(info->bitCount) ? info->bitCount : 32;

  TMultiSizeDialog dialog(this);
  dialog.setDepthBits(session ? session->options.depthBits : editedDepth);
  if (windowServices().runModal(dialog) != 1) return;

  FileDialogRequest request = SaveDialog1;
  request.filter = "ICON|*.ico";
  request.filterIndex = 1;
  request.defaultExt = ".ico";
  const FileDialogResult choice = ui().saveFileDialog(request);
  if (!choice.accepted) return;
  const std::string target = changeExtension(choice.fileName, ".ico");
  if (isReadOnlyFile(target)) {
    ui().showMessage(messages::cannotWriteFile(target));
    return;
  }
  if (fileExists(target)) {
    const messages::Question q = messages::overwriteFile(target);
    if (ui().question(q.caption, q.text, Buttons::YesNo, MessageIcon::Question) != Answer::Yes)
      return;
  }

  // The chosen squares, largest first, with the working icon's own size among them.
  MultiSizeRequest r;
  r.edited = &*icon;
  r.editedDepth = editedDepth;
  r.pngFrom = dialog.store256AsPng() ? 256 : 0;
  std::vector<IconImageChoice> images;
  for (int side : dialog.sizes())
    images.push_back({side, side, side == 256 && r.pngFrom ? 32 : dialog.depthBits()});
  const bool listed = std::any_of(images.begin(), images.end(), [&](const IconImageChoice& c) {
    return c.width == icon->width() && c.height == icon->height();
  });
  if (!listed) {
    const auto side = [](int w, int h) { return std::max(w, h); };
    auto at = std::find_if(images.begin(), images.end(), [&](const IconImageChoice& c) {
      return side(c.width, c.height) < side(icon->width(), icon->height());
    });
    images.insert(at, {icon->width(), icon->height(), editedDepth});
  }
  Bitmap fromIcon;
  std::vector<LoadedPicture> drawn;  // a drawing rendered at each size, as convert renders it
  if (session) {
    r.options = session->options;
    if (!session->drawing.empty()) {
      std::vector<ConvertOptions> options;
      for (const IconImageChoice& c : images) {
        ConvertOptions& o = options.emplace_back(r.options);
        o.width = c.width;
        o.height = c.height;
        o.depthBits = c.depth;
      }
      drawn = PicturesForSizes(session->drawing, session->picture, options,
                               std::vector<std::string>(images.size()));
      for (std::size_t k = 0; k < images.size() && k < drawn.size(); ++k)
        if (drawn[k].ok() && !drawn[k].bitmap.empty()) images[k].picture = &drawn[k].bitmap;
    }
  } else {
    fromIcon = IconRgba(*icon, info->bitCount);
  }
  r.images = std::move(images);
  const MultiSizeIcon made = MakeMultiSizeIcon(session ? session->picture : fromIcon, r);
  if (made.bytes.empty() || !writeFileAtomic(target, made.bytes))
    ui().showMessage(messages::cannotWriteFile(target));
}

}  // namespace quorlen
