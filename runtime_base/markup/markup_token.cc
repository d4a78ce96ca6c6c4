#include "runtime_base/markup/markup_token.h"

#include <string.h>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/check/check.h"
#include "runtime_base/strings/string_storage.h"

namespace runtime_base {
namespace {

constexpr size_t kInlineCharacters = 256;
constexpr size_t kInlineAttributes = 10;

// Optimization: a small cache of recently interned names keyed by their characters, so that the
// common names of a document skip the record allocation, the intern table lookup and the tag
// lookup. Entries are interned records, which live as long as the thread.
struct NameCacheEntry {
  MarkupName name = nullptr;
  HtmlTag tag = HtmlTag::kUnknownTag;
};

template <typename Unit>
bool UnitsEqual(const Unit* a, const char16_t* b, uint32_t length) {
  for (uint32_t i = 0; i < length; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

// Names longer than this are interned without the cache.
constexpr uint32_t kCachedNameUnits = 24;

// The cache slot of a name of `length` (1 to kCachedNameUnits) units, the same for its 8-bit and
// 16-bit forms. Optimization: the slot is picked from the length and the first two and last two
// units, not from every unit; a name that shares a slot with another is told apart by the
// comparison of its units and only costs a lookup in the intern table.
NameCacheEntry* NameCache() {
  thread_local NameCacheEntry cache[256];
  return cache;
}

template <typename Unit>
NameCacheEntry& NameCacheSlot(const Unit* units, uint32_t length) {
  uint32_t hash = length * 0x9E3779B1u;
  hash ^= static_cast<uint32_t>(units[0]) * 0x85EBCA77u;
  hash ^= static_cast<uint32_t>(units[length - 1]) * 0xC2B2AE3Du;
  if (length > 2) {
    hash ^= static_cast<uint32_t>(units[1]) * 0x27D4EB2Fu;
    hash ^= static_cast<uint32_t>(units[length - 2]) * 0x165667B1u;
  }
  return NameCache()[(hash ^ (hash >> 16) ^ (hash >> 8)) & 0xFF];
}

// The interned name of 8-bit `units`, found in the intern table from the units themselves (a
// record is made only for a name not interned yet).
MarkupName InternUnits8(const uint8_t* units, uint32_t length) {
  RefStringRecord* interned = InternStringCharacters8(units, length);
  // The intern table keeps the record alive; the reference taken here is not needed.
  if (interned->count-- == 1) FreeStringRecord(interned);
  return interned;
}

// The interned name of `characters` and its tag number.
MarkupName InternCached(std::u16string_view characters, HtmlTag* tag) {
  uint32_t length = static_cast<uint32_t>(characters.size());
  if (length == 0 || length > kCachedNameUnits) {
    MarkupName name = InternMarkupName(characters.data(), length);
    *tag = LookUpHtmlTag(name);
    return name;
  }
  NameCacheEntry& entry = NameCacheSlot(characters.data(), length);
  if (entry.name != nullptr && entry.name->length == length &&
      (entry.name->Is8Bit() ? UnitsEqual(entry.name->Characters8(), characters.data(), length)
                            : UnitsEqual(entry.name->Characters16(), characters.data(), length))) {
    *tag = entry.tag;
    return entry.name;
  }
  entry.name = InternMarkupName(characters.data(), length);
  entry.tag = LookUpHtmlTag(entry.name);
  *tag = entry.tag;
  return entry.name;
}

// The same for a name held in 8 bits.
MarkupName InternCached8(const uint8_t* units, uint32_t length, HtmlTag* tag) {
  if (length == 0 || length > kCachedNameUnits) {
    MarkupName name = InternUnits8(units, length);
    *tag = LookUpHtmlTag(name);
    return name;
  }
  NameCacheEntry& entry = NameCacheSlot(units, length);
  if (entry.name != nullptr && entry.name->length == length) {
    bool same = true;
    if (entry.name->Is8Bit()) {
      same = ShortTextsEqual(entry.name->Characters8(), units, length);
    } else {
      const char16_t* cached = entry.name->Characters16();
      for (uint32_t i = 0; i < length && same; ++i) same = cached[i] == units[i];
    }
    if (same) {
      *tag = entry.tag;
      return entry.name;
    }
  }
  entry.name = InternUnits8(units, length);
  entry.tag = LookUpHtmlTag(entry.name);
  *tag = entry.tag;
  return entry.name;
}

// The interned name of a tag or attribute name as the tokenizer built it.
MarkupName InternName(const MarkupToken& token, HtmlTag* tag) {
  if (token.HoldsCharacters8()) {
    return InternCached8(token.characters8().data(),
                         static_cast<uint32_t>(token.characters8().size()), tag);
  }
  return InternCached(token.characters(), tag);
}

MarkupName InternName(const MarkupNameUnits& name, HtmlTag* tag) {
  if (name.Holds8Bit()) return InternCached8(name.data8(), static_cast<uint32_t>(name.size()), tag);
  return InternCached(name.view(), tag);
}

}  // namespace

namespace {

// Writes `length` 8-bit units to `out` as 16-bit units, ASCII letters lower-cased when `lower`,
// and returns the OR of the units written.
char16_t WidenUnits(char16_t* out, const uint8_t* units, size_t length, bool lower) {
  size_t i = 0;
  char16_t mask = 0;
#if defined(__SSE2__)
  // Optimization: sixteen units at once; their OR is kept alongside. 'A'-'Z' are found with one
  // signed comparison after moving 'A' to the bottom of the signed range.
  if (length >= 16) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
    const __m128i letters = _mm_set1_epi8(static_cast<char>(0x80 + 26));
    const __m128i case_bit = _mm_set1_epi8(0x20);
    __m128i all = zero;
    for (; i + 16 <= length; i += 16) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
      if (lower) {
        const __m128i upper = _mm_cmplt_epi8(_mm_add_epi8(bytes, shift), letters);
        bytes = _mm_or_si128(bytes, _mm_and_si128(upper, case_bit));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(bytes, zero));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(bytes, zero));
      all = _mm_or_si128(all, bytes);
    }
    alignas(16) uint8_t lanes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), all);
    for (uint8_t lane : lanes) mask |= lane;
  }
