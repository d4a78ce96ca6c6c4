// The script interfaces of URL objects: URL (its constructor, the readers of every part, the
// href, hostname, search and hash writers, searchParams, toString and toJSON) and
// URLSearchParams (its constructor from a query text, pairs, a record or another object, append,
// delete, get, getAll, has, set, sort, toString, forEach and its pair iterators).

#include <v8.h>

#include <iterator>
#include <string>
#include <vector>

#include "base/check/check.h"
#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/script_interfaces/url_object.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

using runtime_base::ParsedUrl;

constexpr char kUrlInterface[] = "URL";
constexpr char kParamsInterface[] = "URLSearchParams";
constexpr uint32_t kReader = kMemberOnPrototype | kMemberMainWorld | kMemberOtherWorlds;
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The cast is unchecked. The install functions pass a signature along with the member tables,
// which ties the members to receivers made from the matching template; a callback installed
// without one could get an object of another kind here.
template <typename T, typename Info>
T* Holder(const Info& info) {
  return static_cast<T*>(NativeOfWrapper(info.Holder()));
}

// A null string becomes the empty string. Callers for which absence must show as null, such as
// get, have to test for it before they come here.
void ReturnText(v8::Isolate* isolate, v8::ReturnValue<v8::Value> result, const RefString& text) {
  if (text.IsNull()) {
    result.SetEmptyString();
    return;
  }
  result.Set(RefStringToEngineString(isolate, RefStringSpan::FromRefString(text)));
}

void ReturnUtf8(v8::Isolate* isolate, v8::ReturnValue<v8::Value> result, const std::string& text) {
  RefString made;
  MakeRefStringFromUtf8(&made, text.data(), text.size());
  ReturnText(isolate, result, made);
}

// The first `count` arguments as strings; false with the error recorded.
bool StringArguments(const v8::FunctionCallbackInfo<v8::Value>& info, int count,
                     BindingErrorState& errors, RefString* out) {
  // Missing arguments are reported before any is converted, so a short call runs none of the
  // script's own conversions. Extra arguments are ignored.
  if (info.Length() < count) {
    errors.ThrowTypeError(BuildArgumentCountMessage(count, info.Length()));
    return false;
  }
  // `out` must have room for `count` strings. Arguments are converted from left to right, and the
  // first failure stops the loop, so later ones are not converted.
  for (int i = 0; i < count; ++i) {
    out[i] = ConvertToRefString(info.GetIsolate(), info[i], errors);
    if (errors.HadError()) return false;
  }
  return true;
}

// --- URL ---

void ConstructUrl(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, kUrlInterface, nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  RefString text;
  if (!StringArguments(info, 1, errors, &text)) return;
  // Without a base, one that no relative text resolves against.
  ParsedUrl base("about:blank");
  // An explicit undefined counts as no base. The first argument has already been converted by now,
  // so when both would throw, the error of the first is the one reported.
  if (info.Length() > 1 && !info[1]->IsUndefined()) {
    RefString base_text = ConvertToRefString(isolate, info[1], errors);
    if (errors.HadError()) return;
    // A base text that does not parse is not caught here: Construct finds the base invalid and
    // records the error with its own message.
    base = ParsedUrl(RefStringToUtf8(base_text));
  }
  UrlObject* url = UrlObject::Create();
  url->Construct(text, base, &errors);
  // Must come before the wrapper is tied to the native object, so a URL that failed to parse is
  // never bound to the script's new object.
  if (errors.HadError()) return;
  v8::Local<v8::Object> bound =
      AssociateWrapperWithNative(isolate, url, &UrlObject::kWrapperTypeRecord, info.This());
  info.GetReturnValue().Set(bound);
}

void HrefGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnText(info.GetIsolate(), info.GetReturnValue(), Holder<UrlObject>(info)->Href());
}

// The origin's serialisation: scheme, host and a port other than the default for the special
// schemes other than file; "null" for the rest.
void OriginGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ParsedUrl url = Holder<UrlObject>(info)->Url();
  std::string origin = "null";
  if (url.is_valid() && url.IsSpecial() && !url.SchemeIs("file")) {
    origin = url.scheme() + "://" + RefStringToUtf8(UrlComponents::Host(url));
  }
  ReturnUtf8(info.GetIsolate(), info.GetReturnValue(), origin);
}

