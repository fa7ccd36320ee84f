/*
 * Each messages function is called with sample paths or reasons, and its result is paired with the
 * exact string it must equal; the pairs are then compared one by one. Results that carry both a
 * text and a caption enter the table by their text, and their captions are checked after the loop.
 */
#include "messages/messages.h"

#include <gtest/gtest.h>

namespace quorlen {
namespace {

// What the core reports becomes the texts the windows have always shown, spaces and punctuation
// included.
TEST(Messages, ReportsBecomeTheProgramsTexts) {
  // Every got value is computed while the array is built, before any comparison runs.
  const struct {
    // The pictureTooLarge row with 256LL << 20, which is 268,435,456 pixels, must print 256, so a
    // megapixel here is 2^20 pixels; the call without a limit must print 32.
    std::string got, want;
  } rows[] = {
      {messages::splitProblem(SplitProblem::None, "a.ico"), ""},
      {messages::splitProblem(SplitProblem::IconFileUnreadable, "/d/a.ico"),
       "Can not open /d/a.ico!"},
      {messages::splitProblem(SplitProblem::FileUnreadable, "/d/b.dll"),
       "Can not open file /d/b.dll"},
      {messages::splitProblem(SplitProblem::NoModuleHeaders, "/d/c.exe"),
       "There is no icon in this file!"},
      {messages::cannotWriteFile("/d/w.ico"), "Can not write file /d/w.ico"},
      {messages::cannotOpenPage("https://x.example/"), "Can not open page https://x.example/"},
      {messages::unreadablePicture("photo.png", PictureReason::CutShort),
       "The picture photo.png cannot be read: the file is cut short."},
      {messages::unreadablePicture("p.wmf", PictureReason::RendererMissing),
       "The picture p.wmf cannot be read: the metafile renderer quorlen-wmf-render is missing."},
      {messages::pictureTooLarge("/p/big.png"),
       "The picture /p/big.png is larger than 32 megapixels and cannot be loaded."},
      {messages::pictureTooLarge("big.png", 256LL << 20),
       "The picture big.png is larger than 256 megapixels and cannot be loaded."},
      {messages::pictureTooManyFrames("a.gif"),
       "The picture a.gif has too many frames and cannot be loaded."},
      {messages::gifWithoutFrames("e.gif"), "The GIF file e.gif holds no frames."},
      {messages::unreadableIcon("x.ico"), "The icon in x.ico cannot be read."},
      {messages::overwriteFile("/d/p.bmp").text,
       "File\n/d/p.bmp\nhas existed. \nDo you want to overwrite it?"},
      {messages::overwriteSavedIcons("/d/s.ico").text,
       "File\n/d/s.ico\nhas been existed. \nDo you want to overwrite it?"},
      {messages::insertOrOverwrite("/d/i.ico").text,
       "Icon file\n/d/i.ico\nhas existed. \nDo you want to insert the current icon or "
       "overwrite?\n\n'Yes' to "
       "insert and 'No' to overwrite."},
      {messages::iconsSavedAs("/d/set"),
       "Icon has been saved as:\n/d/set_0.ico\n/d/set_1.ico\n...\n...\nand so on."},
      {messages::framesSavedAs("/d/f"),
       "Gif frames has been saved as:\n/d/f0.bmp\n/d/f1.bmp\n...\n...\nand so on."},
  };
  // EXPECT_EQ keeps going after a mismatch, so one run reports every wrong row and shows both
  // strings.
  for (const auto& r : rows) EXPECT_EQ(r.got, r.want);
  // Captions are compared apart from the table because the table holds only strings.
  EXPECT_EQ(messages::overwriteFile("x").caption, "Overwrite");
  EXPECT_EQ(messages::insertOrOverwrite("x").caption, "Insert or overwrite");
  EXPECT_EQ(messages::saveModifiedIcons().caption, "Save File");
  // saveModifiedIcons takes no path, so its text is fixed.
  EXPECT_EQ(messages::saveModifiedIcons().text,
            "Icons have been modified, Do you want to save them?");
}

}  // namespace
}  // namespace quorlen
