// The engine's 24-bit string hashes: the plain hash of text and the case-folding hash, both over
// 16-bit units, so that a text hashes the same whether it is held in 8-bit or 16-bit characters.
//
//   uint32_t h = runtime_base::ComputeStringHash8(chars, count);    // folded: "ABC" == "abc"
//   uint32_t p = runtime_base::ComputePlainStringHash16(units, n);  // exact text
//
// The scheme pairs units into a running 32-bit hash, finishes an odd last unit, avalanches and
// keeps the low 24 bits; a result of 0 becomes 0x800000, because 0 marks a record whose hash has
// not been computed. The folded form replaces each unit by its simple case fold first (the
// Unicode library's fold with default options); LatinCaseFoldTable holds that fold for the 256
// 8-bit characters, 16 bits wide because U+00B5 folds to U+03BC. Pure functions; any thread.

#ifndef RUNTIME_BASE_STRINGS_STRING_HASHER_H_
#define RUNTIME_BASE_STRINGS_STRING_HASHER_H_

#include <stdint.h>

namespace runtime_base {

extern const uint16_t LatinCaseFoldTable[256];

// The simple case fold of one 16-bit unit, low 16 bits.
uint16_t FoldCaseUnit(char16_t unit);

// Incremental hash state. A fresh hasher has no pending unit; the Add operations pair a unit
// that arrives while another is pending with it, so they may be called one after another.
class StringHasher {
 public:
  StringHasher() = default;

  void AddFoldedCharacters8(const uint8_t* characters, uint32_t count);
  void AddFoldedCharacters16(const char16_t* characters, uint32_t count);
  void AddCharacters8(const uint8_t* characters, uint32_t count);
  void AddCharacters16(const char16_t* characters, uint32_t count);

  // The 24-bit result, never 0.
  uint32_t Finish24() const;

 private:
  // Adds the units `map` gives for the characters: first the one that completes a pending unit,
  // then pairs, with an odd last unit left pending.
  template <typename Character, typename Map>
  void AddUnits(const Character* characters, uint32_t count, Map map);
  void AddUnit(uint16_t unit) {
    if (has_pending_) {
      AddPair(pending_, unit);
      has_pending_ = false;
    } else {
      pending_ = unit;
      has_pending_ = true;
    }
  }
  void AddPair(uint16_t a, uint16_t b) {
    hash_ += a;
    uint32_t t = (static_cast<uint32_t>(b) << 11) ^ hash_;
    hash_ = (hash_ << 16) ^ t;
    hash_ += hash_ >> 11;
  }

  uint32_t hash_ = 0x9E3779B9u;
  bool has_pending_ = false;
  uint16_t pending_ = 0;
};

// Case-folding hashes.
uint32_t ComputeStringHash8(const uint8_t* characters, uint32_t count);
uint32_t ComputeStringHash16(const char16_t* characters, uint32_t count);
// Plain hashes of the exact text (the hash cached in records).
uint32_t ComputePlainStringHash8(const uint8_t* characters, uint32_t count);
uint32_t ComputePlainStringHash16(const char16_t* characters, uint32_t count);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_STRINGS_STRING_HASHER_H_
