// quorlen-wmf-render: reads a Windows metafile on standard input, renders it with libwmf on a
// white background at 96 dots per inch, and writes the pixels to standard output:
//   "QWMF", width (u32 LE), height (u32 LE), then height rows top-down of width pixels
//   B, G, R, 0.
// Exit status: 0 rendered, 2 input refused (not a metafile, empty or too large), 3 libwmf
// failed. The parent process sets memory and CPU limits and a timeout around this program.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <libwmf/api.h>
#include <libwmf/gd.h>

namespace {

constexpr std::size_t kMaxInput = 64u * 1024 * 1024;
constexpr std::uint64_t kMaxPixels = 32ull * 1024 * 1024;
constexpr unsigned kMaxSide = 65535;

bool readAll(std::vector<unsigned char>& out) {
  unsigned char buf[65536];
  for (;;) {
    ssize_t n = ::read(0, buf, sizeof buf);
    if (n == 0) return true;
    if (n < 0) return false;
    if (out.size() + std::size_t(n) > kMaxInput) return false;
    out.insert(out.end(), buf, buf + n);
  }
}

bool writeAll(const void* data, std::size_t len) {
  auto* p = static_cast<const unsigned char*>(data);
  while (len > 0) {
    ssize_t n = ::write(1, p, len);
    if (n <= 0) return false;
    p += n;
    len -= std::size_t(n);
  }
  return true;
}

void putU32(unsigned char* p, std::uint32_t v) {
  p[0] = v & 0xFF; p[1] = (v >> 8) & 0xFF; p[2] = (v >> 16) & 0xFF; p[3] = v >> 24;
}

// libwmf looks up the standard PostScript font names of its font table; Debian keeps those
// fonts in an optional package, so they are also mapped onto the DejaVu fonts, which nearly
// every desktop has. Without any font libwmf refuses every metafile, text or not.
char kUrwDir[] = "/usr/share/fonts/type1/urw-base35";
char kDejaVuDir[] = "/usr/share/fonts/truetype/dejavu";
char* kFontDirs[] = {kUrwDir, kDejaVuDir, nullptr};

struct FontFile {
  const char* psName;
  const char* file;
};
constexpr FontFile kFontFiles[] = {
    {"Times-Roman", "DejaVuSerif.ttf"},
    {"Times-Italic", "DejaVuSerif-Italic.ttf"},
    {"Times-Bold", "DejaVuSerif-Bold.ttf"},
    {"Times-BoldItalic", "DejaVuSerif-BoldItalic.ttf"},
    {"Helvetica", "DejaVuSans.ttf"},
    {"Helvetica-Oblique", "DejaVuSans-Oblique.ttf"},
    {"Helvetica-Bold", "DejaVuSans-Bold.ttf"},
    {"Helvetica-BoldOblique", "DejaVuSans-BoldOblique.ttf"},
    {"Courier", "DejaVuSansMono.ttf"},
    {"Courier-Oblique", "DejaVuSansMono-Oblique.ttf"},
    {"Courier-Bold", "DejaVuSansMono-Bold.ttf"},
    {"Courier-BoldOblique", "DejaVuSansMono-BoldOblique.ttf"},
    {"Symbol", "DejaVuSans.ttf"},
};
constexpr std::size_t kFontCount = sizeof kFontFiles / sizeof kFontFiles[0];
wmfMapping fontMap[kFontCount + 1];

}  // namespace

int main() {
  std::vector<unsigned char> input;
  if (!readAll(input) || input.size() < 18) return 2;

  wmfAPI_Options options{};
  options.function = wmf_gd_function;
  options.fontdirs = kFontDirs;
  for (std::size_t i = 0; i < kFontCount; ++i) {
    fontMap[i].name = const_cast<char*>(kFontFiles[i].psName);
    fontMap[i].mapping = const_cast<char*>(kFontFiles[i].file);
    fontMap[i].encoding = FT_ENCODING_NONE;
  }
  fontMap[kFontCount] = wmfMapping{nullptr, nullptr, FT_ENCODING_NONE};
  options.font.ps = fontMap;
  unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_FONTDIRS | WMF_OPT_FONTMAP |
                        WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
  wmfAPI* api = nullptr;
  if (wmf_api_create(&api, flags, &options) != wmf_E_None) return 3;

  if (wmf_mem_open(api, input.data(), long(input.size())) != wmf_E_None) return 2;
  wmfD_Rect bbox{};
  if (wmf_scan(api, 0, &bbox) != wmf_E_None) return 2;
  unsigned width = 0, height = 0;
  const unsigned char* in = input.data();
  if (in[0] == 0xD7 && in[1] == 0xCD && in[2] == 0xC6 && in[3] == 0x9A && input.size() >= 22) {
    // Placeable metafile: its frame (in metafile units, `inch` of them per inch) is the picture,
    // at 96 pixels per inch. libwmf places the window origin at device (0, 0), in points.
    auto s16 = [in](int off) { return int(std::int16_t(in[off] | (in[off + 1] << 8))); };
    const long frameW = std::labs(long(s16(10)) - s16(6));
    const long frameH = std::labs(long(s16(12)) - s16(8));
    long inch = in[14] | (in[15] << 8);
    if (inch == 0) inch = 1440;
    width = unsigned((frameW * 96 + inch / 2) / inch);
    height = unsigned((frameH * 96 + inch / 2) / inch);
    bbox.TL.x = 0;
    bbox.TL.y = 0;
    bbox.BR.x = float(frameW) * 72.0f / float(inch);
    bbox.BR.y = float(frameH) * 72.0f / float(inch);
  } else if (wmf_display_size(api, &width, &height, 96, 96) != wmf_E_None) {
    return 2;
  }
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      std::uint64_t(width) * height > kMaxPixels)
    return 2;

  wmf_gd_t* gd = WMF_GD_GetData(api);
  gd->type = wmf_gd_image;
  gd->width = width;
  gd->height = height;
  gd->bbox = bbox;
  if (wmf_play(api, 0, &bbox) != wmf_E_None || !gd->gd_image) return 3;
  const int* pixels = wmf_gd_image_pixels(gd->gd_image);
  if (!pixels) return 3;

  unsigned char header[12] = {'Q', 'W', 'M', 'F'};
  putU32(header + 4, width);
  putU32(header + 8, height);
  if (!writeAll(header, sizeof header)) return 3;
  std::vector<unsigned char> row(std::size_t(width) * 4);
  for (unsigned y = 0; y < height; ++y) {
    const int* src = pixels + std::size_t(y) * width;
    for (unsigned x = 0; x < width; ++x) {
      // gd true-colour pixel: 7-bit alpha (0 = opaque), red, green, blue. Whatever the
      // metafile left transparent shows the white background.
      unsigned v = unsigned(src[x]);
      unsigned a = (v >> 24) & 0x7F;
      unsigned r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
      r = (r * (127 - a) + 255 * a) / 127;
      g = (g * (127 - a) + 255 * a) / 127;
      b = (b * (127 - a) + 255 * a) / 127;
      row[std::size_t(x) * 4 + 0] = static_cast<unsigned char>(b);
      row[std::size_t(x) * 4 + 1] = static_cast<unsigned char>(g);
      row[std::size_t(x) * 4 + 2] = static_cast<unsigned char>(r);
      row[std::size_t(x) * 4 + 3] = 0;
    }
    if (!writeAll(row.data(), row.size())) return 3;
  }
  // The process ends here; the operating system releases libwmf's memory.
  std::_Exit(0);
}
