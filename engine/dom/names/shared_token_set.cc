/*
 * Keeps one counted token set per interned string, so equal attribute values share a single
 * tokenised object. GetOrCreate finds or builds the set through the registry, which is keyed by
 * the string's record pointer; Set picks the key, folding case if asked, and Assign swaps the
 * holder's reference. The last reference dropped removes the registry entry and then frees the
 * set.
 */
#include "engine/dom/names/shared_token_set.h"

#include <new>

#include "runtime_base/heap/partitioned_allocator.h"
#include "runtime_base/strings/string_hasher.h"

namespace engine {
namespace {

bool IsMarkupSpace(char16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The set is built by placement new in partitioned memory, so it needs an explicit destructor call
// and that allocator's Free, not delete.
void Free(SharedTokenSet* set) {
  set->~SharedTokenSet();
  runtime_base::PartitionedAllocator::Free(set);
}

}  // namespace

SharedTokenSetRegistry::Table& SharedTokenSetRegistry::Instance() {
  static Table* table = new Table();
  return *table;
}

SharedTokenSet::SharedTokenSet(const InternedString& key) : key_(key) { Tokenize(); }

// Splits the key at markup spaces: " a  b" gives the ranges [1, 2) and [4, 5). Text of spaces
// alone gives no tokens, and trailing spaces add no empty one.
void SharedTokenSet::Tokenize() {
  const RefString& text = key_.string();
  uint32_t n = text.Length();
  uint32_t i = 0;
  for (;;) {
    while (i < n && IsMarkupSpace(text[i])) ++i;
    if (i == n) return;
    uint32_t start = i;
    while (i < n && !IsMarkupSpace(text[i])) ++i;
    RefString token;
    if (text.Is8Bit()) {
      token = RefString::Adopt(
          runtime_base::MakeStringRecord8(text.record()->Characters8() + start, i - start));
    } else {
      token = MakeRefString16(text.record()->Characters16() + start, i - start);
    }
    tokens_.Append(InternedString(token));
  }
}

SharedTokenSet* SharedTokenSet::GetOrCreate(const InternedString& value) {
  SharedTokenSetRegistry::Table& registry = SharedTokenSetRegistry::Instance();
  auto [bucket, is_new] = registry.Add(value.record(), nullptr);
  // A hit adds a reference for the caller; an entry whose value is still null is filled like a new
  // one.
  if (!is_new && bucket->value != nullptr) {
    ++bucket->value->count_;
    return bucket->value;
  }
  void* memory =
      runtime_base::PartitionedAllocator::Allocate(sizeof(SharedTokenSet), "SharedTokenSet");
  auto* set = new (memory) SharedTokenSet(value);
  // Tokenizing interns strings, which never touches the registry, so the bucket is still valid.
  bucket->value = set;
  return set;
}

void SharedTokenSet::Set(SharedTokenSet** holder, const InternedString& value, int32_t case_mode) {
  if (value.IsNull()) return Release(holder);
  // Only mode 1 folds. The folded text is interned again, so "Foo" and "foo" end up sharing one
  // set.
  if (case_mode == 1 && HasUpperOrNonAscii(value.string())) {
    return Assign(holder, GetOrCreate(InternedString(FoldCase(value.string()))));
  }
  Assign(holder, GetOrCreate(value));
}

void SharedTokenSet::Assign(SharedTokenSet** holder, SharedTokenSet* set) {
  SharedTokenSet* old = *holder;
  *holder = set;
  // The count is tested before the decrement, so 1 means this was the last reference. Assigning
  // the set already held is fine: GetOrCreate raised it from 1 to 2, and this takes it back to 1.
  if (old == nullptr || old->count_-- != 1) return;
  // The entry goes first, while the set's key still holds the string record used to find it.
  if (!old->key_.IsNull()) SharedTokenSetRegistry::Instance().RemoveKey(old->key_.record());
  Free(old);
}

bool SharedTokenSet::Contains(const InternedString& token) const {
  for (const InternedString& mine : tokens_) {
    if (mine == token) return true;
  }
  return false;
}

// True when the other set has no tokens; `other` must not be null.
bool SharedTokenSet::ContainsAll(const SharedTokenSet* other) const {
  if (this == other) return true;
  for (const InternedString& token : other->tokens_) {
    if (!Contains(token)) return false;
  }
  return true;
}

bool HasUpperOrNonAscii(const RefString& value) {
  bool non_ascii = false;
  for (uint32_t i = 0; i < value.Length(); ++i) {
    char16_t c = value[i];
    if (c >= 'A' && c <= 'Z') return true;
    if (c > 0x7F) non_ascii = true;
  }
  return non_ascii;
}

RefString FoldCase(const RefString& value) {
  uint32_t n = value.Length();
  bool wide = !value.Is8Bit();
  // Folding works unit by unit, so the length stays n, but an 8-bit text needs 16-bit storage once
  // one unit folds above 0xFF.
  for (uint32_t i = 0; i < n && !wide; ++i) wide = runtime_base::FoldCaseUnit(value[i]) > 0xFF;
  if (!wide) {
    uint8_t* out = nullptr;
    RefString folded = RefString::Adopt(runtime_base::MakeUninitializedStringRecord8(n, &out));
    for (uint32_t i = 0; i < n; ++i)
      out[i] = static_cast<uint8_t>(runtime_base::FoldCaseUnit(value[i]));
    return folded;
  }
  char16_t* out = nullptr;
  RefString folded = RefString::Adopt(runtime_base::MakeUninitializedStringRecord16(n, &out));
  for (uint32_t i = 0; i < n; ++i) out[i] = runtime_base::FoldCaseUnit(value[i]);
  return folded;
}

}  // namespace engine
