/*
 * Turns a font description into a key that can be compared and hashed, and finds the font that
 * draws a given character. The table key wraps the description's key with its traits, and its hash
 * folds the inner 32-bit hash into the shorter one the table uses. Character lookup walks the
 * ranges in order, while a separate gate decides whether text in a loading fallback is drawn.
 */
#include "engine/css/cssom/segmented_font_data.h"

#include <string.h>

#include "engine/css/cssom/font_traits_matcher.h"
#include "engine/heap/text_hash.h"
#include "runtime_base/strings/string_hasher.h"

namespace engine {
namespace {

// The pair step of the text hash over 8-bit characters, then the odd-character step and the
// final mix, all 32 bits kept.
uint32_t HashBytes32(const std::vector<uint8_t>& bytes) {
  uint32_t hash = 0x9E3779B9u;
  size_t i = 0;
  // Written as i + 1 < size because size - 1 would wrap round for an empty record. Three bytes
  // make one pair step and leave the last byte to the odd step.
  for (; i + 1 < bytes.size(); i += 2) {
    hash += bytes[i];
    const uint32_t tmp = (static_cast<uint32_t>(bytes[i + 1]) << 11) ^ hash;
    hash = (hash << 16) ^ tmp;
    hash += hash >> 11;
  }
  if (i < bytes.size()) {
    hash += bytes[i];
    hash ^= hash << 11;
    hash += hash >> 17;
  }
  hash ^= hash << 3;
  hash += hash >> 5;
  hash ^= hash << 2;
  hash += hash >> 15;
  hash ^= hash << 10;
  return hash == 0 ? 0x80000000u : hash;
}

void AppendLittleEndian(uint32_t word, std::vector<uint8_t>* out) {
  for (int shift = 0; shift < 32; shift += 8) out->push_back(static_cast<uint8_t>(word >> shift));
}

}  // namespace

FontCacheKey FontCacheKey::ForDescription(const runtime_base::FontDescription& description) {
  FontCacheKey key;
  key.kind = kDescriptionKind;
  // The 0 after each name keeps different lists apart: "ab", "c" and "a", "bc" would otherwise
  // give the same bytes.
  for (const std::string& family : description.families) {
    key.bytes.insert(key.bytes.end(), family.begin(), family.end());
    key.bytes.push_back(0);
  }
  memcpy(&key.a, &description.size, sizeof key.a);
  // The weight has bits 0 to 9, so the flags start at bit 10: weight 700 with italic gives 0x2BC |
  // 0x400 = 0x6BC.
  key.b = (static_cast<uint32_t>(description.weight) & 0x3ff) |
          (description.italic ? 1u << 10 : 0) | (description.synthetic_bold ? 1u << 11 : 0) |
          (description.synthetic_italic ? 1u << 12 : 0);
  return key;
}

uint32_t FontCacheKey::Hash() const {
  if (kind != kDescriptionKind) {
    return runtime_base::ComputeStringHash8(reinterpret_cast<const uint8_t*>(name.data()),
                                            static_cast<uint32_t>(name.size()));
  }
  std::vector<uint8_t> record = bytes;
  AppendLittleEndian(b, &record);
  AppendLittleEndian(a, &record);
  return HashBytes32(record);
}

FontDataTableKey FontDataTableKey::For(const runtime_base::FontDescription& description) {
  return {FontCacheKey::ForDescription(description), FontTraitsOf(description), 0};
}

uint32_t FontDataTableKey::Hash() const {
  const uint32_t words[4] = {key.Hash(), traits, orientation, 0};
  return HashMemoryAsUtf16(words, sizeof words);
}

bool LoadingFallbackFontData::ShouldSkipDrawing() const {
  // The flag is tested first because asking the face has an effect: its first hidden answer starts
  // the invisible-text time.
  return invisible_ && face_.Get() != nullptr && face_.Get()->ShouldHideFallbackText();
}

bool FontDataRange::Covers(uint32_t code_point) const {
  if (ranges_.empty()) return true;
  for (const FontFaceCore::Range& range : ranges_) {
    // Both ends belong to the range.
    if (code_point >= range.first && code_point <= range.last) return true;
  }
  return false;
}

const runtime_base::Font* SegmentedFontData::FontForCharacter(uint32_t code_point) const {
  for (const FontDataRange& range : ranges_) {
    // The pointer is borrowed from the range, so it must not outlive this data.
    if (range.Covers(code_point)) return range.font().get();
  }
  return nullptr;
}

}  // namespace engine
