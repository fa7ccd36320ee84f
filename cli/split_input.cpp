/*
 * Prepares the input of the commands that take icons apart. splitInput writes each image of an
 * icon file or program into a TempDir, which deletes its folder when destroyed. findSplitBlocks
 * instead maps the file and describes each image as a BlockRef: an offset and size in the mapping,
 * or an index into `made` for images rebuilt from animated cursors and X cursor files.
 * SplitBlocks::block turns a BlockRef back into bytes, and summarizeBlock reads the size and depth
 * of such a block.
 */
#include "cli/split_input.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <utility>

#include "cli/cli_util.h"
#include "cli/cursor_input.h"
#include "iconfile/cursor_file.h"
#include "iconfile/pe_resources.h"
#include "iconfile/splitter.h"
#include "messages/messages.h"
#include "platform/byte_reader.h"
#include "platform/file_io.h"
#include "platform/ui_services.h"

namespace quorlen::cli {

TempDir::TempDir() {
  const char* base = std::getenv("TMPDIR");
  // mkdtemp replaces the six X's in place, so the template is copied into a writable buffer ending
  // in NUL.
  std::string tmpl = std::string(base && *base ? base : "/tmp") + "/quorlen-cli.XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  // On success the path gets a trailing slash so file names can be appended directly; on failure
  // path_ stays empty and errno is kept for the caller's message.
  if (::mkdtemp(buf.data()))
    path_ = std::string(buf.data()) + "/";
  else
    error_ = errno;
}

TempDir::~TempDir() {
  // Errors while removing the folder are ignored; nothing is removed when creation failed.
  if (path_.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

namespace {

// Why the file cannot be read as a whole, or empty.
std::string unreadableReason(const std::string& path) {
  return unreadableInputReason(path, kMaxInputFileBytes);
}

// Prints "cannot read 'PATH'" with the reason, if any, on a line of its own; gives exit status 1.
int cannotRead(const std::string& path, const std::string& reason) {
  clearProgressLine();
  std::cerr << "quorlen-cli: cannot read '" << path << "'" << (reason.empty() ? "" : ": " + reason)
            << "\n";
  return 1;
}

}  // namespace

SplitInput splitInput(const std::string& path, const TempDir& dir) {
  SplitInput out;
  if (!dir.ok()) {
    clearProgressLine();
    std::cerr << "quorlen-cli: cannot create a temporary folder: " << std::strerror(dir.error())
              << "\n";
    out.status = 1;
    return out;
  }
  if (std::string reason = unreadableReason(path); !reason.empty()) {
    out.status = cannotRead(path, reason);
    return out;
  }
  // From here messages of the shared code name this file.
  MessageSubject subject(path);
  std::string ext = toLowerAscii(extensionOf(path));
  // The extension alone chooses between the icon-file and program readers.
  const SplitResult split = (ext == ".ico" || ext == ".cur")
                                ? ExtractIconFileImages(path, out.files, out.descs, dir.path())
                                : ExtractExecutableIcons(path, out.files, out.descs, dir.path());
  if (split.problem != SplitProblem::None)
    ui().showMessage(messages::splitProblem(split.problem, path));
  // A reported problem fails the command only when the split gives a negative count; otherwise the
  // images found are still used.
  if (split.count < 0) out.status = 1;
  return out;
}

SplitBlocks findSplitBlocks(const std::string& path) {
  SplitBlocks out;
  if (std::string reason = unreadableReason(path); !reason.empty()) {
    out.status = cannotRead(path, reason);
    return out;
  }
  // Mapped, not read: a module's icons are found from its headers and directories and listed
  // from their image headers, a small part of a large library.
  auto file = MappedFile::open(path);
  if (!file) {
    out.status = cannotRead(path, "");
    return out;
  }
  // The mapping moves into the result, so the spans made from it stay valid as long as the
  // SplitBlocks does.
  out.file = std::move(*file);
  const std::span<const std::uint8_t> bytes = out.bytes();
  MessageSubject subject(path);
  std::string ext = toLowerAscii(extensionOf(path));
  // Animated cursors and X cursor files: every image of every frame, as cursor images.
  if (const CursorFileKind kind = cursorFileKindOf(path, bytes);
      kind == CursorFileKind::Ani || kind == CursorFileKind::Xcursor) {
    CursorAnimation cursor;
    if (!cursorFromBytes(path, bytes, cursor)) {
      out.status = 1;
      return out;
    }
    out.cursor = out.animated = true;
    for (std::size_t k = 0; k < cursor.frames.size(); ++k) {
      for (CursorImage& image : cursor.frames[k].images) {
        BlockRef b;
        b.size = image.block.size();
        // Only frames marked as cursors carry a hot spot.
        if (cursor.frames[k].cursor) b.hotspot = HotspotOf(image.entry);
        b.frame = k;
        b.entry = image.entry;
        // Index of the rebuilt image in `made`, which block() uses in place of the mapped bytes.
        b.made = out.made.size();
        out.made.push_back(std::move(image.block));
        out.blocks.push_back(b);
      }
    }
    return out;
  }
  if (ext == ".ico" || ext == ".cur") {
    // A cursor file is known by its type field, whatever its name says.
    out.cursor = IsCursorFileBytes(bytes);
    ByteReader r(bytes);
    for (const IconImageRef& ref : ScanIconDirectory(bytes)) {
      BlockRef b;
      b.offset = ref.offset;
      b.size = ref.size;
      if (out.cursor)
        b.hotspot = HotspotOf(entryFieldsOf(*r.slice(ref.entryOffset, kIconEntryBytes)));
      out.blocks.push_back(b);
    }
    return out;
  }
  ScanStatus status = ScanStatus::Ok;
  std::vector<ExecutableIcon> icons = FindExecutableIcons(bytes, &status);
  // A file without a program signature gets a message and no blocks, but its status is left at
  // success.
  if (status == ScanStatus::NoSignature) ui().showMessage(messages::kNoIconInFile);
  out.blocks.reserve(icons.size());
  for (const ExecutableIcon& icon : icons) {
    // An icon starting past the end of the file is skipped, and one running past it is cut: offset
    // 900 and size 300 in a 1000-byte file give size 100.
    if (icon.offset > bytes.size()) continue;
    BlockRef b;
    b.offset = icon.offset;
    b.size = std::min<std::uint64_t>(icon.size, bytes.size() - icon.offset);
    out.blocks.push_back(b);
  }
  return out;
}

std::span<const std::uint8_t> SplitBlocks::block(const BlockRef& ref) const {
  const std::span<const std::uint8_t> in =
      ref.made ? std::span<const std::uint8_t>(made[*ref.made]) : bytes();
  return in.subspan(std::size_t(ref.offset), std::size_t(ref.size));
}

std::optional<ImageSummary> summarizeSingleIconFile(const std::string& path) {
  auto bytes = readWholeFile(path);
  if (!bytes) return std::nullopt;
  ByteReader r(*bytes);
  // The directory header is 6 bytes; the first entry holds the image size at byte 8 and its offset
  // at byte 12. A zero size or offset is treated as absent.
  auto size = r.u32(6 + 8), offset = r.u32(6 + 12);
  if (!size || !offset) return std::nullopt;
  auto block = r.slice(*offset, *size);
  if (!block) return std::nullopt;
  return summarizeBlock(*block);
}

ImageSummary summarizeBlock(std::span<const std::uint8_t> block) {
  ImageSummary s;
  s.bytes = block.size();
  if (auto png = ReadPngBlockInfo(block)) {
    s.png = true;
    s.width = png->width;
    s.height = png->height;
    s.bits = png->bitCount;
  } else {
    ByteReader h(block);
    s.width = h.i32(4).value_or(0);
    // Without PNG data the block is read as a BITMAPINFOHEADER: width at 4, height at 8 and bit
    // count at 14; a field the block is too short for becomes 0.
    s.height = h.i32(8).value_or(0) / 2;  // colour and mask rows
    s.bits = h.u16(14).value_or(0);
  }
  return s;
}

}  // namespace quorlen::cli
