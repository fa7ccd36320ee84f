#include "editor/alpha_adjust.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorlen {

void AdjustAlpha(Bitmap& colour, const Bitmap& mask, const Bitmap& region, Color a, Color b, int T) {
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
    int x = 0;
#if defined(__SSE2__)
    // Four pixels at a time after the table lookups. The sum of three d values is below 2^18 in
    // size, so it is exact as a float; its quotient by 3 is either an integer (then the correctly
    // rounded float quotient is exact) or a third or two thirds away from one, far more than the
    // float's rounding error (at most 2^-8 below 2^16): truncating it gives the truncated integer
    // quotient.
    {
      const __m128i lo = _mm_set1_epi32(-T), hi = _mm_set1_epi32(T), zero = _mm_setzero_si128();
      const __m128i top = _mm_set1_epi32(255), alphaByte = _mm_set1_epi32(int(0xFF000000u));
      const __m128 three = _mm_set1_ps(3.0f);
      for (; x + 4 <= W; x += 4) {
        std::uint8_t* p = row + std::size_t(x) * 4;
        const __m128i dB = _mm_setr_epi32(table[0][p[0]], table[0][p[4]], table[0][p[8]], table[0][p[12]]);
        const __m128i dG = _mm_setr_epi32(table[1][p[1]], table[1][p[5]], table[1][p[9]], table[1][p[13]]);
        const __m128i dR = _mm_setr_epi32(table[2][p[2]], table[2][p[6]], table[2][p[10]], table[2][p[14]]);
        const __m128i sum = _mm_add_epi32(_mm_add_epi32(dB, dG), dR);
        __m128i g = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(sum), three));
        g = _mm_and_si128(g, _mm_cmpgt_epi32(g, zero));
        const __m128i over = _mm_cmpgt_epi32(g, top);
        g = _mm_or_si128(_mm_andnot_si128(over, g), _mm_and_si128(over, top));
        const __m128i eB = _mm_sub_epi32(dB, g), eG = _mm_sub_epi32(dG, g), eR = _mm_sub_epi32(dR, g);
        __m128i in = _mm_and_si128(_mm_cmpgt_epi32(eB, lo), _mm_cmplt_epi32(eB, hi));
        in = _mm_and_si128(in, _mm_and_si128(_mm_cmpgt_epi32(eG, lo), _mm_cmplt_epi32(eG, hi)));
        in = _mm_and_si128(in, _mm_and_si128(_mm_cmpgt_epi32(eR, lo), _mm_cmplt_epi32(eR, hi)));
        std::uint32_t m4 = 0, r4 = 0;
        if (m) std::memcpy(&m4, m + x, 4);
        if (r) std::memcpy(&r4, r + x, 4);
        const __m128i busy8 = _mm_cvtsi32_si128(int(m4 | r4));
        const __m128i busy = _mm_unpacklo_epi16(_mm_unpacklo_epi8(busy8, zero), zero);
        const __m128i sel = _mm_and_si128(_mm_and_si128(in, _mm_cmpeq_epi32(busy, zero)), alphaByte);
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i outPx = _mm_or_si128(_mm_andnot_si128(sel, px), _mm_and_si128(sel, _mm_slli_epi32(g, 24)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), outPx);
      }
    }
#endif
    // Branch-free: on noisy pictures the tests go either way at random.
    for (; x < W; ++x) {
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
