#include "app/api/modules/notification_area_icon_module.h"

#include <v8-function-callback.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include <cstring>
#include <utility>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/geometry_conversion.h"
#include "app/api/binding/native_object_construction.h"
#include "app/api/binding/one_shot_function.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/image/app_image.h"
#include "app/api/image/image_callbacks.h"
#include "app/api/image/image_loading.h"
#include "app/api/menu/menu_object.h"
#include "app/host/application_object.h"
#include "app/services/notifications/notification_area_icon_host.h"
#include "base/callback/bind.h"
#include "base/tasks/task_runner.h"
#include "base/tasks/task_runner_handle.h"
#include "win/desktop/non_client_metrics.h"
#include "win/desktop/system_metrics.h"

namespace app {

const ScriptClassTag StatusAreaIconObject::kScriptClass = {"StatusAreaIconObject", nullptr};

namespace {

const char kStatusAreaIconClassKey = 0;

const BuiltinModuleRecord kStatusAreaIconModule = {StatusAreaIconObject::kModuleName,
                                                   &StatusAreaIconObject::InstallModule};

// The small-icon size, read at each use: it follows the system's metrics.
int32_t SmallIconSize() { return win::GetSystemMetrics(win::kSmCxSmIcon); }

// Moves past the next argument when `accept` takes it; otherwise throws the argument error (the
// too-few one when none is left) and answers false.
template <typename Accept>
bool ReadNext(ArgumentCursor* cursor, Accept accept) {
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
    cursor->ThrowError();
    return false;
  }
  if (!accept(cursor->PeekNext())) {
    cursor->ThrowError();
    return false;
  }
  cursor->Advance();
  return true;
}

// The next argument as an image, through ConvertImageArgument.
bool ReadImageArgument(ArgumentCursor* cursor, AppImage** image) {
  return ReadNext(cursor, [&](v8::Local<v8::Value> value) {
    AppImage::Wrapped wrapped;
    if (!ConvertImageArgument(cursor->isolate(), value, &wrapped) || wrapped.second == nullptr) {
      return false;
    }
    *image = wrapped.second;
    return true;
  });
}

void DeleteIconIfAlive(base::WeakLink<NotificationAreaIcon> icon) { delete icon.get(); }

GeometryRect ToGeometry(const runtime_base::UiRect& rect) {
  return {rect.x, rect.y, rect.width, rect.height};
}

bool SameWord(const std::string& text, const char* word) {
  return text.size() == std::strlen(word) && text.compare(word) == 0;
}

// The constructor's steps before the object is made: the image, then the ready flag.
ScriptExposedObject* CreateStatusAreaIcon(ArgumentCursor* cursor) {
  AppImage* image = nullptr;
  if (!ReadImageArgument(cursor, &image)) return nullptr;
  ApplicationObject* application = ApplicationObject::Current();
  if (application == nullptr || !application->launched()) {
    ThrowErrorKindB(cursor->isolate(), StatusAreaIconObject::kNotReadyMessage);
    return nullptr;
  }
  return StatusAreaIconObject::Create(cursor->isolate(), cursor->info().This(),
                                      image->GetIcon(SmallIconSize()));
}

void ConstructStatusAreaIcon(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ArgumentCursor cursor(info);
  ConstructNativeObject(&CreateStatusAreaIcon, &cursor);
}

}  // namespace

StatusAreaIconObject::StatusAreaIconObject() : RegisteredScriptObject(&kScriptClass) {}

StatusAreaIconObject* StatusAreaIconObject::Create(v8::Isolate* isolate,
                                                   v8::Local<v8::Object> wrapper, win::HICON icon) {
  auto* object = new StatusAreaIconObject;
  object->icon_ = NotificationAreaIconHost::Get().CreateIcon();
  object->icon_link_ = object->icon_->GetWeakLink();
  object->icon_->SetIcon(icon);
  object->icon_->observers().Add(object);
  object->AttachWrapper(isolate, wrapper);
  return object;
}

