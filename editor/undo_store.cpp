#include "editor/undo_store.h"

#include "platform/bmp_codec.h"
#include "platform/file_io.h"

namespace quorlen {

void UndoStore::SetPrefix(const std::string& prefix) {
  prefix_ = prefix;
  for (int n = 0; n < kUndoFileSlots; ++n) {
    removeFile(XorFile(n));
    removeFile(AndFile(n));
  }
}

std::string UndoStore::XorFile(int n) const { return prefix_ + "_tempxor_" + std::to_string(n); }
std::string UndoStore::AndFile(int n) const { return prefix_ + "_tempand_" + std::to_string(n); }

void UndoStore::PushUndo(const Bitmap& xorBmp, const Bitmap& andBmp) {
  // A failed write is not reported; the step that later finds no file ends the history there.
  writeBmpFile(xorBmp, XorFile(undoPos_));
  writeBmpFile(andBmp, AndFile(undoPos_));
  ++undoPos_;
  for (int n = undoPos_; n < undoTop_; ++n) {
    removeFile(XorFile(n));
    removeFile(AndFile(n));
  }
  undoTop_ = undoPos_;
  undoEnabled_ = true;
  redoEnabled_ = false;
}

namespace {

// Loads the colour file and, if present, the mask file of one state. A colour file that exists
// but cannot be read counts as missing, so the working images are never replaced by garbage.
bool LoadState(const std::string& xorPath, const std::string& andPath, Bitmap& xorBmp,
               Bitmap& andBmp) {
  if (!fileExists(xorPath)) return false;
  BmpResult x = readBmpFile(xorPath);
  if (!x.bitmap) return false;
  xorBmp = std::move(*x.bitmap);
  if (fileExists(andPath)) {
    BmpResult a = readBmpFile(andPath);
    if (a.bitmap) andBmp = std::move(*a.bitmap);
  }
  return true;
}

}  // namespace

bool UndoStore::UndoStep(Bitmap& xorBmp, Bitmap& andBmp) {
  // Undoing the latest change first saves the state that change produced, so Redo can bring
  // it back; otherwise the last edit would be lost for good after one Undo.
  if (undoPos_ > 0 && undoPos_ == undoTop_) {
    writeBmpFile(xorBmp, XorFile(undoPos_));
    writeBmpFile(andBmp, AndFile(undoPos_));
    undoTop_ = undoPos_ + 1;
  }
  --undoPos_;
  if (undoPos_ >= 0 && LoadState(XorFile(undoPos_), AndFile(undoPos_), xorBmp, andBmp)) {
    redoEnabled_ = true;
    return true;
  }
  undoPos_ = 0;
  undoEnabled_ = false;
  return false;
}

bool UndoStore::RedoStep(Bitmap& xorBmp, Bitmap& andBmp) {
  ++undoPos_;
  if (LoadState(XorFile(undoPos_), AndFile(undoPos_), xorBmp, andBmp)) {
    undoEnabled_ = true;
    return true;
  }
  // Nothing further to redo: stay on the state shown, so the next Undo steps back from it.
  --undoPos_;
  redoEnabled_ = false;
  return false;
}

}  // namespace quorlen
