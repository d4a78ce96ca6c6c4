/*
 * Manages the tagged union behind a value: the type code says which member is alive, and move,
 * copy, comparison and destruction each switch on it. Scalars are plain data, while strings, byte
 * vectors and containers are started with placement new and ended by an explicit destructor call,
 * so the code and the live member have to change together. Copying, comparing and pruning call
 * themselves for nested values, so their stack use grows with the depth of the tree.
 */
#include "base/values/value.h"

#include <math.h>
#include <string.h>

#include <new>
#include <ostream>
#include <utility>

#include "base/check/check.h"
#include "base/text/utf_conversion.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

namespace base {

namespace {

// isfinite is false for NaN and both infinities. Keeping NaN out also keeps a double equal to its
// own copy in SameAs.
double FiniteOrZero(double value) { return isfinite(value) ? value : 0.0; }

}  // namespace

Value Value::ConstructOfType(int32_t type) {
  Value value;
  value.type_ = type;
  switch (static_cast<Type>(type)) {
    case kNone:
    case kBoolean:
    case kInteger:
      break;
    case kDouble:
      // The default constructor sets just the 4-byte integer member, so the wider number needs its
      // own zero.
      value.scalar_.number = 0.0;
      break;
    case kString:
      new (&value.string_) internal::CachedString();
      break;
    case kBinary:
      new (&value.binary_) std::vector<uint8_t>();
      break;
    case kDictionary:
      new (&value.dictionary_) ValueDictionaryEntries();
      break;
    case kList:
      new (&value.list_) std::vector<Value>();
      break;
  }
  return value;
}

Value::Value(double value) : type_(kDouble) { scalar_.number = FiniteOrZero(value); }

Value::Value(const char* text) : Value(StringSpan(text)) {}

Value::Value(StringSpan text) : type_(kString) {
  new (&string_) internal::CachedString(text.data(), text.size());
}

// string_ uses a different allocator from std::string and cannot take over its buffer, so the
// characters are copied and the caller's text stays as it was.
Value::Value(std::string&& text) : Value(StringSpan(text)) {}

Value::Value(WideStringSpan text) : type_(kString) {
  const std::string text_utf8 = ConvertWideViewToUtf8(text);
  new (&string_) internal::CachedString(text_utf8.data(), text_utf8.size());
}

Value::Value(const std::vector<uint8_t>& bytes) : type_(kBinary) {
  new (&binary_) std::vector<uint8_t>(bytes);
}

Value::Value(std::vector<uint8_t>&& bytes) : type_(kBinary) {
  new (&binary_) std::vector<uint8_t>(std::move(bytes));
}

// Sorted keys are a precondition that is not checked here; SameAs, which pairs entries by
// position, relies on it.
Value::Value(ValueDictionaryEntries&& sorted_entries) : type_(kDictionary) {
  new (&dictionary_) ValueDictionaryEntries(std::move(sorted_entries));
}

Value::Value(std::vector<Value>&& elements) : type_(kList) {
  new (&list_) std::vector<Value>(std::move(elements));
}

Value& Value::operator=(Value&& other) noexcept {
  // Without this exit, a string or binary value moved onto itself would lose its payload.
  if (this == &other) return *this;
  if (type_ == kDictionary || type_ == kList) {
    // The source may live inside this container's payload: take it out before destroying it.
    Value taken(std::move(other));
    // When a list is assigned its own first element, that element is already in taken, so
    // destroying the list frees just the emptied slot and the other elements.
    DestroyPayload();
    type_ = kNone;
    MoveFrom(std::move(taken));
    return *this;
  }
  // The remaining types hold no nested Value, so the source cannot lie inside the payload
  // destroyed here.
  DestroyPayload();
  type_ = kNone;
  MoveFrom(std::move(other));
  return *this;
}

// Takes type and payload; the source keeps its type with an empty payload. The target holds no
// payload when called.
void Value::MoveFrom(Value&& other) {
  // Scalars arrive here from assignment only; the move constructor copies them itself. A code such
  // as -1 counts as 4294967295 in IsScalarType, so it comes here too and falls out of the switch.
  type_ = other.type_;
  switch (static_cast<Type>(type_)) {
    case kNone:
    case kBoolean:
    case kInteger:
    case kDouble:
      scalar_ = other.scalar_;
      return;
    case kString:
      new (&string_) internal::CachedString(std::move(other.string_));
      // A moved-from string is valid but its content is unspecified, so clear() is what guarantees
      // the empty payload.
      other.string_.clear();
      return;
    case kBinary:
      new (&binary_) std::vector<uint8_t>(std::move(other.binary_));
      other.binary_.clear();
      return;
    case kDictionary:
      new (&dictionary_) ValueDictionaryEntries(std::move(other.dictionary_));
      other.dictionary_.clear();
      return;
    case kList:
      new (&list_) std::vector<Value>(std::move(other.list_));
      other.list_.clear();
      return;
  }
  scalar_ = other.scalar_;  // a code outside 0..7 carries only its zero payload
}

// Union members are not destroyed automatically, so the live one is ended by hand. type_ stays
// unchanged: unless the value itself is going away, the caller has to reset it, or the same member
// would be destroyed twice.
void Value::DestroyPayload() {
  switch (static_cast<Type>(type_)) {
    case kNone:
    case kBoolean:
    case kInteger:
    case kDouble:
      return;
    case kString:
      string_.~basic_string();
      return;
    case kBinary:
      binary_.~vector();
      return;
    case kDictionary:
      dictionary_.~vector();
      return;
    case kList:
      list_.~vector();
      return;
  }
}

Value Value::CopyFrom(const Value& source) {
  switch (static_cast<Type>(source.type_)) {
    case kNone:
    case kBoolean:
    case kInteger:
    case kDouble: {
      Value copy;
      copy.type_ = source.type_;
      copy.scalar_ = source.scalar_;
      return copy;
    }
    case kString:
      return Value(StringSpan(source.string_.data(), source.string_.size()));
    case kBinary:
      return Value(source.binary_);
    case kDictionary: {
      // Entries are copied in their stored order, so the result is sorted as the constructor
      // requires.
      ValueDictionaryEntries entries;
      entries.reserve(source.dictionary_.size());
      for (const ValueDictionaryEntry& entry : source.dictionary_) {
        entries.push_back({entry.key, CopyFrom(entry.value)});
      }
      return Value(std::move(entries));
    }
    case kList: {
      Value copy = ConstructOfType(kList);
      copy.list_.reserve(source.list_.size());
      for (const Value& element : source.list_) copy.list_.push_back(CopyFrom(element));
      return copy;
    }
  }
  Value copy;
  copy.type_ = source.type_;
  return copy;
}

std::unique_ptr<Value> Value::Clone() const { return std::make_unique<Value>(CopyFrom(*this)); }

bool Value::AsString(std::string* out) const {
  if (type_ != kString) return false;
  if (out != nullptr) out->assign(string_.data(), string_.size());
  return true;
}

bool Value::AsString(std::u16string* out) const {
  if (type_ != kString) return false;
  // The UTF-8 text is converted anew on each call; a null out skips that and just tests the type.
  if (out != nullptr) ConvertUtf8ToWideInto(string_.data(), string_.size(), out);
  return true;
}

bool Value::AsBinary(const std::vector<uint8_t>** out) const {
  if (type_ != kBinary) return false;
  // Gives a pointer into this value, not a copy, so it must not be used after the value is
  // destroyed or assigned.
  if (out != nullptr) *out = &binary_;
  return true;
}

// The container views add no state of their own: a value of type 6 or 7 is used through them.
bool Value::AsList(ValueList** out) {
  if (type_ != kList) return false;
  if (out != nullptr) *out = static_cast<ValueList*>(this);
  return true;
}

bool Value::AsList(const ValueList** out) const {
  if (type_ != kList) return false;
  if (out != nullptr) *out = static_cast<const ValueList*>(this);
  return true;
}

bool Value::AsDictionary(ValueDictionary** out) {
  if (type_ != kDictionary) return false;
  if (out != nullptr) *out = static_cast<ValueDictionary*>(this);
  return true;
}

bool Value::AsDictionary(const ValueDictionary** out) const {
  if (type_ != kDictionary) return false;
  if (out != nullptr) *out = static_cast<const ValueDictionary*>(this);
  return true;
}

double Value::NumberAsDouble() const {
  KILN_CHECK(type_ == kDouble || type_ == kInteger, "the value is not a number");
  // A double represents each 32-bit integer exactly, so the conversion loses nothing.
  return type_ == kDouble ? scalar_.number : scalar_.integer;
}

const std::vector<uint8_t>& Value::BinaryBytes() const {
  KILN_CHECK(type_ == kBinary, "the value is not binary");
  return binary_;
}

bool Value::SameAs(const Value& a, const Value& b) {
  if (a.type_ != b.type_) return false;
  switch (static_cast<Type>(a.type_)) {
    case kNone:
      return true;
    case kBoolean:
      return a.scalar_.boolean == b.scalar_.boolean;
    case kInteger:
      return a.scalar_.integer == b.scalar_.integer;
    case kDouble:
      // Stored doubles are finite, so no NaN case is needed; 0.0 and -0.0 count as equal.
      return a.scalar_.number == b.scalar_.number;
    case kString:
      return a.string_ == b.string_;
    case kBinary:
      return a.binary_ == b.binary_;
    case kDictionary: {
      const size_t a_size = a.dictionary_.size();
      const size_t b_size = b.dictionary_.size();
      if (a_size != b_size) return false;
      // Both sides are sorted by key, so equal dictionaries match position by position. Keys a, b
      // against a, c stop at i = 1.
      for (size_t i = 0; i < a_size; ++i) {
        const ValueDictionaryEntry& x = a.dictionary_[i];
        const ValueDictionaryEntry& y = b.dictionary_[i];
        if (x.key != y.key || !SameAs(x.value, y.value)) return false;
      }
      return true;
    }
    case kList: {
      if (a.list_.size() != b.list_.size()) return false;
      for (size_t i = 0; i < a.list_.size(); ++i) {
        if (!SameAs(a.list_[i], b.list_[i])) return false;
      }
      return true;
    }
  }
  return true;  // codes outside 0..7 carry nothing to compare
}

// Children are pruned first, and a container is created only when one of them survives, so
// containers holding nothing but empty containers vanish too: {a: [], b: {c: {}}, d: 1} becomes
// {d: 1}, and [[], {}] gives null.
std::unique_ptr<Value> Value::PrunedCopy(const Value& value) {
  if (value.type_ == kDictionary) {
    std::unique_ptr<ValueDictionary> result;
    const ValueDictionary& dictionary = static_cast<const ValueDictionary&>(value);
    for (const ValueDictionaryEntry& entry : dictionary) {
      std::unique_ptr<Value> pruned = PrunedCopy(entry.value);
      if (pruned == nullptr) continue;
      if (result == nullptr) result = std::make_unique<ValueDictionary>();
      // Entries come in key order, so each one goes at the end.
      result->dictionary_entries().push_back({entry.key, std::move(*pruned)});
    }
    return result;
  }
  if (value.type_ == kList) {
    std::unique_ptr<ValueList> result;
    for (const Value& element : value.list_) {
      std::unique_ptr<Value> pruned = PrunedCopy(element);
      // A dropped element leaves no gap, so later ones change index: [[], 5] becomes [5].
      if (pruned == nullptr) continue;
      if (result == nullptr) result = std::make_unique<ValueList>();
      result->AddLast(std::move(pruned));
    }
    return result;
  }
  return value.Clone();
}

std::ostream& operator<<(std::ostream& out, Value::Type type) {
  // Indexed by type code, so the order must follow the Type enumeration: code 6 prints dictionary.
  static const char* const kNames[] = {"null",   "boolean", "integer",    "double",
                                       "string", "binary",  "dictionary", "list"};
  const int32_t code = type;
  if (code >= 0 && code < 8) return out << kNames[code];
  return out << "<type " << code << ">";
}

std::unique_ptr<Value> MakeBinaryValue(const void* bytes, size_t length) {
  const uint8_t* begin = static_cast<const uint8_t*>(bytes);
  // With length 0 the pointer is not used, so it may be null. The temporary vector is moved into
  // the value, so the bytes are copied once.
  return std::make_unique<Value>(length == 0 ? std::vector<uint8_t>()
                                             : std::vector<uint8_t>(begin, begin + length));
}

std::unique_ptr<Value> MakeStringValue(StringSpan text) { return std::make_unique<Value>(text); }

std::unique_ptr<Value> MakeStringValue(WideStringSpan text) {
  return std::make_unique<Value>(text);
}

std::unique_ptr<Value> MakeIntegerValue(int32_t value) { return std::make_unique<Value>(value); }

std::unique_ptr<Value> MakeDoubleValue(double value) { return std::make_unique<Value>(value); }

}  // namespace base
