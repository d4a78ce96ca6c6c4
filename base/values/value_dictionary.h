// The dictionary form of `Value` (type 6): 8-bit keys to owned values, kept sorted by key.
//
//   ValueDictionary settings;
//   settings.StoreIntegerAtPath("window.width", 640);  // creates the nested "window"
//   int32_t width = 0;
//   settings.LookupIntegerAtPath("window.width", &width);   // true, 640
//   settings.LookupIntegerForKey("window.width", &width);   // false: no such key
//   for (const ValueDictionaryEntry& entry : settings) ...  // in key order
//
// Keys are unique and sorted by byte-wise comparison (unsigned bytes, shorter key first), so
// lookups are binary searches and iteration is in key order. The key forms use a key whole; the
// path forms split at every '.' and walk nested dictionaries (empty segments are the empty key).
// A `ValueDictionary` is a `Value` of type 6 and may be used wherever a `Value` is; pointers given
// out by lookups stay valid until the dictionary is changed. Lookups and removals report a
// missing key, a non-dictionary on the way or a wrong type by returning false and change nothing;
// passing a non-dictionary where one is required stops the process.

#ifndef BASE_VALUES_VALUE_DICTIONARY_H_
#define BASE_VALUES_VALUE_DICTIONARY_H_

#include <memory>
#include <string>

#include "base/text/string_span.h"
#include "base/values/value.h"

namespace base {

class ValueDictionary : public Value {
 public:
  using const_iterator = ValueDictionaryEntries::const_iterator;

  // An empty dictionary.
  ValueDictionary();
  // Over entries already sorted by key.
  explicit ValueDictionary(ValueDictionaryEntries&& sorted_entries);
  ValueDictionary(ValueDictionary&&) noexcept = default;
  ValueDictionary& operator=(ValueDictionary&&) noexcept = default;

  // The dictionary view of an owned value: the same object when it is a dictionary; otherwise the
  // value is destroyed and null is returned.
  static std::unique_ptr<ValueDictionary> TakeFromOwned(std::unique_ptr<Value> value);

  std::unique_ptr<ValueDictionary> Clone() const;
  // A copy without empty nested dictionaries and lists; never null.
  std::unique_ptr<ValueDictionary> PrunedCopy() const;

  size_t size() const { return dictionary_entries().size(); }
  bool empty() const { return size() == 0; }
  const_iterator begin() const { return dictionary_entries().begin(); }
  const_iterator end() const { return dictionary_entries().end(); }

  // The value slot of the key, inserted as a null value (type 0) at its sorted place when
  // missing; the caller assigns the value to it. The reference is valid until the dictionary is
  // changed.
  Value& FindOrInsert(StringSpan key);
  // The entry with the key, or end().
  const_iterator LocateKey(StringSpan key) const;
  bool ContainsKey(StringSpan key) const { return LocateKey(key) != end(); }
  // Destroys every entry.
  void ClearEntries();
  // Exchanges the entries with another dictionary value; anything else stops the process.
  void ExchangeStorage(Value* other);

  // Key forms. Store replaces any value held under the key; the value must not be null.
  void StoreForKey(StringSpan key, std::unique_ptr<Value> value);
  void StoreBooleanForKey(StringSpan key, bool value);
  void StoreIntegerForKey(StringSpan key, int32_t value);
  void StoreDoubleForKey(StringSpan key, double value);
  void StoreStringForKey(StringSpan key, StringSpan value);
  bool LookupForKey(StringSpan key, const Value** out) const;
  bool LookupForKey(StringSpan key, Value** out);
  bool LookupBooleanForKey(StringSpan key, bool* out) const;
  bool LookupIntegerForKey(StringSpan key, int32_t* out) const;
  bool LookupDoubleForKey(StringSpan key, double* out) const;
  bool LookupStringForKey(StringSpan key, std::string* out) const;
  bool LookupDictionaryForKey(StringSpan key, const ValueDictionary** out) const;
  bool LookupDictionaryForKey(StringSpan key, ValueDictionary** out);
  bool LookupListForKey(StringSpan key, const ValueList** out) const;
  bool LookupListForKey(StringSpan key, ValueList** out);
  // False when absent; else the value goes to out (or is destroyed) and the entry is erased.
  bool RemoveForKey(StringSpan key, std::unique_ptr<Value>* out);

  // Path forms. Storing creates (or replaces non-dictionaries by) nested dictionaries on the way.
  void StoreAtPath(StringSpan path, std::unique_ptr<Value> value);
  void StoreBooleanAtPath(StringSpan path, bool value);
  void StoreIntegerAtPath(StringSpan path, int32_t value);
  void StoreDoubleAtPath(StringSpan path, double value);
  void StoreStringAtPath(StringSpan path, StringSpan value);
  void StoreString16AtPath(StringSpan path, WideStringSpan value);
  bool LookupPath(StringSpan path, const Value** out) const;
  bool LookupPath(StringSpan path, Value** out);
  bool LookupBooleanAtPath(StringSpan path, bool* out) const;
  bool LookupIntegerAtPath(StringSpan path, int32_t* out) const;
  bool LookupDoubleAtPath(StringSpan path, double* out) const;
  bool LookupStringAtPath(StringSpan path, std::string* out) const;
  bool LookupString16AtPath(StringSpan path, std::u16string* out) const;
  bool LookupDictionaryAtPath(StringSpan path, const ValueDictionary** out) const;
  bool LookupDictionaryAtPath(StringSpan path, ValueDictionary** out);
  bool LookupListAtPath(StringSpan path, const ValueList** out) const;
  bool LookupListAtPath(StringSpan path, ValueList** out);
  // Removes the entry at the path; nested dictionaries on the way stay, even when emptied.
  bool RemoveAtPath(StringSpan path, std::unique_ptr<Value>* out);
  // The same, then removes every dictionary on the way that the removal left empty.
  bool RemoveAtPathPruning(StringSpan path, std::unique_ptr<Value>* out);

  // Merges a dictionary value into this one: nested dictionaries present on both sides merge
  // recursively; every other source entry replaces this dictionary's entry by a deep copy. A
  // source that is not a dictionary stops the process.
  void DeepMerge(const Value& source);
};

}  // namespace base

#endif  // BASE_VALUES_VALUE_DICTIONARY_H_
