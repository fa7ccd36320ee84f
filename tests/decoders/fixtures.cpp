/*
 * Builds test files in memory and on disk. It makes a JPEG of two flat colour halves with libjpeg,
 * and GIFs in two ways: through giflib's encoder, or byte by byte with one literal LZW code per
 * pixel so that odd files, such as ones without a trailer, can be made. It also makes WMF
 * metafiles with or without a placeable header, and provides a self-removing temporary directory
 * and a file writer. The GIF builders share the little-endian and palette helpers, and both WMF
 * makers share wmfBody, which draws one filled rectangle.
 */
#include "tests/decoders/fixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>

namespace quorlen::test {

TempDir::TempDir() {
  std::random_device rd;
  // Two random_device draws make the directory name unlikely to clash between concurrent test
  // runs.
  dir_ = std::filesystem::temp_directory_path() /
         ("quorlen-decoders-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(dir_, ec);
}

void writeBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // The stream state is checked after the write, so a failed open or a short write throws.
  if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes makeJpeg(JpegKind kind, int w, int h, std::uint32_t rgbA, std::uint32_t rgbB, int quality) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* mem = nullptr;
  unsigned long memSize = 0;
  // jpeg_mem_dest grows its own buffer; after finishing, mem and memSize hold the whole file,
  // which is copied out and then released with std::free.
  jpeg_mem_dest(&c, &mem, &memSize);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  int comps = 3;
  if (kind == JpegKind::Grey) {
    c.input_components = comps = 1;
    c.in_color_space = JCS_GRAYSCALE;
  } else if (kind == JpegKind::Cmyk || kind == JpegKind::Ycck) {
    c.input_components = comps = 4;
    c.in_color_space = JCS_CMYK;
  } else {
    // Every kind other than Grey, Cmyk and Ycck, including Progressive, is fed as three-component
    // RGB.
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
  }
  // jpeg_set_defaults picks the stored colour space from in_color_space, so the YCCK override and
  // the progressive script must come after it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (kind == JpegKind::Ycck) jpeg_set_colorspace(&c, JCS_YCCK);
  if (kind == JpegKind::Progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  // One row is built once and written for every scanline: the left w / 2 columns take rgbA and the
  // rest rgbB, so w = 5 gives two rgbA pixels then three rgbB.
  std::vector<unsigned char> row(std::size_t(w) * std::size_t(comps));
  for (int x = 0; x < w; ++x) {
    std::uint32_t v = x < w / 2 ? rgbA : rgbB;
    int r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
    unsigned char* p = &row[std::size_t(x) * std::size_t(comps)];
    if (comps == 1) {
      p[0] = static_cast<unsigned char>(r);
    } else if (comps == 3) {
      p[0] = static_cast<unsigned char>(r);
      p[1] = static_cast<unsigned char>(g);
      p[2] = static_cast<unsigned char>(b);
    } else {
      // Ink amounts with full black generation, stored inverted (Adobe convention).
      int k = 255 - std::max({r, g, b});
      // Pure red 0xFF0000 gives k = 0, cc = 0, mm = 255, yy = 255, stored as 255, 0, 0, 255; for
      // black, k = 255 and the guards avoid dividing by 255 - k = 0.
      int cc = k == 255 ? 0 : (255 - r - k) * 255 / (255 - k);
      int mm = k == 255 ? 0 : (255 - g - k) * 255 / (255 - k);
      int yy = k == 255 ? 0 : (255 - b - k) * 255 / (255 - k);
      p[0] = static_cast<unsigned char>(255 - cc);
      p[1] = static_cast<unsigned char>(255 - mm);
      p[2] = static_cast<unsigned char>(255 - yy);
      p[3] = static_cast<unsigned char>(255 - k);
    }
  }
  // next_scanline advances once per written line, so the loop writes exactly image_height rows.
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes out(mem, mem + memSize);
  std::free(mem);
  return out;
}

namespace {

ColorMapObject* mapOf(const std::vector<std::uint32_t>& pal) {
  // An empty palette means no colour table for that descriptor.
  if (pal.empty()) return nullptr;
  ColorMapObject* m = GifMakeMapObject(int(pal.size()), nullptr);
  for (std::size_t i = 0; i < pal.size(); ++i) {
    m->Colors[i].Red = GifByteType(pal[i] >> 16);
    m->Colors[i].Green = GifByteType(pal[i] >> 8);
    m->Colors[i].Blue = GifByteType(pal[i]);
  }
  return m;
}

int writeToVector(GifFileType* gif, const GifByteType* data, int len) {
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + len);
  // Returning len tells giflib that every byte was taken.
  return len;
}

// Writes the value as a little-endian 16-bit field.
void put16(Bytes& b, int v) {
  b.push_back(std::uint8_t(v & 0xFF));
  b.push_back(std::uint8_t((v >> 8) & 0xFF));
}

void putPalette(Bytes& b, const std::vector<std::uint32_t>& pal) {
  for (std::uint32_t c : pal) {
    b.push_back(std::uint8_t(c >> 16));
    b.push_back(std::uint8_t(c >> 8));
    b.push_back(std::uint8_t(c));
  }
}

// Returns the smallest bit count, at least 1, whose table holds n colours: n = 5 gives 3 (8
// entries), and n = 1 or 2 gives 1.
int tableBits(std::size_t n) {
  int bits = 1;
  while ((std::size_t(1) << bits) < n) ++bits;
  return bits;
}

}  // namespace

Bytes makeGif(int screenW, int screenH, const std::vector<std::uint32_t>& globalPalette,
              const std::vector<GifFrameSpec>& frames) {
  Bytes out;
  int err = 0;
  // The output vector becomes giflib's UserData, which writeToVector appends to.
  GifFileType* gif = EGifOpen(&out, writeToVector, &err);
  if (!gif) throw std::runtime_error("EGifOpen");
  // Requests the GIF89 signature, which the graphics control extensions below require.
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = mapOf(globalPalette);
  EGifPutScreenDesc(gif, screenW, screenH, 8, 0, global);
  for (const GifFrameSpec& f : frames) {
    // A graphics control block is written only for transparency or a disposal. Its packed byte
    // holds the disposal shifted left by 2 and the transparency flag in bit 0; the delay is zero.
    if (f.transparentIndex >= 0 || f.disposal != 0) {
      GifByteType gce[4] = {GifByteType((f.disposal << 2) | (f.transparentIndex >= 0 ? 1 : 0)), 0,
                            0, GifByteType(std::max(0, f.transparentIndex))};
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, gce);
    }
    ColorMapObject* local = mapOf(f.palette);
    // giflib's encoder drops (without freeing) the previous frame's table when a frame has none.
    if (!local && gif->Image.ColorMap) {
      GifFreeMapObject(gif->Image.ColorMap);
      gif->Image.ColorMap = nullptr;
    }
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlaced, local);
    // The encoder takes rows in file order: interlaced frames go pass by pass.
    std::vector<int> rows;
    if (f.interlaced) {
      // For a height of 5, the four passes give rows 0, 4, 2, 1, 3.
      const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
      for (int p = 0; p < 4; ++p)
        for (int y = start[p]; y < f.height; y += step[p]) rows.push_back(y);
    } else {
      for (int y = 0; y < f.height; ++y) rows.push_back(y);
    }
    for (int y : rows) {
      // `pixels` is read as width × height indices, row-major.
      std::vector<GifPixelType> line(f.pixels.begin() + std::ptrdiff_t(y) * f.width,
                                     f.pixels.begin() + std::ptrdiff_t(y + 1) * f.width);
      EGifPutLine(gif, line.data(), f.width);
    }
    // The frame's own table is freed once its descriptor and rows are written.
    GifFreeMapObject(local);
  }
  // Closing writes the trailer and releases the encoder; the global table is freed after that.
  EGifCloseFile(gif, &err);
  GifFreeMapObject(global);
  return out;
}

