#include "iconfile/collection_writer.h"

#include <cstdint>
#include <span>

#include "iconfile/icon_file_builder.h"
#include "iconfile/splitter.h"
#include "platform/byte_reader.h"
#include "platform/file_io.h"

namespace quorlen {

CollectionResult WriteIconCollection(const std::vector<std::string>& files,
                                     const std::string& target) {
  std::vector<std::vector<std::uint8_t>> contents;
  contents.reserve(files.size());
  IconFileBuilder collection;
  for (const std::string& file : files) {
    auto bytes = readWholeFile(file);
    if (!bytes) return {false, file, false};
    contents.push_back(std::move(*bytes));
    ByteReader r(contents.back());
    // A cursor's entry holds its hot spot where an icon's holds planes and bit count: in the
    // icon file those two fields describe the image, as the splitter's entries do.
    const bool cursor = r.u16(2).value_or(0) == std::uint16_t(IconFileType::Cursor);
    for (const IconImageRef& ref : ScanIconDirectory(contents.back())) {
      const auto block = *r.slice(ref.offset, ref.size);
      IconEntryFields entry = entryFieldsOf(*r.slice(ref.entryOffset, kIconEntryBytes));
      if (cursor) {
        const IconEntryFields own = EntryFromImageBlock(block);
        entry.planes = own.planes;
        entry.bitCount = own.bitCount;
      }
      collection.add(entry, block);
    }
  }
  switch (collection.limit()) {
    case IconFileLimit::TooManyImages: return {false, target, true, true};
    case IconFileLimit::TooLarge: return {false, target, true};
    case IconFileLimit::None: break;
  }
  if (!writeFileAtomic(target, collection.bytes())) return {false, target, true};
  return {true, {}, false};
}

}  // namespace quorlen
