#pragma once
// What the main window keeps of the last editor session that made the working icon from a
// picture, so that "Save as multi-size icon..." can make the other sizes the same way.
#include <cstdint>
#include <string>
#include <vector>

#include "editor/convert_road.h"
#include "platform/bitmap.h"

namespace quorlen {

struct WizardSession {
  Bitmap picture;          // the fitted picture the session started from
  ConvertOptions options;  // the session's choices (no size)
  std::string drawing;     // the drawing (SVG) the editor rendered each size from, or ""
  // The image block of the working icon the session wrote: while the working icon still holds
  // it, the working icon came from this session; otherwise from an icon file or a later edit.
  std::vector<std::uint8_t> iconBlock;
};

}  // namespace quorlen
