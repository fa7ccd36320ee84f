#pragma once
// The editor's undo history: each saved state is a pair of BMP files, prefix + "_tempxor_" + n
// (colour image) and prefix + "_tempand_" + n (mask). A state is saved before every change;
// UndoPos is the index of the next state to write, UndoTop the number of states in the history.
#include <string>

#include "platform/bitmap.h"

namespace quorlen {

constexpr int kUndoFileSlots = 1024;

class UndoStore {
 public:
  // Sets the prefix (SrcFileName) and deletes its files of indices 0..1023 (missing ones are
  // fine). Positions are not changed.
  void SetPrefix(const std::string& prefix);
  const std::string& Prefix() const { return prefix_; }

  std::string XorFile(int n) const;  // prefix + "_tempxor_" + n
  std::string AndFile(int n) const;  // prefix + "_tempand_" + n

  // Saves the state before a change: writes both files at UndoPos, advances it, deletes the
  // abandoned redo files up to UndoTop - 1, UndoTop := UndoPos; Undo on, Redo off.
  void PushUndo(const Bitmap& xorBmp, const Bitmap& andBmp);
  // UndoPos - 1; loads that state if its colour file exists (Redo on), else UndoPos := 0 and
  // Undo off. Returns true when something was loaded. Undoing the latest change first saves the
  // images it is given (the state that change produced) at UndoPos, so Redo can return to it.
  bool UndoStep(Bitmap& xorBmp, Bitmap& andBmp);
  // UndoPos + 1; loads that state if its colour file exists (Undo on), else Redo off and
  // UndoPos stays where it was.
  bool RedoStep(Bitmap& xorBmp, Bitmap& andBmp);

  int UndoPos() const { return undoPos_; }
  int UndoTop() const { return undoTop_; }
  bool UndoEnabled() const { return undoEnabled_; }
  bool RedoEnabled() const { return redoEnabled_; }

 private:
  std::string prefix_;
  int undoPos_ = 0;
  int undoTop_ = 0;
  bool undoEnabled_ = false;
  bool redoEnabled_ = false;
};

}  // namespace quorlen
