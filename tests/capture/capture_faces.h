#pragma once
// The capture window as its tests look at it: the result picture, and the grab surface of a
// grab in progress by its kind.
#include "capture/SelectArea.h"
#include "capture/grab_surface.h"
#include "platform/qt/picture_box.h"
#include "tests/support/controls.h"

namespace quorlen::test {

inline const Bitmap& picture(const TForm2& form) {
  return control<PictureBox>(form, "Image1")->picture();
}
inline FocusFrameOverlay* overlayOf(const TForm2& form) {
  return dynamic_cast<FocusFrameOverlay*>(form.grabSurface());
}
inline FrozenScreenView* frozenViewOf(const TForm2& form) {
  return dynamic_cast<FrozenScreenView*>(form.grabSurface());
}

}  // namespace quorlen::test
