#pragma once
// Splitting icon files, cursor files and executables into single-image icon files.
//
// Every image found becomes a file "ic" + n + "_" + k + ".ico" in the working folder (k the first
// free number) whose one image block is a byte-for-byte copy of the source block, and gets a
// description " " + m + "# " + w + "x" + h + "x" + bits + "bits". Sources are untrusted: the
// directory is scanned and validated first, every integer is read through ByteReader, and no size
// field of the file sizes an allocation.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "iconfile/icon_file_builder.h"

namespace quorlen {

// One image of an icon file's directory that lies (at least partly) inside the file.
struct IconImageRef {
  std::size_t index = 0;          // entry number in the directory
  std::uint64_t entryOffset = 0;  // where the 16-byte entry starts
  std::uint64_t offset = 0;       // block offset, at most the file's length
  std::uint64_t size = 0;  // bytes of the block that the file holds (claimed size, cut at EOF)
  std::uint32_t claimedSize = 0;  // block size as the entry states it
};

// True when `file` starts with an icon or cursor file's header: reserved 0, type 1 or 2.
bool HasIconFileHeader(std::span<const std::uint8_t> file);

// Scans the directory of an icon (or cursor) file: the image count is read as an unsigned 16-bit
// number, every entry is taken, the table ends at the first entry
// that is not wholly inside the file, and an entry whose block starts beyond the end of the file
// is left out. Reserved and type fields are not checked.
std::vector<IconImageRef> ScanIconDirectory(std::span<const std::uint8_t> file);

// Width, height and bit count (bit depth x channels) of a block that starts with the PNG
// signature and a well-formed IHDR chunk; empty for anything else.
struct PngBlockInfo {
  std::uint32_t width = 0, height = 0;
  std::uint16_t bitCount = 0;
};
std::optional<PngBlockInfo> ReadPngBlockInfo(std::span<const std::uint8_t> block);

// The directory entry the splitter writes for an image block: width byte, low 8 bits of half the
// header height, colour count = low 8 bits of 2^bit count, planes and bit count of the bitmap
// header. A PNG block takes width, height and bit count from its IHDR (planes 1). Header bytes
// missing from a short block read as 0.
IconEntryFields EntryFromImageBlock(std::span<const std::uint8_t> block);

// The bytes of a single-image icon file holding `block`, with the entry above (block size = the
// block's length, offset 22).
std::vector<std::uint8_t> SingleIconFileBytes(std::span<const std::uint8_t> block);

// What WrapIconImage gives back: the new entry's width and height bytes and the bit count.
struct WrappedImage {
  std::uint8_t width = 0, height = 0;
  std::uint16_t bitCount = 0;
};

// Copies the `size` bytes at `offset` of `source` into a new single-image icon file at `target`
// (an existing file there is replaced). Bytes the source does not hold are not invented: a block
// running past the end is cut there. Empty (nothing written) when the source is shorter than
// `offset` or the target cannot be written.
std::optional<WrappedImage> WrapIconImage(std::span<const std::uint8_t> source,
                                          std::uint64_t offset, std::uint64_t size,
                                          const std::string& target);
// The same on a file; also empty when the source cannot be read.
std::optional<WrappedImage> WrapIconImage(std::uint64_t offset, std::uint64_t size,
                                          const std::string& target, const std::string& source);

// " " + m + "# " + w + "x" + h + "x" + bits + "bits", a width or height byte of 0 shown as 256.
std::string IconDescription(std::size_t m, const WrappedImage& image);
// workDir + "ic" + n + "_" + k + ".ico" with the smallest k whose file does not exist yet.
std::string NextSingleIconName(const std::string& workDir, std::size_t n);

// What stopped a split short. The splitter shows nothing itself: its callers tell the user
// (messages/messages.h has the words).
enum class SplitProblem {
  None,
  IconFileUnreadable,     // an icon or cursor file could not be read
  FileUnreadable,         // an executable module could not be read
  NoModuleHeaders,        // no PE signature where the executable branch looks for one
  AnimatedCursorDamaged,  // an animated cursor that ReadAniCursor refuses (ani_cursor.h)
};

struct SplitResult {
  int count = 0;  // the file list's count after the split; -1 when an icon file cannot be read
  SplitProblem problem = SplitProblem::None;
};

// Splits `path` into single-image icon files in `workDir` (ends with '/'), appends each file's path
// and description. A path whose extension is ".ico" or ".cur" (any letter case) is read as an icon
// file, ".ani" as an animated cursor, any other as an executable module.
SplitResult ExtractIcons(const std::string& path, std::vector<std::string>& files,
                         std::vector<std::string>& descs, const std::string& workDir);

// The icon-file branch alone (also right for cursor files): count -1 and IconFileUnreadable when
// the file cannot be read.
SplitResult ExtractIconFileImages(const std::string& path, std::vector<std::string>& files,
                                  std::vector<std::string>& descs, const std::string& workDir);
// The animated-cursor branch alone: every image of every frame, frames in file order; nothing
// and AnimatedCursorDamaged for a file ReadAniCursor refuses, IconFileUnreadable when it
// cannot be read.
SplitResult ExtractAniFileImages(const std::string& path, std::vector<std::string>& files,
                                 std::vector<std::string>& descs, const std::string& workDir);
// The executable branch alone (pe_resources.h): never -1; FileUnreadable or NoModuleHeaders end
// it with no images, an executable without icon resources ends it with none and no problem.
SplitResult ExtractExecutableIcons(const std::string& path, std::vector<std::string>& files,
                                   std::vector<std::string>& descs, const std::string& workDir);

}  // namespace quorlen
