// Caret positions for scripts: the document method that finds one for a viewport point and the
// CaretPosition interface that reads it.

#include "engine/dom/script_interfaces/caret_position_bindings.h"

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/dom/names/dom_rect_read_only.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/rendering/caret_position.h"

namespace engine {
namespace {

// Accessors and methods use different world flags, kMember for the first and kMethod for the
// second, so the two constants cannot stand in for each other. Both put the member on the
// prototype for the main world and the others alike.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

CaretPosition* HolderCaret(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<CaretPosition*>(NativeOfWrapper(info.Holder()));
}

void OffsetNodeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  SetReturnValueToWrapper(info, HolderCaret(info)->offset_node());
}

void OffsetGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderCaret(info)->offset());
}

void GetClientRectMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  FloatRect rect;
  // The rectangle is read after a true result alone. A caret without one answers null, which
  // script can tell apart from a rectangle of zero size.
  if (!HolderCaret(info)->GetClientRect(&rect)) {
    info.GetReturnValue().SetNull();
    return;
  }
  // A new object is created for each call from the four numbers, so two calls give script two
  // different rectangles.
  SetReturnValueToWrapper(info, DomRectReadOnly::Create(rect.x, rect.y, rect.width, rect.height));
}

const MemberEntry kCaretAccessors[] = {
    {"offsetNode", &OffsetNodeGetter, nullptr, nullptr, nullptr, kReader},
    {"offset", &OffsetGetter, nullptr, nullptr, nullptr, kReader},
};

const MethodEntry kCaretMethods[] = {
    {"getClientRect", &GetClientRectMethod, 0, kMethod},
};

void InstallCaretPosition(v8::Isolate* isolate, const ScriptWorld& world,
                          v8::Local<v8::FunctionTemplate> t) {
  // The empty handle means no parent interface, unlike the node interfaces, which pass Node's
  // template or one derived from it.
  SetUpInterfaceTemplate(isolate, t, "CaretPosition", {}, 2);
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kCaretAccessors, std::size(kCaretAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kCaretMethods, std::size(kCaretMethods));
}

v8::Local<v8::FunctionTemplate> CaretPositionTemplate(v8::Isolate* isolate,
                                                      const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &CaretPosition::kWrapperTypeRecord,
                                       &InstallCaretPosition);
}

}  // namespace

// Checks the argument count, converts x and then y, and asks the engine for the caret last. The
// order shows to script, because each conversion may call an object's valueOf.
void CaretPositionFromPointMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, "Document",
                           "caretPositionFromPoint");
  // Tested before either argument is read: a call with one argument builds its message from 2
  // required and 1 given, and converts nothing.
  if (info.Length() < 2) {
    errors.ThrowTypeError(BuildArgumentCountMessage(2, info.Length()));
    return;
  }
  const double x = ToNumberFast(info.GetIsolate(), info[0], errors);
  // Without this return, y's conversion could run script while the exception from x is still
  // pending.
  if (errors.HadError()) return;
  const double y = ToNumberFast(info.GetIsolate(), info[1], errors);
  if (errors.HadError()) return;
  // The cast needs a Document as holder, so the method belongs in Document's own method table,
  // where the signature vouches for the receiver.
  auto* document = static_cast<Document*>(NativeOfWrapper(info.Holder()));
  CaretPosition* caret = CaretPositionFromPoint(*document, x, y);
  if (caret == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  SetReturnValueToWrapper(info, caret);
}

// The template function stands in the record itself, so this interface needs no separate
// WrapperTypeRecordBinding object as the node interfaces do.
const WrapperTypeRecord CaretPosition::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &CaretPositionTemplate,   nullptr, nullptr, nullptr,
    "CaretPosition",        kWrapperClassIdOther << 1};

}  // namespace engine
