#pragma once
// Small builders for icon-file bytes and private temporary folders, shared by the iconfile and
// cli tests.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/byte_reader.h"

namespace quorlen::test {

using Bytes = std::vector<std::uint8_t>;

// A bitmap-form image block of the usual size: header, colour table, colour rows, mask rows.
inline Bytes bmpBlock(int w, int h, int bits) {
  std::uint32_t colours = bits <= 8 ? (1u << bits) : 0;
  std::uint32_t stride = ((bits * w + 31) / 32) * 4, maskStride = ((w + 31) / 32) * 4;
  Bytes b(40 + 4 * colours + stride * h + maskStride * h);
  putU32(&b[0], 40);
  putU32(&b[4], std::uint32_t(w));
  putU32(&b[8], std::uint32_t(2 * h));
  putU16(&b[12], 1);
  putU16(&b[14], std::uint16_t(bits));
  putU32(&b[20], stride * h);
  putU32(&b[32], colours);
  for (std::size_t i = 40; i < b.size(); ++i) b[i] = std::uint8_t(i * 7 + w);
  return b;
}

// A PNG stream's signature and IHDR chunk (enough for everything that reads its header), then
// `filler` bytes of image data and the end chunk.
inline Bytes pngBlock(std::uint32_t w, std::uint32_t h, std::uint8_t depth = 8, std::uint8_t colourType = 6,
                      std::uint32_t filler = 0) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (std::uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(v >> s));
  b.insert(b.end(), {depth, colourType, 0, 0, 0, 0x12, 0x34, 0x56, 0x78});  // + a CRC
  if (filler) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(std::uint8_t(filler >> s));
    b.insert(b.end(), {'I', 'D', 'A', 'T'});
    for (std::uint32_t i = 0; i < filler + 4; ++i) b.push_back(std::uint8_t(i * 13));
  }
  b.insert(b.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
  return b;
}

// An icon file with the blocks behind the directory, in order. Entries carry width, height and
// bit count from a bitmap header where there is one; `type` 2 makes a cursor file.
inline Bytes icoFile(const std::vector<Bytes>& blocks, std::uint16_t type = 1) {
  Bytes f(6 + 16 * blocks.size());
  putU16(&f[2], type);
  putU16(&f[4], std::uint16_t(blocks.size()));
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    std::uint8_t* e = &f[6 + 16 * i];
    ByteReader r(blocks[i]);
    e[0] = r.u8(4).value_or(0);
    e[1] = std::uint8_t(r.i32(8).value_or(0) / 2);
    putU16(e + 4, type == 2 ? 7 : 1);  // a cursor keeps its hot spot here
    putU16(e + 6, type == 2 ? 9 : r.u16(14).value_or(0));
    putU32(e + 8, std::uint32_t(blocks[i].size()));
    putU32(e + 12, std::uint32_t(f.size()));
    f.insert(f.end(), blocks[i].begin(), blocks[i].end());
  }
  return f;
}

inline void writeBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              std::streamsize(bytes.size()));
}

inline Bytes readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A private folder under the system's temporary path, removed with its content afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorlen-test.XXXXXX").string();
    path_ = std::string(::mkdtemp(tmpl.data())) + "/";
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }  // ends with '/'
  std::string operator/(const std::string& name) const { return path_ + name; }
  std::size_t count() const {
    return std::size_t(std::distance(std::filesystem::directory_iterator(path_), {}));
  }

 private:
  std::string path_;
};

}  // namespace quorlen::test
