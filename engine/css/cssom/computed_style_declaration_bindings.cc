// The script members of a computed style declaration (CSSStyleDeclaration, read-only):
// getPropertyValue, getPropertyPriority, item, cssText, length, indexed and named reads; every
// write throws the no-modification error. The interface itself is the one every declaration
// shares (property_set_declaration_bindings.cc), which calls these for computed holders.

#include <v8.h>

#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/css/cssom/computed_style_declaration.h"
#include "engine/css/cssom/computed_style_declaration_members.h"
#include "engine/css/properties/script_property_names.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/selectors/selector.h"
#include "engine/css/values/style_value.h"
#include "engine/dom/custom/custom_element_reactions_stack.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

constexpr char kInterfaceName[] = "CSSStyleDeclaration";

// The cast is unchecked: these members may run only for a holder whose native object is a
// ComputedStyleDeclaration. The shared interface keeps that rule by choosing between these
// functions and the property set's by the holder's record. A call that skipped that choice would
// read another type's memory as this one.
ComputedStyleDeclaration* Holder(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<ComputedStyleDeclaration*>(NativeOfWrapper(info.Holder()));
}

// A template so that method calls and property interceptors, which get different info types, share
// one rule: a null string becomes script null, while an empty one stays the empty string. Callers
// that must not give null have to replace it first, as GetPropertyValueMethod does.
template <typename Info>
void ReturnText(const Info& info, const RefString& text) {
  if (text.IsNull()) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(text)));
}

// The string argument at `index`: a type error when it is missing.
bool TextArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int index,
                  BindingErrorState* errors, RefString* out) {
  // The index counts from 0 and the message from 1. For setProperty called with one argument, the
  // check at index 1 finds length 1 and reports 2 needed, 1 given.
  if (info.Length() <= index) {
    errors->ThrowTypeError(BuildArgumentCountMessage(index + 1, info.Length()));
    return false;
  }
  *out = ConvertToRefString(info.GetIsolate(), info[index], *errors);
  // Converting an object can run its toString, which may throw. On false the error is already
  // recorded, so the caller just returns and leaves the result unset.
  return !errors->HadError();
}

// The Holder of the interceptors, under the same precondition on the native type.
template <typename T>
ComputedStyleDeclaration* PropertyHolder(const v8::PropertyCallbackInfo<T>& info) {
  return static_cast<ComputedStyleDeclaration*>(NativeOfWrapper(info.Holder()));
}

// Gives 0 for symbols, for names that fail to convert and for names of no property. The
// interceptors take 0 as "not ours" and return without a result, which lets the ordinary lookup go
// on. The id may still carry the alias bit.
int32_t PropertyIdOfScriptName(v8::Isolate* isolate, v8::Local<v8::Name> name) {
  if (!name->IsString()) return 0;
  BindingErrorState ignored(isolate, kGetterContext, kInterfaceName, "property");
  RefString text = ConvertToRefString(isolate, name, ignored);
  if (ignored.HadError() || text.IsNull()) return 0;
  return CachedScriptNameToPropertyId(text);
}

}  // namespace

namespace computed_declaration_members {

// Null comes back for an unknown name and also for a custom property without a value, so script
// can't tell these two cases from a known property that has no value: all three read as the empty
// string.
void GetPropertyValueMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName,
                           "getPropertyValue");
  RefString name;
  if (!TextArgument(info, 0, &errors, &name)) return;
  RefString text = Holder(info)->GetPropertyValueText(name);
  // A name of no property reads as the empty string, as getPropertyValue never gives null.
  if (text.IsNull()) MakeRefString(&text, "");
  ReturnText(info, text);
}

void GetPropertyPriorityMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName,
                           "getPropertyPriority");
  RefString name;
  if (!TextArgument(info, 0, &errors, &name)) return;
  ReturnText(info, Holder(info)->GetPropertyPriority(name));
}

// The answer doesn't depend on the name, yet the argument is still converted: a call without one
// throws a type error, and a throwing toString is still reported.
void GetPropertyShorthandMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName,
                           "getPropertyShorthand");
  RefString name;
  if (!TextArgument(info, 0, &errors, &name)) return;
  info.GetReturnValue().SetEmptyString();
}

void IsPropertyImplicitMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName,
                           "isPropertyImplicit");
  RefString name;
  if (!TextArgument(info, 0, &errors, &name)) return;
  info.GetReturnValue().Set(false);
}

void ItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName, "item");
  if (info.Length() < 1) {
    // The count given can be the literal 0, since a length below 1 is 0.
    errors.ThrowTypeError(BuildArgumentCountMessage(1, 0));
    return;
  }
  // The conversion wraps and truncates as script's ToUint32 does: 1.9 reads index 1, text that is
  // no number reads index 0, and -1 becomes 4294967295, which lies past the list and gives the
  // empty text.
  uint32_t index = info[0]->Uint32Value(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  ReturnText(info, Holder(info)->Item(index));
}

void SetPropertyMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Declared first so that it is destroyed last and spans the argument conversions, which can run
  // script, as well as the edit itself.
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName, "setProperty");
  RefString name;
  RefString value;
  // Evaluation stops at the first failure, so the value is not converted when the name is missing
  // or throws. A call with too few arguments gets the type error, not the no-modification error.
  if (!TextArgument(info, 0, &errors, &name) || !TextArgument(info, 1, &errors, &value)) return;
  // A third argument is not read: the edit fails whatever the priority.
  Holder(info)->SetProperty(name, value, RefString(), &errors);
}

void RemovePropertyMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterfaceName, "removeProperty");
  RefString name;
  if (!TextArgument(info, 0, &errors, &name)) return;
  RefString removed = Holder(info)->RemoveProperty(name, &errors);
  // The edit reports its failure through errors, and no return value is set beside it.
  if (!errors.HadError()) ReturnText(info, removed);
}

void CssTextGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnText(info, Holder(info)->CssText());
}

void CssTextSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterfaceName, "cssText");
  // The assigned value is not converted, so its toString doesn't run; the edit is refused whatever
  // the text.
  Holder(info)->SetCssText(RefString(), &errors);
}

void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(Holder(info)->Length());
}

// Named reads (getComputedStyle(e).marginTop): the value's text, null when its text is null,
// the empty string when there is no value.
void NamedGetter(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Value>& info) {
  int32_t property = PropertyIdOfScriptName(info.GetIsolate(), name);
  if (property == 0) return;
  ComputedStyleDeclaration* declaration = PropertyHolder(info);
  // With the bit cleared, an id that carries it and the same id without it read the same value.
  int32_t id = property & ~kPropertyIdAliasBit;
  if (const StyleValue* value = declaration->GetPropertyValue(id)) {
    ReturnText(info, value->ToText());
    return;
  }
  // Reached only when there is no value. The text is then empty rather than null, so a known
  // property name reads as "" and not as undefined.
  ReturnText(info, declaration->GetPropertyTextById(id));
}

void NamedSetter(v8::Local<v8::Name> name, v8::Local<v8::Value> value,
                 const v8::PropertyCallbackInfo<v8::Value>& info) {
  int32_t property = PropertyIdOfScriptName(info.GetIsolate(), name);
  // An unknown name is left to the engine, so style.foo = 1 makes an ordinary property on the
  // wrapper and throws nothing here.
  if (property == 0) return;
  ReactionsStackScope reactions;
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterfaceName, "property");
  RefString text = ConvertToRefString(info.GetIsolate(), value, errors);
  if (errors.HadError()) return;
  PropertyHolder(info)->SetPropertyInternal(property, RefString(), text, false, &errors);
  // Setting a return value tells V8 the write was handled. Without it the engine could go on to
  // store an own property on the wrapper.
  info.GetReturnValue().Set(value);
}

// Answers from the name alone, so "width" in style holds even for a declaration without a node.
// The attribute None means enumerable and not read-only, though a write throws.
void NamedQuery(v8::Local<v8::Name> name, const v8::PropertyCallbackInfo<v8::Integer>& info) {
  if (PropertyIdOfScriptName(info.GetIsolate(), name) == 0) return;
  info.GetReturnValue().Set(static_cast<int32_t>(v8::None));
}

// The names don't depend on the holder: for-in lists them even where length is 0. If the array
// can't be made, no result is set.
void NamedEnumerator(const v8::PropertyCallbackInfo<v8::Array>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Array> array;
  if (RefStringsToEngineArray(isolate, DeclarationPropertyScriptNames()).ToLocal(&array)) {
    info.GetReturnValue().Set(array);
  }
}

// style[i]: the name of the i-th listed property; past the end the lookup goes on as usual.
void IndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  ComputedStyleDeclaration* declaration = PropertyHolder(info);
  // Here style[i] and item(i) differ: with length 0, style[0] is left unset and reads as
  // undefined, while item(0) gives the empty text.
  if (index >= declaration->Length()) return;
  ReturnText(info, declaration->Item(index));
}

}  // namespace computed_declaration_members

// Note: made here, beside the script interface, because the pseudo-element names of selectors
// and the pseudo-element kinds of the node tree share their short names.
ComputedStyleDeclaration* ComputedStyleDeclaration::Construct(Node* node, bool allow_visited,
                                                              const RefString& pseudo_name) {
  // An unknown name also ends as 0, so the declaration then reports the element itself.
  int32_t pseudo_id =
      pseudo_name.IsNull() || pseudo_name.IsEmpty() ? 0 : PseudoElementIdFromName(pseudo_name);
  return MakeGarbageCollected<ComputedStyleDeclaration>(node, pseudo_id, allow_visited);
}

// The template is shared with the other declaration records, so script sees one interface. The
// address of this record is what tells a computed holder from the rest.
const WrapperTypeRecord ComputedStyleDeclaration::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &StyleDeclarationInterfaceTemplate, nullptr, nullptr, nullptr,
    "CSSStyleDeclaration",  kWrapperClassIdOther << 1};

}  // namespace engine
