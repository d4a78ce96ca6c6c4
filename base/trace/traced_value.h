// TracedValue: a structured trace-event argument (nested dictionaries and lists) recorded as
// tagged items in one MessageBuffer and turned into JSON only when the trace is written.
//
//   auto value = std::make_unique<base::TracedValue>();
//   value->SetInt("count", 3);                    // static key: stored as its address
//   value->BeginList("sizes");
//   value->AppendDouble(1.5);
//   value->EndList();
//   value->SetStringCopyKey(dynamic_key, "text");  // copied key
//   // hand it to an event as an argument of type 8, which takes ownership
//
// Writers append without checking that the calls are balanced or that keyed writes happen inside
// a dictionary: callers keep the nesting right. Static keys must be texts that live as long as
// the process; the payload holds their addresses, so it is never sent to another process in this
// form. The outermost level is an implicit dictionary. One thread at a time builds or reads a
// value; a short read of a payload this process wrote is a broken invariant and stops the process.

#ifndef BASE_TRACE_TRACED_VALUE_H_
#define BASE_TRACE_TRACED_VALUE_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "base/text/string_span.h"
#include "base/trace/trace_argument.h"
#include "base/values/message_buffer.h"

namespace base {

class Value;
class ValueDictionary;

class TracedValue : public TraceArgumentObject {
 public:
  TracedValue();
  ~TracedValue() override;
  TracedValue(const TracedValue&) = delete;
  TracedValue& operator=(const TracedValue&) = delete;

  // Dictionary entries; the plain forms take a static key, the CopyKey forms copy the key.
  void SetInt(const char* key, int32_t value);
  void SetIntCopyKey(StringSpan key, int32_t value);
  void SetDouble(const char* key, double value);
  void SetDoubleCopyKey(StringSpan key, double value);
  void SetBool(const char* key, bool value);
  void SetBoolCopyKey(StringSpan key, bool value);
  void SetString(const char* key, StringSpan value);
  void SetStringCopyKey(StringSpan key, StringSpan value);
  // A dictionary entry holding the whole payload of `nested`, spliced byte for byte.
  void SetNested(const char* key, const TracedValue& nested);
  void SetNestedCopyKey(StringSpan key, const TracedValue& nested);
  // A `Value` tree as a dictionary entry; none and binary values write nothing, not even the key.
  void SetValueCopyKey(StringSpan key, const Value& value);

  void BeginDict(const char* key);
  void BeginDictCopyKey(StringSpan key);
  void BeginList(const char* key);
  void BeginListCopyKey(StringSpan key);
  void BeginDictInList();
  void EndDict();
  void EndList();

  // List elements.
  void AppendInt(int32_t value);
  void AppendDouble(double value);
  void AppendBool(bool value);
  void AppendString(StringSpan value);
  void AppendValue(const Value& value);

  // The payload replayed into a dictionary.
  std::unique_ptr<ValueDictionary> ToValue() const;

  // TraceArgumentObject:
  void AppendAsJson(std::string* out) const override;
  void EstimateOverhead(OverheadTally* tally) const override;

  const MessageBuffer& buffer() const { return buffer_; }

 private:
  void WriteTag(char tag);
  void WriteStaticKey(const char* key);
  void WriteCopiedKey(StringSpan key);
  void WriteText(StringSpan text);
  void WriteValue(const Value& value, const StringSpan* key);

  MessageBuffer buffer_;
};

}  // namespace base

#endif  // BASE_TRACE_TRACED_VALUE_H_