#endif
  if (lower) {
    for (; i < length; ++i) {
      char16_t c = units[i];
      if (static_cast<unsigned>(c - 'A') < 26u) c = static_cast<char16_t>(c + 0x20);
      out[i] = c;
      mask |= c;
    }
  } else {
    for (; i < length; ++i) {
      out[i] = units[i];
      mask |= units[i];
    }
  }
  return mask;
}

// Units go through a buffer on the stack, so that the string grows by plain copies and never
// fills its new room with zeros first.
constexpr size_t kAppendBlock = 128;

template <typename Unit>
char16_t AppendUnitsInBlocks(std::u16string* out, const Unit* units, size_t length, bool lower) {
  char16_t mask = 0;
  char16_t block[kAppendBlock];
  for (size_t start = 0; start < length; start += kAppendBlock) {
    size_t count = std::min(kAppendBlock, length - start);
    if constexpr (sizeof(Unit) == 1) {
      mask |= WidenUnits(block, units + start, count, lower);
    } else {
      for (size_t i = 0; i < count; ++i) {
        char16_t c = units[start + i];
        if (lower && c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + 0x20);
        block[i] = c;
        mask |= c;
      }
    }
    out->append(block, count);
  }
  return mask;
}

}  // namespace

void MarkupCharacters::append(const char16_t* units, size_t length) {
  if (length == 0) return;
  memcpy(Grow(length), units, length * sizeof(char16_t));
}

void MarkupCharacters::Reserve(size_t capacity) {
  if (capacity <= capacity_) return;
  // Grows by half again at least, so that appending unit by unit stays linear.
  size_t room = std::max(capacity, capacity_ + capacity_ / 2);
  std::unique_ptr<char16_t[]> units(new char16_t[room]);
  if (size_ != 0) memcpy(units.get(), units_.get(), size_ * sizeof(char16_t));
  units_ = std::move(units);
  capacity_ = room;
}

char16_t AppendMarkupUnits(MarkupCharacters* out, const uint8_t* units, size_t length, bool lower) {
  return WidenUnits(out->Grow(length), units, length, lower);
}

