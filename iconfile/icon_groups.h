#pragma once
// The icon groups of a Windows module (resources of type 14, RT_GROUP_ICON).
//
// A group bundles the images of one icon: its data are a small directory like an icon file's,
// whose entries name icon images (resources of type 3) by their resource id instead of giving
// their place in the file. The first group in the resource directory's order (named groups
// before numbered ones, each kind sorted) is the icon the shell shows for the module.
//
// The module is untrusted: groups and images are found through the bounded resource walk of
// pe_resources.h, group directories are read through ByteReader and cut to the bytes their
// resource holds, and a group is read only when asked for, so a module whose groups all claim
// one large block costs one group's entries at a time.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "iconfile/pe_resources.h"

namespace quorlen {

constexpr std::uint32_t kGroupIconResourceType = 14;
constexpr std::uint32_t kIconImageResourceType = 3;
// Groups indexed per module (a module's resource directory holds at most 65535 ids and names).
constexpr std::size_t kMaxIconGroups = 65535;

// Where an image's data lie in the file.
struct ModuleImageRef {
  std::uint64_t offset = 0, size = 0;
};

// One entry of a group directory (14 bytes as stored), and where its image lies.
struct IconGroupEntry {
  std::uint8_t width = 0, height = 0, colorCount = 0;  // 0 width or height stands for 256
  std::uint16_t planes = 0, bitCount = 0;
  std::uint32_t bytesInRes = 0;  // the image's size as the group states it
  std::uint16_t id = 0;          // resource id of the icon image
  // The image's data in the file: the first icon image resource with this id, in its first
  // language, cut to the bytes the file holds. Empty when the module has no such image or its
  // data start beyond the end of the file.
  std::optional<ModuleImageRef> image;
};

struct IconGroup {
  std::uint32_t nameOrId = 0;  // as the resource directory holds it (bit 31 set for a name)
  std::vector<IconGroupEntry> entries;  // at most 65535, in the group's order
};

class ModuleIconGroups {
 public:
  // Indexes the module's icon groups and its icon images by id (one walk of the resource tree
  // for each type). `file` must outlive this object.
  explicit ModuleIconGroups(std::span<const std::uint8_t> file);

  // Groups in resource directory order.
  std::size_t count() const { return groups_.size(); }
  // Reads group `i`: empty when its data do not start with a group directory (reserved 0,
  // type 1) inside the file. Entries the group's data do not hold in full are left out.
  std::optional<IconGroup> group(std::size_t i) const;

 private:
  std::span<const std::uint8_t> file_;
  std::vector<ModuleResource> groups_;
  std::unordered_map<std::uint32_t, ModuleResource> imagesById_;  // first image of each id
};

}  // namespace quorlen