Bytes craftGif(int screenW, int screenH, const std::vector<std::uint32_t>& globalPalette,
               const std::vector<GifFrameSpec>& frames, bool trailer) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
  put16(b, screenW);
  put16(b, screenH);
  std::vector<std::uint32_t> gpal = globalPalette;
  // The table is padded with zero entries to a power of two, so 5 colours become 8.
  if (!gpal.empty()) gpal.resize(std::size_t(1) << tableBits(gpal.size()));
  // With a table, 0xF0 sets the table flag and colour-resolution bits, and the low bits give
  // tableBits - 1 (8 entries give 2). Without one, 0x70 leaves the flag clear.
  b.push_back(std::uint8_t(gpal.empty() ? 0x70 : (0xF0 | (tableBits(gpal.size()) - 1))));
  // The background colour index and the pixel aspect byte are both zero.
  b.push_back(0);
  b.push_back(0);
  putPalette(b, gpal);
  for (const GifFrameSpec& f : frames) {
    if (f.transparentIndex >= 0 || f.disposal != 0) {
      // Extension introducer, control label, block size 4, packed byte, zero delay, transparent
      // index and block terminator.
      b.insert(b.end(),
               {0x21, 0xF9, 4, std::uint8_t((f.disposal << 2) | (f.transparentIndex >= 0 ? 1 : 0)),
                0, 0, std::uint8_t(std::max(0, f.transparentIndex)), 0});
    }
    // Image separator, followed by the frame's position and size.
    b.push_back(0x2C);
    put16(b, f.left);
    put16(b, f.top);
    put16(b, f.width);
    put16(b, f.height);
    std::vector<std::uint32_t> lpal = f.palette;
    if (!lpal.empty()) lpal.resize(std::size_t(1) << tableBits(lpal.size()));
    // 0x80 marks a local table, with its size in the low bits, and 0x40 marks interlaced rows.
    b.push_back(std::uint8_t((lpal.empty() ? 0 : (0x80 | (tableBits(lpal.size()) - 1))) |
                             (f.interlaced ? 0x40 : 0)));
    putPalette(b, lpal);
    // 8-bit minimum code size, 9-bit codes; a clear code every 250 codes keeps the width.
    b.push_back(8);
    // Each pixel is sent as its own literal code after a clear code. A decoder adds one entry per
    // code from 258, so 250 codes reach at most 508, below 512, and the width stays 9 bits.
    std::vector<int> codes = {256};
    int sinceClear = 0;
    for (std::uint8_t px : f.pixels) {
      if (sinceClear == 250) {
        codes.push_back(256);
        sinceClear = 0;
      }
      codes.push_back(px);
      ++sinceClear;
    }
    // 257 is the end-of-information code for an 8-bit minimum code size.
    codes.push_back(257);
    Bytes data;
    std::uint32_t acc = 0;
    int bits = 0;
    for (int c : codes) {
      // Codes are packed least-significant bit first: the first code, 256, emits byte 0x00 and
      // leaves one bit pending.
      acc |= std::uint32_t(c) << bits;
      bits += 9;
      while (bits >= 8) {
        data.push_back(std::uint8_t(acc & 0xFF));
        acc >>= 8;
        bits -= 8;
      }
    }
    // Leftover bits of the last code are flushed as a final partial byte.
    if (bits > 0) data.push_back(std::uint8_t(acc & 0xFF));
    // The data goes out in sub-blocks of at most 255 bytes, each preceded by its length, and ends
    // with a zero-length block.
    for (std::size_t i = 0; i < data.size(); i += 255) {
      std::size_t n = std::min<std::size_t>(255, data.size() - i);
      b.push_back(std::uint8_t(n));
      b.insert(b.end(), data.begin() + std::ptrdiff_t(i), data.begin() + std::ptrdiff_t(i + n));
    }
    b.push_back(0);
  }
  // Leaving out the trailer gives a file that simply stops after the last frame.
  if (trailer) b.push_back(0x3B);
  return b;
}

