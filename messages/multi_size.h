#pragma once
// The main window's menu entry for the multi-size save (its dialog's captions are in its form,
// resources/forms/MultiSizeDialog.ui).
namespace quorlen::messages {

inline constexpr char kSaveAsMultiSize[] = "Save as multi-size icon...";

}  // namespace quorlen::messages
