/*
 * Serializes an AniContent into a complete RIFF "ACON" byte vector. WriteAniBytes first checks
 * counts and total size, then decides whether "rate" and "seq " chunks are needed, then appends
 * every chunk through RiffOut. RiffOut's begin/end pairs must nest like the chunks they write,
 * because end() measures from the recorded size field to the current end of the buffer. The outer
 * RIFF is therefore begun first and ended last.
 */
#include "iconfile/ani_writer.h"

#include <cstring>

#include "platform/byte_reader.h"

namespace quorlen {
namespace {

// Appends chunks to a byte vector; each chunk's data are padded to an even length.
class RiffOut {
 public:
  std::vector<std::uint8_t> bytes;
  // Starts a chunk of id `id` and returns where its size field lies (filled in by end()).
  std::size_t begin(const char (&id)[5]) {
    bytes.insert(bytes.end(), id, id + 4);
    const std::size_t at = bytes.size();
    bytes.resize(at + 4);
    return at;
  }
  void end(std::size_t sizeAt) {
    // The size counts data only, not the 4-byte field itself. The pad byte is appended afterwards,
    // so it is outside this chunk's size but inside any enclosing chunk's.
    putU32(&bytes[sizeAt], std::uint32_t(bytes.size() - sizeAt - 4));
    if (bytes.size() & 1) bytes.push_back(0);
  }
  void id(const char (&id)[5]) { bytes.insert(bytes.end(), id, id + 4); }
  void u32(std::uint32_t v) {
    const std::size_t at = bytes.size();
    bytes.resize(at + 4);
    putU32(&bytes[at], v);
  }
  void data(std::span<const std::uint8_t> d) { bytes.insert(bytes.end(), d.begin(), d.end()); }
  void text(const char (&chunk)[5], const std::string& t) {
    const std::size_t at = begin(chunk);
    bytes.insert(bytes.end(), t.begin(), t.end());
    bytes.push_back(0);
    end(at);
  }
};

}  // namespace

AniWriteResult WriteAniBytes(const AniContent& c) {
  AniWriteResult result;
  auto fail = [&](AniWriteError e) {
    result.error = e;
    return result;
  };
  if (c.frames.empty()) return fail(AniWriteError::NoFrames);
  for (const auto& f : c.frames)
    if (f.empty()) return fail(AniWriteError::NoFrames);
  if (c.steps.empty()) return fail(AniWriteError::NoSteps);
  if (c.frames.size() > kMaxAniFrames) return fail(AniWriteError::TooManyFrames);
  if (c.steps.size() > kMaxAniSteps) return fail(AniWriteError::TooManySteps);
  // An upper estimate of the output size. It allows 256 bytes for the fixed chunks, 16 per step
  // (enough for a rate and a seq entry each), the texts, and each frame's bytes plus 10 for its
  // 8-byte chunk header and pad. Keeping it below 2^32 lets every 32-bit size field hold its
  // count.
  std::uint64_t total = 256 + 16 * std::uint64_t(c.steps.size()) + c.title.size() + c.artist.size();
  for (const auto& f : c.frames) total += 10 + std::uint64_t(f.size());
  if (total > 0xFFFFFFF0u) return fail(AniWriteError::TooLarge);

  const std::uint32_t displayRate = c.displayRate ? c.displayRate : c.steps.front().rate;
  // Example: two frames with steps {0,5},{1,5} and displayRate 0. The header rate becomes 5, and
  // inOrder and sameRate stay true, so neither a "rate" nor a "seq " chunk is written unless
  // forced.
  bool inOrder = c.steps.size() == c.frames.size(), sameRate = true;
  for (std::size_t i = 0; i < c.steps.size(); ++i) {
    if (c.steps[i].frame >= c.frames.size()) return fail(AniWriteError::StepOutOfRange);
    if (c.steps[i].frame != i) inOrder = false;
    if (c.steps[i].rate != displayRate) sameRate = false;
  }
  const bool sequence = c.alwaysSequence || !inOrder;
  const bool rate = c.alwaysRate || !sameRate;

  RiffOut out;
  out.bytes.reserve(std::size_t(total));
  const std::size_t riff = out.begin("RIFF");
  out.id("ACON");
  if (!c.title.empty() || !c.artist.empty()) {
    const std::size_t list = out.begin("LIST");
    out.id("INFO");
    if (!c.title.empty()) out.text("INAM", c.title);
    if (!c.artist.empty()) out.text("IART", c.artist);
    out.end(list);
  }
  const std::size_t anih = out.begin("anih");
  for (std::uint32_t v :
       {36u, std::uint32_t(c.frames.size()), std::uint32_t(c.steps.size()), 0u, 0u, 0u, 0u,
        displayRate, kAniFlagIcon | (sequence ? kAniFlagSequence : 0u)})
    out.u32(v);
  out.end(anih);
  if (rate) {
    const std::size_t at = out.begin("rate");
    for (const AniStep& s : c.steps) out.u32(s.rate);
    out.end(at);
  }
  if (sequence) {
    const std::size_t at = out.begin("seq ");
    for (const AniStep& s : c.steps) out.u32(s.frame);
    out.end(at);
  }
  const std::size_t fram = out.begin("LIST");
  out.id("fram");
  for (const auto& f : c.frames) {
    const std::size_t at = out.begin("icon");
    out.data(f);
    out.end(at);
  }
  out.end(fram);
  out.end(riff);
  result.bytes = std::move(out.bytes);
  return result;
}

}  // namespace quorlen
