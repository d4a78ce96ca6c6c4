#include "app/api/modules/desktop_notification_module.h"

#include <v8-array-buffer.h>
#include <v8-container.h>
#include <v8-function-callback.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include <utility>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/native_object_construction.h"
#include "app/api/binding/one_shot_function.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/image/app_image.h"
#include "app/api/image/image_callbacks.h"
#include "app/host/application_object.h"
#include "app/services/service_registry.h"
#include "base/callback/bind.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"

namespace app {

const ScriptClassTag DesktopNotificationObject::kScriptClass = {"DesktopNotificationObject",
                                                                nullptr};

namespace {

const char kDesktopNotificationClassKey = 0;

const BuiltinModuleRecord kDesktopNotificationModule = {DesktopNotificationObject::kModuleName,
                                                        &DesktopNotificationObject::InstallModule};

NotificationHost* CurrentNotificationHost() {
  ServiceRegistry* registry = ServiceRegistry::Get();
  return registry != nullptr ? registry->GetNotificationHost() : nullptr;
}

v8::Local<v8::String> WideToScript(v8::Isolate* isolate, const std::u16string& text) {
  return v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(text.data()),
                                    v8::NewStringType::kNormal, static_cast<int>(text.size()))
      .ToLocalChecked();
}

bool ReadWideString(v8::Isolate* isolate, v8::Local<v8::Value> value, std::u16string* out) {
  if (value.IsEmpty() || !value->IsString()) return false;
  v8::Local<v8::String> text = value.As<v8::String>();
  std::u16string units(static_cast<size_t>(text->Length()), u'\0');
  text->Write(isolate, reinterpret_cast<uint16_t*>(units.data()), 0, text->Length(),
              v8::String::NO_NULL_TERMINATION);
  *out = std::move(units);
  return true;
}

bool ReadNotificationAction(v8::Isolate* isolate, v8::Local<v8::Value> value,
                            NotificationAction* out) {
  if (value.IsEmpty() || !value->IsObject()) return false;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Value> kind;
  if (!object->Get(context, MakeScriptString(isolate, "kind")).ToLocal(&kind) ||
      !ReadWideString(isolate, kind, &out->kind)) {
    return false;
  }
  v8::Local<v8::Value> label;
  if (object->Get(context, MakeScriptString(isolate, "label")).ToLocal(&label)) {
    ReadWideString(isolate, label, &out->label);
  }
  return true;
}

v8::Local<v8::Object> NotificationActionToScript(v8::Isolate* isolate,
                                                 const NotificationAction& action) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = v8::Object::New(isolate);
  object->Set(context, MakeScriptString(isolate, "label"), WideToScript(isolate, action.label))
      .Check();
  object->Set(context, MakeScriptString(isolate, "kind"), WideToScript(isolate, action.kind))
      .Check();
  return object;
}

ScriptExposedObject* CreateDesktopNotification(ArgumentCursor* cursor) {
  ApplicationObject* application = ApplicationObject::Current();
  if (application == nullptr || !application->launched()) {
    ThrowErrorKindB(cursor->isolate(), DesktopNotificationObject::kNotReadyMessage);
    return nullptr;
  }
  return DesktopNotificationObject::Create(cursor);
}

void ConstructDesktopNotification(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ArgumentCursor cursor(info);
  ConstructNativeObject(&CreateDesktopNotification, &cursor);
}

void IsAvailable(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(CurrentNotificationHost() != nullptr);
}

// A property with a getter and a setter, both members of the holder.
template <typename Getter, typename Setter>
void InstallAccessor(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype,
                     const char* name, Getter getter, Setter setter) {
  prototype->SetAccessorProperty(
      v8::String::NewFromUtf8(isolate, name, v8::NewStringType::kInternalized).ToLocalChecked(),
      CreateMemberTemplate(isolate, BindMethod(getter)),
      CreateMemberTemplate(isolate, BindMethod(setter)));
}

}  // namespace

DesktopNotificationObject::DesktopNotificationObject() : RegisteredScriptObject(&kScriptClass) {}

DesktopNotificationObject* DesktopNotificationObject::Create(ArgumentCursor* cursor) {
  auto* object = new DesktopNotificationObject;
  object->ReadOptions(cursor);
  object->AttachWrapper(cursor->isolate(), cursor->info().This());
  return object;
}

DesktopNotificationObject::~DesktopNotificationObject() {
  if (DesktopNotification* presentation = presentation_.get()) presentation->set_sink(nullptr);
  weak_links_.Invalidate();
}

void DesktopNotificationObject::ReadOptions(ArgumentCursor* cursor) {
  if (!cursor->HasNext()) return;
  v8::Local<v8::Value> first = cursor->PeekNext();
  if (!first->IsObject() || first->IsFunction()) return;
  cursor->Advance();
  v8::Isolate* isolate = cursor->isolate();
  ScriptDictionary options(isolate, first.As<v8::Object>());
  options.GetWideString("title", &title_);
  options.GetWideString("caption", &caption_);
  options.GetWideString("body", &body_);
  AppImage::Wrapped image;
  if (GetImageOption(options, "icon", &image) && image.second != nullptr) {
    image_given_ = true;
    icon_ = image.second->image().GetBitmap();
    options.GetWideString("icon", &icon_path_);
  }
  options.GetBoolean("silent", &silent_);
  options.GetWideString("inputHint", &input_hint_);
  options.GetBoolean("acceptsInput", &accepts_input_);
  v8::Local<v8::Value> actions;
  if (options.GetValue("actions", &actions)) {
    ReadNotificationActionList(isolate, actions, &actions_);
  }
  options.GetWideString("tone", &tone_);
}