char16_t AppendMarkupUnits(MarkupCharacters* out, const char16_t* units, size_t length,
                           bool lower) {
  char16_t* room = out->Grow(length);
  char16_t all = 0;
  if (!lower) {
    if (length != 0) memcpy(room, units, length * sizeof(char16_t));
    for (size_t i = 0; i < length; ++i) all |= units[i];
    return all;
  }
  for (size_t i = 0; i < length; ++i) {
    char16_t c = units[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + 0x20);
    room[i] = c;
    all |= c;
  }
  return all;
}

void MarkupCharacters8::append(const uint8_t* units, size_t length) {
  if (length == 0) return;
  if (capacity_ - size_ < length) Reserve(size_ + length);
  memcpy(units_.get() + size_, units, length);
  size_ += length;
}

void MarkupCharacters8::AppendLowered(const uint8_t* units, size_t length) {
  if (length == 0) return;
  if (capacity_ - size_ < length) Reserve(size_ + length);
  uint8_t* out = units_.get() + size_;
  size_t i = 0;
#if defined(__SSE2__)
  // Optimization: sixteen units at once, as in WidenUnits.
  const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - 'A'));
  const __m128i letters = _mm_set1_epi8(static_cast<char>(0x80 + 26));
  const __m128i case_bit = _mm_set1_epi8(0x20);
  for (; i + 16 <= length; i += 16) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
    const __m128i upper = _mm_cmplt_epi8(_mm_add_epi8(bytes, shift), letters);
    bytes = _mm_or_si128(bytes, _mm_and_si128(upper, case_bit));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), bytes);
  }
#endif
  for (; i < length; ++i) {
    uint8_t c = units[i];
    if (static_cast<unsigned>(c - 'A') < 26u) c = static_cast<uint8_t>(c + 0x20);
    out[i] = c;
  }
  size_ += length;
}

void MarkupNameUnits::Append(const uint8_t* units, size_t length, bool lower) {
  if (!wide_.empty()) {
    AppendMarkupUnits(&wide_, units, length, lower);
  } else if (lower) {
    narrow_.AppendLowered(units, length);
  } else {
    narrow_.append(units, length);
  }
}

void MarkupNameUnits::Append(const char16_t* units, size_t length, bool lower) {
  if (length == 0) return;
  if (!narrow_.empty()) Widen();
  AppendMarkupUnits(&wide_, units, length, lower);
}

void MarkupNameUnits::PushWide(char16_t c) {
  if (!narrow_.empty()) Widen();
  wide_.push_back(c);
}

void MarkupNameUnits::Widen() const {
  AppendMarkupUnits(&wide_, narrow_.data(), narrow_.size(), false);
  narrow_.clear();
}

void MarkupCharacters8::Reserve(size_t capacity) {
  if (capacity <= capacity_) return;
  // Grows by half again at least, so that appending unit by unit stays linear.
  size_t room = std::max(capacity, capacity_ + capacity_ / 2);
  std::unique_ptr<uint8_t[]> units(new uint8_t[room]);
  if (size_ != 0) memcpy(units.get(), units_.get(), size_);
  units_ = std::move(units);
  capacity_ = room;
}

void MarkupToken::AppendUnits(const uint8_t* units, size_t length, bool lower) {
  // Optimization: a character token's text and a tag's name stay 8-bit while nothing wider has
  // come.
  if (characters_.empty() && Keeps8Bit()) {
    if (lower) {
      characters8_.AppendLowered(units, length);
    } else {
      characters8_.append(units, length);
    }
    return;
  }
  if (!characters8_.empty()) Widen();
  mask_ |= AppendMarkupUnits(&characters_, units, length, lower);
}

void MarkupToken::AppendUnits(const char16_t* units, size_t length, bool lower) {
  if (!characters8_.empty()) Widen();
  mask_ |= AppendMarkupUnits(&characters_, units, length, lower);
}

void MarkupToken::AppendWideCharacter(char16_t c) {
  if (!characters8_.empty()) Widen();
  characters_.push_back(c);
  mask_ |= c;
}

