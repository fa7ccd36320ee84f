/*
 * Checks an icon or cursor file's bytes and returns findings with codes and severities, in the
 * order the checks run. Header, type and count failures return at once. After that, each directory
 * entry is bounds-checked, and blocks that overlap the directory or each other are marked shared.
 * Each block then goes to checkPng or checkDib, which fill the Entry's real size and depth. Checks
 * across entries use those values: size limits, squareness, hot spots, duplicates, and the
 * target's format and required sizes. One PixelWork budget, shared by all blocks, limits how many
 * pixel bytes are read.
 */
#include "iconfile/icon_check.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>

#include "iconfile/icon_file_builder.h"
#include "platform/byte_reader.h"
#include "platform/png_codec.h"

namespace quorlen {
namespace {

// Larger images are reported as too-large and are never decoded.
constexpr int kMaxSide = 256;

struct Entry;

// The pixel work (PNG decoding, scanning rows) of one file, in bytes: beyond it the checks that
// read pixels are left out, so a file of thousands of entries cannot keep the checker busy for
// long. Blocks that share bytes are never read twice: their pixels are not looked at.
constexpr std::uint64_t kPixelWorkBudget = 256ull << 20;

// Whether a block's pixels may be read, and what reading them has cost so far.
struct PixelWork {
  // Bytes charged so far. The test comes before the charge, so the last allowed block may take
  // spent past the budget, and every block after it is refused.
  std::uint64_t spent = 0;
  bool allows(const Entry& e) const;
};

// Collects findings in the order they are added; the caller receives out as it stands.
struct Checker {
  std::vector<IconFinding> out;
  void add(const char* code, FindingSeverity severity, std::string text) {
    out.push_back({code, severity, std::move(text)});
  }
  void error(const char* code, std::string text) {
    add(code, FindingSeverity::Error, std::move(text));
  }
  void warning(const char* code, std::string text) {
    add(code, FindingSeverity::Warning, std::move(text));
  }
};

std::string sizeText(std::int64_t w, std::int64_t h) {
  return std::to_string(w) + "x" + std::to_string(h);
}

// One directory entry and what its image turned out to be.
struct Entry {
  std::size_t number = 0;  // from 1
  IconEntryFields fields;
  std::uint32_t size = 0, offset = 0;
  bool inFile = false;  // the whole block lies inside the file
  bool shared = false;  // the block shares bytes with the directory or another block
  bool png = false;
  bool readable = false;  // width, height and bits below come from the image itself
  std::int64_t width = 0, height = 0;
  int bits = 0;
  // A directory width or height of 0 stands for 256.
  int dirWidth() const { return fields.width ? fields.width : 256; }
  int dirHeight() const { return fields.height ? fields.height : 256; }
  std::string name() const {
    return "image " + std::to_string(number) + " (" + sizeText(dirWidth(), dirHeight()) + ")";
  }
};

bool PixelWork::allows(const Entry& e) const { return !e.shared && spent < kPixelWorkBudget; }

bool validDepth(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// True when every fourth byte (the alpha of B, G, R, A pixels) of `rows` is 0.
bool alphaAllZero(std::span<const std::uint8_t> rows) {
  // Alpha is byte 3 of each 4-byte pixel. Empty rows give false, so a block with no pixels is
  // never reported as all-zero.
  for (std::size_t i = 3; i < rows.size(); i += 4)
    if (rows[i] != 0) return false;
  return !rows.empty();
}

// True when the AND mask `rows` (1 bit per pixel, rows padded to 4 bytes) clears a pixel of the
// `width` x `height` image.
bool maskShowsAPixel(std::span<const std::uint8_t> rows, std::int64_t width, std::uint64_t height) {
  const std::uint64_t rowBytes = (std::uint64_t(width) + 31) / 32 * 4;
  for (std::uint64_t y = 0; y < height; ++y)
    for (std::int64_t x = 0; x < width; ++x)
      if (!(rows[y * rowBytes + std::uint64_t(x) / 8] & (0x80 >> (x % 8)))) return true;
  return false;
}

std::uint64_t stride(std::uint64_t width, std::uint64_t bits) {
  // Rows are padded to 4 bytes. Example: width 20 at 24 bits gives (480 + 31) / 32 * 4 = 60 bytes.
  return (width * bits + 31) / 32 * 4;
}

// Only the IHDR header sets size and depth, so an entry is readable even when its format is wrong;
// e.bits is bit depth times channels, so 8-bit RGBA gives 32.
void checkPng(Checker& c, Entry& e, std::span<const std::uint8_t> block, bool cursor,
              PixelWork& work) {
  e.png = true;
  const std::optional<PngInfo> info = readPngHeader(block);
  if (!info) {
    c.error("png-corrupt", e.name() + ": the PNG image has no valid header (IHDR)");
    return;
  }
  e.readable = true;
  e.width = info->width;
  e.height = info->height;
  e.bits = info->bitDepth * info->channels;
  // Colour type 6 is RGBA.
  if (info->colourType != 6 || info->bitDepth != 8) {
    static constexpr const char* kTypes[] = {"grey", "?",   "RGB", "palette", "grey with alpha",
                                             "?",    "RGBA"};
    const char* type =
        info->colourType >= 0 && info->colourType <= 6 ? kTypes[info->colourType] : "unknown";
    c.error("png-format", e.name() + ": the PNG image is " + std::to_string(info->bitDepth) +
                              "-bit " + type + "; Windows reads only 8-bit RGBA PNG images");
  }
  PngError why = PngError::None;
  // Only images of icon sizes are decoded (a larger one is refused as too-large anyway).
  const bool decode = work.allows(e) && e.width <= kMaxSide && e.height <= kMaxSide;
  // The cost is charged before decoding, so a PNG that fails to decode still uses up budget.
  if (decode) work.spent += std::uint64_t(e.width) * std::uint64_t(e.height) * 4 + block.size();
  if (decode && !decodePng(block, &why))
    c.error("png-corrupt",
            e.name() + (why == PngError::Truncated ? ": the PNG image data ends too early"
                                                   : ": the PNG image data cannot be decoded"));
  // Cursors skip this check because their bit-count field holds the hot spot's y, and a bit count
  // of 0 means the directory leaves depth unstated.
  if (!cursor && e.fields.bitCount != 0 && e.fields.bitCount != e.bits)
    c.error("depth-mismatch", e.name() + ": the directory gives " +
                                  std::to_string(e.fields.bitCount) +
                                  " bits per pixel, the PNG image has " + std::to_string(e.bits));
}

void checkDib(Checker& c, Entry& e, std::span<const std::uint8_t> block, bool cursor,
              PixelWork& work) {
  const ByteReader r(block);
  const std::uint32_t headerSize = r.u32(0).value_or(0);
  // Headers of 40, 108 and 124 bytes are accepted, and at least 40 bytes must be present, so the
  // fixed reads below stay inside the block.
  if (block.size() < 40 || (headerSize != 40 && headerSize != 108 && headerSize != 124)) {
    c.error("bad-image", e.name() + ": the image is neither a PNG image nor a bitmap with a " +
                             "40-byte header (header size " + std::to_string(headerSize) + ")");
    return;
  }
  const std::int32_t width = *r.i32(4), dibHeight = *r.i32(8);
  const std::uint16_t planes = *r.u16(12), bits = *r.u16(14);
  const std::uint32_t compression = *r.u32(16), clrUsed = *r.u32(32);
  if (width <= 0 || dibHeight == 0 || planes != 1 || !validDepth(bits)) {
    std::string what = width <= 0 || dibHeight == 0 ? "a width or height of 0 or less"
                       : planes != 1                ? std::to_string(planes) + " planes"
                                                    : std::to_string(bits) + " bits per pixel";
    c.error("bad-image", e.name() + ": the bitmap header gives " + what);
    return;
  }
  // The header's height counts the colour rows and the AND mask rows. One that is not a doubled
  // height (negative, odd, or the directory's own height) leaves no room for the mask.
  const bool doubled = dibHeight > 0 && dibHeight % 2 == 0 && dibHeight != e.dirHeight();
  if (!doubled) {
    c.error("dib-height", e.name() + ": the bitmap header's height is " +
                              std::to_string(dibHeight) + "; an icon image gives twice its " +
                              "height (colour rows and AND mask rows)");
    // A negative (top-down) height stops the check. A positive height that is not doubled goes on,
    // with the whole height taken as the image height.
    if (dibHeight < 0) return;
  }
  e.readable = true;
  e.bits = bits;
  e.width = width;
  e.height = doubled ? dibHeight / 2 : dibHeight;
  const bool bitFields = compression == 3 && (bits == 16 || bits == 32);
  if (compression != 0 && !bitFields) {
    c.error("compression", e.name() + ": the bitmap's compression is " +
                               std::to_string(compression) +
                               "; icon bitmaps are stored uncompressed (0) or, at 16 and 32 " +
                               "bits, as bit fields (3)");
    return;
  }
  if (!cursor && e.fields.bitCount != 0 && e.fields.bitCount != bits)
    c.error("depth-mismatch", e.name() + ": the directory gives " +
                                  std::to_string(e.fields.bitCount) +
                                  " bits per pixel, the bitmap has " + std::to_string(bits));
  std::uint64_t colours = 0;
  // clrUsed counts only when it is below the full table. Example: 8 bits with clrUsed 0 gives 256
  // colours, 1024 bytes.
  if (bits <= 8) colours = clrUsed && clrUsed < (1u << bits) ? clrUsed : (1u << bits);
  const std::uint64_t tableEnd =
      headerSize + 4 * colours + (bitFields && headerSize == 40 ? 12 : 0);
  const std::uint64_t h = std::uint64_t(e.height);
  const std::uint64_t colourEnd = tableEnd + stride(std::uint64_t(width), bits) * h;
  // Example: a 32x32 32-bit image with a 40-byte header gives tableEnd 40, colourEnd 40 + 128 * 32
  // = 4136 and maskEnd 4136 + 4 * 32 = 4264.
  const std::uint64_t maskEnd = colourEnd + stride(std::uint64_t(width), 1) * h;
  if (colourEnd > block.size()) {
    c.error("image-short", e.name() + ": the block holds " + std::to_string(block.size()) +
                               " bytes; the colour table and rows alone need " +
                               std::to_string(colourEnd));
  } else if (bits == 32 && !bitFields && maskEnd <= block.size() && work.allows(e)) {
    work.spent += maskEnd - tableEnd;
    if (alphaAllZero(block.subspan(tableEnd, colourEnd - tableEnd)) &&
        maskShowsAPixel(block.subspan(colourEnd, maskEnd - colourEnd), width, h))
      c.warning("alpha-zero", e.name() + ": every alpha value of the 32-bit image is 0; " +
                                  "Windows then draws it by its AND mask, other consumers show " +
                                  "nothing");
  }
  // Reported only when the colour rows fit, so a block too short for its colour rows gets
  // image-short alone.
  if (colourEnd <= block.size() && maskEnd > block.size()) {
    c.error("mask-short", e.name() + (colourEnd == block.size()
                                          ? ": the AND mask is missing"
                                          : ": the AND mask is cut short (" +
                                                std::to_string(block.size() - colourEnd) + " of " +
                                                std::to_string(maskEnd - colourEnd) + " bytes)"));
  }
}

}  // namespace

std::vector<IconFinding> CheckIconFile(std::span<const std::uint8_t> file, IconCheckTarget target) {
  Checker c;
  const ByteReader r(file);
  if (file.size() < kIconHeaderBytes) {
    c.error("bad-header", "the file has " + std::to_string(file.size()) +
                              " bytes, fewer than an icon file's 6-byte header");
    return c.out;
  }
  const std::uint16_t reserved = *r.u16(0), type = *r.u16(2), count = *r.u16(4);
  // Tested before the reserved and type fields, so a bare PNG picture gets this message rather
  // than a bad-reserved one.
  if (isPngSignature(file)) {
    c.error("bad-header",
            "the file is a PNG picture, not an icon file; some consumers read it, "
            "Windows and resource compilers do not");
    return c.out;
  }
  if (reserved != 0 || (type != 1 && type != 2)) {
    c.error("bad-header", reserved != 0
                              ? "the header's reserved field is " + std::to_string(reserved) +
                                    ", not 0: this is no icon or cursor file"
                              : "the header's type is " + std::to_string(type) +
                                    "; icon files have 1, cursor files 2");
    return c.out;
  }
  const bool cursor = type == 2;
  // Computed in 64 bits: 6 + 16 * count, so 3 images give 54.
  const std::uint64_t dirEnd = kIconHeaderBytes + kIconEntryBytes * std::uint64_t(count);
  if (count == 0) {
    c.error("bad-count", "the directory holds no image");
    return c.out;
  }
  if (dirEnd > file.size()) {
    c.error("bad-count", "the header counts " + std::to_string(count) + " images, whose " +
                             "directory needs " + std::to_string(dirEnd) + " bytes; the file has " +
                             std::to_string(file.size()));
    return c.out;
  }

  std::vector<Entry> entries(count);
  for (std::size_t k = 0; k < count; ++k) {
    Entry& e = entries[k];
    const std::uint64_t at = kIconHeaderBytes + kIconEntryBytes * k;
    e.number = k + 1;
    // The first 8 bytes of each 16-byte entry are the image fields; size and offset follow at 8
    // and 12.
    e.fields = entryFieldsOf(file.subspan(at, 8));
    e.size = *r.u32(at + 8);
    e.offset = *r.u32(at + 12);
    e.inFile = r.has(e.offset, e.size);
    if (!e.inFile)
      c.error("past-end", e.name() + ": its " + std::to_string(e.size) + " bytes at offset " +
                              std::to_string(e.offset) + " run past the end of the file (" +
                              std::to_string(file.size()) + " bytes)");
  }

  // Blocks that share bytes with the directory or with each other: in offset order, each block
  // against the one reaching furthest among those before it.
  std::vector<Entry*> placed;
  // Blocks outside the file and empty blocks take no part in the overlap checks.
  for (Entry& e : entries) {
    if (!e.inFile || e.size == 0) continue;
    if (e.offset < dirEnd) {
      e.shared = true;
      c.error("overlap", e.name() + ": its block at offset " + std::to_string(e.offset) +
                             " lies in the header or directory (which end at " +
                             std::to_string(dirEnd) + ")");
    }
    placed.push_back(&e);
  }
  // Ties on offset are ordered by entry number, so the findings come out in a fixed order.
  std::sort(placed.begin(), placed.end(), [](const Entry* a, const Entry* b) {
    return a->offset != b->offset ? a->offset < b->offset : a->number < b->number;
  });
  Entry* furthest = nullptr;
  for (Entry* b : placed) {
    const auto end = [](const Entry* e) { return std::uint64_t(e->offset) + e->size; };
    // Example: A at 100 with 50 bytes ends at 150, B at 120 with 10 ends at 130, and C at 140 is
    // checked against A, which still reaches furthest. Each overlapping block yields one finding
    // naming one partner.
    if (furthest && end(furthest) > b->offset) {
      furthest->shared = b->shared = true;
      c.error("overlap", b->name() + ": its block shares bytes with the block of image " +
                             std::to_string(furthest->number));
    }
    if (!furthest || end(b) > end(furthest)) furthest = b;
  }

  // One budget for the whole file, spent across all blocks in directory order.
  PixelWork work;
  for (Entry& e : entries) {
    if (!e.inFile) continue;
    const auto block = file.subspan(e.offset, e.size);
    if (isPngSignature(block))
      checkPng(c, e, block, cursor, work);
    else
      checkDib(c, e, block, cursor, work);
    // Only icons are checked, since a cursor's planes field holds the hot spot's x.
    if (!cursor && e.fields.planes > 1)
      c.error("planes-mismatch", e.name() + ": the directory gives " +
                                     std::to_string(e.fields.planes) +
                                     " colour planes; an icon image has 1 (or 0, unstated)");
    if (!e.readable) continue;
    // Too-large takes the place of size-mismatch, so an oversized image gets one finding, not
    // both.
    if (e.width > kMaxSide || e.height > kMaxSide) {
      c.error("too-large", e.name() + ": the image is " + sizeText(e.width, e.height) +
                               "; icon images are at most 256x256");
    } else if (e.width != e.dirWidth() || e.height != e.dirHeight()) {
      c.error("size-mismatch", e.name() + ": the directory gives " +
                                   sizeText(e.dirWidth(), e.dirHeight()) + ", the image is " +
                                   sizeText(e.width, e.height));
    }
    if (e.width != e.height)
      c.warning("not-square", e.name() + ": the image is " + sizeText(e.width, e.height) +
                                  "; consumers expect square icons and may stretch it");
    // The hot spot is compared with the image's own size, not the directory's, and must lie
    // strictly inside it.
    if (cursor && (e.fields.planes >= e.width || e.fields.bitCount >= e.height))
      c.error("hotspot-outside", e.name() + ": the hot spot (" + std::to_string(e.fields.planes) +
                                     ", " + std::to_string(e.fields.bitCount) +
                                     ") lies outside the image");
  }

  // The first image of each size and depth, to name it when another one has them too.
  std::map<std::tuple<std::int64_t, std::int64_t, int>, std::size_t> firstOf;
  for (const Entry& e : entries) {
    if (!e.readable) continue;
    // try_emplace keeps the first entry number for each (width, height, bits); each later match
    // gets a warning naming that first one.
    const auto [at, first] = firstOf.try_emplace({e.width, e.height, e.bits}, e.number);
    if (first) continue;
    c.warning("duplicate", e.name() + ": image " + std::to_string(at->second) +
                               " has the same size and depth (" + std::to_string(e.bits) +
                               (e.bits == 1 ? " bit" : " bits") + "); only one of them is used");
  }

  for (const Entry& e : entries) {
    if (!e.readable) continue;
    if (!e.png && e.width == kMaxSide && e.height == kMaxSide && target != IconCheckTarget::Legacy)
      c.warning("bitmap-256",
                e.name() + ": the 256x256 image is a bitmap of " + std::to_string(e.size) +
                    " bytes; as a PNG image it is far smaller, and consumers since Windows "
                    "Vista expect PNG there");
    if (e.png && target == IconCheckTarget::Legacy)
      c.error("png-entry", e.name() + ": the image is stored as PNG; resource compilers and " +
                               "consumers before Windows Vista read bitmap images only");
  }

  // Targets other than Windows and Favicon leave the list empty, so no size is required.
  std::vector<int> required;
  if (target == IconCheckTarget::Windows) required = {16, 32, 48, 256};
  if (target == IconCheckTarget::Favicon) required = {16, 32, 48};
  std::string list;
  for (std::size_t k = 0; k < required.size(); ++k)
    list += (k == 0 ? "" : k + 1 == required.size() ? " and " : ", ") + std::to_string(required[k]);
  const char* what = target == IconCheckTarget::Windows ? "Windows" : "a favicon";
  for (int side : required) {
    // Only readable entries of that exact square size count; a directory entry alone does not.
    const bool found = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
      return e.readable && e.width == side && e.height == side;
    });
    if (!found)
      c.error("missing-size",
              "no " + sizeText(side, side) + " image; " + what + " needs the " + "sizes " + list);
  }
  return c.out;
}

// Warnings alone give false.
bool HasIconErrors(const std::vector<IconFinding>& findings) {
  return std::any_of(findings.begin(), findings.end(),
                     [](const IconFinding& f) { return f.severity == FindingSeverity::Error; });
}

}  // namespace quorlen