bool DesktopNotificationObject::ReadNotificationActionList(v8::Isolate* isolate,
                                                           v8::Local<v8::Value> value,
                                                           std::vector<NotificationAction>* out) {
  if (value.IsEmpty() || !value->IsArray()) return false;
  v8::Local<v8::Array> array = value.As<v8::Array>();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  std::vector<NotificationAction> list;
  for (uint32_t i = 0; i < array->Length(); ++i) {
    v8::Local<v8::Value> element;
    NotificationAction action;
    if (!array->Get(context, i).ToLocal(&element) ||
        !ReadNotificationAction(isolate, element, &action)) {
      return false;
    }
    list.push_back(std::move(action));
  }
  *out = std::move(list);
  return true;
}

void DesktopNotificationObject::Present() {
  Close();
  NotificationHost* host = CurrentNotificationHost();
  if (host == nullptr) return;
  presentation_ = host->CreateNotification(this);
  DesktopNotification* presentation = presentation_.get();
  if (presentation == nullptr) return;
  NotificationPresentationRecord record;
  record.title = title_;
  record.caption = caption_;
  record.body = body_;
  record.icon = icon_;
  record.silent = silent_;
  record.accepts_input = accepts_input_;
  record.input_hint = input_hint_;
  record.actions = actions_;
  record.tone = tone_;
  presentation->Show(record);
}

void DesktopNotificationObject::Close() {
  // The presentation may outlive this link (a hidden toast stays with its host until the system
  // lets it go): it must not keep reporting to this object, which can be gone by then.
  if (DesktopNotification* presentation = presentation_.get()) {
    presentation->Close();
    if (DesktopNotification* still_there = presentation_.get()) still_there->set_sink(nullptr);
  }
  presentation_ = base::WeakLink<DesktopNotification>();
}

v8::Local<v8::Value> DesktopNotificationObject::GetActions(v8::Isolate* isolate) {
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(actions_.size()));
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  for (size_t i = 0; i < actions_.size(); ++i) {
    array->Set(context, static_cast<uint32_t>(i), NotificationActionToScript(isolate, actions_[i]))
        .Check();
  }
  return array;
}

void DesktopNotificationObject::SetActions(ArgumentCursor* cursor) {
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
    cursor->ThrowError();
    return;
  }
  if (!ReadNotificationActionList(cursor->isolate(), cursor->PeekNext(), &actions_)) {
    cursor->ThrowError();
    return;
  }
  cursor->Advance();
}

void DesktopNotificationObject::Clicked() { PostEvent("click"); }

void DesktopNotificationObject::Closed() { PostEvent("close"); }

void DesktopNotificationObject::PostEvent(const char* name) {
  // Reports may come from inside a window procedure: scripts hear them in a task of their own.
  if (!base::HasCurrentTaskRunner()) return;
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce(&DesktopNotificationObject::EmitIfAlive, weak_links_.GetWeakLink(), name));
}

void DesktopNotificationObject::EmitIfAlive(base::WeakLink<DesktopNotificationObject> object,
                                            const char* name) {
  if (DesktopNotificationObject* target = object.get()) EmitEvent(target, name);
}

v8::Local<v8::FunctionTemplate> DesktopNotificationObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kDesktopNotificationClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl =
        v8::FunctionTemplate::New(isolate, &ConstructDesktopNotification);
    tmpl->SetClassName(MakeScriptString(isolate, kClassName));
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
    InstallCommonTemplateMembers(isolate, prototype);
    using Self = DesktopNotificationObject;
    InstallBoundMethod(isolate, prototype, "present", &Self::Present);
    InstallBoundMethod(isolate, prototype, "close", &Self::Close);
    InstallAccessor(isolate, prototype, "title", &Self::title, &Self::SetTitle);
    InstallAccessor(isolate, prototype, "caption", &Self::caption, &Self::SetCaption);
    InstallAccessor(isolate, prototype, "body", &Self::body, &Self::SetBody);
    InstallAccessor(isolate, prototype, "silent", &Self::silent, &Self::SetSilent);
    InstallAccessor(isolate, prototype, "inputHint", &Self::input_hint, &Self::SetInputHint);
    InstallAccessor(isolate, prototype, "acceptsInput", &Self::accepts_input,
                    &Self::SetAcceptsInput);
    InstallAccessor(isolate, prototype, "actions", &Self::GetActions, &Self::SetActions);
    InstallAccessor(isolate, prototype, "tone", &Self::tone, &Self::SetTone);
    return tmpl;
  });
}

void DesktopNotificationObject::RegisterModule() {
  RegisterBuiltinModule(&kDesktopNotificationModule);
}

void DesktopNotificationObject::InstallModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                                              v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> function;
  if (GetClassTemplate(isolate)->GetFunction(context).ToLocal(&function)) {
    exports->Set(context, MakeScriptString(isolate, kClassName), function).Check();
  }
  v8::Local<v8::Function> available;
  if (v8::Function::New(context, &IsAvailable).ToLocal(&available)) {
    exports->Set(context, MakeScriptString(isolate, "isAvailable"), available).Check();
  }
}

}  // namespace app
