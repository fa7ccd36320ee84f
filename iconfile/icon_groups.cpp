/*
 * Reads the icon groups of a module. The constructor walks the resources once for group
 * directories and once for icon images; emplace keeps only the first image of each id. group()
 * parses one group's directory on demand, cutting its data, and each image it matches, to the
 * bytes the file holds.
 */
#include "iconfile/icon_groups.h"

#include <algorithm>

#include "platform/byte_reader.h"

namespace quorlen {
namespace {

constexpr std::uint64_t kGroupHeaderBytes = 6;
// A group entry is 14 bytes, 2 fewer than an icon file's 16, because it ends in a 16-bit id
// instead of a 32-bit offset.
constexpr std::uint64_t kGroupEntryBytes = 14;

}  // namespace

ModuleIconGroups::ModuleIconGroups(std::span<const std::uint8_t> file)
    : file_(file), groups_(FindModuleResources(file, kGroupIconResourceType, kMaxIconGroups)) {
  const std::vector<ModuleResource> images =
      FindModuleResources(file, kIconImageResourceType, kMaxExecutableIcons);
  imagesById_.reserve(images.size());
  for (const ModuleResource& image : images) imagesById_.emplace(image.nameOrId, image);
}

std::optional<IconGroup> ModuleIconGroups::group(std::size_t i) const {
  if (i >= groups_.size()) return std::nullopt;
  const ModuleResource& res = groups_[i];
  ByteReader file(file_);
  // Data starting past the end give no group; data running past the end are cut to what is there.
  if (res.offset > file.size()) return std::nullopt;
  const std::uint64_t held = std::min<std::uint64_t>(res.size, file.size() - res.offset);
  ByteReader r(*file.slice(res.offset, held));
  auto reserved = r.u16(0), type = r.u16(2), count = r.u16(4);
  if (!reserved || !type || !count || *reserved != 0 || *type != 1) return std::nullopt;

  IconGroup g;
  g.nameOrId = res.nameOrId;
  // r.size() is at least 6 here, since the count at bytes 4 and 5 was read, so the subtraction
  // cannot wrap. With 40 bytes, (40 - 6) / 14 = 2 entries are read even if the count says 5.
  const std::uint64_t room = (r.size() - kGroupHeaderBytes) / kGroupEntryBytes;
  const std::uint64_t n = std::min<std::uint64_t>(*count, room);
  g.entries.reserve(std::size_t(n));
  for (std::uint64_t k = 0; k < n; ++k) {
    const std::uint64_t at = kGroupHeaderBytes + kGroupEntryBytes * k;
    IconGroupEntry e;
    // Every read below lies inside the data because k < room. Byte 3 (reserved) is skipped.
    e.width = *r.u8(at);
    e.height = *r.u8(at + 1);
    e.colorCount = *r.u8(at + 2);
    e.planes = *r.u16(at + 4);
    e.bitCount = *r.u16(at + 6);
    e.bytesInRes = *r.u32(at + 8);
    e.id = *r.u16(at + 12);
    // An id with no image in the module leaves `image` empty; the entry is still kept.
    if (auto image = imagesById_.find(e.id); image != imagesById_.end()) {
      const ModuleResource& data = image->second;
      if (data.offset <= file.size()) {
        const std::uint64_t size = std::min<std::uint64_t>(data.size, file.size() - data.offset);
        e.image = ModuleImageRef{data.offset, size};
      }
    }
    g.entries.push_back(e);
  }
  return g;
}

}  // namespace quorlen
