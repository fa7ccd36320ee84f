#pragma once
// Shared by `list` and `extract`: splitting an input file into a private temporary folder.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "iconfile/icon_file_builder.h"
#include "platform/color.h"
#include "platform/file_io.h"

namespace quorlen::cli {

// A private folder made with mkdtemp, removed with everything in it when this goes away.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }  // ends with '/'
  int error() const { return error_; }               // errno of a failed mkdtemp

 private:
  std::string path_;
  int error_ = 0;
};

struct SplitInput {
  int status = 0;  // exit status: 0, or 1 after a message naming the file
  std::vector<std::string> files, descs;
};

// Splits `path` into single-image icon files in `dir` as the program's Load command does: ".ico"
// and ".cur" (any letter case) as icon files, anything else as an executable module.
SplitInput splitInput(const std::string& path, const TempDir& dir);

// Where the images that splitInput would write lie in the file, found without writing anything:
// the same images in the same order, so listing a file costs no more than reading it however
// often its entries repeat one large block. Status and messages as splitInput.
struct BlockRef {
  std::uint64_t offset = 0, size = 0;  // inside `bytes`, or inside made[made] when that is set
  std::optional<Point> hotspot;        // the image of a cursor
  std::size_t frame = 0;               // the frame of an animated cursor the image belongs to
  IconEntryFields entry;               // the image's entry in its frame (animated cursors)
  std::optional<std::size_t> made;
};
struct SplitBlocks {
  int status = 0;
  MappedFile file;  // the whole file
  std::vector<BlockRef> blocks;
  bool cursor = false;    // the images have hot spots
  bool animated = false;  // the images are frames of an animated cursor (BlockRef::frame)
  std::vector<std::vector<std::uint8_t>> made;  // image blocks made from another form
  std::span<const std::uint8_t> bytes() const { return file.bytes(); }
  // The bytes of one image block.
  std::span<const std::uint8_t> block(const BlockRef& ref) const;
};
SplitBlocks findSplitBlocks(const std::string& path);

// What a single-image icon file holds: real pixel sizes (256, not 0), the bit count, the image
// block's size and its form.
struct ImageSummary {
  std::int64_t width = 0, height = 0;
  unsigned bits = 0;
  std::uint64_t bytes = 0;
  bool png = false;
};
std::optional<ImageSummary> summarizeSingleIconFile(const std::string& path);
// The same for an image block as it stands.
ImageSummary summarizeBlock(std::span<const std::uint8_t> block);

}  // namespace quorlen::cli
