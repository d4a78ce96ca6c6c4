#include "base/values/value_list.h"

#include <algorithm>
#include <utility>

#include "base/check/check.h"
#include "base/values/value_dictionary.h"

namespace base {

ValueList::ValueList() : Value(ConstructOfType(kList)) {}

std::unique_ptr<ValueList> ValueList::TakeFromOwned(std::unique_ptr<Value> value) {
  if (value == nullptr || !value->is_list()) return nullptr;
  return std::unique_ptr<ValueList>(static_cast<ValueList*>(value.release()));
}

std::unique_ptr<ValueList> ValueList::Clone() const { return TakeFromOwned(Value::Clone()); }

bool ValueList::ElementAt(uint64_t index, const Value** out) const {
  if (index >= size()) return false;
  if (out != nullptr) *out = &list_elements()[index];
  return true;
}

bool ValueList::ElementAt(uint64_t index, Value** out) {
  if (index >= size()) return false;
  if (out != nullptr) *out = &list_elements()[index];
  return true;
}

bool ValueList::LookupBooleanAt(uint64_t index, bool* out) const {
  const Value* value;
  return ElementAt(index, &value) && value->AsBoolean(out);
}

bool ValueList::LookupIntegerAt(uint64_t index, int32_t* out) const {
  const Value* value;
  return ElementAt(index, &value) && value->AsInteger(out);
}

bool ValueList::LookupDoubleAt(uint64_t index, double* out) const {
  const Value* value;
  return ElementAt(index, &value) && value->AsDouble(out);
}

bool ValueList::LookupStringAt(uint64_t index, std::string* out) const {
  const Value* value;
  return ElementAt(index, &value) && value->AsString(out);
}

bool ValueList::LookupString16At(uint64_t index, std::u16string* out) const {
  const Value* value;
  return ElementAt(index, &value) && value->AsString(out);
}

bool ValueList::LookupDictionaryAt(uint64_t index, const ValueDictionary** out) const {
  const Value* value;
  return ElementAt(index, &value) && value->AsDictionary(out);
}

bool ValueList::LookupDictionaryAt(uint64_t index, ValueDictionary** out) {
  Value* value;
  return ElementAt(index, &value) && value->AsDictionary(out);
}

bool ValueList::LookupListAt(uint64_t index, const ValueList** out) const {
  const Value* value;
  return ElementAt(index, &value) && value->AsList(out);
}

bool ValueList::LookupListAt(uint64_t index, ValueList** out) {
  Value* value;
  return ElementAt(index, &value) && value->AsList(out);
}

bool ValueList::StoreAt(uint64_t index, std::unique_ptr<Value> value) {
  if (value == nullptr) return false;
  std::vector<Value>& elements = list_elements();
  if (index < elements.size()) {
    elements[index] = std::move(*value);
    return true;
  }
  while (elements.size() < index) elements.emplace_back();
  elements.push_back(std::move(*value));
  return true;
}

bool ValueList::RemoveAt(uint64_t index, std::unique_ptr<Value>* out) {
  std::vector<Value>& elements = list_elements();
  if (index >= elements.size()) return false;
  if (out != nullptr) *out = std::make_unique<Value>(std::move(elements[index]));
  elements.erase(elements.begin() + static_cast<ptrdiff_t>(index));
  return true;
}

bool ValueList::InsertAt(uint64_t index, std::unique_ptr<Value> value) {
  std::vector<Value>& elements = list_elements();
  if (value == nullptr || index > elements.size()) return false;
  elements.push_back(std::move(*value));
  std::rotate(elements.begin() + static_cast<ptrdiff_t>(index), elements.end() - 1, elements.end());
  return true;
}

void ValueList::AddLast(std::unique_ptr<Value> value) {
  if (value != nullptr) PushBack(std::move(*value));
}

void ValueList::AddBoolean(bool value) { PushBack(Value(value)); }

void ValueList::AddInteger(int32_t value) { PushBack(Value(value)); }

void ValueList::AddDouble(double value) { PushBack(Value(value)); }

void ValueList::AddString(StringSpan value) { PushBack(Value(value)); }

void ValueList::AddString16(WideStringSpan value) { PushBack(Value(value)); }

void ValueList::AddStrings(const std::vector<std::string>& values) {
  list_elements().reserve(size() + values.size());
  for (const std::string& text : values) AddString(text);
}

void ValueList::PushBack(Value&& value) {
  // Moved out first: the value may live in this vector, which may have to grow.
  Value moved(std::move(value));
  list_elements().push_back(std::move(moved));
}

void ValueList::RemoveAll() { list_elements().clear(); }

void ValueList::ExchangeStorage(Value* other) {
  KILN_CHECK(other != nullptr && other->is_list(), "exchanging with a non-list");
  if (other != this) SwapListStorage(*other);
}

}  // namespace base
