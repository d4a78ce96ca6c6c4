/*
 * Appends each item of a structured value to a flat buffer and later replays that buffer into a
 * tree of dictionaries and lists. The writers keep no nesting state, so the replay alone works out
 * which container an item belongs to, by following the begin and end tags in order. JSON output
 * goes through the same replay. The writers, PayloadCursor and ToValue must therefore agree on the
 * layout and change together.
 */
#include "base/trace/traced_value.h"

#include <string.h>

#include <vector>

#include "base/check/check.h"
#include "base/trace/overhead_tally.h"
#include "base/values/json_writer.h"
#include "base/values/message_reader.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

namespace base {
namespace {

constexpr char kTagBeginDict = '{';
constexpr char kTagEndDict = '}';
constexpr char kTagBeginList = '[';
constexpr char kTagEndList = ']';
constexpr char kTagInt = 'i';
constexpr char kTagDouble = 'd';
constexpr char kTagBool = 'b';
constexpr char kTagString = 's';
constexpr char kTagStaticKey = '*';

// Replays a payload; every read must succeed.
class PayloadCursor {
 public:
  explicit PayloadCursor(const MessageBuffer& buffer) : reader_(buffer) {}

  bool AtEnd() const { return reader_.remaining() == 0; }

  char NextTag() {
    const char* tag = nullptr;
    KILN_CHECK(reader_.NextRawBytes(1, &tag), "truncated traced value");
    return *tag;
  }
  int32_t NextInt() {
    int32_t value = 0;
    KILN_CHECK(reader_.NextInt32(&value), "truncated traced value");
    return value;
  }
  bool NextBool() {
    bool value = false;
    KILN_CHECK(reader_.NextBool(&value), "truncated traced value");
    return value;
  }
  double NextDouble() {
    double value = 0;
    KILN_CHECK(reader_.NextFloat64(&value), "truncated traced value");
    return value;
  }
  std::string NextText() {
    std::string text;
    KILN_CHECK(reader_.NextString8(&text), "truncated traced value");
    return text;
  }
  // A static key is turned back into text by reading the string at the stored address, so this
  // works only in the process that wrote the payload. Any tag other than the two key tags stops
  // the process.
  std::string NextKey() {
    const char tag = NextTag();
    if (tag == kTagStaticKey) {
      int64_t address = 0;
      KILN_CHECK(reader_.NextInt64(&address), "truncated traced value");
      return std::string(reinterpret_cast<const char*>(address));
    }
    KILN_CHECK(tag == kTagString, "traced value key without a key tag");
    return NextText();
  }

