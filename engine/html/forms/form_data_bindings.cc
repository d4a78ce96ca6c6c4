// The script interface of FormData: its constructor, append, delete, get, getAll, has, set,
// forEach and its pair iterators. File entries reach scripts as File objects.

#include <v8.h>

#include <iterator>
#include <vector>

#include "engine/bindings/contexts/script_context_owner.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/conversions/script_value_conversion.h"
#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/fileapi/blob.h"
#include "engine/html/fileapi/file_blob.h"
#include "engine/html/forms/form_data.h"
#include "engine/html/forms/form_element.h"
#include "engine/html/forms/form_submission.h"

namespace engine {
namespace {

constexpr char kFormDataInterface[] = "FormData";
constexpr uint32_t kMethod = kMemberOnPrototype | kMethodMainWorld | kMethodOtherWorlds;

// The cast has no check of its own. It relies on the signature set in InstallFormData: V8 throws a
// TypeError for a receiver not made from this template before the callback runs, so Holder() here
// is a FormData wrapper. A callback installed without that signature must not use this helper.
FormData* HolderList(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return static_cast<FormData*>(NativeOfWrapper(info.Holder()));
}

v8::Local<v8::Value> TextValue(v8::Isolate* isolate, const RefString& text) {
  return RefStringToEngineString(isolate, RefStringSpan::FromRefString(text));
}

// An entry value as script sees it: a File or a string.
v8::Local<v8::Value> EntryValue(const v8::FunctionCallbackInfo<v8::Value>& info,
                                const FormDataEntryValue& value) {
  v8::Isolate* isolate = info.GetIsolate();
  // The kind is tested before either field is read: a file entry uses only `file`, anything else
  // is taken as text.
  if (value.kind == FormDataEntryValue::kFile)
    return WrapNative(value.file, info.Holder(), isolate);
  return TextValue(isolate, value.text);
}

// The first `count` arguments as strings; false after a throw.
bool StringArguments(const v8::FunctionCallbackInfo<v8::Value>& info, int count,
                     BindingErrorState& errors, RefString* out) {
  // The count is checked before any conversion, because converting an object can run its script
  // toString, and a call with too few arguments should fail without such effects.
  if (info.Length() < count) {
    errors.ThrowTypeError(ArgumentCountMessage(count, info.Length()).c_str());
    return false;
  }
  // Arguments are converted left to right and the first failure ends the loop. Strings before it
  // are already written to `out`, so a caller must drop them when the result is false.
  for (int i = 0; i < count; ++i) {
    out[i] = ConvertToRefString(info.GetIsolate(), info[i], errors);
    if (errors.HadError()) return false;
  }
  return true;
}

void ConstructFormData(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kConstructorContext, kFormDataInterface, nullptr);
  if (!BeginScriptConstructor(info, errors)) return;
  // An explicit undefined counts as no argument, so new FormData(undefined) gives an empty list.
  // Null is not undefined and goes on to the instance check.
  if (info.Length() > 0 && !info[0]->IsUndefined()) {
    if (!EngineInstanceData::From(isolate)->HasInstance(&FormElement::kWrapperTypeRecord,
                                                        info[0])) {
      errors.ThrowTypeError(ArgumentTypeMessage(1, "HTMLFormElement").c_str());
      return;
    }
  }
  // The list is made only after the argument has passed its check, so a wrong argument throws
  // before anything is allocated or tied to info.This().
  auto* list = MakeGarbageCollected<FormData>();
  info.GetReturnValue().Set(
      AssociateWrapperWithNative(isolate, list, &FormData::kWrapperTypeRecord, info.This()));
  // Same condition as the check above, which returned for anything that is not a form. That is
  // what makes the unchecked cast below valid, so the two conditions must change together.
  if (info.Length() > 0 && !info[0]->IsUndefined()) {
    // The form's entries as its submission would collect them, without a submitter; the list is
    // filled once its wrapper holds it.
    auto* form = static_cast<FormElement*>(NativeOfWrapper(info[0].As<v8::Object>()));
    ConstructEntryList(*form, nullptr, list);
  }
}

// append and set: (name, string) or (name, Blob, optional file name).
template <bool kSet>
void AddMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kFormDataInterface, kSet ? "set" : "append");
  if (info.Length() < 2) {
    errors.ThrowTypeError(ArgumentCountMessage(2, info.Length()).c_str());
    return;
  }
  // The name is converted before the second argument is looked at. With append(obj, 5, "x"), obj's
  // toString runs first and the TypeError about the Blob comes after it.
  RefString name = ConvertToRefString(isolate, info[0], errors);
  if (errors.HadError()) return;
  FormData* list = HolderList(info);
  bool is_blob = EngineInstanceData::From(isolate)->HasInstance(&Blob::kWrapperTypeRecord, info[1]);
  // The argument count picks the overload. With two arguments a value that is no Blob becomes a
  // string, so append("n", 5) stores "5"; with three the second must be a Blob, so append("n",
  // "v", "f") throws, even if the third is undefined.
  if (!is_blob && info.Length() > 2) {
    errors.ThrowTypeError(ArgumentTypeMessage(2, "Blob").c_str());
    return;
  }
  if (!is_blob) {
    RefString value = ConvertToRefString(isolate, info[1], errors);
    if (errors.HadError()) return;
    kSet ? list->Set(name, value) : list->Append(name, value);
    return;
  }
  auto* blob = static_cast<Blob*>(NativeOfWrapper(info[1].As<v8::Object>()));
  // Stays a default RefString when the third argument is absent or undefined, which tells the list
  // that no file name was given.
  RefString file_name;
  if (info.Length() > 2 && !info[2]->IsUndefined()) {
    file_name = ConvertToRefString(isolate, info[2], errors);
    if (errors.HadError()) return;
  }
  kSet ? list->SetBlob(name, blob, file_name) : list->AppendBlob(name, blob, file_name);
}

