#include "base/text/internal/utf8_mixed_run.h"

#include <atomic>

#if defined(__x86_64__)
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace base::internal {

namespace {

// Optimization: the run steps sixteen bytes at a time whatever the characters in them, so that
// where one step starts never waits on what the last one found. A step converts every character
// that starts in its sixteen bytes, reading up to two bytes further for the trail bytes of the
// last one; the trail bytes of that character which fall into the next step are carried over to
// it as bytes already checked. A step that finds anything it cannot convert converts the whole,
// well-formed characters before it and ends the run there.

// The bit masks a step reads (bit i for byte i from the step's start).
struct StepMasks {
  uint32_t high;       // bytes 0x80 and above, of the sixteen
  uint32_t trails;     // trail bytes 0x80..0xBF, of the sixteen and the two after them
  uint32_t announced;  // trail bytes the leads among the sixteen announce (up to byte 17)
  uint32_t bad_leads;  // bytes among the sixteen that start nothing convertible here
};

// The masks of the sixteen bytes at `at` and the two after them, from three loads one byte
// apart.
#if defined(__x86_64__)
__attribute__((target("sse4.2,popcnt,bmi,lzcnt"))) inline StepMasks MasksOf(__m128i first,
                                                                            __m128i second,
                                                                            __m128i third) {
  StepMasks masks;
  masks.high = static_cast<uint32_t>(_mm_movemask_epi8(first));
  // As signed bytes, trail bytes 0x80..0xBF are -128..-65, two-byte leads 0xC2..0xDF -62..-33,
  // three-byte leads 0xE0..0xEF -32..-17.
  const __m128i below_c0 = _mm_set1_epi8(-64);
  const uint32_t trails = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(first, below_c0)));
  const uint32_t later_trails =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(third, below_c0)));
  masks.trails = trails | ((later_trails >> 14) << 16);
  const uint32_t two = static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(
      _mm_cmpgt_epi8(first, _mm_set1_epi8(-63)), _mm_cmplt_epi8(first, _mm_set1_epi8(-32)))));
  const uint32_t three = static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(
      _mm_cmpgt_epi8(first, _mm_set1_epi8(-33)), _mm_cmplt_epi8(first, _mm_set1_epi8(-16)))));
  masks.announced = ((two | three) << 1) | (three << 2);
  // Overlong three-byte forms have lead E0 with a second byte below A0, surrogates lead ED with
  // a second byte from A0: both show in the lead's low four bits and the second byte's 0x20 bit.
  const __m128i range_bits = _mm_or_si128(_mm_and_si128(first, _mm_set1_epi8(0x0F)),
                                          _mm_and_si128(second, _mm_set1_epi8(0x20)));
  const uint32_t out_of_range = static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(range_bits, _mm_setzero_si128()),
                                     _mm_cmpeq_epi8(range_bits, _mm_set1_epi8(0x2D)))));
  // The other bytes from 0x80 that are no trail byte: C0, C1 and F0..FF.
  masks.bad_leads = (masks.high & ~trails & ~two & ~three) | (three & out_of_range);
  return masks;
}
#endif

// Of a step whose masks show something it cannot convert, and whose first bytes `carried` are
// trail bytes carried over from the step before: the length of the longest run of whole,
// well-formed characters from its start. A trail byte no lead announced ends the run at itself,
// a missing trail byte at the lead that announced it, a bad lead at itself.
inline int PartialStepLength(const StepMasks& masks, uint32_t carried) {
  const uint32_t starts = ~masks.trails & 0xFFFF;
  const uint32_t differ = ((masks.announced | carried) ^ masks.trails) & (0xFFFF | masks.announced);
  int length = masks.bad_leads != 0 ? __builtin_ctz(masks.bad_leads) : 16;
  if (differ != 0) {
    const int first = __builtin_ctz(differ);
    const int stop =
        (masks.trails >> first) & 1 ? first : 31 - __builtin_clz(starts & ((1u << first) - 1));
    if (stop < length) length = stop;
  }
  return length;
}

// Whether the step converts all characters that start in its sixteen bytes.
inline bool IsWholeStep(const StepMasks& masks, uint32_t carried) {
  const uint32_t differ = ((masks.announced | carried) ^ masks.trails) & (0xFFFF | masks.announced);
  return (differ | masks.bad_leads) == 0;
}

// The trail bytes a whole step leaves to the next one, as the next one's bits.
inline uint32_t CarriedOver(const StepMasks& masks) { return masks.announced >> 16; }

#if defined(__x86_64__)

// For each mask of eight 16-bit lanes, the byte shuffle that moves the lanes in the mask, in
// order, to the front (the rest becomes zero).
struct LaneCompaction {
  alignas(16) uint8_t shuffles[256][16];
};

