/*
 * Wraps two libXcursor loaders for tests. Each hands the library's image set to copyOut, which
 * copies every image's size, dimensions, hotspot, delay and width × height pixel words into plain
 * PeerXImage values. It then destroys the set, so callers hold nothing owned by libXcursor.
 */
#include "tests/cursors/xcursor_peer.h"

#include <X11/Xcursor/Xcursor.h>

namespace quorlen::test {
namespace {

std::vector<PeerXImage> copyOut(XcursorImages* images) {
  std::vector<PeerXImage> out;
  for (int i = 0; i < images->nimage; ++i) {
    const XcursorImage* x = images->images[i];
    out.push_back({x->size, x->width, x->height, x->xhot, x->yhot, x->delay,
                   std::vector<std::uint32_t>(x->pixels, x->pixels + x->width * x->height)});
  }
  // The set is destroyed only after every pixel run has been copied into `out`, because the copies
  // read straight from its buffers.
  XcursorImagesDestroy(images);
  return out;
}

}  // namespace

std::vector<PeerXImage> peerLoadAllImages(const std::string& file) {
  XcursorImages* images = XcursorFilenameLoadAllImages(file.c_str());
  // A failed file load gives an empty vector, while the library lookup below reports failure as
  // nullopt instead.
  return images ? copyOut(images) : std::vector<PeerXImage>{};
}

std::optional<std::vector<PeerXImage>> peerLibraryLoadImages(const std::string& name,
                                                             const std::string& theme, int size) {
  XcursorImages* images = XcursorLibraryLoadImages(name.c_str(), theme.c_str(), size);
  if (!images) return std::nullopt;
  return copyOut(images);
}

}  // namespace quorlen::test
