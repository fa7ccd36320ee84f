/*
 * Builds the texts the user sees from paths, URLs and the problem values reported by the file and
 * picture modules. The results are plain strings, fixed reason phrases, or Question caption and
 * text pairs. No function keeps state, and each inserts paths as given, with no quoting or
 * shortening.
 */
#include "messages/messages.h"

namespace quorlen::messages {

std::string cannotOpenFile(const std::string& path) { return "Can not open file " + path; }
std::string cannotOpenIconFile(const std::string& path) { return "Can not open " + path + "!"; }
std::string cannotWriteFile(const std::string& path) { return "Can not write file " + path; }
std::string cannotOpenPage(const std::string& url) { return "Can not open page " + url; }

// Maps a split outcome to its message; None leaves the switch and ends with the empty string.
std::string splitProblem(SplitProblem problem, const std::string& path) {
  switch (problem) {
    case SplitProblem::None: break;
    case SplitProblem::IconFileUnreadable: return cannotOpenIconFile(path);
    case SplitProblem::FileUnreadable: return cannotOpenFile(path);
    // This message names no file, so path is not used here.
    case SplitProblem::NoModuleHeaders: return kNoIconInFile;
  }
  return {};
}

// Every result is a string literal, so the returned pointer stays valid for the whole run.
const char* pictureReason(PictureReason r) {
  switch (r) {
    case PictureReason::None: return "no error";
    case PictureReason::CannotOpen: return "the file cannot be opened";
    case PictureReason::CutShort: return "the file is cut short";
    case PictureReason::NotBmp: return "the file is not a BMP picture";
    case PictureReason::NotJpeg: return "the file is not a JPEG picture";
    case PictureReason::NotPng: return "the file is not a PNG picture";
    case PictureReason::NotGif: return "the file is not a GIF picture";
    case PictureReason::NotWmf: return "the file is not a WMF picture";
    case PictureReason::NotSvg: return "the file is not an SVG drawing";
    case PictureReason::NotWebp: return "the file is not a WebP picture";
    case PictureReason::NotAPicture: return "the file is not a picture this program reads";
    case PictureReason::Damaged: return "the picture data is damaged";
    case PictureReason::Unsupported:
      return "the picture is stored in a way this program does not read";
    case PictureReason::NoFrames: return "the file holds no picture";
    case PictureReason::TooLarge: return "the picture is too large";
    case PictureReason::OutOfMemory: return "there is not enough memory to decode it";
    case PictureReason::RendererMissing:
      return "the metafile renderer quorlen-wmf-render is missing";
    case PictureReason::RendererFailed: return "the metafile renderer failed on it";
    case PictureReason::RendererTimeout: return "the metafile renderer took too long";
    case PictureReason::SvgRendererMissing: return "the SVG renderer quorlen-svg-render is missing";
    case PictureReason::SvgRendererFailed: return "the SVG renderer failed on it";
    case PictureReason::SvgRendererTimeout: return "the SVG renderer took too long";
  }
  // Reached only for a value outside the listed enumerators, which then reads as damaged data.
  return "the picture data is damaged";
}

std::string unreadablePicture(const std::string& path, PictureReason r) {
  return "The picture " + path + " cannot be read: " + pictureReason(r) + ".";
}

// The limit is shown in units of 2^20 pixels, truncated: the default 32 × 1024 × 1024 gives "32
// megapixels", while a limit of 1,500,000 would give 1.
std::string pictureTooLarge(const std::string& path, std::int64_t pixelLimit) {
  return "The picture " + path + " is larger than " + std::to_string(pixelLimit >> 20) +
         " megapixels and cannot be loaded.";
}

std::string pictureTooManyFrames(const std::string& path) {
  return "The picture " + path + " has too many frames and cannot be loaded.";
}

std::string gifWithoutFrames(const std::string& path) {
  return "The GIF file " + path + " holds no frames.";
}

std::string unreadableIcon(const std::string& path) {
  return "The icon in " + path + " cannot be read.";
}

Question overwriteFile(const std::string& path) {
  // The path stands on a line of its own between the fixed lines of the text.
  return {"Overwrite", "File\n" + path + "\nhas existed. \nDo you want to overwrite it?"};
}

// The text tells the user that Yes inserts and No overwrites, so the caller must read the box's
// answer the same way.
Question insertOrOverwrite(const std::string& path) {
  return {"Insert or overwrite",
          "Icon file\n" + path +
              "\nhas existed. \nDo you want to insert the current icon or overwrite?\n\n'Yes' to "
              "insert and 'No' to overwrite."};
}

Question overwriteSavedIcons(const std::string& path) {
  return {"Save File", "File\n" + path + "\nhas been existed. \nDo you want to overwrite it?"};
}

Question saveModifiedIcons() {
  return {"Save File", "Icons have been modified, Do you want to save them?"};
}

// Only the first two names are spelled out: base "pic" lists pic_0.ico and pic_1.ico, followed by
// dots.
std::string iconsSavedAs(const std::string& base) {
  return "Icon has been saved as:\n" + base + "_0.ico\n" + base + "_1.ico\n...\n...\nand so on.";
}

// Unlike iconsSavedAs, no underscore is added: base "pic" lists pic0.bmp and pic1.bmp.
std::string framesSavedAs(const std::string& base) {
  return "Gif frames has been saved as:\n" + base + "0.bmp\n" + base +
         "1.bmp\n...\n...\nand so on.";
}

// The home page follows a blank line as given, with no label.
Question about(const std::string& homePage) {
  return {"About", std::string("Quorlen  version 2.4\n\n") +
                       "Convert images into icons.\n"
                       "Extract icons from libraries.\n"
                       "Capture icon from screen.\n"
                       "Resize Icons.\n\n" +
                       homePage};
}

}  // namespace quorlen::messages
