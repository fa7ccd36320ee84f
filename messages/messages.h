#pragma once
// Every message and question the program shows, in one place. The modules below the windows
// (iconfile/, platform/, editor/) only report what went wrong, as values; the windows and
// quorlen-cli turn those values into these texts, word for word as the user has always seen them.
#include <cstdint>
#include <string>

#include "iconfile/ani_cursor.h"
#include "iconfile/splitter.h"
#include "iconfile/xcursor.h"
#include "platform/bitmap.h"
#include "platform/picture_convert.h"

namespace quorlen::messages {

// A question box: its caption and its text.
struct Question {
  std::string caption, text;
};

// Files.
std::string cannotOpenFile(const std::string& path);      // "Can not open file " + path
std::string cannotOpenIconFile(const std::string& path);  // "Can not open " + path + "!"
std::string cannotWriteFile(const std::string& path);     // "Can not write file " + path
std::string cannotOpenPage(const std::string& url);       // "Can not open page " + url
inline constexpr char kNoIconInFile[] = "There is no icon in this file!";
inline constexpr char kNoIconExists[] = "No icon exists in this file!";
std::string damagedAnimatedCursor(const std::string& path);  // "The animated cursor " + path + ...
// Why an animated cursor or an X cursor file is refused, in words (no file name).
std::string aniProblem(const AniCursorResult& result);
std::string xcursorError(const XcursorReadResult& result);
// What a split of `path` ran into; empty for SplitProblem::None.
std::string splitProblem(SplitProblem problem, const std::string& path);

// Pictures.
// The reason in words, for example "the file is cut short".
const char* pictureReason(PictureReason r);
// "The picture " + path + " cannot be read: " + the reason + "."
std::string unreadablePicture(const std::string& path, PictureReason r);
// The picture refused by the size limit `pixelLimit`.
std::string pictureTooLarge(const std::string& path, std::int64_t pixelLimit = kMaxBitmapPixels);
std::string pictureTooManyFrames(const std::string& path);
std::string gifWithoutFrames(const std::string& path);
std::string unreadableIcon(const std::string& path);

// Saving.
Question overwriteFile(const std::string& path);        // a picture or a captured bitmap
Question insertOrOverwrite(const std::string& path);    // an icon file saved onto an existing one
Question overwriteSavedIcons(const std::string& path);  // the icon list window's saves
Question saveModifiedIcons();
// "... has been saved as:" with the first two names made of `base`, after the list window's
// "Save all icons" and the frame picker's "Save all frames".
std::string iconsSavedAs(const std::string& base);
std::string framesSavedAs(const std::string& base);

// The capture window.
inline constexpr char kNoClipboardBitmap[] = "There is no bitmap image in clipboard.";
inline constexpr char kCopiedToClipboard[] = "Image have copied to clipboard!";
inline constexpr char kNotCopiedToClipboard[] = "The image could not be copied to the clipboard.";
inline constexpr char kScreenUnreadable[] =
    "The screen cannot be read on this desktop, so no area can be captured.";

// The icon editor.
inline constexpr char kOnly32BitIcons[] = "Only 32 bit icon supports this feature!";

// The About box, ending with the home page's address.
Question about(const std::string& homePage);

}  // namespace quorlen::messages
