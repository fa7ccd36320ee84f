#include "iconfile/ani_reader.h"

#include <algorithm>

#include "platform/byte_reader.h"

namespace quorlen {
namespace {

constexpr std::uint64_t kChunkHeaderBytes = 8;
constexpr std::uint64_t kAniHeaderBytes = 36;

bool idIs(const ByteReader& r, std::uint64_t at, const char (&id)[5]) {
  auto bytes = r.slice(at, 4);
  return bytes && std::equal(id, id + 4, bytes->begin());
}

// One chunk inside a container: its id's position, where its data start and how many of its
// bytes the container holds (`cut` when it claims more).
struct Chunk {
  std::uint64_t at = 0, data = 0, size = 0;
  bool cut = false;
};

// Walks the chunks of the container [begin, end) one after the other (never into them). Every
// step moves on by at least the 8 header bytes, so the walk ends after at most (end - begin) / 8
// chunks. `visit` returns false to stop. Returns true when a chunk ran past `end`.
template <typename Visit>
bool walkChunks(const ByteReader& r, std::uint64_t begin, std::uint64_t end, Visit visit) {
  std::uint64_t at = begin;
  while (end - at >= kChunkHeaderBytes) {
    const std::uint64_t declared = *r.u32(at + 4);
    Chunk c{at, at + kChunkHeaderBytes, declared, false};
    if (declared > end - c.data) {
      c.size = end - c.data;
      c.cut = true;
    }
    if (!visit(c) || c.cut) return c.cut;
    at = c.data + declared + (declared & 1);  // data are padded to an even length
    if (at > end) break;                      // a missing pad byte at the very end is no loss
  }
  return false;
}

// A zero-terminated text of at most kMaxAniTextBytes bytes.
std::string textOf(const ByteReader& r, const Chunk& c) {
  const std::uint64_t n = std::min<std::uint64_t>(c.size, kMaxAniTextBytes);
  auto bytes = *r.slice(c.data, n);
  auto zero = std::find(bytes.begin(), bytes.end(), std::uint8_t(0));
  return std::string(bytes.begin(), zero);
}

}  // namespace

bool IsAniFile(std::span<const std::uint8_t> bytes) {
  ByteReader r(bytes);
  return idIs(r, 0, "RIFF") && idIs(r, 8, "ACON");
}

std::span<const std::uint8_t> AniFrameBytes(std::span<const std::uint8_t> bytes,
                                            const AniFrame& frame) {
  ByteReader r(bytes);
  auto s = r.slice(frame.offset, frame.size);
  return s ? *s : std::span<const std::uint8_t>();
}

AniReadResult ReadAniFile(std::span<const std::uint8_t> bytes) {
  AniReadResult result;
  ByteReader r(bytes);
  if (!IsAniFile(bytes)) {
    result.error = AniError::NotAni;
    return result;
  }
  // The RIFF size counts from behind its own field. Some writers count the whole file instead,
  // so a RIFF size beyond the end says nothing by itself: a chunk cut short does.
  const std::uint64_t riffEnd = 8 + std::uint64_t(*r.u32(4));
  // At least the form type: a RIFF size below 4 leaves no chunks.
  const std::uint64_t end = std::max<std::uint64_t>(12, std::min<std::uint64_t>(riffEnd, r.size()));
  AniFile ani;

  bool haveHeader = false, haveFrameList = false;
  std::optional<Chunk> rate, sequence;
  AniError error = AniError::None;

  const bool cut = walkChunks(r, 12, end, [&](const Chunk& c) {
    if (idIs(r, c.at, "anih")) {
      if (haveHeader || c.size < kAniHeaderBytes) return true;
      haveHeader = true;
      AniHeader& h = ani.header;
      std::uint32_t* fields[] = {&h.headerSize, &h.frameCount, &h.stepCount,   &h.width, &h.height,
                                 &h.bitCount,   &h.planes,     &h.displayRate, &h.flags};
      for (std::size_t i = 0; i < std::size(fields); ++i) *fields[i] = *r.u32(c.data + 4 * i);
    } else if (idIs(r, c.at, "rate")) {
      if (!rate) rate = c;
    } else if (idIs(r, c.at, "seq ")) {
      if (!sequence) sequence = c;
    } else if (idIs(r, c.at, "LIST") && c.size >= 4) {
      if (idIs(r, c.data, "fram") && !haveFrameList) {
        haveFrameList = true;
        const bool framesCut = walkChunks(r, c.data + 4, c.data + c.size, [&](const Chunk& f) {
          if (!idIs(r, f.at, "icon") || f.cut) return true;
          if (ani.frames.size() == kMaxAniFrames) {
            error = AniError::TooManyFrames;
            return false;
          }
          ani.frames.push_back({f.data, f.size});
          return true;
        });
        if (framesCut) ani.truncated = true;
      } else if (idIs(r, c.data, "INFO")) {
        walkChunks(r, c.data + 4, c.data + c.size, [&](const Chunk& t) {
          if (idIs(r, t.at, "INAM") && ani.title.empty()) ani.title = textOf(r, t);
          if (idIs(r, t.at, "IART") && ani.artist.empty()) ani.artist = textOf(r, t);
          return true;
        });
      }
    }
    return error == AniError::None;
  });
  if (cut) ani.truncated = true;

  if (error == AniError::None && !haveHeader) error = AniError::NoHeader;
  if (error == AniError::None && ani.frames.empty()) error = AniError::NoFrames;
  if (error != AniError::None) {
    result.error = error;
    return result;
  }

  // Steps: the sequence's entries, or the frames in order; as many as the header says when
  // that many are there.
  ani.hasSequence = sequence.has_value();
  ani.hasRate = rate.has_value();
  const std::uint64_t available = sequence ? sequence->size / 4 : ani.frames.size();
  const std::uint32_t declared = ani.header.stepCount;
  const std::uint64_t count = (declared > 0 && declared <= available) ? declared : available;
  if (count > kMaxAniSteps) {
    result.error = AniError::TooManySteps;
    return result;
  }
  const std::uint64_t rates = rate ? rate->size / 4 : 0;
  ani.rateEntries = rates;
  ani.sequenceEntries = sequence ? sequence->size / 4 : 0;
  ani.steps.reserve(std::size_t(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    AniStep step;
    step.frame = sequence ? *r.u32(sequence->data + 4 * i) : std::uint32_t(i);
    if (step.frame >= ani.frames.size()) {
      result.error = AniError::StepOutOfRange;
      return result;
    }
    step.rate = i < rates ? *r.u32(rate->data + 4 * i) : ani.header.displayRate;
    ani.steps.push_back(step);
  }
  result.ani = std::move(ani);
  return result;
}

}  // namespace quorlen
