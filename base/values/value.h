// The generic tagged value: null, boolean, 32-bit integer, double, UTF-8 string, binary blob,
// dictionary or list, nested to any depth.
//
//   Value count(3);
//   int32_t n = 0;
//   if (count.AsInteger(&n)) ...;            // true, n == 3
//   std::unique_ptr<Value> copy = count.Clone();
//   Value::SameAs(count, *copy);              // true
//
// A `Value` owns its payload exclusively; copies are deep and explicit (`Value::CopyFrom`,
// `Value::Clone`). Owned values are passed around as `std::unique_ptr<Value>`; a null pointer
// means there is no value. A moved-from value keeps its type code with an empty payload. A double
// is always finite: NaN and the infinities are stored as 0.0. Wide text is converted to UTF-8 on
// the way in and back on the way out; it is never stored. The dictionary and list payloads are
// reached as `ValueDictionary` and `ValueList` (value_dictionary.h, value_list.h), which are views
// of the same object with the container operations. No internal locking: a value belongs to the
// thread that uses it.

#ifndef BASE_VALUES_VALUE_H_
#define BASE_VALUES_VALUE_H_

#include <stdint.h>

#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/text/string_span.h"
#include "base/values/internal/storage_blocks.h"

namespace base {

class Value;
class ValueDictionary;
class ValueList;

struct ValueDictionaryEntry;

}  // namespace base

// The elements of lists and the entries of dictionaries are allocated through the calling
// thread's block cache (internal/storage_blocks.h): trees are made and freed in their thousands
// and the same block sizes recur. Storage still comes from operator new; the container types stay
// the standard ones.
template <>
class std::allocator<base::Value> : public base::internal::CachedStorageAllocation<base::Value> {
 public:
  constexpr allocator() noexcept = default;
  template <typename U>
  constexpr allocator(const allocator<U>&) noexcept {}
};

template <>
class std::allocator<base::ValueDictionaryEntry>
    : public base::internal::CachedStorageAllocation<base::ValueDictionaryEntry> {
 public:
  constexpr allocator() noexcept = default;
  template <typename U>
  constexpr allocator(const allocator<U>&) noexcept {}
};

namespace base {
// The text of string values and dictionary keys: a standard string over the block cache (a text
// longer than the inline capacity takes a cached block). It converts to `StringSpan` and
// `std::string_view`; a `std::string` is made from it explicitly (`std::string(entry.key)`) or
// assigned and appended as a view.
using ValueString = internal::CachedString;

// A dictionary's entries, sorted by key; each holds its value in place (defined below `Value`).
using ValueDictionaryEntries = std::vector<ValueDictionaryEntry>;

class Value {
 public:
  // The type codes; they are also what crosses into script and JSON code.
  enum Type : int32_t {
    kNone = 0,
    kBoolean = 1,
    kInteger = 2,
    kDouble = 3,
    kString = 4,
    kBinary = 5,
    kDictionary = 6,
    kList = 7,
  };

  // Type 0.
  Value() : type_(kNone) { scalar_.integer = 0; }
  // The empty form of the type; a code outside 0..7 keeps a zero scalar payload.
  static Value ConstructOfType(int32_t type);

  explicit Value(bool value) : type_(kBoolean) { scalar_.boolean = value; }
  explicit Value(int32_t value) : type_(kInteger) { scalar_.integer = value; }
  // A value that is not finite is stored as 0.0.
  explicit Value(double value);
  // Text (type 4). UTF-16 text is converted to UTF-8, unpaired surrogates as U+FFFD.
  explicit Value(const char* text);
  explicit Value(StringSpan text);
  // The text is copied into the value's own storage.
  explicit Value(std::string&& text);
  explicit Value(WideStringSpan text);
  // Binary (type 5).
  explicit Value(const std::vector<uint8_t>& bytes);
  explicit Value(std::vector<uint8_t>&& bytes);
  // Dictionary (type 6) over entries already sorted by key.
  explicit Value(ValueDictionaryEntries&& sorted_entries);
  // List (type 7) of the given elements, in their order.
  explicit Value(std::vector<Value>&& elements);

  // Moves take the payload; the source keeps its type with an empty payload.
  Value(Value&& other) noexcept : type_(other.type_) {
    // Optimization: scalars (most elements of large lists) are copied without the type switch.
    if (IsScalarType(type_)) {
      scalar_ = other.scalar_;
    } else {
      MoveFrom(std::move(other));
    }
  }
  Value& operator=(Value&& other) noexcept;
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
  ~Value() {
    if (!IsScalarType(type_)) DestroyPayload();
  }

