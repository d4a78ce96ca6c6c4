#include "engine/css/values/token_sequence.h"

#include <string.h>

#include <new>

#include "base/check/check.h"
#include "engine/css/values/property_set.h"
#include "engine/heap/string_accumulator.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {

namespace {

bool HasText(StyleTokenType type) {
  switch (type) {
    case kIdentToken:
    case kFunctionToken:
    case kAtKeywordToken:
    case kHashToken:
    case kUrlToken:
    case kDimensionToken:
    case kStringToken:
      return true;
    default:
      return false;
  }
}

}  // namespace

TokenSequenceData::TokenSequenceData(uint32_t token_count) : token_count_(token_count) {}

TokenSequenceData* TokenSequenceData::Create(StyleTokenRange range, uint8_t syntax_flag,
                                             uint8_t second_flag) {
  return CreateWith(range, nullptr, syntax_flag, second_flag);
}

TokenSequenceData* TokenSequenceData::CreateInText(StyleTokenRange range, const RefString& text,
                                                   uint8_t syntax_flag, uint8_t second_flag) {
  return CreateWith(range, text.IsNull() ? nullptr : &text, syntax_flag, second_flag);
}

TokenSequenceData* TokenSequenceData::CreateResolved(StyleTokenRange tokens,
                                                     const RefString& backing,
                                                     uint8_t syntax_flag) {
  return CreateWith(tokens, backing.IsNull() ? nullptr : &backing, syntax_flag, 0);
}

TokenSequenceData* TokenSequenceData::CreateWith(StyleTokenRange range, const RefString* text,
                                                 uint8_t syntax_flag, uint8_t second_flag) {
  // Records come from the engine's general partition: a sheet makes one per custom property and
  // per value with references, and the collector frees them in bulk.
  static_assert(sizeof(TokenSequenceData) % alignof(StyleToken) == 0,
                "the tokens after a record are aligned");
  uint32_t count = range.size();
  void* memory = runtime_base::PartitionedAllocator::Allocate(
      sizeof(TokenSequenceData) + uint64_t{count} * sizeof(StyleToken), "TokenSequenceData");
  auto* data = new (memory) TokenSequenceData(count);
  data->syntax_flag_ = syntax_flag;
  data->second_flag_ = second_flag;
  data->CopyTokens(range, text);
  return data;
}

void TokenSequenceData::CopyTokens(StyleTokenRange range, const RefString* text) {
  // One backing string holds every text; the copies point into it. A single 16-bit text makes
  // the whole string 16-bit, so that every copy has the same width. The string is sized from a
  // first pass, which also sees whether every text lies in `text`.
  uint64_t total = 0;
  bool narrow = true;
  bool in_text = text != nullptr;
  const char* text_begin = nullptr;
  const char* text_end = nullptr;
  bool text_narrow = false;
  if (in_text) {
    const RefStringRecord* record = text->record();
    text_narrow = record->Is8Bit();
    text_begin = text_narrow ? reinterpret_cast<const char*>(record->Characters8())
                             : reinterpret_cast<const char*>(record->Characters16());
    text_end = text_begin + uint64_t{text->Length()} * (text_narrow ? 1 : 2);
  }
  for (const StyleToken* t = range.begin(); t != range.end(); ++t) {
    if (!HasText(t->type()) || t->length == 0) continue;
    total += t->length;
    if (!t->Is8Bit()) narrow = false;
    if (in_text) {
      // Compared as addresses: a text the tokenizer built lies in another string.
      auto first = reinterpret_cast<uintptr_t>(t->characters);
      uint64_t bytes = uint64_t{t->length} * (t->Is8Bit() ? 1 : 2);
      in_text = t->Is8Bit() == text_narrow && first >= reinterpret_cast<uintptr_t>(text_begin) &&
                first + bytes <= reinterpret_cast<uintptr_t>(text_end);
    }
  }
  KILN_CHECK(total <= UINT32_MAX, "token texts longer than 2^32 - 1 characters");
  uint32_t length = static_cast<uint32_t>(total);
  // Optimization: the tokens are copied whole and then patched in their places; patching a copy
  // on the stack and storing that makes each token's wide load wait on the narrow stores just
  // before it.
  StyleToken* out = Tokens();
  if (range.size() != 0) {
    memcpy(static_cast<void*>(out), range.begin(), uint64_t{range.size()} * sizeof(StyleToken));
  }
  if (length != 0 && in_text) {
    backing_ = *text;
    return;
  }
  if (length == 0) {
    // Optimization: tokens without text (numbers, punctuation, whitespace: the values of most
    // custom properties of a generated sheet) need no backing string.
    static const uint8_t kNoText[1] = {0};
    for (const StyleToken* t = range.begin(); t != range.end(); ++t, ++out) {
      if (HasText(t->type())) {
        out->SetText8Bit(true);
        out->characters = kNoText;
      }
    }
    return;
  }
  uint8_t* characters8 = nullptr;
  char16_t* characters16 = nullptr;
  backing_ = RefString::Adopt(
      narrow ? runtime_base::MakeUninitializedStringRecord8(length, &characters8)
             : runtime_base::MakeUninitializedStringRecord16(length, &characters16));
  uint32_t offset = 0;
  for (const StyleToken* t = range.begin(); t != range.end(); ++t, ++out) {
    if (HasText(t->type())) {
      out->SetText8Bit(narrow);
      if (narrow) {
        out->characters = characters8 + offset;
        if (t->length != 0) memcpy(characters8 + offset, t->characters8(), t->length);
      } else {
        out->characters = characters16 + offset;
        if (t->Is8Bit()) {
          for (uint32_t i = 0; i < t->length; ++i) characters16[offset + i] = t->characters8()[i];
        } else if (t->length != 0) {
          memcpy(characters16 + offset, t->characters16(), t->length * sizeof(char16_t));
        }
      }
      offset += t->length;
    }
  }
}

bool TokenSequenceData::TokensEqual(StyleTokenRange a, StyleTokenRange b) {
  if (a.size() != b.size()) return false;
  for (uint32_t i = 0; i < a.size(); ++i) {
    if (!a.begin()[i].Equals(b.begin()[i])) return false;
  }
  return true;
}

void TokenSequenceData::Release() {
  if (--count_ != 0) return;
  // The tokens are plain data; only the record's own members need their destructors.
  this->~TokenSequenceData();
  runtime_base::PartitionedAllocator::Free(this);
}

RefString TokenSequenceData::Serialize() const {
  StringAccumulator text;
  for (const StyleToken& token : Range()) token.Serialize(&text);
  RefString out;
  text.ToString(&out);
  return out;
}

}  // namespace engine
