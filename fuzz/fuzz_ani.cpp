// libFuzzer target: the animated-cursor reader (RIFF chunks, header, rates, sequence, the frame
// list and its texts) and the icon-file directories of the frames it hands on.
#include <cstddef>
#include <cstdint>
#include <span>

#include "iconfile/ani_reader.h"
#include "iconfile/splitter.h"
#include "platform/byte_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorlen;
  const std::span<const std::uint8_t> file(data, size);
  const AniReadResult read = ReadAniFile(file);
  if (read.ani.has_value() != (read.error == AniError::None)) __builtin_trap();
  if (!read.ani) return 0;
  const AniFile& ani = *read.ani;
  if (ani.frames.empty() || ani.frames.size() > kMaxAniFrames || ani.steps.size() > kMaxAniSteps)
    __builtin_trap();
  if (ani.title.size() > kMaxAniTextBytes || ani.artist.size() > kMaxAniTextBytes) __builtin_trap();
  ByteReader r(file);
  for (const AniFrame& f : ani.frames) {
    // Every frame lies inside the file and past the RIFF header.
    if (!r.has(f.offset, f.size) || f.offset < 20 || AniFrameBytes(file, f).size() != f.size)
      __builtin_trap();
  }
  for (const AniStep& s : ani.steps)
    if (s.frame >= ani.frames.size()) __builtin_trap();
  // The first step's frame, read as an icon file, as the thumbnail reads it.
  const std::span<const std::uint8_t> first =
      AniFrameBytes(file, ani.frames[ani.steps.empty() ? 0 : ani.steps[0].frame]);
  ByteReader fr(first);
  for (const IconImageRef& ref : ScanIconDirectory(first))
    if (!fr.has(ref.offset, ref.size)) __builtin_trap();
  return 0;
}