void MarkupToken::Widen() const {
  mask_ |= AppendMarkupUnits(&characters_, characters8_.data(), characters8_.size(), false);
  characters8_.clear();
}

char16_t MarkupToken::mask() const {
  char16_t mask = mask_;
  for (size_t i = 0; i < characters8_.size(); ++i) mask |= characters8_.data()[i];
  return mask;
}

char16_t AppendMarkupUnits(std::u16string* out, const uint8_t* units, size_t length, bool lower) {
  return AppendUnitsInBlocks(out, units, length, lower);
}

char16_t AppendMarkupUnits(std::u16string* out, const char16_t* units, size_t length, bool lower) {
  if (lower) return AppendUnitsInBlocks(out, units, length, true);
  // Optimization: a plain copy, then the OR of the units eight at a time.
  out->append(units, length);
  size_t i = 0;
  char16_t mask = 0;
#if defined(__SSE2__)
  __m128i all = _mm_setzero_si128();
  for (; i + 8 <= length; i += 8) {
    all = _mm_or_si128(all, _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i)));
  }
  alignas(16) char16_t lanes[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), all);
  for (char16_t lane : lanes) mask |= lane;
#endif
  for (; i < length; ++i) mask |= units[i];
  return mask;
}

void MarkupUnits::AppendCodePoint(uint32_t c) {
  if (c < 0x10000) {
    push_back(static_cast<char16_t>(c));
    return;
  }
  c -= 0x10000;
  PushWide(static_cast<char16_t>(0xD800 + (c >> 10)));
  PushWide(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
}

void MarkupUnits::Append(const uint8_t* units, size_t length) {
  if (wide_) {
    AppendMarkupUnits(&wide_units_, units, length, false);
    return;
  }
  narrow_.append(reinterpret_cast<const char*>(units), length);
}

void MarkupUnits::Append(const char16_t* units, size_t length) {
  if (wide_) {
    wide_units_.append(units, length);
    return;
  }
  size_t i = 0;
  char16_t all = 0;
#if defined(__SSE2__)
  // Optimization: the OR of eight units at once.
  __m128i lanes = _mm_setzero_si128();
  for (; i + 8 <= length; i += 8) {
    lanes = _mm_or_si128(lanes, _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i)));
  }
  alignas(16) char16_t parts[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(parts), lanes);
  for (char16_t part : parts) all |= part;
#endif
  for (; i < length; ++i) all |= units[i];
  if (all >= 0x100) {
    Widen();
    wide_units_.append(units, length);
    return;
  }
  size_t start = narrow_.size();
  narrow_.resize(start + length);
  for (size_t j = 0; j < length; ++j) narrow_[start + j] = static_cast<char>(units[j]);
}

std::u16string MarkupUnits::ToUtf16() const {
  if (wide_) return wide_units_;
  std::u16string text;
  AppendMarkupUnits(&text, Characters8(), narrow_.size(), false);
  return text;
}

RefStringRecord* MarkupUnits::MakeRecord() const {
  if (wide_) {
    return MakeMarkupRecordFromUtf16(wide_units_.data(), static_cast<uint32_t>(wide_units_.size()));
  }
  return MakeStringRecord8(Characters8(), static_cast<uint32_t>(narrow_.size()));
}

void MarkupUnits::PushWide(char16_t c) {
  if (!wide_) Widen();
  wide_units_.push_back(c);
}

void MarkupUnits::Widen() {
  wide_units_.clear();
  AppendMarkupUnits(&wide_units_, Characters8(), narrow_.size(), false);
  narrow_.clear();
  wide_ = true;
}

MarkupToken::MarkupToken() {
  characters_.Reserve(kInlineCharacters);
  characters8_.Reserve(kInlineCharacters);
  attributes_.reserve(kInlineAttributes);
}

MarkupToken::~MarkupToken() = default;

void MarkupToken::AppendCharacters(const char16_t* text, size_t length) {
  if (!characters8_.empty()) Widen();
  characters_.append(text, length);
  for (size_t i = 0; i < length; ++i) mask_ |= text[i];
}