// The numbers are tied to kUrlAccessors and differ from those of PartSetter: hostname is read as
// part 4 and written as part 1, search as 7 and 2, hash as 8 and 3.
template <int kPart>
void PartGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ParsedUrl url = Holder<UrlObject>(info)->Url();
  v8::Isolate* isolate = info.GetIsolate();
  switch (kPart) {
    case 0:
      // The colon is added here, so an invalid URL needs its own case; it would otherwise read as
      // ":".
      ReturnUtf8(isolate, info.GetReturnValue(), url.is_valid() ? url.scheme() + ":" : "");
      return;
    case 1:
      ReturnUtf8(isolate, info.GetReturnValue(), url.username());
      return;
    case 2:
      ReturnUtf8(isolate, info.GetReturnValue(), url.password());
      return;
    case 3:
      ReturnText(isolate, info.GetReturnValue(), UrlComponents::Host(url));
      return;
    case 4:
      ReturnUtf8(isolate, info.GetReturnValue(), url.host());
      return;
    case 5:
      ReturnUtf8(isolate, info.GetReturnValue(), url.port());
      return;
    case 6:
      ReturnUtf8(isolate, info.GetReturnValue(), url.path());
      return;
    case 7:
      ReturnText(isolate, info.GetReturnValue(), UrlComponents::Search(url));
      return;
    default:
      ReturnText(isolate, info.GetReturnValue(), UrlComponents::Hash(url));
      return;
  }
}

// The writers: 0 href, 1 hostname, 2 search, 3 hash.
template <int kPart>
void PartSetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Indexed by kPart, so the order must match the cases below, and a new writer needs a name here
  // too. The name goes into the error state with the interface name.
  static constexpr const char* kNames[] = {"href", "hostname", "search", "hash"};
  BindingErrorState errors(info.GetIsolate(), kSetterContext, kUrlInterface, kNames[kPart]);
  // The conversion can run script, for instance an object's toString, so it comes before the URL
  // is read; a failure leaves the URL untouched.
  RefString value = ConvertToRefString(info.GetIsolate(), info[0], errors);
  if (errors.HadError()) return;
  UrlObject* url = Holder<UrlObject>(info);
  switch (kPart) {
    case 0:
      url->SetHref(value);
      return;
    case 1:
      UrlComponents::SetHostname(url, value);
      return;
    case 2:
      // Goes through the object's own setter, not the shared one in UrlComponents, so that a
      // parameter list made earlier is refilled as well. Hostname and hash use the shared setters,
      // as they leave the query alone.
      url->SetSearch(value);
      return;
    default: {
      ParsedUrl current = url->Url();
      // SetHash leaves the check for an empty URL to its caller, and takes the URL read here as
      // the one to change.
      if (!current.is_empty()) UrlComponents::SetHash(url, value, current);
      return;
    }
  }
}

void SearchParamsGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Repeated reads give the same native list while it lives, so changes made through one reference
  // show through the others.
  UrlSearchParams* params = Holder<UrlObject>(info)->SearchParams();
  v8::Local<v8::Value> wrapper = WrapNative(params, info.Holder(), info.GetIsolate());
  // With no wrapper made, the return value is left unset.
  if (!wrapper.IsEmpty()) info.GetReturnValue().Set(wrapper);
}

void UrlToStringMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnText(info.GetIsolate(), info.GetReturnValue(), Holder<UrlObject>(info)->Href());
}

// URL.createObjectURL(object): the object must be of the interface the installed hooks name.
void CreateObjectUrlMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kUrlInterface, "createObjectURL");
  if (info.Length() < 1) {
    errors.ThrowTypeError(BuildArgumentCountMessage(1, info.Length()));
    return;
  }
  const ObjectUrlHooks* hooks = GetObjectUrlHooks();
  // Missing hooks and an object of the wrong interface give the same error. HasInstance has to
  // pass before info[0] is treated as an object and its native pointer is taken further down.
  if (hooks == nullptr ||
      !EngineInstanceData::From(isolate)->HasInstance(hooks->registrable_record, info[0])) {
    errors.ThrowTypeError(ArgumentTypeMessage(1, "Blob").c_str());
    return;
  }
  ExecutionContext* context = ResolveScriptContextOwner(isolate->GetCurrentContext());
  // Without an execution context there is no origin to mint for, so the call returns undefined and
  // the hook is not run.
  if (context == nullptr) return;
  auto* object = static_cast<WrappableObject*>(NativeOfWrapper(info[0].As<v8::Object>()));
  RefString url = hooks->create(context, object, &errors);
  if (errors.HadError()) return;
  // The hook may return the null string without an error. That is passed on as null, since
  // ReturnText would turn it into an empty string.
  if (url.IsNull()) {
    info.GetReturnValue().SetNull();
    return;
  }
  ReturnText(isolate, info.GetReturnValue(), url);
}

void RevokeObjectUrlMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kUrlInterface, "revokeObjectURL");
  RefString url;
  if (!StringArguments(info, 1, errors, &url)) return;
  const ObjectUrlHooks* hooks = GetObjectUrlHooks();
  ExecutionContext* context = ResolveScriptContextOwner(isolate->GetCurrentContext());
  // Tested after the argument, so a missing argument or a failing conversion is still reported
  // when no hooks are installed. After that the call returns undefined without doing anything.
  if (hooks == nullptr || context == nullptr) return;
  hooks->revoke(context, url);
}

// Each row gives a name, its reader and its writer. A null writer, as for origin or port, means
// there is no setter callback for that part.
const MemberEntry kUrlAccessors[] = {
    {"href", &HrefGetter, &PartSetter<0>, nullptr, nullptr, kReader},
    {"origin", &OriginGetter, nullptr, nullptr, nullptr, kReader},
    {"protocol", &PartGetter<0>, nullptr, nullptr, nullptr, kReader},
    {"username", &PartGetter<1>, nullptr, nullptr, nullptr, kReader},
    {"password", &PartGetter<2>, nullptr, nullptr, nullptr, kReader},
    {"host", &PartGetter<3>, nullptr, nullptr, nullptr, kReader},
    {"hostname", &PartGetter<4>, &PartSetter<1>, nullptr, nullptr, kReader},
    {"port", &PartGetter<5>, nullptr, nullptr, nullptr, kReader},
    {"pathname", &PartGetter<6>, nullptr, nullptr, nullptr, kReader},
    {"search", &PartGetter<7>, &PartSetter<2>, nullptr, nullptr, kReader},
    {"hash", &PartGetter<8>, &PartSetter<3>, nullptr, nullptr, kReader},
    {"searchParams", &SearchParamsGetter, nullptr, nullptr, nullptr, kReader},
};
// The object URL pair is flagged for the interface object, so scripts call it on URL itself; the
// other two sit on the prototype. toJSON shares the callback of toString, so JSON.stringify writes
// a URL as its href. The numbers are the argument counts.
const MethodEntry kUrlMethods[] = {
    {"toString", &UrlToStringMethod, 0, kMethod},
    {"toJSON", &UrlToStringMethod, 0, kMethod},
    {"createObjectURL", &CreateObjectUrlMethod, 1,
     kMemberOnInterface | kMethodMainWorld | kMethodOtherWorlds},
    {"revokeObjectURL", &RevokeObjectUrlMethod, 1,
     kMemberOnInterface | kMethodMainWorld | kMethodOtherWorlds},
};

void InstallUrl(v8::Isolate* isolate, const ScriptWorld& world, v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kUrlInterface, {}, 2);
  t->SetCallHandler(&ConstructUrl);
  // Only the text is required; the base is optional and so not counted in the constructor's
  // length.
  t->SetLength(1);
  // Made from this very template, so it matches objects created by it. Holder's unchecked cast
  // leans on that.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kUrlAccessors, std::size(kUrlAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kUrlMethods, std::size(kUrlMethods));
}

// InstallUrl is handed over as a callback for when the template has to be made; the record is the
// key it is found by.
v8::Local<v8::FunctionTemplate> UrlTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &UrlObject::kWrapperTypeRecord, &InstallUrl);
}

// --- URLSearchParams ---

// The array-like `value` as values; false with the script's exception recorded. The count is
// script's to choose, so room is not reserved for it up front.
bool ReadArrayLike(v8::Isolate* isolate, v8::Local<v8::Object> value, BindingErrorState& errors,
                   std::vector<v8::Local<v8::Value>>* out) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Catches what the reads below throw, so that the exception can be moved into `errors` and
  // reported from there. Each failing path has to do that before returning, or the script's
  // exception would be lost when this goes out of scope.
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> length_value;
  uint32_t length = 0;
  // Both steps can run script: a getter for length, and a conversion when the value is no number.
  // A length of "2" is read as 2.
  if (!value->Get(context, MemberName(isolate, "length")).ToLocal(&length_value) ||
      !length_value->Uint32Value(context).To(&length)) {
    errors.RethrowValue(try_catch.Exception());
    return false;
  }
  // The length is read once, so elements added by a getter during the loop are not visited. Those
  // read before a failure stay in `out`; callers drop them.
  for (uint32_t i = 0; i < length; ++i) {
    v8::Local<v8::Value> element;
    if (!value->Get(context, i).ToLocal(&element)) {
      errors.RethrowValue(try_catch.Exception());
      return false;
    }
    out->push_back(element);
  }
  return true;
}

