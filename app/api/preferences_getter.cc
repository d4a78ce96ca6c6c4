#include "app/api/preferences_getter.h"

#include <v8-external.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include "app/api/binding/value_conversion.h"
#include "app/host/page_side/preference_list_receiver.h"

namespace app {

namespace {

void AnswerPreferences(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  const auto* receiver =
      static_cast<const PreferenceListReceiver*>(info.Data().As<v8::External>()->Value());
  const base::ValueList* list = receiver->list();
  if (list == nullptr) {
    info.GetReturnValue().SetNull();
    return;
  }
  info.GetReturnValue().Set(ToScriptValue(isolate, *list));
}

}  // namespace

bool InstallPreferencesGetter(const PreferenceListReceiver* receiver, v8::Isolate* isolate,
                              v8::Local<v8::Object> object) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::External> data =
      v8::External::New(isolate, const_cast<PreferenceListReceiver*>(receiver));
  v8::Local<v8::Function> function;
  if (!v8::Function::New(context, &AnswerPreferences, data, 0, v8::ConstructorBehavior::kThrow)
           .ToLocal(&function)) {
    return false;
  }
  return object
      ->Set(context, v8::String::NewFromUtf8Literal(isolate, kPreferencesGetterName), function)
      .FromMaybe(false);
}

}  // namespace app
