#pragma once
// Loading an icon file for display, like LoadImage(IMAGE_ICON, 0, 0, LR_LOADFROMFILE).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/icon.h"

namespace quorlen {

// Reads an ICO or CUR file (the type field is not checked): takes the size of the first
// directory entry and, among the entries of that size, the one of the greatest depth; decodes
// its block in DIB form (1/4/8/16/24/32 bits, colour rows then AND rows) or PNG form (PNG
// signature). Every offset and size is checked against the real file size.
std::optional<Icon> loadIconBytes(std::span<const std::uint8_t> bytes);
std::optional<Icon> loadIconFile(const std::string& path);

// Decodes one image block (DIB with double-height header, or PNG) into an Icon. A 1-bit image
// becomes a monochrome icon (XOR bit 1 where the colour is white); a PNG's alpha 0 becomes an AND
// bit 1; a DIB block without AND rows is opaque.
std::optional<Icon> decodeIconImage(std::span<const std::uint8_t> block);

}  // namespace quorlen