// The constructor's argument as an initialiser: another URLSearchParams, an array of pairs, an
// object whose own enumerable properties are the pairs, or a text. False with the error recorded.
bool ReadParamsInit(v8::Isolate* isolate, v8::Local<v8::Value> value, BindingErrorState& errors,
                    SearchParamsInit* init) {
  // The kind stays 0, so `new URLSearchParams(undefined)` makes an empty list just as a call
  // without arguments does.
  if (value->IsUndefined()) return true;
  // Has to come before the object tests: a URLSearchParams wrapper is an object too, and would
  // otherwise be read as a record of its own properties.
  if (EngineInstanceData::From(isolate)->HasInstance(&UrlSearchParams::kWrapperTypeRecord, value)) {
    init->kind = 1;
    init->params = static_cast<UrlSearchParams*>(NativeOfWrapper(value.As<v8::Object>()));
    return true;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // Tested before the general object case, where [["a", "1"]] would be read as a record with the
  // name "0".
  if (value->IsArray()) {
    init->kind = 3;
    std::vector<v8::Local<v8::Value>> outer;
    if (!ReadArrayLike(isolate, value.As<v8::Object>(), errors, &outer)) return false;
    for (v8::Local<v8::Value> item : outer) {
      // A text is refused here even when it has two characters: ["ab"] is an error, not the pair
      // a, b.
      if (!item->IsObject()) {
        errors.ThrowTypeError(UrlSearchParams::kPairLengthMessage);
        return false;
      }
      std::vector<v8::Local<v8::Value>> inner;
      if (!ReadArrayLike(isolate, item.As<v8::Object>(), errors, &inner)) return false;
      std::vector<RefString> texts;
      for (v8::Local<v8::Value> text : inner) {
        texts.push_back(ConvertToRefString(isolate, text, errors));
        if (errors.HadError()) return false;
      }
      // The length of the inner array is not checked here. Three texts are passed on as they are,
      // and Create refuses them with the same message as above.
      init->sequences.push_back(std::move(texts));
    }
    return true;
  }
  // Functions are left out of the record case and fall through to the text case at the end.
  if (value->IsObject() && !value->IsFunction()) {
    // A record: each own enumerable property is one pair, in property order.
    init->kind = 3;
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Object> object = value.As<v8::Object>();
    v8::Local<v8::Array> keys;
    // Own enumerable names, without symbols: {a: 1, b: 2} gives the pairs ("a", "1") and ("b",
    // "2"). A failure here can come from script, for instance from a proxy.
    if (!object->GetOwnPropertyNames(context).ToLocal(&keys)) {
      errors.RethrowValue(try_catch.Exception());
      return false;
    }
    for (uint32_t i = 0; i < keys->Length(); ++i) {
      v8::Local<v8::Value> key;
      v8::Local<v8::Value> item;
      // Reading a property can run a getter. The list of keys was fixed before the loop, so a
      // property removed meanwhile reads as undefined and is still turned into a pair.
      if (!keys->Get(context, i).ToLocal(&key) || !object->Get(context, key).ToLocal(&item)) {
        errors.RethrowValue(try_catch.Exception());
        return false;
      }
      RefString name = ConvertToRefString(isolate, key, errors);
      if (errors.HadError()) return false;
      RefString text = ConvertToRefString(isolate, item, errors);
      if (errors.HadError()) return false;
      init->sequences.push_back({name, text});
    }
    return true;
  }
  // What is left is taken as a query text; numbers, booleans and null are converted like any other
  // value. Create drops a leading '?'.
  init->kind = 2;
  init->text = ConvertToRefString(isolate, value, errors);
  return !errors.HadError();
}

void ConstructParams(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, kParamsInterface, nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  SearchParamsInit init;
  if (info.Length() > 0 && !ReadParamsInit(isolate, info[0], errors, &init)) return;
  UrlSearchParams* params = UrlSearchParams::Create(init, &errors);
  // Create gives null just when it has recorded an error, so there is nothing to bind and nothing
  // more to report.
  if (params == nullptr) return;
  v8::Local<v8::Object> bound = AssociateWrapperWithNative(
      isolate, params, &UrlSearchParams::kWrapperTypeRecord, info.This());
  info.GetReturnValue().Set(bound);
}

// The pairs as a script array of [name, value] arrays (or of names or values alone: part 1 or
// 2), read through a snapshot iterator; empty when an array cannot be made.
v8::Local<v8::Array> PairArray(v8::Isolate* isolate, const UrlSearchParams& params, int part) {
  // The iterator holds its own copy of the pairs, so the list may change while the array is built
  // without disturbing the loop.
  SearchParamsIterator* iterator = params.CreateIterator();
  std::vector<v8::Local<v8::Value>> items;
  RefString name;
  RefString value;
  while (iterator->Next(&name, &value)) {
    v8::Local<v8::Value> key = RefStringToEngineString(isolate, RefStringSpan::FromRefString(name));
    v8::Local<v8::Value> text =
        RefStringToEngineString(isolate, RefStringSpan::FromRefString(value));
    // For the pairs a=1 and b=2, part 1 gives ["a", "b"], part 2 gives ["1", "2"], and part 0
    // gives [["a", "1"], ["b", "2"]].
    if (part == 1) {
      items.push_back(key);
    } else if (part == 2) {
      items.push_back(text);
    } else {
      v8::Local<v8::Value> pair[] = {key, text};
      items.push_back(v8::Array::New(isolate, pair, 2));
    }
  }
  return v8::Array::New(isolate, items.data(), items.size());
}

// entries() (part 0), keys() (1), values() (2) and the default iterator: an iterator over a
// snapshot of the pairs, so changes during the iteration do not reach it.
template <int kPart>
void ParamsIteratorMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The pairs are copied into a script array at the call, and the iteration is left to that array:
  // what the script gets is the iterator of the array's own values method. Even a loop that stops
  // at the first pair has paid for the whole list.
  v8::Local<v8::Array> snapshot = PairArray(isolate, *Holder<UrlSearchParams>(info), kPart);
  v8::Local<v8::Value> values;
  // The method is looked up on the array by name, so script can have replaced it. A failed lookup
  // or a value that is no function ends the call without a return value.
  if (!snapshot->Get(context, MemberName(isolate, "values")).ToLocal(&values) ||
      !values->IsFunction()) {
    return;
  }
  v8::Local<v8::Value> iterator;
  if (!values.As<v8::Function>()->Call(context, snapshot, 0, nullptr).ToLocal(&iterator)) return;
  info.GetReturnValue().Set(iterator);
}

