/*
 * Turns layout quads into a list of read-only rectangles on the collected heap and shows that list
 * to script. Construct does the geometry once and stores pointers; from then on length and item
 * just read them. Script gets at a rectangle through item(i) or list[i], and both paths end in
 * ReturnRect, which wraps it. They differ past the end, where item answers null and the index
 * reads as undefined. Because the stored pointers are raw, the write barrier in Construct and the
 * Trace method have to cover each of them.
 */
#include "engine/dom/script_interfaces/client_rect_list.h"

#include <v8.h>

#include <algorithm>
#include <iterator>

#include "base/check/check.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/heap_write_barrier.h"

namespace engine {
namespace {

// One name for the template, the wrapper record and the error messages.
constexpr char kInterface[] = "DOMRectList";
// More quads than this is a broken invariant.
constexpr size_t kMaxQuads = size_t{1} << 24;

// Takes the holder and not the callback info, because method calls and indexed reads come with
// different info types.
ClientRectList* HolderList(v8::Local<v8::Object> holder) {
  return static_cast<ClientRectList*>(NativeOfWrapper(holder));
}

// The return value is passed by copy. A v8::ReturnValue refers to the call's result slot, so
// setting the copy sets the caller's result.
void ReturnRect(v8::Local<v8::Object> holder, v8::Isolate* isolate, DomRectReadOnly* rect,
                v8::ReturnValue<v8::Value> result) {
  if (rect == nullptr) {
    result.SetNull();
    return;
  }
  v8::Local<v8::Value> wrapper = WrapNative(rect, holder, isolate);
  // An empty handle means that wrapping failed; the result is then left unset.
  if (!wrapper.IsEmpty()) result.Set(wrapper);
}

void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderList(info.Holder())->length());
}

void ItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface, "item");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, info.Length()));
    return;
  }
  uint32_t index = 0;
  // A false result means that the conversion threw, and the exception is already pending.
  // Otherwise the number is truncated and wrapped: 1.9 asks for item 1, and -1 becomes 4294967295,
  // which is past the end and gives null.
  if (!info[0]->Uint32Value(info.GetIsolate()->GetCurrentContext()).To(&index)) return;
  ReturnRect(info.Holder(), info.GetIsolate(), HolderList(info.Holder())->item(index),
             info.GetReturnValue());
}

void IndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  DomRectReadOnly* rect = HolderList(info.Holder())->item(index);
  // Leaving the result unset tells V8 that the handler did not answer, so the ordinary property
  // lookup goes on and list[5] on a shorter list reads as undefined.
  if (rect == nullptr) return;
  ReturnRect(info.Holder(), info.GetIsolate(), rect, info.GetReturnValue());
}

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

const MemberEntry kAccessors[] = {
    {"length", &LengthGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kMethods[] = {
    {"item", &ItemMethod, 1, kMethod},
};

void InstallList(v8::Isolate* isolate, const ScriptWorld& world,
                 v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterface, {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
  // Set on the instance template because indices are looked up on the list object itself. A getter
  // is the one callback supplied.
  t->InstanceTemplate()->SetHandler(v8::IndexedPropertyHandlerConfiguration(&IndexedGetter));
  InstallListIteration(isolate, t, ListIteration::kIteratorOnly);
}

v8::Local<v8::FunctionTemplate> ListTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &ClientRectList::kWrapperTypeRecord,
                                       &InstallList);
}

}  // namespace

const WrapperTypeRecord ClientRectList::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &ListTemplate, nullptr, nullptr, nullptr, kInterface,
    kWrapperClassIdOther << 1};

FloatRect QuadBoundingBox(const FloatQuad& quad) {
  // Taking the extremes over the four points makes the result independent of corner order and
  // rotation, and keeps width and height from going negative for a mirrored quad. Points (0,3),
  // (4,0), (7,4) and (3,7) give left 0, top 0, width 7 and height 7.
  float left = std::min({quad.p1.x, quad.p2.x, quad.p3.x, quad.p4.x});
  float right = std::max({quad.p1.x, quad.p2.x, quad.p3.x, quad.p4.x});
  float top = std::min({quad.p1.y, quad.p2.y, quad.p3.y, quad.p4.y});
  float bottom = std::max({quad.p1.y, quad.p2.y, quad.p3.y, quad.p4.y});
  return FloatRect{left, top, right - left, bottom - top};
}

ClientRectList* ClientRectList::Construct(const std::vector<FloatQuad>& quads) {
  // Has to come before the narrowing cast below: the limit is 16777216, which fits in 32 bits.
  KILN_CHECK(quads.size() <= kMaxQuads, "too many quads for a rectangle list");
  auto* list = MakeGarbageCollected<ClientRectList>();
  if (quads.empty()) return list;
  // One reservation of the final size, so the appends in the loop do not have to grow the backing.
  list->items_.ReserveCapacity(static_cast<uint32_t>(quads.size()));
  for (const FloatQuad& quad : quads) {
    FloatRect box = QuadBoundingBox(quad);
    DomRectReadOnly* rect = DomRectReadOnly::Create(box.x, box.y, box.width, box.height);
    list->items_.Append(rect);
    // Tells the collector about the new pointer from list to rectangle. Creating a rectangle
    // allocates, so marking may already have passed the list by the time the pointer is stored.
    HeapWriteBarrier(list, rect);
  }
  return list;
}

void ClientRectList::Trace(GcTracer* tracer) const {
  // The items are plain pointers, so this visit is what keeps the rectangles alive as long as the
  // list. The base class call has to stay, as it traces what WrappableObject holds.
  for (DomRectReadOnly* rect : items_) tracer->TraceMember(rect);
  WrappableObject::Trace(tracer);
}

}  // namespace engine
