#include "iconfile/pe_resources.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "iconfile/splitter.h"
#include "platform/byte_reader.h"
#include "platform/file_io.h"

namespace quorlen {
namespace {

constexpr std::uint32_t kIconResourceType = 3;  // RT_ICON
constexpr std::uint32_t kSubdirectoryBit = 0x80000000u;
constexpr std::uint64_t kDosLfanewOffset = 0x3C;
constexpr std::uint64_t kFileHeaderBytes = 20;  // behind the 4-byte signature
constexpr std::uint64_t kSectionHeaderBytes = 40;
constexpr std::uint64_t kDirectoryBytes = 16;
constexpr std::uint64_t kDirectoryEntryBytes = 8;
constexpr std::uint64_t kBitmapHeaderBytes = 40;

struct Section {
  std::uint32_t virtualSize = 0, virtualAddress = 0, rawSize = 0, rawPointer = 0;
};

struct PeLayout {
  std::vector<Section> sections;     // at most kMaxSectionHeaders
  std::optional<Section> resources;  // the first section named ".rsrc"
};

bool signatureAt(const ByteReader& r, std::uint64_t pos) {
  auto s = r.slice(pos, 4);
  return s && (*s)[0] == 'P' && (*s)[1] == 'E' && (*s)[2] == 0 && (*s)[3] == 0;
}

// The PE header position: e_lfanew when it points at the signature, otherwise (when `search` is
// allowed) the first signature in the first kSignatureSearchBytes bytes after position 0.
std::optional<std::uint64_t> locatePeHeader(const ByteReader& r, bool search) {
  if (auto lfanew = r.u32(kDosLfanewOffset); lfanew && signatureAt(r, *lfanew)) return *lfanew;
  if (!search) return std::nullopt;
  std::uint64_t end = std::min<std::uint64_t>(r.size(), kSignatureSearchBytes);
  for (std::uint64_t pos = 1; pos + 4 <= end; ++pos)
    if (signatureAt(r, pos)) return pos;
  return std::nullopt;
}

// The section table lies behind the optional header, whose size the file header gives (224 bytes
// for PE32, 240 for PE32+).
PeLayout readSections(const ByteReader& r, std::uint64_t pe) {
  PeLayout layout;
  auto count = r.u16(pe + 6);
  auto optionalSize = r.u16(pe + 20);
  if (!count || !optionalSize) return layout;
  std::uint64_t table = pe + 4 + kFileHeaderBytes + *optionalSize;
  std::size_t n = std::min<std::size_t>(*count, kMaxSectionHeaders);
  for (std::size_t i = 0; i < n; ++i) {
    std::uint64_t at = table + kSectionHeaderBytes * i;
    auto header = r.slice(at, kSectionHeaderBytes);
    if (!header) break;
    Section s{*r.u32(at + 8), *r.u32(at + 12), *r.u32(at + 16), *r.u32(at + 20)};
    layout.sections.push_back(s);
    static constexpr std::uint8_t kName[6] = {'.', 'r', 's', 'r', 'c', 0};
    if (!layout.resources && std::equal(kName, kName + 6, header->begin())) layout.resources = s;
  }
  return layout;
}

// File offset of the data at `rva`, through the section whose address range contains it.
std::optional<std::uint64_t> mapRva(const PeLayout& layout, std::uint32_t rva) {
  for (const Section& s : layout.sections) {
    std::uint64_t extent = std::max(s.virtualSize, s.rawSize);
    if (rva >= s.virtualAddress && rva - s.virtualAddress < extent)
      return std::uint64_t(s.rawPointer) + (rva - s.virtualAddress);
  }
  return std::nullopt;
}

struct DirEntry {
  std::uint32_t nameOrId = 0, offset = 0;
};

// The number of entries the directory at `pos` declares, cut to those the file holds in full.
std::uint32_t directoryEntryCount(const ByteReader& r, std::uint64_t pos) {
  auto named = r.u16(pos + 12), ids = r.u16(pos + 14);
  if (!named || !ids || !r.has(pos, kDirectoryBytes)) return 0;
  const std::uint64_t room = (r.size() - pos - kDirectoryBytes) / kDirectoryEntryBytes;
  return std::uint32_t(std::min<std::uint64_t>(std::uint64_t(*named) + *ids, room));
}

DirEntry directoryEntry(const ByteReader& r, std::uint64_t pos, std::uint32_t m) {
  const std::uint64_t at = pos + kDirectoryBytes + kDirectoryEntryBytes * std::uint64_t(m);
  return {*r.u32(at), *r.u32(at + 4)};
}

// The entries of the resource directory at `pos` that the file holds (at most named + id entries).
std::vector<DirEntry> readDirectory(const ByteReader& r, std::uint64_t pos) {
  const std::uint32_t n = directoryEntryCount(r, pos);
  std::vector<DirEntry> entries;
  entries.reserve(n);
  for (std::uint32_t m = 0; m < n; ++m) entries.push_back(directoryEntry(r, pos, m));
  return entries;
}

// The entries of the root's first branch of resource type `type`, or nothing.
std::vector<DirEntry> typeDirectory(const ByteReader& r, const Section& rsrc, std::uint32_t type) {
  const std::uint64_t root = rsrc.rawPointer;
  const std::uint32_t n = directoryEntryCount(r, root);
  for (std::uint32_t m = 0; m < n; ++m) {
    const DirEntry entry = directoryEntry(r, root, m);
    if (entry.nameOrId != type) continue;
    return readDirectory(r, root + (entry.offset & ~kSubdirectoryBit));
  }
  return {};
}

// The icon directory's entries (the type-3 branch of the root), or nothing.
std::vector<DirEntry> iconDirectory(const ByteReader& r, const Section& rsrc) {
  return typeDirectory(r, rsrc, kIconResourceType);
}

struct DataEntry {
  std::uint32_t rva = 0, size = 0;
};

// The data entry of an image's first language. The tree has a fixed depth: an image entry must
// point to a directory and that directory's first entry to data, so a loop in the tree ends here.
std::optional<DataEntry> firstLanguageData(const ByteReader& r, const Section& rsrc,
                                           const DirEntry& image) {
  if (!(image.offset & kSubdirectoryBit)) return std::nullopt;
  std::uint64_t root = rsrc.rawPointer;
  std::uint64_t languages = root + (image.offset & ~kSubdirectoryBit);
  auto named = r.u16(languages + 12), ids = r.u16(languages + 14);
  if (!named || !ids || std::uint32_t(*named) + *ids == 0) return std::nullopt;
  auto first = r.u32(languages + kDirectoryBytes + 4);
  if (!first || (*first & kSubdirectoryBit)) return std::nullopt;
  std::uint64_t data = root + *first;
  auto rva = r.u32(data), size = r.u32(data + 4);
  if (!rva || !size) return std::nullopt;
  return DataEntry{*rva, *size};
}

}  // namespace

bool CheckIconImage(std::span<const std::uint8_t> file, std::uint64_t offset, std::uint64_t size) {
  ByteReader r(file);
  auto block = r.slice(offset, size);
  if (!block) return false;
  if (auto png = ReadPngBlockInfo(*block)) return png->width <= 256 && png->height <= 256;
  if (block->size() < kBitmapHeaderBytes) return false;
  ByteReader h(*block);
  const std::int32_t width = *h.i32(4), height = *h.i32(8);
  switch (*h.u16(14)) {
    case 0:
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: break;
    default: return false;
  }
  return width <= 256 && height <= 512;
}

std::optional<bool> CheckIconImage(const std::string& path, std::uint64_t offset,
                                   std::uint64_t size) {
  auto bytes = readWholeFile(path);
  if (!bytes) return std::nullopt;
  return CheckIconImage(*bytes, offset, size);
}

void IconResourceScanner::clear() {
  IconOffsets.clear();
  IconSizes.clear();
  IconIds.clear();
  IconRejected.clear();
  relocations_.clear();
  headersAtLfanew_ = false;
}

ScanStatus IconResourceScanner::ScanIconResources(std::span<const std::uint8_t> file) {
  clear();
  ByteReader r(file);
  auto pe = locatePeHeader(r, true);
  if (!pe) return ScanStatus::NoSignature;
  const auto lfanew = r.u32(kDosLfanewOffset);
  headersAtLfanew_ = lfanew && *lfanew == *pe;
  PeLayout layout = readSections(r, *pe);
  if (!layout.resources) return ScanStatus::Ok;
  const Section& rsrc = *layout.resources;
  const std::vector<DirEntry> images = iconDirectory(r, rsrc);

  // Where the second lookup finds each directory entry's data, noted on this one walk.
  std::vector<Relocation> byEntry;
  byEntry.reserve(images.size());
  std::vector<std::size_t> entryOf;  // the directory entry of each image kept
  bool ascending = true;             // ids strictly ascending: each id's first entry is its own
  for (std::size_t m = 0; m < images.size(); ++m) {
    const DirEntry& image = images[m];
    if (m > 0 && image.nameOrId <= images[m - 1].nameOrId) ascending = false;
    auto data = firstLanguageData(r, rsrc, image);
    auto mapped = data ? mapRva(layout, data->rva) : std::nullopt;
    Relocation rel;
    if (mapped && *mapped <= 0xFFFFFFFFu) rel = {true, std::uint32_t(*mapped), data->size};
    byEntry.push_back(rel);
    if (!mapped || IconOffsets.size() == kMaxExecutableIcons) continue;
    // As found through the resource section; an address in another section is put right by
    // the second lookup when the check rejects what lies here.
    std::uint32_t offset = data->rva - rsrc.virtualAddress + rsrc.rawPointer;
    if (offset == 0) continue;
    IconOffsets.push_back(offset);
    IconSizes.push_back(data->size);
    IconIds.push_back(image.nameOrId);
    IconRejected.push_back(false);
    entryOf.push_back(m);
  }

  relocations_.resize(found());
  if (ascending) {
    for (std::size_t j = 0; j < found(); ++j) relocations_[j] = byEntry[entryOf[j]];
    return ScanStatus::Ok;
  }
  std::unordered_map<std::uint32_t, std::size_t> firstEntry;  // first entry of every id
  firstEntry.reserve(images.size());
  for (std::size_t m = 0; m < images.size(); ++m) firstEntry.emplace(images[m].nameOrId, m);
  for (std::size_t j = 0; j < found(); ++j) relocations_[j] = byEntry[firstEntry.at(IconIds[j])];
  return ScanStatus::Ok;
}

ScanStatus IconResourceScanner::ScanIconResources(const std::string& path) {
  auto bytes = readWholeFile(path);
  if (!bytes) {
    clear();
    return ScanStatus::CannotOpen;
  }
  return ScanIconResources(*bytes);
}

void IconResourceScanner::RelocateIconResources() {
  if (!headersAtLfanew_) return;
  for (std::size_t j = 0; j < found() && j < relocations_.size(); ++j) {
    if (!IconRejected[j] || !relocations_[j].found) continue;
    IconOffsets[j] = relocations_[j].offset;
    IconSizes[j] = relocations_[j].size;
    IconRejected[j] = false;
  }
}

void IconResourceScanner::CheckAll(std::span<const std::uint8_t> file) {
  for (std::size_t j = 0; j < found(); ++j)
    IconRejected[j] = !CheckIconImage(file, IconOffsets[j], IconSizes[j]);
}

std::vector<ModuleResource> FindModuleResources(std::span<const std::uint8_t> file,
                                                std::uint32_t type, std::size_t limit) {
  std::vector<ModuleResource> found;
  ByteReader r(file);
  auto pe = locatePeHeader(r, true);
  if (!pe) return found;
  const PeLayout layout = readSections(r, *pe);
  if (!layout.resources) return found;
  const Section& rsrc = *layout.resources;
  for (const DirEntry& entry : typeDirectory(r, rsrc, type)) {
    if (found.size() == limit) break;
    auto data = firstLanguageData(r, rsrc, entry);
    auto mapped = data ? mapRva(layout, data->rva) : std::nullopt;
    if (mapped) found.push_back({entry.nameOrId, *mapped, data->size});
  }
  return found;
}

std::vector<ExecutableIcon> FindExecutableIcons(std::span<const std::uint8_t> file,
                                                ScanStatus* status) {
  IconResourceScanner scan;
  ScanStatus s = scan.ScanIconResources(file);
  if (status) *status = s;
  std::vector<ExecutableIcon> icons;
  if (s != ScanStatus::Ok) return icons;
  scan.CheckAll(file);
  scan.RelocateIconResources();
  scan.CheckAll(file);
  for (std::size_t j = 0; j < scan.found(); ++j)
    if (!scan.IconRejected[j]) icons.push_back({scan.IconOffsets[j], scan.IconSizes[j]});
  return icons;
}

}  // namespace quorlen