// 0 delete, 1 get, 2 getAll, 3 has.
template <int kOperation>
void NameMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  // Indexed by the template argument, so the order here, the switch cases below and the numbers in
  // kFormDataMethods have to agree. The name ends up in the error state.
  static constexpr const char* kNames[] = {"delete", "get", "getAll", "has"};
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kFormDataInterface, kNames[kOperation]);
  RefString name;
  // One name is read for all four operations and further arguments are ignored: delete("a", "b")
  // removes the entries named "a" and leaves "b".
  if (!StringArguments(info, 1, errors, &name)) return;
  FormData* list = HolderList(info);
  switch (kOperation) {
    case 0:
      list->Delete(name);
      return;
    case 1: {
      std::optional<FormDataEntryValue> value = list->Get(name);
      // A missing name gives null, which script can tell apart from an entry whose value is the
      // empty string.
      if (!value) {
        info.GetReturnValue().SetNull();
        return;
      }
      info.GetReturnValue().Set(EntryValue(info, *value));
      return;
    }
    case 2: {
      // With no match the loop adds nothing and script gets an empty array, unlike get, which
      // answers null.
      std::vector<v8::Local<v8::Value>> items;
      for (const FormDataEntryValue& value : list->GetAll(name)) {
        items.push_back(EntryValue(info, value));
      }
      info.GetReturnValue().Set(v8::Array::New(isolate, items.data(), items.size()));
      return;
    }
    default:
      info.GetReturnValue().Set(list->Has(name));
      return;
  }
}

// The entries as a script array of [name, value] pairs (or names or values alone: part 1 or 2).
v8::Local<v8::Array> PairArray(const v8::FunctionCallbackInfo<v8::Value>& info, int part) {
  v8::Isolate* isolate = info.GetIsolate();
  FormDataIterationSource source(HolderList(info));
  std::vector<v8::Local<v8::Value>> items;
  RefString key;
  FormDataEntryValue value;
  // Key and value are reused on each step, so both are turned into script values before the next
  // call to Next overwrites them.
  while (source.Next(&key, &value)) {
    v8::Local<v8::Value> name = TextValue(isolate, key);
    v8::Local<v8::Value> item = EntryValue(info, value);
    if (part == 1) {
      items.push_back(name);
    } else if (part == 2) {
      items.push_back(item);
    } else {
      // Reached for part 0: an entry a=1 becomes the array ["a", "1"], the shape that
      // destructuring in a for...of loop expects.
      v8::Local<v8::Value> pair[] = {name, item};
      items.push_back(v8::Array::New(isolate, pair, 2));
    }
  }
  return v8::Array::New(isolate, items.data(), items.size());
}

