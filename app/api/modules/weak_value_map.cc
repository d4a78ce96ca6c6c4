#include "app/api/modules/weak_value_map.h"

#include <v8-container.h>
#include <v8-context.h>
#include <v8-function.h>
#include <v8-template.h>

#include <cmath>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_value_conversion.h"

namespace app {

const ScriptClassTag PairKeyedWeakMap::kScriptClass = {"PairKeyedWeakMap", nullptr};
const ScriptClassTag IdKeyedWeakMap::kScriptClass = {"IdKeyedWeakMap", nullptr};

namespace {

constexpr char kClassName[] = "WeakValueMap";
const char kPairMapClassKey = 0;
const char kIdMapClassKey = 0;
// 2^63: the first double past the signed 64-bit range.
constexpr double kInt64Limit = 9223372036854775808.0;

uint64_t Low32(uint64_t value) { return value & 0xffffffffu; }
uint64_t High32(uint64_t value) { return value >> 32; }

template <typename Native>
v8::Local<v8::FunctionTemplate> MakeMapTemplate(v8::Isolate* isolate) {
  v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate);
  tmpl->SetClassName(MakeScriptString(isolate, kClassName));
  tmpl->InstanceTemplate()->SetInternalFieldCount(1);
  v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
  InstallCheckedMethod(isolate, prototype, "set", &Native::Set);
  InstallCheckedMethod(isolate, prototype, "get", &Native::Get);
  InstallCheckedMethod(isolate, prototype, "has", &Native::Has);
  InstallCheckedMethod(isolate, prototype, "remove", &Native::Remove);
  return tmpl;
}

template <typename Native>
v8::MaybeLocal<v8::Object> CreateMap(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> tmpl) {
  auto native = std::make_unique<Native>();
  v8::Local<v8::Object> wrapper;
  if (!tmpl->InstanceTemplate()->NewInstance(isolate->GetCurrentContext()).ToLocal(&wrapper)) {
    return {};
  }
  native.release()->AttachWrapper(isolate, wrapper);
  return wrapper;
}

}  // namespace

size_t PairKeyHash::operator()(const PairKey& key) const {
  const uint64_t first = static_cast<uint64_t>(key.first);
  const uint64_t second = static_cast<uint64_t>(static_cast<int64_t>(key.second));
  // Unsigned arithmetic wraps, as the sum is meant to.
  return static_cast<size_t>(Low32(first) * 842304669u + High32(first) * 619063811u +
                             Low32(second) * 937041849u + High32(second) * 3309708029u);
}

size_t IdKeyHash::operator()(int32_t key) const {
  uint32_t hash = 2166136261u;
  const uint32_t bits = static_cast<uint32_t>(key);
  for (int shift = 0; shift < 32; shift += 8) {
    hash ^= (bits >> shift) & 0xffu;
    hash *= 16777619u;
  }
  return hash;
}

bool ScriptValueToPairKey(v8::Isolate* isolate, v8::Local<v8::Value> value, PairKey* out) {
  if (value.IsEmpty() || !value->IsArray()) return false;
  v8::Local<v8::Array> array = value.As<v8::Array>();
  if (array->Length() != 2) return false;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> first;
  v8::Local<v8::Value> second;
  if (!array->Get(context, 0).ToLocal(&first) || !array->Get(context, 1).ToLocal(&second)) {
    return false;
  }
  if (!first->IsNumber() || !second->IsInt32()) return false;
  // A cast of NaN, an infinity or a number outside the range would be undefined behaviour.
  const double number = first.As<v8::Number>()->Value();
  if (!std::isfinite(number) || number < -kInt64Limit || number >= kInt64Limit) return false;
  out->first = static_cast<int64_t>(number);
  out->second = second.As<v8::Int32>()->Value();
  return true;
}

bool ParameterFromValue(v8::Isolate* isolate, v8::Local<v8::Value> value, PairKey* out) {
  return ScriptValueToPairKey(isolate, value, out);
}

bool ParameterFromValue(v8::Isolate*, v8::Local<v8::Value> value, WeakMapValue* out) {
  if (value.IsEmpty() || !value->IsObject()) return false;
  out->object = value.As<v8::Object>();
  return true;
}

void PairKeyedWeakMap::Set(v8::Isolate* isolate, const PairKey& key, const WeakMapValue& value) {
  map_.Set(isolate, key, value.object);
}
v8::Local<v8::Value> PairKeyedWeakMap::Get(v8::Isolate* isolate, const PairKey& key) {
  return map_.Get(isolate, key);
}
bool PairKeyedWeakMap::Has(const PairKey& key) { return map_.Has(key); }
void PairKeyedWeakMap::Remove(const PairKey& key) { map_.Remove(key); }

void IdKeyedWeakMap::Set(v8::Isolate* isolate, int32_t key, const WeakMapValue& value) {
  map_.Set(isolate, key, value.object);
}
v8::Local<v8::Value> IdKeyedWeakMap::Get(v8::Isolate* isolate, int32_t key) {
  return map_.Get(isolate, key);
}
bool IdKeyedWeakMap::Has(int32_t key) { return map_.Has(key); }
void IdKeyedWeakMap::Remove(int32_t key) { map_.Remove(key); }

v8::Local<v8::FunctionTemplate> GetPairWeakMapTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(
      isolate, &kPairMapClassKey, [isolate] { return MakeMapTemplate<PairKeyedWeakMap>(isolate); });
}

v8::Local<v8::FunctionTemplate> GetIdWeakMapTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(
      isolate, &kIdMapClassKey, [isolate] { return MakeMapTemplate<IdKeyedWeakMap>(isolate); });
}

v8::MaybeLocal<v8::Object> CreatePairWeakMap(v8::Isolate* isolate) {
  return CreateMap<PairKeyedWeakMap>(isolate, GetPairWeakMapTemplate(isolate));
}

v8::MaybeLocal<v8::Object> CreateIdWeakMap(v8::Isolate* isolate) {
  return CreateMap<IdKeyedWeakMap>(isolate, GetIdWeakMapTemplate(isolate));
}

}  // namespace app