  // A deep copy.
  static Value CopyFrom(const Value& source);
  std::unique_ptr<Value> Clone() const;

  int32_t type() const { return type_; }
  bool is_none() const { return type_ == kNone; }
  bool is_dictionary() const { return type_ == kDictionary; }
  bool is_list() const { return type_ == kList; }

  // Typed access: true when the value has the asked type; the output (when given) is written only
  // then. AsDouble also accepts an integer, converted.
  bool AsBoolean(bool* out) const {
    if (type_ != kBoolean) return false;
    if (out != nullptr) *out = scalar_.boolean;
    return true;
  }
  bool AsInteger(int32_t* out) const {
    if (type_ != kInteger) return false;
    if (out != nullptr) *out = scalar_.integer;
    return true;
  }
  bool AsDouble(double* out) const {
    if (type_ == kDouble) {
      if (out != nullptr) *out = scalar_.number;
      return true;
    }
    if (type_ == kInteger) {
      if (out != nullptr) *out = scalar_.integer;
      return true;
    }
    return false;
  }
  bool AsString(std::string* out) const;
  bool AsString(std::u16string* out) const;
  // The span points into this value and is valid while it is unchanged.
  bool AsString(StringSpan* out) const {
    if (type_ != kString) return false;
    if (out != nullptr) *out = StringSpan(string_.data(), string_.size());
    return true;
  }
  bool AsBinary(const std::vector<uint8_t>** out) const;
  bool AsList(ValueList** out);
  bool AsList(const ValueList** out) const;
  bool AsDictionary(ValueDictionary** out);
  bool AsDictionary(const ValueDictionary** out) const;

  // The number of a type 2 or 3 value; any other type stops the process.
  double NumberAsDouble() const;
  // The bytes of a type 5 value; any other type stops the process.
  const std::vector<uint8_t>& BinaryBytes() const;

  // Deep equality; values of different types are never equal (1 differs from 1.0).
  static bool SameAs(const Value& a, const Value& b);
  friend bool operator==(const Value& a, const Value& b) { return SameAs(a, b); }

  // A copy without empty dictionaries and lists, recursively; null when nothing is left of a
  // dictionary or a list. Other values are copied.
  static std::unique_ptr<Value> PrunedCopy(const Value& value);

 protected:
  // Storage access for the container views; the type must already be 6 or 7.
  ValueDictionaryEntries& dictionary_entries() { return dictionary_; }
  const ValueDictionaryEntries& dictionary_entries() const { return dictionary_; }
  std::vector<Value>& list_elements() { return list_; }
  const std::vector<Value>& list_elements() const { return list_; }
  // Exchanges the payloads of two dictionaries or two lists.
  void SwapDictionaryStorage(Value& other) { dictionary_.swap(other.dictionary_); }
  void SwapListStorage(Value& other) { list_.swap(other.list_); }

 private:
  // Null, boolean, integer and double: a payload with nothing to release.
  static bool IsScalarType(int32_t type) {
    return static_cast<uint32_t>(type) <= static_cast<uint32_t>(kDouble);
  }

  void DestroyPayload();
  void MoveFrom(Value&& other);

  int32_t type_;
  union {
    union {
      bool boolean;
      int32_t integer;
      double number;
    } scalar_;
    ValueString string_;
    std::vector<uint8_t> binary_;
    ValueDictionaryEntries dictionary_;
    std::vector<Value> list_;
  };
};

// One entry of a dictionary: the key and the value, stored in place in the dictionary's vector,
// so a dictionary is one allocation for its entries (plus any key longer than the short-string
// capacity). The value moves when the dictionary's entries move.
struct ValueDictionaryEntry {
  ValueString key;
  Value value;
};

// Writes the type's name; a code outside 0..7 as a bracketed number.
std::ostream& operator<<(std::ostream& out, Value::Type type);

// Owned-value makers.
std::unique_ptr<Value> MakeBinaryValue(const void* bytes, size_t length);
std::unique_ptr<Value> MakeStringValue(StringSpan text);
std::unique_ptr<Value> MakeStringValue(WideStringSpan text);
std::unique_ptr<Value> MakeIntegerValue(int32_t value);
std::unique_ptr<Value> MakeDoubleValue(double value);

}  // namespace base

#endif  // BASE_VALUES_VALUE_H_
