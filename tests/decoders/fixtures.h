#pragma once
// Picture files for the decoder tests, made in code: real files written with libjpeg and
// giflib, and crafted ones built byte by byte for the traps a decoder must survive.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorlen::test {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

void writeBytes(const std::string& path, const Bytes& bytes);

enum class JpegKind { Grey, Rgb, Cmyk, Ycck, Progressive };
// w x h picture: left half colour A, right half colour B (RGB triples; greyscale files use the
// red component as grey; CMYK and YCCK files are written inverted with an Adobe marker, as Adobe
// does).
Bytes makeJpeg(JpegKind kind, int w, int h, std::uint32_t rgbA = 0xFF0000,
               std::uint32_t rgbB = 0x0000FF, int quality = 95);

struct GifFrameSpec {
  int left = 0, top = 0, width = 1, height = 1;
  std::vector<std::uint32_t> palette;  // RGB triples; empty: no local colour table
  std::vector<std::uint8_t> pixels;    // width * height indices
  bool interlaced = false;
  int transparentIndex = -1;  // graphic control extension when >= 0
  int disposal = 0;           // 0/1 keep, 2 clear to background, 3 restore previous
};
// A GIF written with giflib's encoder.
Bytes makeGif(int screenW, int screenH, const std::vector<std::uint32_t>& globalPalette,
              const std::vector<GifFrameSpec>& frames);
// A GIF built by hand (uncompressed LZW: a clear code before every 250 codes), so indices
// beyond the colour table and missing tables can be written as they stand.
Bytes craftGif(int screenW, int screenH, const std::vector<std::uint32_t>& globalPalette,
               const std::vector<GifFrameSpec>& frames, bool trailer = true);

// A placeable metafile of `frameW` x `frameH` units at `inch` units per inch, whose window
// covers the frame, with a red rectangle (black pen) from (l, t) to (r, b).
Bytes makeWmf(int frameW, int frameH, int inch, int l, int t, int r, int b);
// The same records without the placeable header.
Bytes makePlainWmf(int frameW, int frameH, int l, int t, int r, int b);

}  // namespace quorlen::test
