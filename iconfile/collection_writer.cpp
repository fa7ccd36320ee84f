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
    for (const IconImageRef& ref : ScanIconDirectory(contents.back()))
      collection.add(entryFieldsOf(*r.slice(ref.entryOffset, kIconEntryBytes)),
                     *r.slice(ref.offset, ref.size));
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