MarkupTokenAttribute* MarkupToken::AddAttribute() {
  // Records are reused across tokens, so their buffers keep the room they grew to.
  if (attribute_count_ == attributes_.size()) attributes_.emplace_back();
  MarkupTokenAttribute* attribute = &attributes_[attribute_count_++];
  attribute->name.clear();
  attribute->value.clear();
  attribute->line = 0;
  return attribute;
}

DoctypeData* MarkupToken::EnsureDoctypeData() {
  if (!doctype_) doctype_ = std::make_unique<DoctypeData>();
  return doctype_.get();
}

TreeBuilderToken::TreeBuilderToken(MarkupToken* token) : type(token->type()) { TakeFrom(token); }

TreeBuilderToken::TreeBuilderToken(MarkupToken* token,
                                   std::vector<MarkupAttribute> attribute_storage)
    : type(token->type()), attributes(std::move(attribute_storage)) {
  attributes.clear();
  TakeFrom(token);
}

void TreeBuilderToken::Refill(MarkupToken* token) {
  type = token->type();
  name = nullptr;
  tag = HtmlTag::kUnknownTag;
  self_closing = false;
  if (!attributes.empty()) attributes.clear();
  if (doctype) doctype.reset();
  if (!data.IsNull()) data = MarkupText();
  characters = nullptr;
  characters8 = nullptr;
  length = 0;
  fits_8bit = true;
  TakeFrom(token);
}

void TreeBuilderToken::TakeFrom(MarkupToken* token) {
  switch (type) {
    case kDoctypeToken:
      name = InternCached(token->characters(), &tag);
      tag = HtmlTag::kUnknownTag;
      doctype = token->TakeDoctypeData();
      if (!doctype) doctype = std::make_unique<DoctypeData>();
      return;
    case kStartTagToken:
    case kEndTagToken: {
      self_closing = token->self_closing();
      name = InternName(*token, &tag);
      uint32_t count = token->attribute_count();
      if (count == 0) return;
      attributes.reserve(count);
      for (uint32_t i = 0; i < count; ++i) {
        const MarkupTokenAttribute& source = token->attribute(i);
        // An empty name names nothing.
        if (source.name.empty()) continue;
        HtmlTag unused_tag;
        MarkupName attribute_name = InternName(source.name, &unused_tag);
        bool duplicate = false;
        for (const MarkupAttribute& earlier : attributes) {
          if (earlier.local_name == attribute_name) {
            duplicate = true;
            break;
          }
        }
        // The first of duplicate attributes wins.
        if (duplicate) continue;
        MarkupAttribute attribute;
        attribute.local_name = attribute_name;
        attribute.line = static_cast<int32_t>(source.line);
        attribute.value = MarkupText::Adopt(source.value.MakeRecord());
        attributes.push_back(std::move(attribute));
      }
      return;
    }
    case kCommentToken:
      data = MarkupText::Adopt(MakeMarkupRecord(token->characters().data(),
                                                static_cast<uint32_t>(token->characters().size()),
                                                token->mask() < 0x100));
      return;
    case kCharacterToken:
      if (token->HoldsCharacters8()) {
        characters8 = token->characters8().data();
        length = static_cast<uint32_t>(token->characters8().size());
        fits_8bit = true;
        return;
      }
      characters = token->characters().data();
      length = static_cast<uint32_t>(token->characters().size());
      fits_8bit = token->mask() < 0x100;
      return;
    case kUninitializedToken:
    case kEndOfFileToken:
      return;
  }
}

TreeBuilderToken::TreeBuilderToken(MarkupTokenType token_type, HtmlTag tag_number)
    : type(token_type), name(HtmlTagName(tag_number)), tag(tag_number) {}

TreeBuilderToken::TreeBuilderToken(const char16_t* text, uint32_t text_length, bool text_fits_8bit)
    : type(kCharacterToken), characters(text), length(text_length), fits_8bit(text_fits_8bit) {}

const MarkupAttribute* TreeBuilderToken::FindAttribute(MarkupName local_name) const {
  for (const MarkupAttribute& attribute : attributes) {
    if (attribute.local_name == local_name && attribute.ns == MarkupNamespace::kNone) {
      return &attribute;
    }
  }
  return nullptr;
}

}  // namespace runtime_base