 private:
  MessageReader reader_;
};

// Stores `value` into the current container: under the key that follows in a dictionary, at the
// end of a list. Gives the stored value, which stays in place while its own children are added
// (a container is only changed while it is the current one).
Value* Place(Value* container, PayloadCursor* cursor, std::unique_ptr<Value> value) {
  // The container decides whether a key is read. An integer with a copied key written inside a
  // list would therefore be stored as two elements, the integer and then its key as a string.
  if (container->is_dictionary()) {
    Value& slot = static_cast<ValueDictionary*>(container)->FindOrInsert(cursor->NextKey());
    // A key seen before gives the same slot, so the later value replaces the earlier one.
    slot = std::move(*value);
    return &slot;
  }
  ValueList* list = static_cast<ValueList*>(container);
  list->AddLast(std::move(value));
  Value* last = nullptr;
  list->ElementAt(list->size() - 1, &last);
  return last;
}

}  // namespace

TracedValue::TracedValue() : buffer_(MessageBuffer::kDefaultHeaderSize) {}

TracedValue::~TracedValue() = default;

void TracedValue::WriteTag(char tag) { *buffer_.ReserveBytes(1) = tag; }

// The address is widened to 64 bits whatever the pointer size, so the key takes 4 + 8 = 12 bytes
// however long its text is.
void TracedValue::WriteStaticKey(const char* key) {
  WriteTag(kTagStaticKey);
  buffer_.WriteInt64(static_cast<int64_t>(reinterpret_cast<uintptr_t>(key)));
}

void TracedValue::WriteCopiedKey(StringSpan key) {
  WriteTag(kTagString);
  WriteText(key);
}

void TracedValue::WriteText(StringSpan text) {
  // A tag is already in the buffer at this point, so a refused text cannot just be dropped; the
  // check stops the process instead.
  KILN_CHECK(buffer_.WriteString8(text), "traced value text too long");
}

// Value first, key second, because the replay reads them in that order. SetInt("a", 1) takes 4
// bytes of tag, 4 of value, 4 of key tag and 8 of address, 20 in all. The other keyed scalar
// writers keep the same order.
void TracedValue::SetInt(const char* key, int32_t value) {
  WriteTag(kTagInt);
  buffer_.WriteInt32(value);
  WriteStaticKey(key);
}
void TracedValue::SetIntCopyKey(StringSpan key, int32_t value) {
  WriteTag(kTagInt);
  buffer_.WriteInt32(value);
  WriteCopiedKey(key);
}
void TracedValue::SetDouble(const char* key, double value) {
  WriteTag(kTagDouble);
  buffer_.WriteFloat64(value);
  WriteStaticKey(key);
}
void TracedValue::SetDoubleCopyKey(StringSpan key, double value) {
  WriteTag(kTagDouble);
  buffer_.WriteFloat64(value);
  WriteCopiedKey(key);
}
void TracedValue::SetBool(const char* key, bool value) {
  WriteTag(kTagBool);
  // Stored as a 32-bit integer that is exactly 0 or 1, the form NextBool reads back.
  buffer_.WriteInt32(value ? 1 : 0);
  WriteStaticKey(key);
}
void TracedValue::SetBoolCopyKey(StringSpan key, bool value) {
  WriteTag(kTagBool);
  buffer_.WriteInt32(value ? 1 : 0);
  WriteCopiedKey(key);
}
void TracedValue::SetString(const char* key, StringSpan value) {
  WriteTag(kTagString);
  WriteText(value);
  WriteStaticKey(key);
}
void TracedValue::SetStringCopyKey(StringSpan key, StringSpan value) {
  WriteTag(kTagString);
  WriteText(value);
  WriteCopiedKey(key);
}

// The outermost level of `nested` has no tags of its own, so the begin and end written here supply
// them. `nested` must be balanced: a surplus end in it would close this dictionary early and put
// the items after it one level up.
void TracedValue::SetNested(const char* key, const TracedValue& nested) {
  BeginDict(key);
  buffer_.WriteRawBytes(nested.buffer_.payload(),
                        static_cast<int32_t>(nested.buffer_.payload_size()));
  EndDict();
}
void TracedValue::SetNestedCopyKey(StringSpan key, const TracedValue& nested) {
  BeginDictCopyKey(key);
  buffer_.WriteRawBytes(nested.buffer_.payload(),
                        static_cast<int32_t>(nested.buffer_.payload_size()));
  EndDict();
}

void TracedValue::BeginDict(const char* key) {
  WriteTag(kTagBeginDict);
  WriteStaticKey(key);
}
void TracedValue::BeginDictCopyKey(StringSpan key) {
  WriteTag(kTagBeginDict);
  WriteCopiedKey(key);
}
void TracedValue::BeginList(const char* key) {
  WriteTag(kTagBeginList);
  WriteStaticKey(key);
}
void TracedValue::BeginListCopyKey(StringSpan key) {
  WriteTag(kTagBeginList);
  WriteCopiedKey(key);
}
void TracedValue::BeginDictInList() { WriteTag(kTagBeginDict); }
void TracedValue::EndDict() { WriteTag(kTagEndDict); }
void TracedValue::EndList() { WriteTag(kTagEndList); }

void TracedValue::AppendInt(int32_t value) {
  WriteTag(kTagInt);
  buffer_.WriteInt32(value);
}
void TracedValue::AppendDouble(double value) {
  WriteTag(kTagDouble);
  buffer_.WriteFloat64(value);
}
void TracedValue::AppendBool(bool value) {
  WriteTag(kTagBool);
  buffer_.WriteInt32(value ? 1 : 0);
}
void TracedValue::AppendString(StringSpan value) {
  WriteTag(kTagString);
  WriteText(value);
}

void TracedValue::SetValueCopyKey(StringSpan key, const Value& value) { WriteValue(value, &key); }
void TracedValue::AppendValue(const Value& value) { WriteValue(value, nullptr); }

// Writes a whole tree depth first; `key` is null for a list element. Keys are copied because they
// belong to the `Value` tree, which may be gone by the time the payload is replayed.
void TracedValue::WriteValue(const Value& value, const StringSpan* key) {
  switch (value.type()) {
    case Value::kNone:
    case Value::kBinary:
      // Returning before any tag is written drops the key as well. In a list the later elements
      // move up: 1, none, 2 is recorded as 1, 2.
      return;
    case Value::kBoolean: {
      bool flag = false;
      value.AsBoolean(&flag);
      key != nullptr ? SetBoolCopyKey(*key, flag) : AppendBool(flag);
      return;
    }
    case Value::kInteger: {
      int32_t number = 0;
      value.AsInteger(&number);
      key != nullptr ? SetIntCopyKey(*key, number) : AppendInt(number);
      return;
    }
    case Value::kDouble: {
      double number = 0;
      value.AsDouble(&number);
      key != nullptr ? SetDoubleCopyKey(*key, number) : AppendDouble(number);
      return;
    }
    case Value::kString: {
      StringSpan text;
      value.AsString(&text);
      key != nullptr ? SetStringCopyKey(*key, text) : AppendString(text);
      return;
    }
    case Value::kDictionary: {
      const ValueDictionary* dictionary = nullptr;
      value.AsDictionary(&dictionary);
      key != nullptr ? BeginDictCopyKey(*key) : BeginDictInList();
      for (const ValueDictionaryEntry& entry : *dictionary) {
        const StringSpan entry_key(entry.key);
        WriteValue(entry.value, &entry_key);
      }
      EndDict();
      return;
    }
    case Value::kList: {
      const ValueList* list = nullptr;
      value.AsList(&list);
      if (key != nullptr) {
        BeginListCopyKey(*key);
      } else {
        WriteTag(kTagBeginList);
      }
      for (const Value& element : *list) WriteValue(element, nullptr);
      EndList();
      return;
    }
  }
}

std::unique_ptr<ValueDictionary> TracedValue::ToValue() const {
  auto root = std::make_unique<ValueDictionary>();
  Value* current = root.get();
  // Holds the containers around `current`, outermost first. For BeginList("l"), AppendInt(1),
  // EndList, the list is placed in the root, the root is pushed, 1 goes into the list, and the end
  // tag makes the root current again.
  std::vector<Value*> open;
  PayloadCursor cursor(buffer_);
  while (!cursor.AtEnd()) {
    const char tag = cursor.NextTag();
    switch (tag) {
      case kTagBeginDict:
      case kTagBeginList: {
        std::unique_ptr<Value> container;
        if (tag == kTagBeginDict) {
          container = std::make_unique<ValueDictionary>();
        } else {
          container = std::make_unique<ValueList>();
        }
        // Placing also reads the container's key if the parent is a dictionary, so it has to
        // happen before any child is read.
        Value* placed = Place(current, &cursor, std::move(container));
        open.push_back(current);
        current = placed;
        break;
      }
      case kTagEndDict:
      case kTagEndList:
        // Unbalanced ends are the writer's fault; the root stays current.
        if (!open.empty()) {
          current = open.back();
          open.pop_back();
        }
        break;
      case kTagBool:
        // The argument is evaluated before Place runs, so the value is read ahead of its key, as
        // it was written.
        Place(current, &cursor, std::make_unique<Value>(cursor.NextBool()));
        break;
      case kTagDouble:
        Place(current, &cursor, std::make_unique<Value>(cursor.NextDouble()));
        break;
      case kTagInt:
        Place(current, &cursor, std::make_unique<Value>(cursor.NextInt()));
        break;
      case kTagString:
        Place(current, &cursor, std::make_unique<Value>(cursor.NextText()));
        break;
      default:
        break;
    }
  }
  return root;
}

void TracedValue::AppendAsJson(std::string* out) const {
  std::string json;
  JsonWriter::WriteWithFlags(*ToValue(), 0, &json);
  out->append(json);
}

void TracedValue::EstimateOverhead(OverheadTally* tally) const {
  const uint64_t header = buffer_.header_size();
  // A view counts as no allocation. Otherwise the header is added, because neither the capacity
  // nor the payload size includes it.
  const uint64_t allocated = buffer_.is_view() ? 0 : buffer_.capacity() + header;
  tally->Add(kOverheadKindTracedValue, 1, allocated, header + buffer_.payload_size());
}

}  // namespace base
