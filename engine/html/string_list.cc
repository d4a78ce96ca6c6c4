/*
 * Exposes a native list of texts to scripts as a DOMStringList through V8 callbacks.
 * StringListTemplate looks up the interface template for an isolate and world and passes
 * InstallStringList as the function that fills it. The callbacks unwrap their receiver with
 * ListHolder and answer from the list's own methods, so scripts and native callers get the same
 * lookups.
 */
#include "engine/html/string_list.h"

#include <iterator>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"

namespace engine {
namespace {

constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The cast is unchecked: it relies on the holder being a wrapper of a StringList.
StringList* ListHolder(v8::Local<v8::Object> holder) {
  return static_cast<StringList*>(NativeOfWrapper(holder));
}

void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(ListHolder(info.Holder())->Length());
}

// item(index): the index is converted as an unsigned long; past the end gives null.
void ItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "DOMStringList", "item");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  uint32_t index = 0;
  // The conversion can run script, such as a valueOf, and throw; the exception is then already
  // pending and the call just returns. An index of -1 converts to 4294967295 and so counts as past
  // the end.
  if (!info[0]->Uint32Value(isolate->GetCurrentContext()).To(&index)) return;
  RefString text = ListHolder(info.Holder())->Item(index);
  // Tests for null, not for emptiness, so that an empty entry still reaches the script as a
  // string.
  if (text.IsNull()) {
    info.GetReturnValue().SetNull();
    return;
  }
  SetReturnString(info.GetReturnValue(), text);
}

void ContainsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, "DOMStringList", "contains");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  RefString text = ConvertToRefString(isolate, info[0], errors);
  // A failed conversion has left its exception in place, so no result is set.
  if (errors.HadError()) return;
  info.GetReturnValue().Set(ListHolder(info.Holder())->Contains(text));
}

void IndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  StringList* list = ListHolder(info.Holder());
  // Returning without a value lets V8 go on with the ordinary property lookup: in a list of two,
  // list[2] normally ends as undefined where item(2) gives null.
  if (list == nullptr || index >= list->Length()) return;
  SetReturnString(info.GetReturnValue(), list->Item(index));
}

const MemberEntry kAccessors[] = {
    {"length", &LengthGetter, nullptr, nullptr, nullptr, kReader},
};
const MethodEntry kMethods[] = {
    {"item", &ItemMethod, 1, kMethod},
    {"contains", &ContainsMethod, 1, kMethod},
};

void InstallStringList(v8::Isolate* isolate, const ScriptWorld& world,
                       v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, "DOMStringList", {}, 2);
  // Ties the accessor and the methods to receivers made from this template, which the cast in
  // ListHolder depends on.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
  t->InstanceTemplate()->SetHandler(v8::IndexedPropertyHandlerConfiguration(&IndexedGetter));
}

v8::Local<v8::FunctionTemplate> StringListTemplate(v8::Isolate* isolate,
                                                   const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &StringList::kWrapperTypeRecord,
                                       &InstallStringList);
}

}  // namespace

const WrapperTypeRecord StringList::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &StringListTemplate, nullptr, nullptr, nullptr, "DOMStringList",
    kWrapperClassIdOther << 1};

RefString StringList::Item(uint32_t index) const {
  return index < texts_.size() ? texts_[index] : RefString();
}

// Linear scan that stops at the first equal entry; an empty list gives false.
bool StringList::Contains(const RefString& text) const {
  for (const RefString& entry : texts_) {
    if (entry == text) return true;
  }
  return false;
}

}  // namespace engine
