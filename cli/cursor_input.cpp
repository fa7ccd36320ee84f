/*
 * Turns an input path and its bytes into a cursor for the commands: cursorFileKindOf picks the
 * reader, readInputFile loads the whole file within kMaxInputFileBytes, and cursorFromBytes runs
 * the chosen reader. Each failure clears the progress line and prints one message naming the file.
 * loadPictureOrXcursor adds X cursor files to the pictures loadFittedPicture already reads.
 */
#include "cli/cursor_input.h"

#include <cstdio>
#include <iostream>

#include "cli/cli_util.h"
#include "editor/fit_picture.h"
#include "iconfile/icon_export.h"
#include "iconfile/splitter.h"
#include "messages/messages.h"
#include "platform/file_io.h"
#include "platform/fitted_load.h"

namespace quorlen::cli {

CursorFileKind cursorFileKindOf(const std::string& path, std::span<const std::uint8_t> bytes) {
  const std::string ext = toLowerAscii(extensionOf(path));
  // The order decides between names and content: a file named .ani is read as an animated cursor
  // whatever its bytes, while an X cursor file named .ico or .cur is still read as an X cursor.
  if (IsAniFile(bytes) || ext == ".ani") return CursorFileKind::Ani;
  if (IsXcursorFile(bytes)) return CursorFileKind::Xcursor;
  if (HasIconFileHeader(bytes) || ext == ".ico" || ext == ".cur") return CursorFileKind::IconFile;
  return CursorFileKind::Other;
}

bool readInputFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
  std::string reason = unreadableInputReason(path, kMaxInputFileBytes);
  std::optional<std::vector<std::uint8_t>> read;
  // When the file passes the checks but reading it fails, the message has no reason after the
  // path.
  if (reason.empty() && (read = readWholeFile(path))) {
    bytes = std::move(*read);
    return true;
  }
  clearProgressLine();
  std::cerr << "quorlen-cli: cannot read '" << path << "'" << (reason.empty() ? "" : ": " + reason)
            << "\n";
  return false;
}

bool cursorFromBytes(const std::string& path, std::span<const std::uint8_t> bytes,
                     CursorAnimation& out) {
  std::string reason;
  switch (cursorFileKindOf(path, bytes)) {
    case CursorFileKind::Ani: {
      const AniCursorResult ani = ReadAniCursor(bytes);
      if (ani.cursor) {
        out = CursorFromAni(bytes, *ani.cursor);
        return true;
      }
      reason = messages::aniProblem(ani);
      break;
    }
    case CursorFileKind::Xcursor: {
      const XcursorReadResult x = ReadXcursor(bytes);
      if (x.file) {
        out = CursorFromXcursor(*x.file);
        return true;
      }
      reason = messages::xcursorError(x);
      break;
    }
    case CursorFileKind::IconFile:
      out = CursorFromIconFile(bytes);
      // An icon file that yields no frame is refused here rather than returned as an empty cursor.
      if (!out.frames.empty()) return true;
      reason = "the file holds no image";
      break;
    case CursorFileKind::Other:
      reason = "the file is not a cursor, an animated cursor or an X cursor file";
      break;
  }
  clearProgressLine();
  std::cerr << "quorlen-cli: cannot read '" << path << "': " << reason << "\n";
  return false;
}

LoadedPicture loadPictureOrXcursor(const std::string& path, int frame,
                                   std::optional<Point>& hotspot) {
  // Only the first four bytes are read to tell an X cursor file; a shorter file, one that cannot
  // be opened or one over the size limit goes to loadFittedPicture.
  std::uint8_t head[4] = {};
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (n == sizeof head && IsXcursorFile(head) &&
        unreadableInputReason(path, kMaxInputFileBytes).empty()) {
      LoadedPicture picture;
      auto bytes = readWholeFile(path);
      const XcursorReadResult x = bytes ? ReadXcursor(*bytes) : XcursorReadResult{};
      if (!x.file) {
        picture.error = PictureLoadError::Undecodable;
        picture.reason = PictureReason::Damaged;
        picture.detail = bytes ? messages::xcursorError(x) : "the file cannot be read";
        return picture;
      }
      // Picks the image with the greatest nominal size; on ties the earliest is kept.
      const XcursorImage* best = &x.file->images.front();
      for (const XcursorImage& image : x.file->images)
        if (image.nominalSize > best->nominalSize) best = &image;
      const Icon icon = IconFromXcursorImage(*best);
      picture.bitmap = IconRgba(icon, 32);
      // The hot spot is clamped into the image: xhot 40 in a 32-pixel-wide image gives 31. A hot
      // spot the caller already set is kept.
      if (!hotspot)
        hotspot = Point{int(std::min(best->xhot, best->width - 1)),
                        int(std::min(best->yhot, best->height - 1))};
      return picture;
    }
  }
  return loadFittedPicture(path, frame, kMaxIconSide);
}

}  // namespace quorlen::cli