constexpr LaneCompaction MakeLaneCompaction() {
  LaneCompaction table{};
  for (int mask = 0; mask < 256; ++mask) {
    int to = 0;
    for (int lane = 0; lane < 8; ++lane) {
      if (((mask >> lane) & 1) == 0) continue;
      table.shuffles[mask][2 * to] = static_cast<uint8_t>(2 * lane);
      table.shuffles[mask][2 * to + 1] = static_cast<uint8_t>(2 * lane + 1);
      ++to;
    }
    for (; to < 8; ++to) {
      table.shuffles[mask][2 * to] = 0x80;
      table.shuffles[mask][2 * to + 1] = 0x80;
    }
  }
  return table;
}

constexpr LaneCompaction kLaneCompaction = MakeLaneCompaction();

__attribute__((target("sse4.2,popcnt,bmi,lzcnt"))) inline __m128i CompactionOf(uint32_t lanes) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(kLaneCompaction.shuffles[lanes]));
}

// The value of the character each lane's byte would start, from that byte and the two after it
// (lanes of 16 bits); only the lanes of character starts are kept.
__attribute__((target("sse4.2,popcnt,bmi,lzcnt"))) inline __m128i LaneValues(__m128i first,
                                                                             __m128i second,
                                                                             __m128i third) {
  const __m128i second_bits = _mm_and_si128(second, _mm_set1_epi16(0x3F));
  const __m128i two =
      _mm_or_si128(_mm_slli_epi16(_mm_and_si128(first, _mm_set1_epi16(0x1F)), 6), second_bits);
  const __m128i three =
      _mm_or_si128(_mm_or_si128(_mm_slli_epi16(first, 12), _mm_slli_epi16(second_bits, 6)),
                   _mm_and_si128(third, _mm_set1_epi16(0x3F)));
  const __m128i multi = _mm_blendv_epi8(two, three, _mm_cmpgt_epi16(first, _mm_set1_epi16(0xDF)));
  return _mm_blendv_epi8(first, multi, _mm_cmpgt_epi16(first, _mm_set1_epi16(0x7F)));
}

__attribute__((target("avx2,popcnt,bmi,lzcnt"))) inline __m256i LaneValues(__m256i first,
                                                                           __m256i second,
                                                                           __m256i third) {
  const __m256i second_bits = _mm256_and_si256(second, _mm256_set1_epi16(0x3F));
  const __m256i two = _mm256_or_si256(
      _mm256_slli_epi16(_mm256_and_si256(first, _mm256_set1_epi16(0x1F)), 6), second_bits);
  const __m256i three = _mm256_or_si256(
      _mm256_or_si256(_mm256_slli_epi16(first, 12), _mm256_slli_epi16(second_bits, 6)),
      _mm256_and_si256(third, _mm256_set1_epi16(0x3F)));
  const __m256i multi =
      _mm256_blendv_epi8(two, three, _mm256_cmpgt_epi16(first, _mm256_set1_epi16(0xDF)));
  return _mm256_blendv_epi8(first, multi, _mm256_cmpgt_epi16(first, _mm256_set1_epi16(0x7F)));
}

// Writes the values of the characters that start at the bytes in `starts` (of the sixteen at
// `first`, with the bytes one and two further on in `second` and `third`), in order, from `to`
// on; gives the end of what was written (up to eight units more are written after it).
__attribute__((target("sse4.2,popcnt,bmi,lzcnt"))) inline char16_t* WriteStartValuesSse4(
    __m128i first, __m128i second, __m128i third, uint32_t starts, char16_t* to) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i low =
      LaneValues(_mm_cvtepu8_epi16(first), _mm_cvtepu8_epi16(second), _mm_cvtepu8_epi16(third));
  const __m128i high = LaneValues(_mm_unpackhi_epi8(first, zero), _mm_unpackhi_epi8(second, zero),
                                  _mm_unpackhi_epi8(third, zero));
  const uint32_t low_starts = starts & 0xFF;
  const uint32_t high_starts = starts >> 8;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_shuffle_epi8(low, CompactionOf(low_starts)));
  to += __builtin_popcount(low_starts);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                   _mm_shuffle_epi8(high, CompactionOf(high_starts)));
  return to + __builtin_popcount(high_starts);
}

__attribute__((target("avx2,popcnt,bmi,lzcnt"))) inline char16_t* WriteStartValuesAvx2(
    __m128i first, __m128i second, __m128i third, uint32_t starts, char16_t* to) {
  const __m256i values = LaneValues(_mm256_cvtepu8_epi16(first), _mm256_cvtepu8_epi16(second),
                                    _mm256_cvtepu8_epi16(third));
  const uint32_t low_starts = starts & 0xFF;
  const uint32_t high_starts = starts >> 8;
  const __m256i shuffle = _mm256_inserti128_si256(_mm256_castsi128_si256(CompactionOf(low_starts)),
                                                  CompactionOf(high_starts), 1);
  const __m256i packed = _mm256_shuffle_epi8(values, shuffle);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_castsi256_si128(packed));
  to += __builtin_popcount(low_starts);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm256_extracti128_si256(packed, 1));
  return to + __builtin_popcount(high_starts);
}

