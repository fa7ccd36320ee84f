#pragma once
// One bounds-checked little-endian reader for every integer read from a file.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace quorlen {

class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::size_t size() const { return bytes_.size(); }
  // True when [offset, offset + count) lies inside the bytes (64-bit arithmetic, no wrap).
  bool has(std::uint64_t offset, std::uint64_t count) const {
    return offset <= bytes_.size() && count <= bytes_.size() - offset;
  }
  std::optional<std::uint8_t> u8(std::uint64_t off) const {
    if (!has(off, 1)) return std::nullopt;
    return at(off)[0];
  }
  std::optional<std::uint16_t> u16(std::uint64_t off) const {
    if (!has(off, 2)) return std::nullopt;
    const std::uint8_t* p = at(off);
    return std::uint16_t(p[0] | (p[1] << 8));
  }
  std::optional<std::uint32_t> u32(std::uint64_t off) const {
    if (!has(off, 4)) return std::nullopt;
    const std::uint8_t* p = at(off);
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
           (std::uint32_t(p[3]) << 24);
  }
  std::optional<std::int32_t> i32(std::uint64_t off) const {
    auto v = u32(off);
    if (!v) return std::nullopt;
    return std::int32_t(*v);
  }
  // The bytes [offset, offset + count), or an empty optional when they are not all there.
  std::optional<std::span<const std::uint8_t>> slice(std::uint64_t off, std::uint64_t count) const {
    if (!has(off, count)) return std::nullopt;
    return bytes_.subspan(off, count);
  }

 private:
  // The bytes from `off` on; only called once has() has checked the whole read.
  const std::uint8_t* at(std::uint64_t off) const { return bytes_.data() + off; }

  std::span<const std::uint8_t> bytes_;
};

// Little-endian writers for building file bytes.
inline void putU16(std::uint8_t* p, std::uint16_t v) {
  p[0] = v & 0xFF;
  p[1] = v >> 8;
}
inline void putU32(std::uint8_t* p, std::uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
  p[2] = (v >> 16) & 0xFF;
  p[3] = v >> 24;
}

}  // namespace quorlen
