// The UTF-8 to UTF-16 conversion's loop for text that mixes one-, two- and three-byte
// characters (Chinese or Japanese with punctuation and digits, accented prose), sixteen bytes at
// a time with the processor's vector instructions where it has them.
//
//   const uint8_t* next = at;
//   if (HasMixedUtf8Run()) next = DecodeMixedUtf8Run(at, block_end, &to);
//   // next == at: the character at `at` is left to the caller's loops.
//
// Each step checks the sixteen bytes at its start for whole, well-formed characters of at most
// three bytes and converts every character that starts in them, taking the trail bytes of the
// last one from the two bytes after them; it stops at the first byte of anything else (a
// four-byte form, an ill-formed piece) and at sixteen bytes of ASCII, which the caller's loops
// convert. No shared state: any thread may call.

#ifndef BASE_TEXT_INTERNAL_UTF8_MIXED_RUN_H_
#define BASE_TEXT_INTERNAL_UTF8_MIXED_RUN_H_

#include <stddef.h>
#include <stdint.h>

namespace base::internal {

// Whether this processor runs DecodeMixedUtf8Run (and it was not turned off for a test).
bool HasMixedUtf8Run();

// Converts the characters from `at` (the start of a character) on, and gives where it stopped:
// the start of the first character it left, `at` itself when it converted nothing. The input
// goes on for at least sixteen bytes after `block_end`; steps start below block_end - 2. Writes
// the units from *to on, and up to eight units after them that later writes replace (the caller
// leaves room for sixteen more units than the bytes it hands over), and moves *to past the units.
// Requires HasMixedUtf8Run().
const uint8_t* DecodeMixedUtf8Run(const uint8_t* at, const uint8_t* block_end, char16_t** to);

// The forms of the loop: none (the caller's loops do all), sixteen-byte registers (SSE4.2) and
// 32-byte ones (AVX2). Conversions take the best the processor has.
enum class MixedUtf8RunKind { kNone, kSse4, kAvx2 };

// For tests that compare the conversion with each form: makes every conversion take `kind` and
// gives true, or gives false (changing nothing) when the processor lacks it. Not to be called
// while other threads convert.
[[nodiscard]] bool UseMixedUtf8RunForTesting(MixedUtf8RunKind kind);
void UseBestMixedUtf8RunForTesting();

}  // namespace base::internal

#endif  // BASE_TEXT_INTERNAL_UTF8_MIXED_RUN_H_
