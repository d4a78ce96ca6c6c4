#include "base/values/value_dictionary.h"

#include <algorithm>
#include <utility>

#include "base/check/check.h"
#include "base/text/utf_conversion.h"
#include "base/values/value_list.h"

namespace base {

namespace {

bool KeyLess(const ValueDictionaryEntry& entry, StringSpan key) {
  return std::string_view(entry.key) < std::string_view(key);
}

// Splits a path at its first '.': gives the segment before it and sets *rest to the text after.
// False when the path holds no '.'.
bool SplitFirstSegment(StringSpan path, StringSpan* segment, StringSpan* rest) {
  const uint64_t dot = path.Find('.');
  if (dot == StringSpan::kNone) return false;
  *segment = path.Substring(0, dot);
  *rest = path.Substring(dot + 1);
  return true;
}

}  // namespace

ValueDictionary::ValueDictionary() : Value(ValueDictionaryEntries()) {}

ValueDictionary::ValueDictionary(ValueDictionaryEntries&& sorted_entries)
    : Value(std::move(sorted_entries)) {}

std::unique_ptr<ValueDictionary> ValueDictionary::TakeFromOwned(std::unique_ptr<Value> value) {
  if (value == nullptr || !value->is_dictionary()) return nullptr;
  return std::unique_ptr<ValueDictionary>(static_cast<ValueDictionary*>(value.release()));
}

std::unique_ptr<ValueDictionary> ValueDictionary::Clone() const {
  return TakeFromOwned(Value::Clone());
}

std::unique_ptr<ValueDictionary> ValueDictionary::PrunedCopy() const {
  std::unique_ptr<ValueDictionary> pruned = TakeFromOwned(Value::PrunedCopy(*this));
  return pruned != nullptr ? std::move(pruned) : std::make_unique<ValueDictionary>();
}

Value& ValueDictionary::FindOrInsert(StringSpan key) {
  ValueDictionaryEntries& entries = dictionary_entries();
  auto at = std::lower_bound(entries.begin(), entries.end(), key, KeyLess);
  if (at != entries.end() && StringSpan::SameText(at->key, key)) return at->value;
  return entries.insert(at, ValueDictionaryEntry{ValueString(key), Value()})->value;
}

ValueDictionary::const_iterator ValueDictionary::LocateKey(StringSpan key) const {
  const auto at = std::lower_bound(begin(), end(), key, KeyLess);
  if (at != end() && StringSpan::SameText(at->key, key)) return at;
  return end();
}

void ValueDictionary::ClearEntries() { dictionary_entries().clear(); }

void ValueDictionary::ExchangeStorage(Value* other) {
  KILN_CHECK(other != nullptr && other->is_dictionary(), "exchanging with a non-dictionary");
  SwapDictionaryStorage(*other);
}

void ValueDictionary::StoreForKey(StringSpan key, std::unique_ptr<Value> value) {
  KILN_CHECK(value != nullptr, "storing a null value");
  FindOrInsert(key) = std::move(*value);
}

void ValueDictionary::StoreBooleanForKey(StringSpan key, bool value) {
  FindOrInsert(key) = Value(value);
}

void ValueDictionary::StoreIntegerForKey(StringSpan key, int32_t value) {
  FindOrInsert(key) = Value(value);
}

void ValueDictionary::StoreDoubleForKey(StringSpan key, double value) {
  FindOrInsert(key) = Value(value);
}

void ValueDictionary::StoreStringForKey(StringSpan key, StringSpan value) {
  FindOrInsert(key) = Value(value);
}

bool ValueDictionary::LookupForKey(StringSpan key, const Value** out) const {
  const auto at = LocateKey(key);
  if (at == end()) return false;
  if (out != nullptr) *out = &at->value;
  return true;
}

bool ValueDictionary::LookupForKey(StringSpan key, Value** out) {
  const Value* found = nullptr;
  if (!static_cast<const ValueDictionary*>(this)->LookupForKey(key, &found)) return false;
  if (out != nullptr) *out = const_cast<Value*>(found);
  return true;
}

bool ValueDictionary::LookupBooleanForKey(StringSpan key, bool* out) const {
  const Value* value;
  return LookupForKey(key, &value) && value->AsBoolean(out);
}

bool ValueDictionary::LookupIntegerForKey(StringSpan key, int32_t* out) const {
  const Value* value;
  return LookupForKey(key, &value) && value->AsInteger(out);
}

bool ValueDictionary::LookupDoubleForKey(StringSpan key, double* out) const {
  const Value* value;
  return LookupForKey(key, &value) && value->AsDouble(out);
}

bool ValueDictionary::LookupStringForKey(StringSpan key, std::string* out) const {
  const Value* value;
  return LookupForKey(key, &value) && value->AsString(out);
}

bool ValueDictionary::LookupDictionaryForKey(StringSpan key, const ValueDictionary** out) const {
  const Value* value;
  return LookupForKey(key, &value) && value->AsDictionary(out);
}

bool ValueDictionary::LookupDictionaryForKey(StringSpan key, ValueDictionary** out) {
  Value* value;
  return LookupForKey(key, &value) && value->AsDictionary(out);
}

bool ValueDictionary::LookupListForKey(StringSpan key, const ValueList** out) const {
  const Value* value;
  return LookupForKey(key, &value) && value->AsList(out);
}

bool ValueDictionary::LookupListForKey(StringSpan key, ValueList** out) {
  Value* value;
  return LookupForKey(key, &value) && value->AsList(out);
}

bool ValueDictionary::RemoveForKey(StringSpan key, std::unique_ptr<Value>* out) {
  ValueDictionaryEntries& entries = dictionary_entries();
  auto at = std::lower_bound(entries.begin(), entries.end(), key, KeyLess);
  if (at == entries.end() || !StringSpan::SameText(at->key, key)) return false;
  if (out != nullptr) *out = std::make_unique<Value>(std::move(at->value));
  entries.erase(at);
  return true;
}

void ValueDictionary::StoreAtPath(StringSpan path, std::unique_ptr<Value> value) {
  KILN_CHECK(value != nullptr, "storing a null value");
  ValueDictionary* current = this;
  StringSpan segment;
  StringSpan rest;
  while (SplitFirstSegment(path, &segment, &rest)) {
    ValueDictionary* nested = nullptr;
    if (!current->LookupDictionaryForKey(segment, &nested)) {
      Value& slot = current->FindOrInsert(segment);
      slot = ValueDictionary();
      slot.AsDictionary(&nested);
    }
    current = nested;
    path = rest;
  }
  current->FindOrInsert(path) = std::move(*value);
}

void ValueDictionary::StoreBooleanAtPath(StringSpan path, bool value) {
  StoreAtPath(path, std::make_unique<Value>(value));
}

void ValueDictionary::StoreIntegerAtPath(StringSpan path, int32_t value) {
  StoreAtPath(path, MakeIntegerValue(value));
}

void ValueDictionary::StoreDoubleAtPath(StringSpan path, double value) {
  StoreAtPath(path, MakeDoubleValue(value));
}

void ValueDictionary::StoreStringAtPath(StringSpan path, StringSpan value) {
  StoreAtPath(path, MakeStringValue(value));
}

void ValueDictionary::StoreString16AtPath(StringSpan path, WideStringSpan value) {
  StoreAtPath(path, MakeStringValue(value));
}

bool ValueDictionary::LookupPath(StringSpan path, const Value** out) const {
  const ValueDictionary* current = this;
  StringSpan segment;
  StringSpan rest;
  while (SplitFirstSegment(path, &segment, &rest)) {
    if (!current->LookupDictionaryForKey(segment, &current)) return false;
    path = rest;
  }
  return current->LookupForKey(path, out);
}

bool ValueDictionary::LookupPath(StringSpan path, Value** out) {
  const Value* found = nullptr;
  if (!static_cast<const ValueDictionary*>(this)->LookupPath(path, &found)) return false;
  if (out != nullptr) *out = const_cast<Value*>(found);
  return true;
}

bool ValueDictionary::LookupBooleanAtPath(StringSpan path, bool* out) const {
  const Value* value;
  return LookupPath(path, &value) && value->AsBoolean(out);
}

bool ValueDictionary::LookupIntegerAtPath(StringSpan path, int32_t* out) const {
  const Value* value;
  return LookupPath(path, &value) && value->AsInteger(out);
}

bool ValueDictionary::LookupDoubleAtPath(StringSpan path, double* out) const {
  const Value* value;
  return LookupPath(path, &value) && value->AsDouble(out);
}

bool ValueDictionary::LookupStringAtPath(StringSpan path, std::string* out) const {
  const Value* value;
  return LookupPath(path, &value) && value->AsString(out);
}

bool ValueDictionary::LookupString16AtPath(StringSpan path, std::u16string* out) const {
  const Value* value;
  return LookupPath(path, &value) && value->AsString(out);
}

bool ValueDictionary::LookupDictionaryAtPath(StringSpan path, const ValueDictionary** out) const {
  const Value* value;
  return LookupPath(path, &value) && value->AsDictionary(out);
}

bool ValueDictionary::LookupDictionaryAtPath(StringSpan path, ValueDictionary** out) {
  Value* value;
  return LookupPath(path, &value) && value->AsDictionary(out);
}

bool ValueDictionary::LookupListAtPath(StringSpan path, const ValueList** out) const {
  const Value* value;
  return LookupPath(path, &value) && value->AsList(out);
}

bool ValueDictionary::LookupListAtPath(StringSpan path, ValueList** out) {
  Value* value;
  return LookupPath(path, &value) && value->AsList(out);
}

bool ValueDictionary::RemoveAtPath(StringSpan path, std::unique_ptr<Value>* out) {
  const uint64_t dot = path.ReverseFind('.');
  if (dot == StringSpan::kNone) return RemoveForKey(path, out);
  ValueDictionary* target = nullptr;
  if (!LookupDictionaryAtPath(path.Substring(0, dot), &target)) return false;
  return target->RemoveForKey(path.Substring(dot + 1), out);
}

bool ValueDictionary::RemoveAtPathPruning(StringSpan path, std::unique_ptr<Value>* out) {
  StringSpan segment;
  StringSpan rest;
  if (!SplitFirstSegment(path, &segment, &rest)) return RemoveForKey(path, out);
  ValueDictionary* nested = nullptr;
  if (!LookupDictionaryForKey(segment, &nested)) return false;
  if (!nested->RemoveAtPathPruning(rest, out)) return false;
  if (nested->empty()) RemoveForKey(segment, nullptr);
  return true;
}

void ValueDictionary::DeepMerge(const Value& source) {
  const ValueDictionary* from = nullptr;
  KILN_CHECK(source.AsDictionary(&from), "merging a non-dictionary");
  for (const ValueDictionaryEntry& entry : *from) {
    ValueDictionary* nested = nullptr;
    if (entry.value.is_dictionary() && LookupDictionaryForKey(entry.key, &nested)) {
      nested->DeepMerge(entry.value);
    } else {
      FindOrInsert(entry.key) = CopyFrom(entry.value);
    }
  }
}

}  // namespace base