StatusAreaIconObject::~StatusAreaIconObject() {
  menu_.Reset();
  if (icon_link_.get() == nullptr) {
    // The host deleted the icon already (its own teardown at exit).
    (void)icon_.release();
    return;
  }
  // Nothing the icon raises from now on may reach this object, and its menu may be collected.
  icon_->observers().Remove(this);
  icon_->SetMenu(nullptr);
  // The shell's entry goes in a later task, never inside this destructor. The task reaches the
  // icon through its link: a task dropped unrun leaves the icon to the host, which deletes what
  // is left at exit, and a host gone first leaves the task nothing to delete.
  if (base::HasCurrentTaskRunner() &&
      base::GetCurrentTaskRunner()->PostTask(KILN_FROM_HERE,
                                             base::BindOnce(&DeleteIconIfAlive, icon_link_))) {
    (void)icon_.release();
    return;
  }
  icon_.reset();
}

bool StatusAreaIconObject::ParseIndicatorMode(v8::Local<v8::Value> value, int32_t* mode) {
  if (value.IsEmpty()) return false;
  if (value->IsString()) {
    std::string word;
    if (!ScriptValueToUtf8String(value, &word)) return false;
    if (SameWord(word, kPassiveMode)) {
      *mode = 0;
    } else if (SameWord(word, kAttentionMode)) {
      *mode = 2;
    } else if (SameWord(word, kActiveMode)) {
      *mode = 1;
    } else {
      return false;
    }
    return true;
  }
  if (!value->IsBoolean()) return false;
  *mode = value->IsTrue() ? 2 : 1;
  return true;
}

void StatusAreaIconObject::SetIcon(ArgumentCursor* cursor) {
  AppImage* image = nullptr;
  if (!ReadImageArgument(cursor, &image)) return;
  icon_->SetIcon(image->GetIcon(SmallIconSize()));
}

void StatusAreaIconObject::SetAlternateIcon(ArgumentCursor* cursor) {
  AppImage* image = nullptr;
  if (!ReadImageArgument(cursor, &image)) return;
  icon_->SetAlternateIcon(image->GetIcon(SmallIconSize()));
}

void StatusAreaIconObject::SetHoverText(const std::string& text) { icon_->SetHoverText(text); }

void StatusAreaIconObject::SetTitleText(const std::string& text) { icon_->SetTitleText(text); }

void StatusAreaIconObject::SetIndicatorMode(ArgumentCursor* cursor) {
  int32_t mode = 0;
  if (!ReadNext(cursor,
                [&](v8::Local<v8::Value> value) { return ParseIndicatorMode(value, &mode); })) {
    return;
  }
  icon_->SetIndicatorMode(mode);
}

void StatusAreaIconObject::ShowBalloon(ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  v8::Local<v8::Object> object;
  if (!ReadNext(cursor, [&](v8::Local<v8::Value> value) {
        if (!value->IsObject() || value->IsFunction()) return false;
        object = value.As<v8::Object>();
        return true;
      })) {
    return;
  }
  ScriptDictionary options(isolate, object);
  // A missing icon, or one that is no image, is no error: the balloon then shows none.
  AppImage::Wrapped image;
  const bool has_image = GetImageOption(options, "icon", &image) && image.second != nullptr;
  std::u16string title;
  std::u16string content;
  if (!options.GetWideString("title", &title) || !options.GetWideString("content", &content)) {
    ThrowErrorKindB(isolate, kBalloonTextsMessage);
    return;
  }
  icon_->ShowBalloon(has_image ? image.second->GetIcon(SmallIconSize()) : nullptr, title, content);
}

void StatusAreaIconObject::ShowMenu(ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  runtime_base::MenuItemsModel* model = nullptr;
  if (cursor->HasNext()) {
    v8::Local<v8::Value> first = cursor->PeekNext();
    if (first->IsNullOrUndefined()) {
      cursor->Advance();
    } else if (MenuObject* menu = UnwrapScriptObject<MenuObject>(isolate, first)) {
      model = menu->model();
      cursor->Advance();
    }
  }
  GeometryPoint position;
  if (cursor->HasNext() && ScriptObjectToPoint(isolate, cursor->PeekNext(), &position)) {
    cursor->Advance();
  } else {
    position = {};
  }
  icon_->ShowMenu({position.x, position.y}, model);
}

