// quorlen-cli list FILE
#include <cstdint>
#include <iostream>
#include <span>

#include "cli/command.h"
#include "cli/split_input.h"

namespace quorlen::cli {
namespace {

int runList(const std::vector<std::string>& args) {
  // This command takes no options, so its one argument is FILE.
  if (args.size() != 1) return usageError("list", "expects exactly one FILE");
  // The images are looked at where they lie: a file whose entries all claim one large block
  // would otherwise be written out once per entry only to be read back.
  SplitBlocks split = findSplitBlocks(args[0]);
  // On failure the split's status becomes the exit status, and no further message is printed here.
  if (split.status != 0) return split.status;
  // INDEX is the position in the split order. For an animated file it keeps counting across frames
  // rather than restarting with each frame.
  for (std::size_t i = 0; i < split.blocks.size(); ++i) {
    const BlockRef& b = split.blocks[i];
    const ImageSummary s = summarizeBlock(split.block(b));
    std::cout << i << '\t' << s.width << '\t' << s.height << '\t' << s.bits << '\t' << s.bytes
              << '\t' << (s.png ? "png" : "bmp");
    // The HOTSPOT column appears only when the file is a cursor and this block carries a hot spot.
    if (split.cursor && b.hotspot) std::cout << '\t' << b.hotspot->x << ',' << b.hotspot->y;
    // When both extra columns apply, FRAME comes after HOTSPOT.
    if (split.animated) std::cout << '\t' << b.frame;
    std::cout << '\n';
  }
  return kExitOk;
}

const Registrar reg({"list", "list the images of an icon, cursor or executable file",
                     "Usage: quorlen-cli list FILE\n"
                     "\n"
                     "Prints one line per image of FILE, in the order the program splits it:\n"
                     "  INDEX<TAB>WIDTH<TAB>HEIGHT<TAB>BITS<TAB>BYTES<TAB>FORM\n"
                     "INDEX counts from 0, WIDTH and HEIGHT are pixel sizes, BITS the bit count,\n"
                     "BYTES the size of the image block and FORM 'bmp' or 'png'.\n"
                     "The images of a cursor file get one more column, HOTSPOT, as X,Y; those\n"
                     "of an animated cursor or an X cursor file one more, FRAME, the frame they\n"
                     "belong to (counting from 0), frame by frame. The images of an X cursor\n"
                     "file are shown as the 32-bit cursor images they become.\n"
                     "FILE ending in .ico or .cur is read as an icon file, one ending in .ani or\n"
                     "starting like an animated cursor as an animated cursor, one starting like\n"
                     "an X cursor file as one, any other file as a Windows executable module\n"
                     "(EXE, DLL, OCX, SCR).\n"
                     "\n"
                     "Exit status: 0 when FILE was read (also when it holds no images),\n"
                     "1 when it could not be read, 2 for a usage error.\n",
                     runList});

}  // namespace
}  // namespace quorlen::cli