namespace {

void record(Bytes& b, int function, std::initializer_list<int> params) {
  // The record size is in 16-bit words: the 4-byte size field (2 words) plus the function (1) plus
  // one per parameter, so Rectangle's 4 parameters give 7.
  std::uint32_t words = 3 + std::uint32_t(params.size());
  for (int i = 0; i < 4; ++i) b.push_back(std::uint8_t(words >> (8 * i)));
  put16(b, function);
  for (int p : params) put16(b, p);
}

Bytes wmfBody(int frameW, int frameH, int l, int t, int r, int bt) {
  Bytes recs;
  record(recs, 0x020B, {0, 0});                  // SetWindowOrg(y, x)
  record(recs, 0x020C, {frameH, frameW});        // SetWindowExt(y, x)
  record(recs, 0x02FC, {0, 0x00FF, 0x0000, 0});  // CreateBrushIndirect: solid, red
  record(recs, 0x012D, {0});                     // SelectObject(0)
  record(recs, 0x041B, {bt, r, t, l});           // Rectangle(bottom, right, top, left)
  record(recs, 0x0000, {});                      // end of file
  Bytes b;
  put16(b, 1);  // type: disk metafile
  put16(b, 9);  // header words
  put16(b, 0x0300);
  // The 9-word header is 18 bytes, so the file size in words is (18 + record bytes) / 2, stored as
  // low then high halves.
  std::uint32_t total = std::uint32_t((18 + recs.size()) / 2);
  put16(b, int(total & 0xFFFF));
  put16(b, int(total >> 16));
  put16(b, 1);  // objects
  put16(b, 7);  // largest record (words), two halves
  put16(b, 0);
  put16(b, 0);  // unused
  b.insert(b.end(), recs.begin(), recs.end());
  return b;
}

}  // namespace

// Prefixes wmfBody with a 22-byte header: a fixed 32-bit key, a zero handle, the box 0, 0, frameW,
// frameH, units per inch, four reserved zero bytes and a checksum.
Bytes makeWmf(int frameW, int frameH, int inch, int l, int t, int r, int b) {
  Bytes out;
  const std::uint32_t key = 0x9AC6CDD7u;
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(key >> (8 * i)));
  put16(out, 0);
  put16(out, 0);
  put16(out, 0);
  put16(out, frameW);
  put16(out, frameH);
  put16(out, inch);
  put16(out, 0);
  put16(out, 0);
  std::uint16_t sum = 0;
  // The checksum is the XOR of the first ten little-endian 16-bit words, the 20 bytes written so
  // far.
  for (std::size_t i = 0; i < 20; i += 2) sum ^= std::uint16_t(out[i] | (out[i + 1] << 8));
  put16(out, sum);
  Bytes body = wmfBody(frameW, frameH, l, t, r, b);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

Bytes makePlainWmf(int frameW, int frameH, int l, int t, int r, int b) {
  // The same metafile with no placeable header in front.
  return wmfBody(frameW, frameH, l, t, r, b);
}

}  // namespace quorlen::test
