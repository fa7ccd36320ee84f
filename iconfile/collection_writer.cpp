#include "iconfile/collection_writer.h"

#include <cstdint>
#include <span>

#include "iconfile/cursor_file.h"
#include "iconfile/icon_file_builder.h"
#include "iconfile/splitter.h"
#include "platform/byte_reader.h"
#include "platform/file_io.h"

namespace quorlen {

CollectionResult WriteIconCollection(const std::vector<std::string>& files,
                                     const std::string& target) {
  std::vector<std::vector<std::uint8_t>> contents;
  contents.reserve(files.size());
  // Cursor files joined make a cursor file: their entries keep the hot spots. Any icon file
  // among them makes an icon file, as before.
  std::size_t cursors = 0;
  for (const std::string& file : files) {
    auto bytes = readWholeFile(file);
    if (!bytes) return {false, file, false};
    if (IsCursorFileBytes(*bytes)) ++cursors;
    contents.push_back(std::move(*bytes));
  }
  const bool allCursors = !files.empty() && cursors == files.size();
  IconFileBuilder collection(allCursors ? IconFileType::Cursor : IconFileType::Icon);
  for (const std::vector<std::uint8_t>& content : contents) {
    ByteReader r(content);
    // A cursor's entry holds its hot spot where an icon's holds planes and bit count: in an icon
    // file those two fields describe the image, as the splitter's entries do; in a cursor file
    // made of cursors they keep the hot spot.
    const bool cursor = !allCursors && IsCursorFileBytes(content);
    for (const IconImageRef& ref : ScanIconDirectory(content)) {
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
