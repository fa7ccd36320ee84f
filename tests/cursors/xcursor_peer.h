#pragma once
// libXcursor as an outside reader of the X cursor files quorlen-cli writes. Its X headers stay
// in xcursor_peer.cpp: their macros (None, Bool, ...) clash with ordinary C++ names.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorlen::test {

struct PeerXImage {
  unsigned size = 0, width = 0, height = 0, xhot = 0, yhot = 0, delay = 0;
  std::vector<std::uint32_t> pixels;  // ARGB, premultiplied
};

// XcursorFilenameLoadAllImages: every image of the file, in its order; empty when it fails.
std::vector<PeerXImage> peerLoadAllImages(const std::string& file);
// XcursorLibraryLoadImages: the images of cursor `name` of `theme` nearest to `size`, found
// along $XCURSOR_PATH; nothing when it is not found.
std::optional<std::vector<PeerXImage>> peerLibraryLoadImages(const std::string& name,
                                                             const std::string& theme, int size);

}  // namespace quorlen::test
