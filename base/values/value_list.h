// The list form of `Value` (type 7): an ordered sequence of values stored in place.
//
//   ValueList list;
//   list.AddInteger(1);
//   list.AddString("two");
//   std::string second;
//   list.LookupStringAt(1, &second);  // true, "two"
//   list.StoreAt(4, MakeIntegerValue(5));  // pads with nulls: [1, "two", null, null, 5]
//
// Elements live inside the list's vector: pointers given out by lookups stay valid until the list
// is changed. Indexes are unsigned 64-bit positions; a lookup out of range or of another type
// gives false and changes nothing. A `ValueList` is a `Value` of type 7 and may be used wherever a
// `Value` is. No internal locking.

#ifndef BASE_VALUES_VALUE_LIST_H_
#define BASE_VALUES_VALUE_LIST_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text/string_span.h"
#include "base/values/value.h"

namespace base {

class ValueDictionary;

class ValueList : public Value {
 public:
  using const_iterator = std::vector<Value>::const_iterator;

  ValueList();
  ValueList(ValueList&&) noexcept = default;
  ValueList& operator=(ValueList&&) noexcept = default;

  // The list view of an owned value: the same object when it is a list; otherwise the value is
  // destroyed and null is returned.
  static std::unique_ptr<ValueList> TakeFromOwned(std::unique_ptr<Value> value);

  std::unique_ptr<ValueList> Clone() const;

  size_t size() const { return list_elements().size(); }
  bool empty() const { return list_elements().empty(); }
  const_iterator begin() const { return list_elements().begin(); }
  const_iterator end() const { return list_elements().end(); }

  bool ElementAt(uint64_t index, const Value** out) const;
  bool ElementAt(uint64_t index, Value** out);
  bool LookupBooleanAt(uint64_t index, bool* out) const;
  bool LookupIntegerAt(uint64_t index, int32_t* out) const;
  bool LookupDoubleAt(uint64_t index, double* out) const;
  bool LookupStringAt(uint64_t index, std::string* out) const;
  bool LookupString16At(uint64_t index, std::u16string* out) const;
  bool LookupDictionaryAt(uint64_t index, const ValueDictionary** out) const;
  bool LookupDictionaryAt(uint64_t index, ValueDictionary** out);
  bool LookupListAt(uint64_t index, const ValueList** out) const;
  bool LookupListAt(uint64_t index, ValueList** out);

  // Replaces the element at index, or pads with nulls up to index and appends. False (nothing
  // changed) for a null value.
  bool StoreAt(uint64_t index, std::unique_ptr<Value> value);
  // False when out of range; else the element goes to out (or is destroyed) and later elements
  // move down.
  bool RemoveAt(uint64_t index, std::unique_ptr<Value>* out);
  // Inserts before index (index == size appends). False, destroying the value, when index is
  // beyond the size or the value is null.
  bool InsertAt(uint64_t index, std::unique_ptr<Value> value);

  // Appends the value's payload; a null value is ignored.
  void AddLast(std::unique_ptr<Value> value);
  void AddBoolean(bool value);
  void AddInteger(int32_t value);
  void AddDouble(double value);
  void AddString(StringSpan value);
  void AddString16(WideStringSpan value);
  void AddStrings(const std::vector<std::string>& values);
  // Moves a value into a new last element; the value may be an element of this very list.
  void PushBack(Value&& value);

  // Destroys every element.
  void RemoveAll();
  // Exchanges the elements with another list value; anything else stops the process.
  void ExchangeStorage(Value* other);
};

}  // namespace base

#endif  // BASE_VALUES_VALUE_LIST_H_
