#pragma once
// The multi-image writer behind "Save all in one" and `quorlen-cli join`.
#include <string>
#include <vector>

namespace quorlen {

struct CollectionResult {
  bool ok = false;
  std::string failedPath;
  bool targetFailed = false;
  // Set with targetFailed when the listed files hold more images than one icon file may
  // (kMaxIconDirectoryEntries, the most the splitter and the loader read back).
  bool tooManyImages = false;
};

// Writes every image of every listed file, in order, into one icon file at `target`, through a
// temporary file renamed over the target only when every image was written (the previous target
// stays untouched on failure). failedPath names the listed file that could not be read (or the
// target when it could not be created: targetFailed). Shows no message itself.
//
// Each entry is copied from its listed file except the block offset, which becomes the block's
// place in the new file (and, for a cursor file, the hot spot, which becomes the image's planes
// and bit count); blocks follow the entries in list order. A listed file's directory is
// read like the splitter reads it, so an entry whose block lies past the end is left out and a
// block cut short by the end of its file is copied (and sized) as far as it goes.
CollectionResult WriteIconCollection(const std::vector<std::string>& files,
                                     const std::string& target);

}  // namespace quorlen
