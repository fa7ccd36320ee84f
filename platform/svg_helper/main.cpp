// quorlen-svg-render: reads one SVG document from standard input and writes the rendered drawing
// to standard output as "QSVG", width and height (u32 little-endian), then the rows top-down,
// 4 bytes per pixel (B, G, R, A with straight alpha).
//
//   quorlen-svg-render fit MAXSIDE MAXPIXELS   the drawing's own size, made smaller to fit
//                                              inside MAXSIDE x MAXSIDE (never enlarged)
//   quorlen-svg-render exact W H [W H ...]     the drawing scaled to each W x H, the images one
//                                              after the other
//
// The document is read without a base file or URL, so librsvg loads nothing outside it (only
// data: URLs), and with librsvg's XML limits in force (no RSVG_HANDLE_FLAG_UNLIMITED).
// Exit status: 0 rendered, 1 usage or internal failure, 2 not a drawing librsvg accepts,
// 3 the drawing has no usable size or is too large.
#include <librsvg/rsvg.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxInput = 64u << 20;
constexpr int kMaxSide = 65535;

bool readAll(std::vector<std::uint8_t>& out) {
  std::uint8_t buf[65536];
  for (;;) {
    ssize_t k = ::read(0, buf, sizeof buf);
    if (k == 0) return true;
    if (k < 0) return false;
    if (out.size() + std::size_t(k) > kMaxInput) return false;
    out.insert(out.end(), buf, buf + k);
  }
}

bool writeAll(const void* data, std::size_t n) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  while (n > 0) {
    ssize_t k = ::write(1, p, n);
    if (k <= 0) return false;
    p += k;
    n -= std::size_t(k);
  }
  return true;
}

void putU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(v >> (8 * i));
}

// The drawing's own size in pixels: width and height at 96 per inch, else the viewBox, else the
// extent of what it draws.
bool naturalSize(RsvgHandle* handle, double& w, double& h) {
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h) && w > 0 && h > 0) return true;
  gboolean hasW = FALSE, hasH = FALSE, hasBox = FALSE;
  RsvgLength lw{}, lh{};
  RsvgRectangle box{};
  rsvg_handle_get_intrinsic_dimensions(handle, &hasW, &lw, &hasH, &lh, &hasBox, &box);
  if (hasBox && box.width > 0 && box.height > 0) {
    w = box.width;
    h = box.height;
    return true;
  }
  RsvgRectangle ink{}, logical{};
  if (rsvg_handle_get_geometry_for_layer(handle, nullptr, &box, &ink, &logical, nullptr) &&
      ink.width > 0 && ink.height > 0) {
    w = ink.x + ink.width;
    h = ink.y + ink.height;
    return w > 0 && h > 0;
  }
  return false;
}

// Renders the drawing (own size nw x nh) scaled to width x height and writes it out.
int render(RsvgHandle* handle, double nw, double nh, int width, int height) {
  GError* error = nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return 1;
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, width / nw, height / nh);
  RsvgRectangle viewport{0, 0, nw, nh};
  if (!rsvg_handle_render_document(handle, cr, &viewport, &error)) return 2;
  cairo_destroy(cr);
  cairo_surface_flush(surface);

  // Cairo keeps premultiplied native-endian ARGB words: B, G, R, A bytes on little-endian.
  std::uint8_t header[12];
  std::memcpy(header, "QSVG", 4);
  putU32(header + 4, std::uint32_t(width));
  putU32(header + 8, std::uint32_t(height));
  if (!writeAll(header, sizeof header)) return 1;
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<std::uint8_t> row(std::size_t(width) * 4);
  for (int y = 0; y < height; ++y) {
    const auto* px = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = px[x];
      const unsigned alpha = v >> 24;
      std::uint8_t* d = &row[std::size_t(x) * 4];
      for (int c = 0; c < 3; ++c) {
        const unsigned pre = (v >> (8 * c)) & 0xFF;
        d[c] = alpha == 0 ? 0 : std::uint8_t(std::min(255u, (pre * 255 + alpha / 2) / alpha));
      }
      d[3] = std::uint8_t(alpha);
    }
    if (!writeAll(row.data(), row.size())) return 1;
  }
  cairo_surface_destroy(surface);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Writing files is forbidden by the caller's limits; a font cache that tries gets an error
  // instead of ending the process.
  ::signal(SIGXFSZ, SIG_IGN);
  if (argc < 4 || argc % 2 != 0) return 1;
  const std::string mode = argv[1];
  std::vector<long> numbers;
  for (int i = 2; i < argc; ++i) {
    numbers.push_back(std::strtol(argv[i], nullptr, 10));
    if (numbers.back() < 1) return 1;
  }
  if ((mode != "fit" && mode != "exact") || (mode == "fit" && argc != 4)) return 1;

  std::vector<std::uint8_t> doc;
  if (!readAll(doc) || doc.empty()) return 2;
  GInputStream* stream =
      g_memory_input_stream_new_from_data(doc.data(), gssize(doc.size()), nullptr);
  GError* error = nullptr;
  RsvgHandle* handle =
      rsvg_handle_new_from_stream_sync(stream, nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error);
  g_object_unref(stream);
  if (!handle) return 2;
  rsvg_handle_set_dpi(handle, 96.0);

  double nw = 0, nh = 0;
  if (!naturalSize(handle, nw, nh) || !std::isfinite(nw) || !std::isfinite(nh)) return 3;
  if (mode == "fit") {
    const double maxSide = double(std::min<long>(numbers[0], kMaxSide));
    const double scale = std::min({1.0, maxSide / nw, maxSide / nh});
    const int width = std::max(1, int(std::lround(nw * scale)));
    const int height = std::max(1, int(std::lround(nh * scale)));
    if (width > kMaxSide || height > kMaxSide || double(width) * height > double(numbers[1]))
      return 3;
    return render(handle, nw, nh, width, height);
  }
  for (std::size_t i = 0; i < numbers.size(); i += 2) {
    if (numbers[i] > kMaxSide || numbers[i + 1] > kMaxSide) return 3;
    if (int rc = render(handle, nw, nh, int(numbers[i]), int(numbers[i + 1])); rc != 0) return rc;
  }
  g_object_unref(handle);
  return 0;
}
