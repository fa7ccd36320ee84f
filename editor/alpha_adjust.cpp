#include "editor/alpha_adjust.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quorlen {

void AdjustAlpha(Bitmap& colour, const Bitmap& mask, const Bitmap& region, Color a, Color b,
                 int T) {
  if (colour.bits() != 32) return;
  if (T <= 0) return;  // an empty window: no pixel can be inside it
  const int aK[3] = {blueOf(a), greenOf(a), redOf(a)};
  const int bK[3] = {blueOf(b), greenOf(b), redOf(b)};
  for (int k = 0; k < 3; ++k)
    if (aK[k] == bK[k]) return;
  // dK depends only on the byte value: one table per channel instead of three divisions a pixel.
  int table[3][256];
  for (int k = 0; k < 3; ++k)
    for (int v = 0; v < 256; ++v) table[k][v] = ((v - aK[k]) * 255) / (bK[k] - aK[k]);
  const int W = colour.width(), H = colour.height();
  const bool maskOk = mask.width() == W && mask.height() == H && mask.bits() == 8;
  const bool regionOk = region.width() == W && region.height() == H && region.bits() == 8;
  for (int y = 0; y < H; ++y) {
    std::uint8_t* row = colour.scanLine(y);
    const std::uint8_t* m = maskOk ? mask.scanLine(y) : nullptr;
    const std::uint8_t* r = regionOk ? region.scanLine(y) : nullptr;
    // Branch-free: on noisy pictures the tests go either way at random.
    for (int x = 0; x < W; ++x) {
      std::uint8_t* p = row + std::size_t(x) * 4;
      const int dB = table[0][p[0]], dG = table[1][p[1]], dR = table[2][p[2]];
      const int g = std::clamp((dB + dG + dR) / 3, 0, 255);
      // g - T < d < g + T for each channel's d, as -T < d - g < T.
      const int eB = dB - g, eG = dG - g, eR = dR - g;
      const bool inWindow = (eB > -T) & (eB < T) & (eG > -T) & (eG < T) & (eR > -T) & (eR < T);
      const bool free = ((m ? m[x] : 0) | (r ? r[x] : 0)) == 0;
      p[3] = (inWindow & free) ? std::uint8_t(g) : p[3];
    }
  }
}

std::vector<std::string> BuildColorList(Color a, Color s) {
  std::vector<std::string> items;
  const int aK[3] = {blueOf(a), greenOf(a), redOf(a)};
  const int sK[3] = {blueOf(s), greenOf(s), redOf(s)};
  for (int i = 1; i <= 249; ++i) {
    int t[3];
    bool fits = true;
    for (int k = 0; k < 3; ++k) {
      t[k] = ((sK[k] - aK[k]) * 255) / i + aK[k];
      if (t[k] < 0 || t[k] > 255) fits = false;
    }
    if (fits) items.push_back(std::to_string(t[2] + t[1] * 256 + t[0] * 65536));
  }
  return items;
}

std::vector<std::string> DefaultColorList() {
  std::vector<std::string> items;
  items.reserve(255);
  for (int i = 0; i <= 254; ++i) items.push_back(std::to_string(i + i * 256 + i * 65536));
  return items;
}

Color ColorOfItem(const std::string& text) {
  if (text.empty()) return 0;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || *end != '\0' || errno != 0) return 0;
  return Color(v);
}

}  // namespace quorlen
