#include "iconfile/collection_writer.h"

#include <cstdint>
#include <span>

#include "iconfile/splitter.h"
#include "platform/byte_reader.h"
#include "platform/file_io.h"

namespace quorlen {

CollectionResult WriteIconCollection(const std::vector<std::string>& files, const std::string& target) {
  struct Image {
    std::span<const std::uint8_t> entry, block;
  };
  std::vector<std::vector<std::uint8_t>> contents;
  contents.reserve(files.size());
  std::vector<Image> images;
  for (const std::string& file : files) {
    auto bytes = readWholeFile(file);
    if (!bytes) return {false, file, false};
    contents.push_back(std::move(*bytes));
    ByteReader r(contents.back());
    for (const IconImageRef& ref : ScanIconDirectory(contents.back()))
      images.push_back({*r.slice(ref.entryOffset, 16), *r.slice(ref.offset, ref.size)});
  }

  // The offsets are 32-bit fields: a collection beyond them cannot be written as an icon file.
  // Nor is one written with more entries than our readers take: the images past that count
  // would be in the file but never shown, split or listed again.
  if (images.size() > kMaxIconDirectoryEntries) return {false, target, true, true};
  std::uint64_t total = 6 + 16 * std::uint64_t(images.size());
  for (const Image& image : images) total += image.block.size();
  if (total > 0xFFFFFFFFu) return {false, target, true};

  std::vector<std::uint8_t> out(6 + 16 * images.size());
  putU16(&out[0], 0);
  putU16(&out[2], 1);
  putU16(&out[4], std::uint16_t(images.size()));
  out.reserve(std::size_t(total));
  for (std::size_t k = 0; k < images.size(); ++k) {
    std::uint8_t* entry = &out[6 + 16 * k];
    std::copy(images[k].entry.begin(), images[k].entry.begin() + 8, entry);
    putU32(entry + 8, std::uint32_t(images[k].block.size()));
    putU32(entry + 12, std::uint32_t(out.size()));
    out.insert(out.end(), images[k].block.begin(), images[k].block.end());
  }
  if (!writeFileAtomic(target, out)) return {false, target, true};
  return {true, {}, false};
}

}  // namespace quorlen
