#pragma once
// The words of the main window's multi-size save: its menu entry and its dialog.
namespace quorlen::messages {

inline constexpr char kSaveAsMultiSize[] = "Save as multi-size icon...";
inline constexpr char kMultiSizeTitle[] = "Multi-size icon";
inline constexpr char kMultiSizeSizes[] = "Sizes:";
inline constexpr char kMultiSizeDepth[] = "Colour depth of the bitmap sizes:";
inline constexpr char kStore256AsPng[] = "Store 256 as PNG";
inline constexpr char kMultiSizeOk[] = "OK";
inline constexpr char kMultiSizeCancel[] = "Cancel";
// The depth items, as the editor's depth page names them.
inline constexpr const char* kMultiSizeDepthItems[] = {"1 bit",   "4 bits",  "8 bits",
                                                       "16 bits", "24 bits", "32 bits"};

}  // namespace quorlen::messages