// forEach(callback, thisArg): the callback gets (value, name, params) for each pair of a
// snapshot taken at the call.
void ParamsForEachMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kParamsInterface, "forEach");
  // Checked before the list is copied, so the error comes even when there are no pairs to visit.
  if (info.Length() < 1 || !info[0]->IsFunction()) {
    errors.ThrowTypeError("forEach needs a function to call for each pair.");
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Function> callback = info[0].As<v8::Function>();
  v8::Local<v8::Value> receiver = info.Length() > 1 ? info[1] : v8::Undefined(isolate).As<v8::Value>();
  SearchParamsIterator* iterator = Holder<UrlSearchParams>(info)->CreateIterator();
  RefString name;
  RefString value;
  while (iterator->Next(&name, &value)) {
    v8::Local<v8::Value> arguments[] = {
        RefStringToEngineString(isolate, RefStringSpan::FromRefString(value)),
        RefStringToEngineString(isolate, RefStringSpan::FromRefString(name)), info.Holder()};
    // An empty result means that the callback threw. Returning at once leaves the exception
    // pending for the script and skips the pairs that remain.
    if (callback->Call(context, receiver, 3, arguments).IsEmpty()) return;
  }
}

template <int kOperation>
void ParamsMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // 0 append, 1 delete, 2 get, 3 getAll, 4 has, 5 set.
  static constexpr const char* kNames[] = {"append", "delete", "get", "getAll", "has", "set"};
  // Runs in step with kNames and with the cases below. No entry may exceed 2, the size of `args`,
  // because StringArguments writes that many strings.
  static constexpr int kArguments[] = {2, 1, 1, 1, 1, 2};
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kParamsInterface, kNames[kOperation]);
  RefString args[2];
  // All conversions are done before the list is touched, so an append whose value fails to convert
  // adds nothing.
  if (!StringArguments(info, kArguments[kOperation], errors, args)) return;
  UrlSearchParams* params = Holder<UrlSearchParams>(info);
  switch (kOperation) {
    case 0:
      params->Append(args[0], args[1]);
      return;
    case 1:
      params->Delete(args[0]);
      return;
    case 2: {
      RefString value = params->Get(args[0]);
      // Sets an absent name apart from an empty value: for "a=", get("a") gives the empty text and
      // get("b") gives null.
      if (value.IsNull()) {
        info.GetReturnValue().SetNull();
      } else {
        ReturnText(isolate, info.GetReturnValue(), value);
      }
      return;
    }
    case 3: {
      v8::Local<v8::Array> array;
      // A name that is absent gives an empty array, not null. The return value is left unset if
      // the array cannot be made.
      if (RefStringsToEngineArray(isolate, params->GetAll(args[0])).ToLocal(&array)) {
        info.GetReturnValue().Set(array);
      }
      return;
    }
    case 4:
      info.GetReturnValue().Set(params->Has(args[0]));
      return;
    default:
      params->Set(args[0], args[1]);
      return;
  }
}

void SortMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Sort also writes the new order into the query of the owning URL, if there is one.
  Holder<UrlSearchParams>(info)->Sort();
}

void ParamsToStringMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ReturnUtf8(info.GetIsolate(), info.GetReturnValue(), Holder<UrlSearchParams>(info)->ToString());
}

void SizeGetter(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Counts pairs, not distinct names: "a=1&a=2" has size 2.
  info.GetReturnValue().Set(static_cast<uint32_t>(Holder<UrlSearchParams>(info)->pairs().size()));
}

const MemberEntry kParamsAccessors[] = {
    {"size", &SizeGetter, nullptr, nullptr, nullptr, kReader},
};
// The number in ParamsMethod<n> picks the operation and the one in ParamsIteratorMethod<n> the
// part, so both must agree with the cases in those templates. The third column repeats the
// required argument count of kArguments for append to set.
const MethodEntry kParamsMethods[] = {
    {"append", &ParamsMethod<0>, 2, kMethod}, {"delete", &ParamsMethod<1>, 1, kMethod},
    {"get", &ParamsMethod<2>, 1, kMethod},    {"getAll", &ParamsMethod<3>, 1, kMethod},
    {"has", &ParamsMethod<4>, 1, kMethod},    {"set", &ParamsMethod<5>, 2, kMethod},
    {"sort", &SortMethod, 0, kMethod},        {"toString", &ParamsToStringMethod, 0, kMethod},
    {"entries", &ParamsIteratorMethod<0>, 0, kMethod},
    {"keys", &ParamsIteratorMethod<1>, 0, kMethod},
    {"values", &ParamsIteratorMethod<2>, 0, kMethod},
    {"forEach", &ParamsForEachMethod, 1, kMethod},
};

void InstallParams(v8::Isolate* isolate, const ScriptWorld& world,
                   v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kParamsInterface, {}, 2);
  t->SetCallHandler(&ConstructParams);
  // No length is set for this constructor, unlike URL's, since its one argument is optional.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineAccessors(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                  kParamsAccessors, std::size(kParamsAccessors));
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kParamsMethods, std::size(kParamsMethods));
  // Makes the object itself iterable with the same callback as entries, so for...of yields [name,
  // value] arrays. It is set directly because its key is a symbol, and so it needs the signature
  // passed by hand to keep other receivers out.
  t->PrototypeTemplate()->Set(
      v8::Symbol::GetIterator(isolate),
      v8::FunctionTemplate::New(isolate, &ParamsIteratorMethod<0>, {}, signature, 0),
      v8::DontEnum);
}

v8::Local<v8::FunctionTemplate> ParamsTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &UrlSearchParams::kWrapperTypeRecord,
                                       &InstallParams);
}

}  // namespace

// The address of this record is what identifies the interface: the template lookup, the wrapper
// association and the instance checks are all given the pointer, so there must be just one such
// object.
const WrapperTypeRecord UrlObject::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,   &UrlTemplate, nullptr, nullptr, nullptr, kUrlInterface,
    kWrapperClassIdOther << 1};
// ReadParamsInit compares against this record to recognise another URLSearchParams and copy its
// pairs.
const WrapperTypeRecord UrlSearchParams::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &ParamsTemplate,          nullptr, nullptr, nullptr,
    kParamsInterface,       kWrapperClassIdOther << 1};

}  // namespace engine
