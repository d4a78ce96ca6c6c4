// Typed conversion between protocol values and plain values, shared by every domain's records and
// handlers.
//
//   errors.PushPath();
//   errors.SetPathSegment("nodeId");
//   int32_t node_id = engine::ReadProtocolInteger(params->Get("nodeId"), &errors);
//   errors.PopPath();
//   if (errors.HasErrors()) ...   // answer -32602 with every recorded error
//
// A reader takes the looked-up value (null when absent) and the command's collector; when the
// value is absent or of another kind it records its kind's text (kIntegerExpected and its
// siblings in protocol_messages.h) at the current path and returns the neutral value (false, 0,
// 0.0, the null string, or nothing). No reader stops at the first error. An array reader returns
// nothing whenever the collector holds any error, also one recorded before it for another
// parameter. Main thread only.

#ifndef ENGINE_INSPECTOR_PROTOCOL_READERS_H_
#define ENGINE_INSPECTOR_PROTOCOL_READERS_H_

#include <stdint.h>

#include <memory>
#include <vector>

#include "engine/heap/ref_string.h"
#include "engine/inspector/protocol_messages.h"
#include "engine/inspector/protocol_value.h"

namespace engine {

bool ReadProtocolBoolean(const ProtocolValue* value, ProtocolErrorCollector* errors);
int32_t ReadProtocolInteger(const ProtocolValue* value, ProtocolErrorCollector* errors);
double ReadProtocolDouble(const ProtocolValue* value, ProtocolErrorCollector* errors);
RefString ReadProtocolString(const ProtocolValue* value, ProtocolErrorCollector* errors);
// A deep copy of an object, so a free-form parameter keeps all its keys.
std::unique_ptr<ProtocolObject> ReadProtocolObject(const ProtocolValue* value,
                                                   ProtocolErrorCollector* errors);
// A deep copy of a value of any kind; absent records the object message.
std::unique_ptr<ProtocolValue> ReadProtocolAnyValue(const ProtocolValue* value,
                                                    ProtocolErrorCollector* errors);

std::unique_ptr<std::vector<double>> ReadProtocolDoubleArray(const ProtocolValue* value,
                                                             ProtocolErrorCollector* errors);
std::unique_ptr<std::vector<int32_t>> ReadProtocolIntegerArray(const ProtocolValue* value,
                                                               ProtocolErrorCollector* errors);
std::unique_ptr<std::vector<RefString>> ReadProtocolStringArray(const ProtocolValue* value,
                                                                ProtocolErrorCollector* errors);

// Reads an array of records with a record reader of the form
// std::unique_ptr<Record> Read(const ProtocolValue*, ProtocolErrorCollector*).
template <typename Record, typename Reader>
std::unique_ptr<std::vector<std::unique_ptr<Record>>> ReadProtocolRecordArray(
    const ProtocolValue* value, ProtocolErrorCollector* errors, Reader read) {
  const ProtocolArray* array = value == nullptr ? nullptr : value->AsArray();
  if (array == nullptr) {
    errors->AddError(kArrayExpected);
    return nullptr;
  }
  auto records = std::make_unique<std::vector<std::unique_ptr<Record>>>();
  errors->PushPath();
  for (uint32_t i = 0; i < array->size(); ++i) {
    errors->SetPathIndex(i);
    records->push_back(read(array->at(i), errors));
  }
  errors->PopPath();
  if (errors->HasErrors()) return nullptr;
  return records;
}

std::unique_ptr<ProtocolValue> MakeProtocolBoolean(bool value);
std::unique_ptr<ProtocolValue> MakeProtocolInteger(int32_t value);
std::unique_ptr<ProtocolValue> MakeProtocolDouble(double value);
std::unique_ptr<ProtocolValue> MakeProtocolString(RefString value);
std::unique_ptr<ProtocolValue> MakeProtocolJsonText(RefString json);

std::unique_ptr<ProtocolArray> WriteProtocolIntegerArray(const std::vector<int32_t>& values);
std::unique_ptr<ProtocolArray> WriteProtocolDoubleArray(const std::vector<double>& values);
// An array of arrays of numbers, both in list order.
std::unique_ptr<ProtocolArray> WriteProtocolDoubleArrays(
    const std::vector<std::vector<double>>& lists);
std::unique_ptr<ProtocolArray> WriteProtocolStringArray(const std::vector<RefString>& values);
std::unique_ptr<ProtocolArray> WriteProtocolValueArray(
    const std::vector<std::unique_ptr<ProtocolValue>>& values);
// Each record's ToObject, in order.
template <typename Record>
std::unique_ptr<ProtocolArray> WriteProtocolRecordArray(
    const std::vector<std::unique_ptr<Record>>& records) {
  auto array = std::make_unique<ProtocolArray>();
  array->Reserve(static_cast<uint32_t>(records.size()));
  for (const auto& record : records) array->Append(record->ToObject());
  return array;
}

}  // namespace engine

#endif  // ENGINE_INSPECTOR_PROTOCOL_READERS_H_
