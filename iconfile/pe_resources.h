#pragma once
// Finding the icon images (RT_ICON resources) of a Windows executable module, read as a plain file.
//
// The scan walks the PE headers and the resource tree itself: the section table is found behind
// the optional header through the file header's SizeOfOptionalHeader (PE32 and PE32+ alike), the
// resource tree is walked to its fixed depth of three levels (type, name, language) and only the
// first language of every image is taken. Every image is then checked; a rejected one is looked up
// a second time by its own resource id and mapped through the section that contains its data.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorlen {

// Images held per scan: as many as an icon file's directory can list (its count is 16 bits),
// so every image of a module can be split and saved again in one icon file.
constexpr std::size_t kMaxExecutableIcons = 65535;
constexpr std::size_t kMaxSectionHeaders = 250;      // section headers looked at
constexpr std::size_t kSignatureSearchBytes = 3600;  // where a misplaced PE signature is looked for

enum class ScanStatus {
  Ok,           // the headers were found; the module may still hold no icons
  NoSignature,  // no PE signature at e_lfanew nor in the first 3600 bytes
  CannotOpen,   // the file could not be read
};

// True when the `size` bytes at `offset` of `file` lie inside the file and look like an icon
// image: a whole 40-byte bitmap header whose bit count is 0, 1, 4, 8, 16, 24 or 32, width at most
// 256 and height (colour and mask rows) at most 512, or a PNG stream whose IHDR is valid and at
// most 256 x 256. Small images count like any other (a 16 x 16 monochrome image is 176 bytes).
bool CheckIconImage(std::span<const std::uint8_t> file, std::uint64_t offset, std::uint64_t size);
// The same on a file; empty when the file cannot be read.
std::optional<bool> CheckIconImage(const std::string& path, std::uint64_t offset,
                                   std::uint64_t size);

// The tables of one scan, parallel and at most kMaxExecutableIcons long.
struct IconResourceScanner {
  std::vector<std::uint32_t> IconOffsets;  // file offset of each image's data
  std::vector<std::uint32_t> IconSizes;    // its size in bytes
  std::vector<std::uint32_t> IconIds;  // the name-or-id field of its entry in the icon directory
  std::vector<bool> IconRejected;      // set when the image failed CheckIconImage

  std::size_t found() const { return IconOffsets.size(); }

  // Empties the tables and fills them from `file`, walking the headers and the resource tree
  // once: images at file offset 0 or whose data address lies inside no section are passed over.
  // The same walk notes where the second lookup would find each image (below), so that lookup
  // reads no header or directory again.
  ScanStatus ScanIconResources(std::span<const std::uint8_t> file);
  // The same on a file; CannotOpen (and empty tables) when it cannot be read.
  ScanStatus ScanIconResources(const std::string& path);

  // The second lookup, from what the last scan noted: every rejected image is looked up again by
  // its resource id (the first icon directory entry with that id), in its first language, with
  // the data's address mapped through the section that contains it; where that succeeds, its
  // offset and size are replaced and its mark cleared. Nothing changes when the module's headers
  // were not at e_lfanew (a module loader would refuse such a file).
  void RelocateIconResources();

  // Sets IconRejected for every image from CheckIconImage.
  void CheckAll(std::span<const std::uint8_t> file);

 private:
  void clear();
  // Where the second lookup finds each image: offset and size, or nothing (parallel to IconIds).
  struct Relocation {
    bool found = false;
    std::uint32_t offset = 0, size = 0;
  };
  std::vector<Relocation> relocations_;
  bool headersAtLfanew_ = false;
};

// One resource of a module in its first language: the name-or-id field of its entry in the type's
// directory (bit 31 set for a name) and where its data lie in the file, the data's address mapped
// through the section that contains it (the offset is not checked against the file's size).
struct ModuleResource {
  std::uint32_t nameOrId = 0;
  std::uint64_t offset = 0;
  std::uint32_t size = 0;
};
// The resources of type `type` (3 icon images, 14 icon groups, ...) in directory order, at most
// `limit` of them, walking the headers and the resource tree as ScanIconResources does; those
// whose data lie in no section are left out. Empty when the module has no resources of the type.
std::vector<ModuleResource> FindModuleResources(std::span<const std::uint8_t> file,
                                                std::uint32_t type, std::size_t limit);

// One image block of a module: where it lies in the file.
struct ExecutableIcon {
  std::uint32_t offset = 0, size = 0;
};
// Scan, check, second lookup, second check: the accepted images in directory order.
// `status` (optional) receives the scan's outcome.
std::vector<ExecutableIcon> FindExecutableIcons(std::span<const std::uint8_t> file,
                                                ScanStatus* status = nullptr);

}  // namespace quorlen
