/*
 * Looks up the tokenizer's character runs in a process-wide hash table of static string records,
 * so that a run spelling a known name shares one record and other texts get a new one. The make
 * functions ask the find functions first; these turn away runs longer than the longest static
 * text, hash the run, take one candidate by hash and then compare characters. Building and probing
 * the table must agree on the hash folding, the probe step and the mask, or stored texts would no
 * longer be found.
 */
#include "engine/dom/parser/parser_strings.h"

#include <string.h>

#include <mutex>
#include <vector>

#include "runtime_base/markup/html_names.h"
#include "runtime_base/strings/string_hasher.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {
namespace {

// A bucket is in use exactly when its hash is not 0; the probe loops test the hash, not the record
// pointer.
struct StaticStringBucket {
  uint32_t hash;  // 0 = empty
  const RefStringRecord* record;
};

struct StaticStringTable {
  std::vector<StaticStringBucket> buckets;  // a power of two in size
  uint32_t max_length = 0;
};

#define KILN_PARSER_TAG_TEXT(name, text) text,
// A text may occur twice, since a name can be both a tag and an attribute; Table() keeps one
// record for each text.
constexpr const char* kStaticTexts[] = {KILN_HTML_TAGS(KILN_PARSER_TAG_TEXT)
                                        // Attribute names the tokenizer meets most often.
                                        "id",
                                        "class",
                                        "style",
                                        "href",
                                        "src",
                                        "type",
                                        "name",
                                        "value",
                                        "content",
                                        "charset",
                                        "http-equiv",
                                        "rel",
                                        "alt",
                                        "width",
                                        "height",
                                        "lang",
                                        "title",
                                        "action",
                                        "method",
                                        "for"};
#undef KILN_PARSER_TAG_TEXT

// The 24-bit hash of a text, never 0.
uint32_t TableHash(uint32_t plain_hash) {
  // Zero marks an empty bucket, so a hash whose low 24 bits are all zero is moved: 0x05000000
  // masks to 0 and becomes 0x800000, while 0x05000012 simply becomes 0x12.
  uint32_t hash = plain_hash & 0xFFFFFF;
  return hash == 0 ? 0x800000 : hash;
}

// The distance between probes, always odd because of the final "| 1". An odd step shares no factor
// with a power-of-two table size, so a probe sequence reaches every bucket before it repeats.
uint32_t SecondaryStep(uint32_t h) {
  uint32_t d = ~h + (h >> 23);
  d ^= d << 12;
  d ^= d >> 7;
  d ^= d << 2;
  d ^= d >> 20;
  return d | 1;
}

const StaticStringTable& Table() {
  static StaticStringTable* table = [] {
    auto* made = new StaticStringTable;
    const size_t count = sizeof(kStaticTexts) / sizeof(kStaticTexts[0]);
    // At least two buckets for each text: 100 texts would get 256. The buckets left empty are what
    // ends the probe for a hash that is not in the table.
    size_t size = 1;
    while (size < count * 2) size <<= 1;
    made->buckets.assign(size, StaticStringBucket{0, nullptr});
    const uint32_t mask = static_cast<uint32_t>(size - 1);
    for (const char* text : kStaticTexts) {
      const auto* characters = reinterpret_cast<const uint8_t*>(text);
      const auto length = static_cast<uint32_t>(strlen(text));
      const uint32_t hash = TableHash(runtime_base::ComputePlainStringHash8(characters, length));
      uint32_t index = hash & mask;
      bool duplicate = false;
      while (made->buckets[index].hash != 0) {
        const RefStringRecord* existing = made->buckets[index].record;
        // Only an equal text is a duplicate; another text with the same hash moves on to a later
        // bucket.
        if (existing->length == length && memcmp(existing->Characters8(), text, length) == 0) {
          duplicate = true;
          break;
        }
        index = (index + SecondaryStep(hash)) & mask;
      }
      if (duplicate) continue;
      made->buckets[index] = {hash, runtime_base::MakeStaticStringRecord(characters, length, 0)};
      if (length > made->max_length) made->max_length = length;
    }
    return made;
  }();
  return *table;
}

// The candidate bucket for `hash`: the first with the same hash, or null at an empty bucket.
const RefStringRecord* Candidate(uint32_t hash) {
  const StaticStringTable& table = Table();
  const uint32_t mask = static_cast<uint32_t>(table.buckets.size() - 1);
  uint32_t index = hash & mask;
  const uint32_t step = SecondaryStep(hash);
  for (;;) {
    const StaticStringBucket& bucket = table.buckets[index];
    // Equal hashes do not prove equal texts, so the callers still compare length and characters.
    if (bucket.hash == hash) return bucket.record;
    if (bucket.hash == 0) return nullptr;
    index = (index + step) & mask;
  }
}

}  // namespace

uint32_t MaxStaticStringLength() { return Table().max_length; }

const RefStringRecord* FindStaticString8(const uint8_t* characters, uint32_t length) {
  // Checked before hashing, so a long run costs nothing more than this comparison.
  if (length > MaxStaticStringLength()) return nullptr;
  const RefStringRecord* record =
      Candidate(TableHash(runtime_base::ComputePlainStringHash8(characters, length)));
  if (record == nullptr || record->length != length) return nullptr;
  return memcmp(record->Characters8(), characters, length) == 0 ? record : nullptr;
}

const RefStringRecord* FindStaticString16(const char16_t* characters, uint32_t length) {
  if (length > MaxStaticStringLength()) return nullptr;
  // The table was filled with 8-bit hashes, so this lookup relies on both hash functions giving
  // the same value for the same characters.
  const RefStringRecord* record =
      Candidate(TableHash(runtime_base::ComputePlainStringHash16(characters, length)));
  if (record == nullptr || record->length != length) return nullptr;
  const uint8_t* text = record->Characters8();
  for (uint32_t i = 0; i < length; ++i) {
    // The 8-bit side is widened, not the 16-bit side cut: 0x0161 does not pass for 'a' (0x61).
    if (characters[i] != text[i]) return nullptr;
  }
  return record;
}

RefString MakeParserString8(const uint8_t* characters, uint32_t length) {
  if (const RefStringRecord* found = FindStaticString8(characters, length)) {
    return RefString(const_cast<RefStringRecord*>(found));
  }
  return RefString::Adopt(runtime_base::MakeStringRecord8(characters, length));
}

RefString MakeParserString16(const char16_t* characters, uint32_t length, ParserStringWidth width) {
  // The lookup comes before the width is considered, so even kWide gives the 8-bit static record
  // when the text matches one.
  if (const RefStringRecord* found = FindStaticString16(characters, length)) {
    return RefString(const_cast<RefStringRecord*>(found));
  }
  bool narrow = width == ParserStringWidth::kForceNarrow;
  if (width == ParserStringWidth::kNarrowWhenPossible) {
    // Stops at the first unit of 0x100 or more; an empty text stays narrow.
    narrow = true;
    for (uint32_t i = 0; i < length && narrow; ++i) narrow = characters[i] < 0x100;
  }
  if (!narrow) return RefString::Adopt(runtime_base::MakeStringRecord16(characters, length));
  uint8_t* out = nullptr;
  RefStringRecord* record = runtime_base::MakeUninitializedStringRecord8(length, &out);
  // Loses nothing when the units were checked above; under kForceNarrow the high byte is dropped,
  // so 0x0141 is stored as 0x41.
  for (uint32_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(characters[i]);
  return RefString::Adopt(record);
}

}  // namespace engine