// The run, for one way of writing a step's values. The loop stops two bytes before block_end so
// that a step's reads stay inside the sixteen bytes the caller leaves after block_end.
template <char16_t* (*WriteStartValues)(__m128i, __m128i, __m128i, uint32_t, char16_t*)>
__attribute__((always_inline)) inline const uint8_t* DecodeRun(const uint8_t* at,
                                                               const uint8_t* block_end,
                                                               char16_t** out) {
  char16_t* to = *out;
  uint32_t carried = 0;
  while (at + 2 < block_end) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    const __m128i third = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
    const StepMasks masks = MasksOf(first, second, third);
    // Sixteen bytes of ASCII go back to the caller's ASCII loop (nothing is carried then).
    if (masks.high == 0) break;
    const uint32_t starts = ~masks.trails & 0xFFFF;
    if (__builtin_expect(!IsWholeStep(masks, carried), 0)) {
      const int length = PartialStepLength(masks, carried);
      to = WriteStartValues(first, second, third, starts & ((1u << length) - 1), to);
      at += length;
      carried = 0;
      break;
    }
    to = WriteStartValues(first, second, third, starts, to);
    at += 16;
    carried = CarriedOver(masks);
  }
  // Past the trail bytes of the last character converted.
  at += carried == 0 ? 0 : (carried == 1 ? 1 : 2);
  *out = to;
  return at;
}

__attribute__((target("sse4.2,popcnt,bmi,lzcnt"))) const uint8_t* DecodeMixedRunSse4(
    const uint8_t* at, const uint8_t* block_end, char16_t** out) {
  return DecodeRun<WriteStartValuesSse4>(at, block_end, out);
}

__attribute__((target("avx2,popcnt,bmi,lzcnt"))) const uint8_t* DecodeMixedRunAvx2(
    const uint8_t* at, const uint8_t* block_end, char16_t** out) {
  return DecodeRun<WriteStartValuesAvx2>(at, block_end, out);
}

// The leading-zero count instruction (bit 5 of ECX in extended leaf 0x80000001), asked through
// cpuid since not every compiler's feature query knows its name.
bool ProcessorHasLzcnt() {
  unsigned int eax = 0;
  unsigned int ebx = 0;
  unsigned int ecx = 0;
  unsigned int edx = 0;
  if (__get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (ecx & (1u << 5)) != 0;
}

bool ProcessorHas(MixedUtf8RunKind kind) {
  if (kind == MixedUtf8RunKind::kNone) return true;
  // Both forms count bits and find the first and last set bit with one instruction each.
  if (!__builtin_cpu_supports("popcnt") || !__builtin_cpu_supports("bmi") || !ProcessorHasLzcnt()) {
    return false;
  }
  switch (kind) {
    case MixedUtf8RunKind::kNone:
      break;
    case MixedUtf8RunKind::kSse4:
      return __builtin_cpu_supports("sse4.2");
    case MixedUtf8RunKind::kAvx2:
      return __builtin_cpu_supports("avx2");
  }
  return false;
}

#else

bool ProcessorHas(MixedUtf8RunKind kind) { return kind == MixedUtf8RunKind::kNone; }

#endif

MixedUtf8RunKind BestMixedUtf8Run() {
  if (ProcessorHas(MixedUtf8RunKind::kAvx2)) return MixedUtf8RunKind::kAvx2;
  if (ProcessorHas(MixedUtf8RunKind::kSse4)) return MixedUtf8RunKind::kSse4;
  return MixedUtf8RunKind::kNone;
}

// Note: kNone until this file's initialisers have run, so conversions made by other files'
// initialisers take the caller's loops.
std::atomic<MixedUtf8RunKind> g_run_kind{BestMixedUtf8Run()};

}  // namespace

bool HasMixedUtf8Run() {
  return g_run_kind.load(std::memory_order_relaxed) != MixedUtf8RunKind::kNone;
}

const uint8_t* DecodeMixedUtf8Run(const uint8_t* at, const uint8_t* block_end, char16_t** to) {
#if defined(__x86_64__)
  switch (g_run_kind.load(std::memory_order_relaxed)) {
    case MixedUtf8RunKind::kAvx2:
      return DecodeMixedRunAvx2(at, block_end, to);
    case MixedUtf8RunKind::kSse4:
      return DecodeMixedRunSse4(at, block_end, to);
    case MixedUtf8RunKind::kNone:
      return at;
  }
#endif
  return at;
}

bool UseMixedUtf8RunForTesting(MixedUtf8RunKind kind) {
  if (!ProcessorHas(kind)) return false;
  g_run_kind.store(kind, std::memory_order_relaxed);
  return true;
}

void UseBestMixedUtf8RunForTesting() {
  g_run_kind.store(BestMixedUtf8Run(), std::memory_order_relaxed);
}

}  // namespace base::internal
