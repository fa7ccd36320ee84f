// quorlen-cli thumbnail [-s SIZE] IN OUT.png: the picture a file manager shows for an icon, a
// cursor, an animated cursor or a Windows program or library.

#include <iostream>
#include <new>
#include <stdexcept>

#include "cli/cli_util.h"
#include "cli/command.h"
#include "cli/run_limits.h"
#include "iconfile/thumbnail.h"
#include "platform/file_io.h"
#include "platform/png_codec.h"

namespace quorlen::cli {
namespace {

constexpr int kDefaultSize = 128;
constexpr int kMaxSize = 4096;
// Larger inputs are refused. A module is mapped, not read, and only its headers, resource
// directories and the images of one group are looked at, so large installers still get theirs.
constexpr std::uint64_t kMaxThumbnailInputBytes = 1ull << 30;
// Memory the command may use besides the mapped input: room for decoding the largest image an
// icon block may hold (32 megapixels) a few times over.
constexpr std::uint64_t kThumbnailMemoryBytes = 1ull << 30;
constexpr unsigned kThumbnailSeconds = 10;

std::string failureText(const ThumbnailResult& r) {
  switch (r.error) {
    case ThumbnailError::NotRecognised:
      return "is not an icon, cursor, animated cursor or Windows program";
    case ThumbnailError::NoIcon: return "holds no icon";
    case ThumbnailError::Unreadable: return "holds no icon that can be read";
    case ThumbnailError::BadAnimation: break;
    case ThumbnailError::None: return "";
  }
  switch (r.aniError) {
    case AniError::NoHeader: return "is not a readable animated cursor: it has no header";
    case AniError::NoFrames: return "is not a readable animated cursor: it has no frames";
    case AniError::TooManyFrames:
      return "is not a readable animated cursor: it has too many frames";
    case AniError::TooManySteps: return "is not a readable animated cursor: it has too many steps";
    case AniError::StepOutOfRange:
      return "is not a readable animated cursor: a step shows a frame it does not have";
    case AniError::NotAni:
    case AniError::None: break;
  }
  return "is not a readable animated cursor";
}

int runThumbnail(const std::vector<std::string>& args) {
  int size = kDefaultSize;
  std::vector<std::string> files;
  ArgScanner a(args);
  std::string value;
  while (a.next()) {
    if (!a.isOption()) {
      files.push_back(a.word());
    } else if (a.word() == "-s" || a.word() == "--size") {
      std::optional<int> v;
      if (!a.value(value) || !(v = parseInt(value)) || *v < 1 || *v > kMaxSize)
        return usageError("thumbnail", "-s takes a size from 1 to " + std::to_string(kMaxSize));
      size = *v;
    } else {
      return usageError("thumbnail", "unknown option '" + a.word() + "'");
    }
  }
  if (files.size() != 2) return usageError("thumbnail", "expects IN and OUT.png");
  const std::string& in = files[0];
  const std::string& out = files[1];

  std::uint64_t inputBytes = 0;
  if (std::string reason = unreadableInputReason(in, kMaxThumbnailInputBytes, &inputBytes);
      !reason.empty()) {
    std::cerr << "quorlen-cli: cannot read '" << in << "': " << reason << "\n";
    return kExitFailure;
  }
  LimitMemory(kThumbnailMemoryBytes + inputBytes);
  LimitTime(kThumbnailSeconds, "quorlen-cli: '" + in + "': no thumbnail within " +
                                   std::to_string(kThumbnailSeconds) + " seconds");
  std::vector<std::uint8_t> png;
  try {
    const auto file = MappedFile::open(in, kMaxThumbnailInputBytes);
    if (!file) {
      CancelTimeLimit();
      std::cerr << "quorlen-cli: cannot read '" << in << "'\n";
      return kExitFailure;
    }
    const ThumbnailResult thumb = MakeThumbnail(file->bytes(), size);
    if (thumb.error != ThumbnailError::None) {
      CancelTimeLimit();
      std::cerr << "quorlen-cli: '" << in << "' " << failureText(thumb) << "\n";
      return kExitFailure;
    }
    png = encodePngRgba(thumb.picture);
  } catch (const std::bad_alloc&) {
    png.clear();
  } catch (const std::length_error&) {
    png.clear();
  }
  // Writing is quick and must not be cut off half-way (it goes through a temporary file).
  CancelTimeLimit();
  if (png.empty()) {
    std::cerr << "quorlen-cli: '" << in << "': not enough memory for its thumbnail\n";
    return kExitFailure;
  }
  // A thumbnail is a file manager's cache entry: no flush to the disk before the rename.
  if (!writeFileAtomic(out, png, /*durable=*/false)) {
    std::cerr << "quorlen-cli: " << cannotWrite(out) << "\n";
    return kExitFailure;
  }
  return kExitOk;
}

const Registrar reg(
    {"thumbnail", "write the picture a file manager shows for an icon, cursor or program",
     "Usage: quorlen-cli thumbnail [OPTIONS] IN OUT.png\n"
     "\n"
     "Writes a thumbnail of IN as a PNG picture with an alpha channel, for file managers\n"
     "(the installed thumbnailer entry runs this command). IN may be an icon file, a\n"
     "cursor, an animated cursor (.ani) or a Windows program or library (.exe, .dll, ...);\n"
     "its kind is told from its content, not its name.\n"
     "\n"
     "The image shown is the one that draws best at SIZE: the smallest image whose larger\n"
     "side is at least SIZE, else the largest; of images of the same size the one with\n"
     "the most colours. A program or library shows its first icon (the one Windows shows\n"
     "for it), an animated cursor the frame of its first step. The image keeps its\n"
     "transparency; a larger image is shrunk to fit SIZE x SIZE keeping its proportions,\n"
     "a smaller one is doubled when it is at most half of SIZE, and never enlarged more.\n"
     "\n"
     "OUT.png is replaced when it exists (a read-only file is kept). The command reads\n"
     "inputs of at most 1 GiB, uses at most 1 GiB of memory besides the input, and gives\n"
     "up after 10 seconds.\n"
     "\n"
     "Options:\n"
     "  -s, --size SIZE          the size in pixels, 1 to 4096 (default 128)\n"
     "\n"
     "Exit status: 0 when the thumbnail was written, 1 when IN holds no icon that can be\n"
     "read, could not be read in time or memory, or OUT could not be written, 2 for a\n"
     "usage error.\n",
     runThumbnail});

}  // namespace
}  // namespace quorlen::cli