void StatusAreaIconObject::SetMenu(ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  // Null and undefined drop the menu; anything but a menu object is refused.
  MenuObject* menu = nullptr;
  v8::Local<v8::Value> given;
  if (!ReadNext(cursor, [&](v8::Local<v8::Value> value) {
        given = value;
        menu = UnwrapScriptObject<MenuObject>(isolate, value);
        return menu != nullptr || value->IsNullOrUndefined();
      })) {
    return;
  }
  menu_.Reset();
  if (menu != nullptr) menu_.Reset(isolate, given.As<v8::Object>());
  icon_->SetMenu(menu != nullptr ? menu->model() : nullptr);
}

v8::Local<v8::Value> StatusAreaIconObject::GetBounds(v8::Isolate* isolate) {
  return RectToScriptObject(isolate, ToGeometry(icon_->GetScreenBounds()));
}

template <typename... Payload>
void StatusAreaIconObject::EmitClick(const char* name, int32_t flags, const Payload&... payload) {
  WithWrapperScope(this, [&](v8::Isolate* isolate) {
    v8::Local<v8::Object> event = CreateEventObjectWithPrototype(
        isolate, GetWrapper(), EventFlagsToModifiers(isolate, static_cast<uint32_t>(flags)));
    return EmitEventObject(this, name, event, payload(isolate)...);
  });
}

void StatusAreaIconObject::OnIconClicked(const runtime_base::UiRect& bounds,
                                         const runtime_base::UiPoint& cursor, int32_t flags) {
  EmitClick(
      "click", flags,
      [&](v8::Isolate* isolate) { return RectToScriptObject(isolate, ToGeometry(bounds)); },
      [&](v8::Isolate* isolate) {
        return PointToScriptObject(isolate, GeometryPoint{cursor.x, cursor.y});
      });
}

void StatusAreaIconObject::OnIconDoubleClicked(const runtime_base::UiRect& bounds, int32_t flags) {
  EmitClick("dblclick", flags,
            [&](v8::Isolate* isolate) { return RectToScriptObject(isolate, ToGeometry(bounds)); });
}

void StatusAreaIconObject::OnBalloonShown() { EmitEvent(this, "balloonshow"); }

void StatusAreaIconObject::OnBalloonClicked() { EmitEvent(this, "balloonuserclick"); }

void StatusAreaIconObject::OnBalloonClosed() { EmitEvent(this, "balloontimeout"); }

void StatusAreaIconObject::OnIconRightClicked(const runtime_base::UiRect& bounds, int32_t flags) {
  EmitClick("contextmenu", flags,
            [&](v8::Isolate* isolate) { return RectToScriptObject(isolate, ToGeometry(bounds)); });
}

v8::Local<v8::FunctionTemplate> StatusAreaIconObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kStatusAreaIconClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl =
        v8::FunctionTemplate::New(isolate, &ConstructStatusAreaIcon);
    tmpl->SetClassName(MakeScriptString(isolate, kClassName));
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
    InstallCommonTemplateMembers(isolate, prototype);
    InstallBoundMethod(isolate, prototype, "setIcon", &StatusAreaIconObject::SetIcon);
    InstallBoundMethod(isolate, prototype, "setAlternateIcon",
                       &StatusAreaIconObject::SetAlternateIcon);
    InstallBoundMethod(isolate, prototype, "setHoverText", &StatusAreaIconObject::SetHoverText);
    InstallBoundMethod(isolate, prototype, "setTitleText", &StatusAreaIconObject::SetTitleText);
    InstallBoundMethod(isolate, prototype, "setIndicatorMode",
                       &StatusAreaIconObject::SetIndicatorMode);
    InstallBoundMethod(isolate, prototype, "showBalloon", &StatusAreaIconObject::ShowBalloon);
    InstallBoundMethod(isolate, prototype, "showMenu", &StatusAreaIconObject::ShowMenu);
    InstallBoundMethod(isolate, prototype, "setMenu", &StatusAreaIconObject::SetMenu);
    InstallBoundMethod(isolate, prototype, "getBounds", &StatusAreaIconObject::GetBounds);
    return tmpl;
  });
}

void StatusAreaIconObject::RegisterModule() { RegisterBuiltinModule(&kStatusAreaIconModule); }

void StatusAreaIconObject::InstallModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                                         v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> function;
  if (GetClassTemplate(isolate)->GetFunction(context).ToLocal(&function)) {
    exports->Set(context, MakeScriptString(isolate, kClassName), function).Check();
  }
}

}  // namespace app