// entries() (part 0), keys() (1), values() (2) and the default iterator, over a snapshot.
template <int kPart>
void IteratorMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // The whole list is copied into an array up front, and the array's own iterator is what script
  // receives. An entry appended during a for...of loop is therefore not visited by that loop.
  v8::Local<v8::Array> snapshot = PairArray(info, kPart);
  v8::Local<v8::Value> values;
  if (!snapshot->Get(context, MemberName(isolate, "values")).ToLocal(&values) ||
      !values->IsFunction()) {
    return;
  }
  v8::Local<v8::Value> iterator;
  // An empty result means the call threw. The exception stays pending for the caller, so the
  // method returns without setting a value.
  if (!values.As<v8::Function>()->Call(context, snapshot, 0, nullptr).ToLocal(&iterator)) return;
  info.GetReturnValue().Set(iterator);
}

// forEach(callback, thisArg): (value, name, list) for each entry, read as the walk goes.
void ForEachMethod(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  BindingErrorState errors(isolate, kOperationContext, kFormDataInterface, "forEach");
  // The callback is checked before the list is touched, so a bad argument throws even when the
  // list is empty.
  if (info.Length() < 1 || !info[0]->IsFunction()) {
    errors.ThrowTypeError(ArgumentKindMessage(1, "a function").c_str());
    return;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Function> callback = info[0].As<v8::Function>();
  // Without a second argument the receiver is undefined: a strict callback sees undefined as
  // `this`, a sloppy one sees the global object.
  v8::Local<v8::Value> receiver =
      info.Length() > 1 ? info[1] : v8::Undefined(isolate).As<v8::Value>();
  FormDataIterationSource source(HolderList(info));
  RefString key;
  FormDataEntryValue value;
  while (source.Next(&key, &value)) {
    v8::Local<v8::Value> arguments[] = {EntryValue(info, value), TextValue(isolate, key),
                                        info.Holder()};
    // An empty result means the callback threw. The walk stops at that entry and the exception
    // travels on to the caller of forEach; what the callback returns is otherwise ignored.
    if (callback->Call(context, receiver, 3, arguments).IsEmpty()) return;
  }
}

// The number in each row matches the arguments its callback insists on: 2 for append and set,
// whose file name is optional, 1 for the name methods and forEach, 0 for the iterators.
const MethodEntry kFormDataMethods[] = {
    {"append", &AddMethod<false>, 2, kMethod},   {"delete", &NameMethod<0>, 1, kMethod},
    {"get", &NameMethod<1>, 1, kMethod},         {"getAll", &NameMethod<2>, 1, kMethod},
    {"has", &NameMethod<3>, 1, kMethod},         {"set", &AddMethod<true>, 2, kMethod},
    {"entries", &IteratorMethod<0>, 0, kMethod}, {"keys", &IteratorMethod<1>, 0, kMethod},
    {"values", &IteratorMethod<2>, 0, kMethod},  {"forEach", &ForEachMethod, 1, kMethod},
};

void InstallFormData(v8::Isolate* isolate, const ScriptWorld& world,
                     v8::Local<v8::FunctionTemplate> t) {
  SetUpInterfaceTemplate(isolate, t, kFormDataInterface, {}, 2);
  t->SetCallHandler(&ConstructFormData);
  // The form argument is optional, so FormData.length is 0.
  t->SetLength(0);
  // Made from `t` itself, so V8 accepts only receivers built from this template. The methods and
  // the iterator below both take it, since their callbacks reach the list through HolderList.
  v8::Local<v8::Signature> signature = v8::Signature::New(isolate, t);
  DefineMethods(isolate, world, t->InstanceTemplate(), t->PrototypeTemplate(), t, signature,
                kFormDataMethods, std::size(kFormDataMethods));
  // Shares its callback with entries(), so looping over the object itself yields the same pairs.
  // DontEnum keeps the symbol out of property enumeration.
  t->PrototypeTemplate()->Set(
      v8::Symbol::GetIterator(isolate),
      v8::FunctionTemplate::New(isolate, &IteratorMethod<0>, {}, signature, 0), v8::DontEnum);
}

v8::Local<v8::FunctionTemplate> FormDataTemplate(v8::Isolate* isolate, const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &FormData::kWrapperTypeRecord,
                                       &InstallFormData);
}

}  // namespace

// The record's address stands for the type: the constructor passes it when tying a list to its
// wrapper, and FormDataTemplate passes it to look up the template.
const WrapperTypeRecord FormData::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, &FormDataTemplate,        nullptr, nullptr, nullptr,
    kFormDataInterface,     kWrapperClassIdOther << 1};

}  // namespace engine
