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
#include <span>
#include <string>
#include <vector>

namespace quorlen {

constexpr std::size_t kMaxExecutableIcons = 1000;   // images held per scan
constexpr std::size_t kMaxSectionHeaders = 250;     // section headers looked at
constexpr std::uint32_t kMinIconImageBytes = 200;   // smaller images are passed over
constexpr std::size_t kSignatureSearchBytes = 3600; // where a misplaced PE signature is looked for

enum class ScanStatus {
  Ok,           // the headers were found; the module may still hold no icons
  NoSignature,  // no PE signature at e_lfanew nor in the first 3600 bytes
};

// True when the `size` bytes at `offset` of `file` lie inside the file and look like an icon
// image: a bitmap header whose bit count is 0, 1, 4, 8, 16, 24 or 32, width at most 256 and height
// (colour and mask rows) at most 512, or a PNG stream whose IHDR is valid and at most 256 x 256.
// A block too short to hold those header fields is rejected.
bool CheckIconImage(std::span<const std::uint8_t> file, std::uint64_t offset, std::uint64_t size);
// The same on a file: "Can not open file " + path through ui() and false when it cannot be read.
bool CheckIconImage(const std::string& path, std::uint64_t offset, std::uint64_t size);

// The tables of one scan, parallel and at most kMaxExecutableIcons long.
struct IconResourceScanner {
  std::vector<std::uint32_t> IconOffsets;  // file offset of each image's data
  std::vector<std::uint32_t> IconSizes;    // its size in bytes
  std::vector<std::uint32_t> IconIds;      // the name-or-id field of its entry in the icon directory
  std::vector<bool> IconRejected;          // set when the image failed CheckIconImage

  std::size_t found() const { return IconOffsets.size(); }

  // Empties the tables and fills them from `file`. Images smaller than kMinIconImageBytes, at
  // file offset 0, or whose data address lies inside no section are passed over.
  ScanStatus ScanIconResources(std::span<const std::uint8_t> file);
  // The same on a file; shows "Can not open file " + path or "There is no icon in this file!"
  // through ui() and returns false on those failures.
  bool ScanIconResources(const std::string& path);

  // Looks up every rejected image again by its resource id (IconIds), in its first language, and
  // maps the data's address through the section that contains it; where that succeeds, replaces
  // its offset and size and clears its mark. Nothing changes when the module's headers cannot be
  // read at e_lfanew (as a module loader would refuse it).
  void RelocateIconResources(std::span<const std::uint8_t> file);
  void RelocateIconResources(const std::string& path);

  // Sets IconRejected for every image from CheckIconImage.
  void CheckAll(std::span<const std::uint8_t> file);
};

// One image block of a module: where it lies in the file.
struct ExecutableIcon {
  std::uint32_t offset = 0, size = 0;
};
// Scan, check, second lookup, second check: the accepted images in directory order.
// `status` (optional) receives the scan's outcome.
std::vector<ExecutableIcon> FindExecutableIcons(std::span<const std::uint8_t> file,
                                                ScanStatus* status = nullptr);

}  // namespace quorlen
