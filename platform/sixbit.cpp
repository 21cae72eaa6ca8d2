#include "platform/sixbit.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORV_SIXBIT_SSSE3 1
#endif

namespace korv {

#ifdef KORV_SIXBIT_SSSE3

namespace {

enum class Kind { Base64, Uu };

// The 6-bit values of a block's 16 characters; false when one lies outside the alphabet.
template <Kind kind>
__attribute__((target("ssse3"))) inline bool Values(__m128i c, __m128i& v) {
  if constexpr (kind == Kind::Base64) {
    // Each character's nibbles select a class bit each; a character is valid when the two share
    // none. The high nibble (and "/") then selects what to add to reach its value.
    const __m128i lowClass = _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
                                           0x1B, 0x1B, 0x1B, 0x1A);
    const __m128i highClass = _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
                                            0x10, 0x10, 0x10, 0x10);
    const __m128i shift = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i high = _mm_and_si128(_mm_srli_epi32(c, 4), nibble);
    const __m128i low = _mm_and_si128(c, nibble);
    const __m128i clash = _mm_and_si128(_mm_shuffle_epi8(lowClass, low), _mm_shuffle_epi8(highClass, high));
    if (_mm_movemask_epi8(_mm_cmpgt_epi8(clash, _mm_setzero_si128())) != 0) return false;
    const __m128i slash = _mm_cmpeq_epi8(c, _mm_set1_epi8('/'));
    v = _mm_add_epi8(c, _mm_shuffle_epi8(shift, _mm_add_epi8(slash, high)));
    return true;
  } else {
    const __m128i t = _mm_sub_epi8(c, _mm_set1_epi8(' '));  // " " to "`" become 0 to 64
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(t, _mm_set1_epi8(64)), t)) != 0xFFFF) return false;
    v = _mm_and_si128(t, _mm_set1_epi8(63));
    return true;
  }
}

// The block of 16 characters at in + at into its 12 bytes at out + at / 4 * 3.
template <Kind kind>
__attribute__((target("ssse3"))) bool Block(const uint8_t* in, size_t at, uint8_t* out) {
  __m128i v;
  if (!Values<kind>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at)), v)) return false;
  // Pairs of values into 12 bits, pairs of those into 24, then three bytes a group, first high.
  const __m128i pairs = _mm_set1_epi32(0x01400140), quads = _mm_set1_epi32(0x00011000);
  const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  v = _mm_shuffle_epi8(_mm_madd_epi16(_mm_maddubs_epi16(v, pairs), quads), order);
  uint8_t* o = out + at / 4 * 3;
  _mm_storel_epi64(reinterpret_cast<__m128i*>(o), v);
  const uint32_t last = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(v, 8)));
  std::memcpy(o + 8, &last, 4);
  return true;
}

template <Kind kind>
__attribute__((target("ssse3"))) size_t Blocks(const uint8_t* in, size_t n, uint8_t* out) {
  size_t i = 0;
  while (i + 16 <= n && Block<kind>(in, i, out)) i += 16;
  // A line's last groups short of a block: the block that ends with them, over groups already
  // decoded (they decode to the same bytes again).
  if (i == n / 16 * 16 && i < n && n >= 16 && n % 4 == 0 && Block<kind>(in, n - 16, out)) i = n;
  return i;
}

bool HasSsse3() {
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("ssse3"));
  return has;
}

}  // namespace

size_t Base64Blocks(const uint8_t* in, size_t n, uint8_t* out) {
  return HasSsse3() ? Blocks<Kind::Base64>(in, n, out) : 0;
}
size_t UuBlocks(const uint8_t* in, size_t n, uint8_t* out) { return HasSsse3() ? Blocks<Kind::Uu>(in, n, out) : 0; }

#else

size_t Base64Blocks(const uint8_t*, size_t, uint8_t*) { return 0; }
size_t UuBlocks(const uint8_t*, size_t, uint8_t*) { return 0; }

#endif

}  // namespace korv
