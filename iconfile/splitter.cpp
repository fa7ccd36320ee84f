#include "iconfile/splitter.h"

#include <algorithm>

#include "iconfile/ani_cursor.h"
#include "iconfile/pe_resources.h"
#include "platform/byte_reader.h"
#include "platform/file_io.h"

namespace quorlen {
namespace {

std::uint32_t be32(const ByteReader& r, std::uint64_t off) {
  std::uint32_t v = 0;
  for (std::uint64_t i = 0; i < 4; ++i) v = (v << 8) | r.u8(off + i).value_or(0);
  return v;
}

// Samples per pixel of a PNG colour type, 0 for an unknown type.
int pngChannels(std::uint8_t colourType) {
  switch (colourType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
  }
}

bool pngDepthAllowed(std::uint8_t colourType, std::uint8_t depth) {
  switch (colourType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

}  // namespace

bool HasIconFileHeader(std::span<const std::uint8_t> file) {
  ByteReader r(file);
  auto reserved = r.u16(0), type = r.u16(2), count = r.u16(4);
  return reserved && type && count && *reserved == 0 && (*type == 1 || *type == 2);
}

std::vector<IconImageRef> ScanIconDirectory(std::span<const std::uint8_t> file) {
  std::vector<IconImageRef> refs;
  ByteReader r(file);
  auto count = r.u16(4);
  if (!count) return refs;
  std::size_t n = std::min<std::size_t>(*count, kMaxIconDirectoryEntries);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t at = kIconHeaderBytes + kIconEntryBytes * i;
    if (!r.has(at, kIconEntryBytes)) break;
    std::uint32_t size = *r.u32(at + 8);
    std::uint64_t offset = *r.u32(at + 12);
    if (offset > r.size()) continue;
    IconImageRef ref;
    ref.index = i;
    ref.entryOffset = at;
    ref.offset = offset;
    ref.claimedSize = size;
    ref.size = std::min<std::uint64_t>(size, r.size() - offset);
    refs.push_back(ref);
  }
  return refs;
}

std::optional<PngBlockInfo> ReadPngBlockInfo(std::span<const std::uint8_t> block) {
  static constexpr std::uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  ByteReader r(block);
  // Signature, chunk length, "IHDR" and its 13 data bytes.
  auto head = r.slice(0, 29);
  if (!head || !std::equal(kSig, kSig + 8, head->begin())) return std::nullopt;
  if (be32(r, 8) != 13) return std::nullopt;
  if ((*head)[12] != 'I' || (*head)[13] != 'H' || (*head)[14] != 'D' || (*head)[15] != 'R')
    return std::nullopt;
  std::uint32_t w = be32(r, 16), h = be32(r, 20);
  std::uint8_t depth = (*head)[24], colourType = (*head)[25];
  if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu) return std::nullopt;
  if (!pngDepthAllowed(colourType, depth)) return std::nullopt;
  if ((*head)[26] != 0 || (*head)[27] != 0 || (*head)[28] > 1) return std::nullopt;
  return PngBlockInfo{w, h, std::uint16_t(depth * pngChannels(colourType))};
}

IconEntryFields EntryFromImageBlock(std::span<const std::uint8_t> block) {
  IconEntryFields e;
  if (auto png = ReadPngBlockInfo(block)) {
    e.width = std::uint8_t(png->width);
    e.height = std::uint8_t(png->height);
    e.bitCount = png->bitCount;
    e.planes = 1;
  } else {
    ByteReader r(block);
    e.width = r.u8(4).value_or(0);
    // The header height counts colour and mask rows; halved with truncation toward zero.
    e.height = std::uint8_t(r.i32(8).value_or(0) / 2);
    e.planes = r.u16(12).value_or(0);
    e.bitCount = r.u16(14).value_or(0);
  }
  e.colorCount = colourCountForBits(e.bitCount);
  return e;
}

std::vector<std::uint8_t> SingleIconFileBytes(std::span<const std::uint8_t> block) {
  IconFileBuilder file;
  file.add(EntryFromImageBlock(block), block);
  return file.bytes();
}

std::optional<WrappedImage> WrapIconImage(std::span<const std::uint8_t> source,
                                          std::uint64_t offset, std::uint64_t size,
                                          const std::string& target) {
  if (offset > source.size()) return std::nullopt;
  std::uint64_t held = std::min<std::uint64_t>(size, source.size() - offset);
  auto block = source.subspan(std::size_t(offset), std::size_t(held));
  const IconEntryFields e = EntryFromImageBlock(block);
  // Single-image files live in the private working folder: no flush to disk before the rename.
  if (!writeFileAtomic(target, SingleIconFileBytes(block), false)) return std::nullopt;
  return WrappedImage{e.width, e.height, e.bitCount};
}

std::optional<WrappedImage> WrapIconImage(std::uint64_t offset, std::uint64_t size,
                                          const std::string& target, const std::string& source) {
  auto bytes = readWholeFile(source);
  if (!bytes) return std::nullopt;
  return WrapIconImage(*bytes, offset, size, target);
}

std::string IconDescription(std::size_t m, const WrappedImage& image) {
  // A width or height byte of 0 stands for 256 pixels.
  const auto side = [](std::uint8_t byte) { return std::to_string(byte == 0 ? 256 : int(byte)); };
  return " " + std::to_string(m) + "# " + side(image.width) + "x" + side(image.height) + "x" +
         std::to_string(image.bitCount) + "bits";
}

std::string NextSingleIconName(const std::string& workDir, std::size_t n) {
  std::string stem = workDir + "ic" + std::to_string(n) + "_";
  for (std::size_t k = 0;; ++k) {
    std::string name = stem + std::to_string(k) + ".ico";
    if (!fileExists(name)) return name;
  }
}

namespace {
// Bytes one split may write from a file of `fileSize` bytes, counting each single-image file
// whole (its 22 header bytes too). Real containers hold each image once, so their images
// together never exceed the file; a crafted directory whose entries all claim the same large
// block would otherwise make the splitter write that block tens of thousands of times, and one
// of empty blocks tens of thousands of files.
std::uint64_t splitByteBudget(std::uint64_t fileSize) { return 4 * fileSize + (1u << 20); }
constexpr std::uint64_t kSingleIconOverhead = kIconHeaderBytes + kIconEntryBytes;

// The size of the single-image file WrapIconImage makes of the block at `offset`: the bytes of
// the block that the file holds, behind a header and one entry.
std::uint64_t singleFileBytes(std::uint64_t fileSize, std::uint64_t offset, std::uint64_t size) {
  return kSingleIconOverhead +
         (offset > fileSize ? 0 : std::min<std::uint64_t>(size, fileSize - offset));
}
}  // namespace

namespace {
// Wraps the `size` bytes at `offset` of `file` as the next single-image file of the lists, named
// with number n, when the split's byte budget still holds it. A file that cannot be written (the
// working folder is gone) gives no list item.
void wrapNext(std::span<const std::uint8_t> file, std::uint64_t offset, std::uint64_t size,
              std::size_t n, std::uint64_t& budget, std::vector<std::string>& files,
              std::vector<std::string>& descs, const std::string& workDir) {
  const std::uint64_t held = singleFileBytes(file.size(), offset, size);
  if (held > budget) return;
  budget -= held;
  std::string name = NextSingleIconName(workDir, n);
  auto image = WrapIconImage(file, offset, size, name);
  if (!image) return;
  files.push_back(name);
  descs.push_back(IconDescription(descs.size(), *image));
}
}  // namespace

SplitResult ExtractIconFileImages(const std::string& path, std::vector<std::string>& files,
                                  std::vector<std::string>& descs, const std::string& workDir) {
  auto bytes = readWholeFile(path);
  if (!bytes) return {-1, SplitProblem::IconFileUnreadable};
  std::uint64_t budget = splitByteBudget(bytes->size());
  for (const IconImageRef& ref : ScanIconDirectory(*bytes))
    wrapNext(*bytes, ref.offset, ref.size, ref.index, budget, files, descs, workDir);
  return {int(files.size()), SplitProblem::None};
}

SplitResult ExtractAniFileImages(const std::string& path, std::vector<std::string>& files,
                                 std::vector<std::string>& descs, const std::string& workDir) {
  auto bytes = readWholeFile(path);
  if (!bytes) return {-1, SplitProblem::IconFileUnreadable};
  const AniCursorResult ani = ReadAniCursor(*bytes);
  if (!ani.cursor) return {int(files.size()), SplitProblem::AnimatedCursorDamaged};
  std::uint64_t budget = splitByteBudget(bytes->size());
  for (const AniCursorFrame& frame : ani.cursor->frames)
    for (const AniFrameImage& image : frame.images)
      wrapNext(*bytes, image.offset, image.size, files.size(), budget, files, descs, workDir);
  return {int(files.size()), SplitProblem::None};
}

SplitResult ExtractExecutableIcons(const std::string& path, std::vector<std::string>& files,
                                   std::vector<std::string>& descs, const std::string& workDir) {
  auto bytes = readWholeFile(path);
  if (!bytes) return {int(files.size()), SplitProblem::FileUnreadable};
  ScanStatus status = ScanStatus::Ok;
  std::vector<ExecutableIcon> icons = FindExecutableIcons(*bytes, &status);
  if (status == ScanStatus::NoSignature) return {int(files.size()), SplitProblem::NoModuleHeaders};
  std::uint64_t budget = splitByteBudget(bytes->size());
  for (const ExecutableIcon& icon : icons)
    wrapNext(*bytes, icon.offset, icon.size, files.size(), budget, files, descs, workDir);
  return {int(files.size()), SplitProblem::None};
}

SplitResult ExtractIcons(const std::string& path, std::vector<std::string>& files,
                         std::vector<std::string>& descs, const std::string& workDir) {
  const std::string ext = toLowerAscii(extensionOf(path));
  // A cursor file is an icon file with another type field; read as an executable it would
  // yield nothing.
  if (ext == ".ico" || ext == ".cur") return ExtractIconFileImages(path, files, descs, workDir);
  if (ext == ".ani") return ExtractAniFileImages(path, files, descs, workDir);
  return ExtractExecutableIcons(path, files, descs, workDir);
}

}  // namespace quorlen
