/*
 * Holds two fixed boundary points and exposes them to scripts. A script's constructor call reads
 * four members from its init object one after another, stops at the first failure, and only then
 * makes the native range and ties it to the wrapper. The getters go the other way, from wrapper to
 * native through HolderRange, and read plain fields. Engine code can instead freeze a live range
 * with CreateFromRange. No step here compares an offset with the length of its container.
 */
#include "engine/html/events/static_range.h"
#include "engine/dom/script_interfaces/node_wrapper_values.h"

#include <iterator>
#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/script_world.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

// Gives null unless the holder's native carries this exact type record, compared by address; that
// check is what makes the downcast valid. On null the getters set no return value, so the script
// sees undefined.
StaticRange* HolderRange(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Object> holder = info.Holder();
  if (holder->InternalFieldCount() < 2) return nullptr;
  WrappableObject* native = NativeOfWrapper(holder);
  if (native == nullptr || native->GetWrapperTypeRecord() != &StaticRange::kWrapperTypeRecord) {
    return nullptr;
  }
  return static_cast<StaticRange*>(native);
}

// Reads a required member of the StaticRangeInit dictionary. False with the error recorded.
bool ReadRequired(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name,
                  v8::Local<v8::Value>* value, BindingErrorState& errors) {
  // Get can run a getter or a proxy trap of the page. What it throws is caught here and passed on
  // through errors, so the caller has one place to look for failure.
  v8::TryCatch try_catch(isolate);
  if (!object->Get(isolate->GetCurrentContext(), EngineStringFromText(isolate, name))
           .ToLocal(value)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  // Only undefined counts as missing; null goes on to the caller's own type check or conversion.
  if ((*value)->IsUndefined()) {
    errors.ThrowTypeError(
        DictionaryMemberMessage("StaticRangeInit", name, kMemberMustBeGiven).c_str());
    return false;
  }
  return true;
}

// A boundary container: a node that is neither a document type nor an attribute.
Node* ReadContainer(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name,
                    BindingErrorState& errors) {
  v8::Local<v8::Value> value;
  if (!ReadRequired(isolate, object, name, &value, errors)) return nullptr;
  // This has to come before the static_cast below, which checks nothing itself and would accept a
  // wrapper of another type.
  if (!EngineInstanceData::From(isolate)->HasInstance(&Node::kWrapperTypeRecord, value)) {
    errors.ThrowTypeError(
        DictionaryMemberTypeMessage("StaticRangeInit", name, kMemberObjectOfTypePrefix, "Node")
            .c_str());
    return nullptr;
  }
  auto* node = static_cast<Node*>(NativeOfWrapper(value.As<v8::Object>()));
  // The value is a Node, but of a kind that cannot hold a boundary, hence a DOM exception here and
  // a TypeError above.
  if (node->nodeType() == Node::kDocumentTypeNode || node->IsAttributeNode()) {
    errors.ThrowDomException(kInvalidNodeTypeErrorCode,
                             "A static range cannot have a document type or an attribute as a "
                             "boundary container.");
    return nullptr;
  }
  return node;
}

// Converts to unsigned first and then caps: 3000000000 fits in 32 unsigned bits but is stored as
// 2147483647, where a plain cast would give a negative offset.
bool ReadOffset(v8::Isolate* isolate, v8::Local<v8::Object> object, const char* name, int32_t* out,
                BindingErrorState& errors) {
  v8::Local<v8::Value> value;
  if (!ReadRequired(isolate, object, name, &value, errors)) return false;
  uint32_t offset = ConvertToUnsigned32(isolate, value, kWrapConversion, errors);
  if (errors.HadError()) return false;
  // Offsets past the signed range cannot lie in any node.
  *out = offset > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(offset);
  return true;
}

// Each read can call the page's getters, so the order of the reads is visible to scripts. A helper
// that fails has already recorded the error, so a bare return is enough. The range is owned by the
// start container's document; the end container's document is not compared with it.
void StaticRangeConstructor(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, "StaticRange", nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  if (!info[0]->IsObject()) {
    errors.ThrowTypeError(ValueTypeMessage("StaticRangeInit").c_str());
    return;
  }
  v8::Local<v8::Object> init = info[0].As<v8::Object>();
  // The members in the dictionary's (alphabetical) order.
  Node* end_container = ReadContainer(isolate, init, "endContainer", errors);
  if (end_container == nullptr) return;
  int32_t end_offset = 0;
  if (!ReadOffset(isolate, init, "endOffset", &end_offset, errors)) return;
  Node* start_container = ReadContainer(isolate, init, "startContainer", errors);
  if (start_container == nullptr) return;
  int32_t start_offset = 0;
  if (!ReadOffset(isolate, init, "startOffset", &start_offset, errors)) return;
  auto* range = MakeGarbageCollected<StaticRange>(start_container->document(), start_container,
                                                  start_offset, end_container, end_offset);
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, range, &StaticRange::kWrapperTypeRecord, info.This()));
}

void StartContainerGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (StaticRange* range = HolderRange(info)) ReturnNode(info, range->start_container());
}
void StartOffsetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (StaticRange* range = HolderRange(info)) {
    info.GetReturnValue().Set(static_cast<uint32_t>(range->start_offset()));
  }
}
void EndContainerGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (StaticRange* range = HolderRange(info)) ReturnNode(info, range->end_container());
}
void EndOffsetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (StaticRange* range = HolderRange(info)) {
    info.GetReturnValue().Set(static_cast<uint32_t>(range->end_offset()));
  }
}
// Compares node identity and offset, not position in the tree: (text, 3) and (parent, 1) are not
// collapsed even when nothing lies between them.
void CollapsedGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  if (StaticRange* range = HolderRange(info)) {
    info.GetReturnValue().Set(range->start_container() == range->end_container() &&
                              range->start_offset() == range->end_offset());
  }
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
const MemberEntry kAccessors[] = {
    {"startContainer", &StartContainerGetter, nullptr, nullptr, nullptr, kReader},
    {"startOffset", &StartOffsetGetter, nullptr, nullptr, nullptr, kReader},
    {"endContainer", &EndContainerGetter, nullptr, nullptr, nullptr, kReader},
    {"endOffset", &EndOffsetGetter, nullptr, nullptr, nullptr, kReader},
    {"collapsed", &CollapsedGetter, nullptr, nullptr, nullptr, kReader},
};

void InstallStaticRange(v8::Isolate* isolate, const ScriptWorld& world,
                        v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "StaticRange", {}, 2);
  t->SetCallHandler(&StaticRangeConstructor);
  t->SetLength(1);
  // The signature is built from this same template, so V8 refuses an accessor call on an object
  // not made from it before the getter runs.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
}

}  // namespace

const WrapperTypeRecord StaticRange::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &StaticRangeTemplate,     nullptr, nullptr, nullptr,
    "StaticRange",          kWrapperClassIdOther << 1};

StaticRange::StaticRange(Document* owner, Node* start_container, int32_t start_offset,
                         Node* end_container, int32_t end_offset)
    : owner_(owner),
      start_container_(start_container),
      start_offset_(start_offset),
      end_container_(end_container),
      end_offset_(end_offset) {}

// The offsets are read into locals first, because C++ leaves the order of argument evaluation open
// and reading them may update the live range's points. Later changes to the range do not reach the
// copy.
StaticRange* StaticRange::CreateFromRange(Range& range) {
  int32_t start_offset = range.start().Offset();
  int32_t end_offset = range.end().Offset();
  return MakeGarbageCollected<StaticRange>(range.owner_document(), range.start().container(),
                                           start_offset, range.end().container(), end_offset);
}

// The fields are raw pointers, so this is what keeps the document and both containers alive; a
// further heap pointer needs its own line here.
void StaticRange::Trace(GcTracer* tracer) const {
  tracer->TraceMember(owner_);
  tracer->TraceMember(start_container_);
  tracer->TraceMember(end_container_);
}

v8::Local<v8::FunctionTemplate> StaticRangeTemplate(v8::Isolate* isolate,
                                                    const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &StaticRange::kWrapperTypeRecord,
                                       &InstallStaticRange);
}

}  // namespace engine
