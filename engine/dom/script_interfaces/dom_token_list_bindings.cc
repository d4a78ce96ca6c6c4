// The script interface of DOMTokenList: length, value, item() and indexed reads, contains(),
// add() and remove() of any number of tokens, toggle() with an optional force, supports(), and
// the text form; element.classList reaches an element's class list.

#include <v8.h>

#include <iterator>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/collections/dom_token_list.h"

namespace engine {
namespace {

// Carries script calls on a token list over to the native list, which does the token checks and
// the changes. Each method follows one path: convert the arguments to engine text, stop if that
// threw, call the native list from the holder, and set a result if no error was recorded. Tokens
// can also be read by index through a V8 handler that shares Item() with the item method. The
// tables near the end feed InstallTokenList, which TokenListTemplate passes on for building a
// world's template.
constexpr char kInterface[] = "DOMTokenList";

// An unchecked cast: the methods and accessors depend on the signature made in InstallTokenList
// for a holder of the right kind.
DomTokenList* HolderList(v8::Local<v8::Object> holder) {
  return static_cast<DomTokenList*>(NativeOfWrapper(holder));
}

// A null text becomes script's null, which is what item() gives for an index with no token.
// Callers that want "" instead must test for null first, as ValueGetter does.
void ReturnText(v8::Isolate* isolate, v8::ReturnValue<v8::Value> result, const RefString& text) {
  if (text.IsNull()) {
    result.SetNull();
    return;
  }
  result.Set(RefStringToEngineString(isolate, RefStringSpan::FromRefString(text)));
}

// Every argument as a string (a conversion that throws stops with nothing).
bool TokenArguments(const v8::FunctionCallbackInfo<v8::Value>& info, BindingErrorState* errors,
                    std::vector<RefString>* out) {
  // No arguments leave the vector empty and count as success, so add() with nothing is allowed. On
  // failure the vector may hold the earlier tokens, and the callers drop it.
  for (int i = 0; i < info.Length(); ++i) {
    out->push_back(ConvertToRefString(info.GetIsolate(), info[i], *errors));
    if (errors->HadError()) return false;
  }
  return true;
}

// Returns a null text after an error, so callers test the error state and not the text. With
// required 1, a call without arguments throws a type error that names both counts, 1 and 0.
RefString FirstArgument(const v8::FunctionCallbackInfo<v8::Value>& info, int required,
                        BindingErrorState* errors) {
  if (info.Length() < required) {
    errors->ThrowTypeError(BuildArgumentCountMessage(required, info.Length()));
    return RefString();
  }
  return ConvertToRefString(info.GetIsolate(), info[0], *errors);
}

void LengthGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(HolderList(info.Holder())->Length());
}

// An absent attribute reads as the empty string, as toString() does.
void ValueGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RefString value = HolderList(info.Holder())->Value();
  // Handled here because ReturnText would turn the null into script's null.
  if (value.IsNull()) {
    info.GetReturnValue().SetEmptyString();
    return;
  }
  ReturnText(info.GetIsolate(), info.GetReturnValue(), value);
}

void ValueSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kInterface, "value");
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  // A value whose conversion threw must not reach SetValue, or the existing tokens would be
  // replaced.
  if (errors.HadError()) return;
  HolderList(info.Holder())->SetValue(value);
}

void ItemMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface, "item");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, info.Length()));
    return;
  }
  uint32_t index = 0;
  // This is V8's own conversion, not one through the error state, so a failure leaves V8's
  // exception pending and the method just returns. Negative numbers wrap: item(-1) asks for index
  // 4294967295.
  if (!info[0]->Uint32Value(info.GetIsolate()->GetCurrentContext()).To(&index)) return;
  ReturnText(info.GetIsolate(), info.GetReturnValue(), HolderList(info.Holder())->Item(index));
}

void ContainsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface, "contains");
  RefString token = FirstArgument(info, 1, &errors);
  if (errors.HadError()) return;
  // The checked form can record an error for the token, so the answer is used only when none was
  // recorded.
  bool found = HolderList(info.Holder())->ContainsChecked(token, &errors);
  if (!errors.HadError()) info.GetReturnValue().Set(found);
}

void AddMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface, "add");
  std::vector<RefString> tokens;
  // All tokens are converted before the list changes: in add("a", x), where x throws on
  // conversion, "a" is not added either.
  if (!TokenArguments(info, &errors, &tokens)) return;
  HolderList(info.Holder())->Add(tokens, &errors);
}

void RemoveMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface, "remove");
  std::vector<RefString> tokens;
  // As in AddMethod, a conversion that throws on a later token leaves the earlier ones in the
  // list.
  if (!TokenArguments(info, &errors, &tokens)) return;
  HolderList(info.Holder())->Remove(tokens, &errors);
}

void ToggleMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface, "toggle");
  RefString token = FirstArgument(info, 1, &errors);
  if (errors.HadError()) return;
  // An explicit undefined counts as no force, so toggle("a", undefined) flips like toggle("a").
  // toggle("a", 0) does have a force, and it is false.
  bool has_force = info.Length() > 1 && !info[1]->IsUndefined();
  bool force = has_force && info[1]->BooleanValue(info.GetIsolate());
  // Both flags are passed on because force alone reads false in two cases: when it was given as
  // false and when it was not given.
  bool result = HolderList(info.Holder())->Toggle(token, has_force, force, &errors);
  if (!errors.HadError()) info.GetReturnValue().Set(result);
}

void SupportsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  BindingErrorState errors(info.GetIsolate(), kOperationContext, kInterface, "supports");
  RefString token = FirstArgument(info, 1, &errors);
  if (errors.HadError()) return;
  // Validation can itself record an error, and then no boolean is returned.
  bool supported = HolderList(info.Holder())->ValidateTokenValue(token, &errors);
  if (!errors.HadError()) info.GetReturnValue().Set(supported);
}

void ToStringMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  RefString value = HolderList(info.Holder())->Value();
  // Repeats the rule of ValueGetter, so the text form and value agree for an absent attribute.
  if (value.IsNull()) {
    info.GetReturnValue().SetEmptyString();
    return;
  }
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(value)));
}

void IndexedGetter(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  RefString token = HolderList(info.Holder())->Item(index);
  // Leaving the result unset lets V8 go on with the ordinary lookup. For a list of two tokens,
  // list[5] is therefore normally undefined while list.item(5) is null.
  if (token.IsNull()) return;
  info.GetReturnValue().Set(
      RefStringToEngineString(info.GetIsolate(), RefStringSpan::FromRefString(token)));
}

// Accessors and methods use different world flags, so the two constants are not interchangeable;
// both put the member on the prototype in the main world and in the others.
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// Only value has a setter; length has null in that slot and is read-only.
const MemberEntry kAccessors[] = {
    {"length", &LengthGetter, nullptr, nullptr, nullptr, kReader},
    {"value", &ValueGetter, &ValueSetter, nullptr, nullptr, kReader},
};
// add and remove state 0 because they take any number of tokens, none included; the rows with 1
// are the methods that throw a type error when called without an argument.
const MethodEntry kMethods[] = {
    {"item", &ItemMethod, 1, kMethod},         {"contains", &ContainsMethod, 1, kMethod},
    {"add", &AddMethod, 0, kMethod},           {"remove", &RemoveMethod, 0, kMethod},
    {"toggle", &ToggleMethod, 1, kMethod},     {"supports", &SupportsMethod, 1, kMethod},
    {"toString", &ToStringMethod, 0, kMethod},
};

void InstallTokenList(v8::Isolate* isolate, const ScriptWorld& world,
                      v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kInterface, {}, 2);
  // Made from this template so that V8 can turn away receivers of other interfaces before the
  // unchecked cast in HolderList.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kAccessors, std::size(kAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kMethods, std::size(kMethods));
  // Indexed reads belong to each list object, so the handler goes on the instance template and not
  // on the prototype.
  t->InstanceTemplate()->SetHandler(v8::IndexedPropertyHandlerConfiguration(&IndexedGetter));
  // Adds iteration over the list's values, which builds on the length and indexed reads installed
  // above.
  InstallListIteration(isolate, t, ListIteration::kValueIterable);
}

v8::Local<v8::FunctionTemplate> TokenListTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &DomTokenList::kWrapperTypeRecord,
                                       &InstallTokenList);
}

}  // namespace

// Makes the const record below visible to other translation units; a const at namespace scope is
// otherwise internal.
extern const WrapperTypeRecordBinding kDomTokenListRecordBinding;
const WrapperTypeRecordBinding kDomTokenListRecordBinding(DomTokenList::kWrapperTypeRecord, &TokenListTemplate);

}  // namespace engine
