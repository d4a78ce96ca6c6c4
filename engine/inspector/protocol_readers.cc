#include "engine/inspector/protocol_readers.h"

namespace engine {
namespace {

template <typename T, typename ReadElement>
std::unique_ptr<std::vector<T>> ReadArray(const ProtocolValue* value,
                                          ProtocolErrorCollector* errors, ReadElement read) {
  const ProtocolArray* array = value == nullptr ? nullptr : value->AsArray();
  if (array == nullptr) {
    errors->AddError(kArrayExpected);
    return nullptr;
  }
  auto elements = std::make_unique<std::vector<T>>();
  elements->reserve(array->size());
  errors->PushPath();
  for (uint32_t i = 0; i < array->size(); ++i) {
    errors->SetPathIndex(i);
    elements->push_back(read(array->at(i), errors));
  }
  errors->PopPath();
  if (errors->HasErrors()) return nullptr;
  return elements;
}

}  // namespace

bool ReadProtocolBoolean(const ProtocolValue* value, ProtocolErrorCollector* errors) {
  bool result = false;
  if (value == nullptr || !value->AsBoolean(&result)) {
    errors->AddError(kBooleanExpected);
    return false;
  }
  return result;
}

int32_t ReadProtocolInteger(const ProtocolValue* value, ProtocolErrorCollector* errors) {
  int32_t result = 0;
  if (value == nullptr || !value->AsInteger(&result)) {
    errors->AddError(kIntegerExpected);
    return 0;
  }
  return result;
}

double ReadProtocolDouble(const ProtocolValue* value, ProtocolErrorCollector* errors) {
  double result = 0;
  if (value == nullptr || !value->AsDouble(&result)) {
    errors->AddError(kDoubleExpected);
    return 0;
  }
  return result;
}

RefString ReadProtocolString(const ProtocolValue* value, ProtocolErrorCollector* errors) {
  RefString result;
  if (value == nullptr || !value->AsString(&result)) {
    errors->AddError(kStringExpected);
    return RefString();
  }
  return result;
}

std::unique_ptr<ProtocolObject> ReadProtocolObject(const ProtocolValue* value,
                                                   ProtocolErrorCollector* errors) {
  const ProtocolObject* object = value == nullptr ? nullptr : value->AsObject();
  if (object == nullptr) {
    errors->AddError(kObjectExpected);
    return nullptr;
  }
  return object->CloneObject();
}

std::unique_ptr<ProtocolValue> ReadProtocolAnyValue(const ProtocolValue* value,
                                                    ProtocolErrorCollector* errors) {
  if (value == nullptr) {
    errors->AddError(kObjectExpected);
    return nullptr;
  }
  return value->Clone();
}

std::unique_ptr<std::vector<double>> ReadProtocolDoubleArray(const ProtocolValue* value,
                                                             ProtocolErrorCollector* errors) {
  return ReadArray<double>(value, errors, ReadProtocolDouble);
}

std::unique_ptr<std::vector<int32_t>> ReadProtocolIntegerArray(const ProtocolValue* value,
                                                               ProtocolErrorCollector* errors) {
  return ReadArray<int32_t>(value, errors, ReadProtocolInteger);
}

std::unique_ptr<std::vector<RefString>> ReadProtocolStringArray(const ProtocolValue* value,
                                                                ProtocolErrorCollector* errors) {
  return ReadArray<RefString>(value, errors, ReadProtocolString);
}

std::unique_ptr<ProtocolValue> MakeProtocolBoolean(bool value) {
  return std::make_unique<ProtocolScalar>(value);
}
std::unique_ptr<ProtocolValue> MakeProtocolInteger(int32_t value) {
  return std::make_unique<ProtocolScalar>(value);
}
std::unique_ptr<ProtocolValue> MakeProtocolDouble(double value) {
  return std::make_unique<ProtocolScalar>(value);
}
std::unique_ptr<ProtocolValue> MakeProtocolString(RefString value) {
  return std::make_unique<ProtocolString>(std::move(value));
}
std::unique_ptr<ProtocolValue> MakeProtocolJsonText(RefString json) {
  return std::make_unique<ProtocolJsonText>(std::move(json));
}

std::unique_ptr<ProtocolArray> WriteProtocolIntegerArray(const std::vector<int32_t>& values) {
  auto array = std::make_unique<ProtocolArray>();
  array->Reserve(static_cast<uint32_t>(values.size()));
  for (int32_t value : values) array->Append(MakeProtocolInteger(value));
  return array;
}

std::unique_ptr<ProtocolArray> WriteProtocolDoubleArray(const std::vector<double>& values) {
  auto array = std::make_unique<ProtocolArray>();
  array->Reserve(static_cast<uint32_t>(values.size()));
  for (double value : values) array->Append(MakeProtocolDouble(value));
  return array;
}

std::unique_ptr<ProtocolArray> WriteProtocolDoubleArrays(
    const std::vector<std::vector<double>>& lists) {
  auto array = std::make_unique<ProtocolArray>();
  array->Reserve(static_cast<uint32_t>(lists.size()));
  for (const std::vector<double>& list : lists) array->Append(WriteProtocolDoubleArray(list));
  return array;
}

std::unique_ptr<ProtocolArray> WriteProtocolStringArray(const std::vector<RefString>& values) {
  auto array = std::make_unique<ProtocolArray>();
  array->Reserve(static_cast<uint32_t>(values.size()));
  for (const RefString& value : values) array->Append(MakeProtocolString(value));
  return array;
}

std::unique_ptr<ProtocolArray> WriteProtocolValueArray(
    const std::vector<std::unique_ptr<ProtocolValue>>& values) {
  auto array = std::make_unique<ProtocolArray>();
  array->Reserve(static_cast<uint32_t>(values.size()));
  for (const auto& value : values) array->Append(value->Clone());
  return array;
}

}  // namespace engine
