#pragma once
// Reading cursors for the commands: cursor and icon files, animated cursors and X cursor files,
// each refused with a message that names the file and says what is wrong with it.
#include <span>
#include <string>

#include <cstdint>
#include <optional>
#include <vector>

#include "iconfile/cursor_animation.h"
#include "platform/picture_convert.h"

namespace quorlen::cli {

enum class CursorFileKind { Other, IconFile, Ani, Xcursor };

// An animated cursor (by its bytes, or by the name .ani), an X cursor file (by its bytes), an
// icon or cursor file (by its bytes, or by the name .ico or .cur), or another file.
CursorFileKind cursorFileKindOf(const std::string& path, std::span<const std::uint8_t> bytes);

// The whole of the input file `path` (a regular file within the input size limit). False after
// printing "quorlen-cli: cannot read 'PATH'" with the reason.
bool readInputFile(const std::string& path, std::vector<std::uint8_t>& bytes);

// `bytes`, the contents of `path`, as a cursor. False after printing
// "quorlen-cli: cannot read 'PATH': REASON".
bool cursorFromBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                     CursorAnimation& out);

// The picture loadFittedPicture gives, or for an X cursor file the largest image of its first
// frame as a 32-bit picture with alpha; `hotspot`, when empty, then receives its hot spot.
LoadedPicture loadPictureOrXcursor(const std::string& path, int frame,
                                   std::optional<Point>& hotspot);

}  // namespace quorlen::cli
