#include "app/api/menu/menu_object.h"

#include <utility>

#include <v8-exception.h>
#include <v8-function-callback.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include "app/api/binding/accelerator_conversion.h"
#include "app/api/binding/argument_conversion.h"
#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/native_object_construction.h"
#include "app/api/binding/one_shot_function.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_dictionary.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/image/image_loading.h"
#include "base/process/logging.h"
#include "base/text/format_string.h"
#include "win/desktop/monitors.h"

namespace app {

const ScriptClassTag MenuObject::kScriptClass = {"MenuObject", nullptr};

namespace {

const char kMenuClassKey = 0;

const BuiltinModuleRecord kMenuModule = {MenuObject::kModuleName, &MenuObject::InstallMenuModule};

int32_t g_modal_loop_depth = 0;

constexpr int32_t kModifierFlags[4] = {2, 4, 8, 16};

// The modifiers object of an execute call: one boolean per modifier flag.
v8::Local<v8::Object> EventFlagsToModifiers(v8::Isolate* isolate, v8::Local<v8::Context> context,
                                            int32_t event_flags) {
  v8::Local<v8::Object> modifiers = v8::Object::New(isolate);
  for (int i = 0; i < 4; ++i) {
    modifiers
        ->Set(context, MakeScriptString(isolate, MenuObject::kModifierNames[i]),
              v8::Boolean::New(isolate, (event_flags & kModifierFlags[i]) != 0))
        .Check();
  }
  return modifiers;
}

// Where the `delegate` accessor keeps its value on the receiver.
v8::Local<v8::Private> DelegateKey(v8::Isolate* isolate) {
  return v8::Private::ForApi(isolate, MakeScriptString(isolate, "kiln::Menu#delegate"));
}

void GetDelegate(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Value> value;
  if (info.This()->GetPrivate(isolate->GetCurrentContext(), DelegateKey(isolate)).ToLocal(&value)) {
    info.GetReturnValue().Set(value);
  }
}

// Tells the script that the delegate it set is not used: process.emitWarning(text) where the
// context has the runtime's process object, the log otherwise.
void WarnOfLateDelegate(v8::Isolate* isolate, v8::Local<v8::Context> context) {
  v8::TryCatch try_catch(isolate);
  v8::Local<v8::Value> process;
  v8::Local<v8::Value> emit;
  if (context->Global()->Get(context, MakeScriptString(isolate, "process")).ToLocal(&process) &&
      process->IsObject() &&
      process.As<v8::Object>()
          ->Get(context, MakeScriptString(isolate, "emitWarning"))
          .ToLocal(&emit) &&
      emit->IsFunction()) {
    v8::Local<v8::Value> text = MakeScriptString(isolate, MenuObject::kLateDelegateWarning);
    if (!emit.As<v8::Function>()->Call(context, process, 1, &text).IsEmpty()) return;
  }
  KILN_LOG(base::kLogWarning) << MenuObject::kLateDelegateWarning;
}

void SetDelegate(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (info.This()->SetPrivate(context, DelegateKey(isolate), info[0]).IsNothing()) return;
  MenuObject* menu = UnwrapScriptObject<MenuObject>(isolate, info.This());
  if (menu != nullptr && menu->delegate_read()) WarnOfLateDelegate(isolate, context);
}

void ThrowIndexOutOfRange(ArgumentCursor* cursor, int32_t index) {
  cursor->ThrowMessage(base::FormatString("index %d names no place in the menu", index));
}

}  // namespace

// The class's members; each runs after its arguments converted, with the receiver's menu.
class MenuMembers {
 public:
  static void InsertItem(MenuObject* menu, int32_t index, int32_t command_id,
                         const std::u16string& label, ArgumentCursor* cursor) {
    if (!menu->model_->InsertItemAt(index, command_id, label)) ThrowIndexOutOfRange(cursor, index);
  }
  static void InsertCheckItem(MenuObject* menu, int32_t index, int32_t command_id,
                              const std::u16string& label, ArgumentCursor* cursor) {
    if (!menu->model_->InsertCheckItemAt(index, command_id, label)) {
      ThrowIndexOutOfRange(cursor, index);
    }
  }
  static void InsertRadioItem(MenuObject* menu, int32_t index, int32_t command_id,
                              const std::u16string& label, int32_t group_id,
                              ArgumentCursor* cursor) {
    if (!menu->model_->InsertRadioItemAt(index, command_id, label, group_id)) {
      ThrowIndexOutOfRange(cursor, index);
    }
  }
  static void InsertSeparator(MenuObject* menu, int32_t index, ArgumentCursor* cursor) {
    if (!menu->model_->InsertSeparatorAt(index, 0)) ThrowIndexOutOfRange(cursor, index);
  }
  static void InsertSubmenu(MenuObject* menu, int32_t index, int32_t command_id,
                            const std::u16string& label, MenuObject* submenu,
                            ArgumentCursor* cursor) {
    // A menu inside its own submenus would make the tree a cycle, which no walk of it ends.
    if (submenu->model_->Contains(menu->model_.get())) {
      cursor->ThrowMessage("a menu cannot be a submenu of itself or of its own submenus");
      return;
    }
    if (!menu->model_->IsValidIndex(index) && index != menu->model_->GetItemCount()) {
      ThrowIndexOutOfRange(cursor, index);
      return;
    }
    submenu->parent_ = menu->weak_links_.GetWeakLink();
    menu->HoldSubmenu(submenu);
    menu->model_->InsertSubmenuAt(index, command_id, label, submenu->model_.get());
  }
  static void SetIcon(MenuObject* menu, int32_t index, ArgumentCursor* cursor) {
    runtime_base::ImageValue icon;
    if (!ConvertImageValueParameter(cursor, 0, &icon)) return;
    if (!menu->model_->SetIconAt(index, icon)) ThrowIndexOutOfRange(cursor, index);
  }
  static void SetSublabel(MenuObject* menu, int32_t index, const std::u16string& sublabel,
                          ArgumentCursor* cursor) {
    if (!menu->model_->SetSublabelAt(index, sublabel)) ThrowIndexOutOfRange(cursor, index);
  }
  static void SetRole(MenuObject* menu, int32_t index, const std::u16string& role,
                      ArgumentCursor* cursor) {
    if (!menu->model_->IsValidIndex(index)) {
      ThrowIndexOutOfRange(cursor, index);
      return;
    }
    menu->model_->SetRoleForCommandId(menu->model_->GetCommandIdAt(index), role);
  }
  static void Clear(MenuObject* menu) {
    menu->model_->Clear();
    menu->ReleaseSubmenus();
  }
  static int32_t GetIndexOfCommandId(MenuObject* menu, int32_t command_id) {
    return menu->model_->GetIndexOfCommandId(command_id);
  }
  static int32_t GetItemCount(MenuObject* menu) { return menu->model_->GetItemCount(); }
  static int32_t GetCommandIdAt(MenuObject* menu, int32_t index) {
    return menu->model_->GetCommandIdAt(index);
  }
  static std::u16string GetLabelAt(MenuObject* menu, int32_t index) {
    return menu->model_->GetLabelAt(index);
  }
  static std::u16string GetSublabelAt(MenuObject* menu, int32_t index) {
    return menu->model_->GetSublabelAt(index);
  }
  static bool IsItemCheckedAt(MenuObject* menu, int32_t index) {
    return menu->model_->IsItemCheckedAt(index);
  }
  static bool IsEnabledAt(MenuObject* menu, int32_t index) {
    return menu->model_->IsEnabledAt(index);
  }
  static bool IsVisibleAt(MenuObject* menu, int32_t index) {
    return menu->model_->IsVisibleAt(index);
  }
  static void Popup(MenuObject* menu, ArgumentCursor* cursor) {
    MenuPopupWindow* window = nullptr;
    if (!cursor->HasNext()) {
      cursor->SetInsufficient();
    } else {
      window = ResolveMenuPopupWindow(cursor->isolate(), cursor->PeekNext());
    }
    if (window == nullptr) {
      cursor->ThrowError();
      return;
    }
    cursor->Advance();
    int32_t x = 0, y = 0, item_position = 0;
    bool asynchronous = false;
    if (!NextArgument(cursor, &x) || !NextArgument(cursor, &y) ||
        !NextArgument(cursor, &item_position) || !NextArgument(cursor, &asynchronous)) {
      return;
    }
    menu->PopupAt(window, x, y, item_position, asynchronous);
  }
  static void ClosePopup(MenuObject* menu, int32_t window_id) { menu->ClosePopupAt(window_id); }

 private:
  template <typename T>
  static bool NextArgument(ArgumentCursor* cursor, T* out) {
    if (!cursor->HasNext()) {
      cursor->SetInsufficient();
    } else if (ParameterFromValue(cursor->isolate(), cursor->PeekNext(), out)) {
      cursor->Advance();
      return true;
    }
    cursor->ThrowError();
    return false;
  }
};

namespace {

// The class's call handler: only `new` makes a menu; the arguments are not read.
void ConstructMenu(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ArgumentCursor cursor(info);
  ConstructNativeObject(&CreateMenuObject, &cursor);
}

template <typename Function>
void InstallMember(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype, const char* name,
                   Function function) {
  prototype->Set(
      v8::String::NewFromUtf8(isolate, name, v8::NewStringType::kInternalized).ToLocalChecked(),
      CreateMemberTemplate(isolate, base::BindRepeating(function)));
}

void InstallMenuClassMembers(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> tmpl) {
  tmpl->SetClassName(MakeScriptString(isolate, MenuObject::kClassName));
  v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
  InstallCommonTemplateMembers(isolate, prototype);
  prototype->SetAccessorProperty(MakeScriptString(isolate, MenuObject::kDelegateProperty),
                                 v8::FunctionTemplate::New(isolate, &GetDelegate),
                                 v8::FunctionTemplate::New(isolate, &SetDelegate), v8::DontEnum);
  InstallMember(isolate, prototype, "insertItem", &MenuMembers::InsertItem);
  InstallMember(isolate, prototype, "insertCheckItem", &MenuMembers::InsertCheckItem);
  InstallMember(isolate, prototype, "insertRadioItem", &MenuMembers::InsertRadioItem);
  InstallMember(isolate, prototype, "insertSeparator", &MenuMembers::InsertSeparator);
  InstallMember(isolate, prototype, "insertSubMenu", &MenuMembers::InsertSubmenu);
  InstallMember(isolate, prototype, "setIcon", &MenuMembers::SetIcon);
  InstallMember(isolate, prototype, "setSublabel", &MenuMembers::SetSublabel);
  InstallMember(isolate, prototype, "setRole", &MenuMembers::SetRole);
  InstallMember(isolate, prototype, "clear", &MenuMembers::Clear);
  InstallMember(isolate, prototype, "getIndexOfCommandId", &MenuMembers::GetIndexOfCommandId);
  InstallMember(isolate, prototype, "getItemCount", &MenuMembers::GetItemCount);
  InstallMember(isolate, prototype, "getCommandIdAt", &MenuMembers::GetCommandIdAt);
  InstallMember(isolate, prototype, "getLabelAt", &MenuMembers::GetLabelAt);
  InstallMember(isolate, prototype, "getSublabelAt", &MenuMembers::GetSublabelAt);
  InstallMember(isolate, prototype, "isItemCheckedAt", &MenuMembers::IsItemCheckedAt);
  InstallMember(isolate, prototype, "isEnabledAt", &MenuMembers::IsEnabledAt);
  InstallMember(isolate, prototype, "isVisibleAt", &MenuMembers::IsVisibleAt);
  InstallMember(isolate, prototype, "popupAt", &MenuMembers::Popup);
  InstallMember(isolate, prototype, "closePopupAt", &MenuMembers::ClosePopup);
}

}  // namespace

MenuObject* MenuObject::CreateForWrapper(v8::Isolate* isolate, v8::Local<v8::Object> wrapper) {
  auto* menu = new MenuObject;
  menu->AttachWrapper(isolate, wrapper);
  return menu;
}

ScriptExposedObject* CreateMenuObject(ArgumentCursor* cursor) {
  return MenuObject::CreateForWrapper(cursor->isolate(), cursor->info().This());
}

MenuObject::MenuObject()
    : RegisteredScriptObject(&kScriptClass),
      model_(std::make_unique<MenuModel>(static_cast<runtime_base::MenuItemsDelegate*>(this))) {}

MenuObject::~MenuObject() {
  weak_links_.Invalidate();
  runners_.clear();
  will_show_.Reset();
  execute_.Reset();
  accelerator_.Reset();
  visible_.Reset();
  enabled_.Reset();
  checked_.Reset();
  model_.reset();
  ReleaseSubmenus();
}

int32_t MenuObject::ModalLoopDepth() { return g_modal_loop_depth; }

void MenuObject::OnWrapperAttached(v8::Isolate* isolate) { ReadDelegateCallbacks(isolate); }

void MenuObject::ReadDelegateCallbacks(v8::Isolate* isolate) {
  delegate_read_ = true;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> wrapper = GetWrapper();
  if (wrapper.IsEmpty() || isolate->GetCurrentContext().IsEmpty()) return;
  v8::Local<v8::Value> delegate;
  if (!ScriptDictionary(isolate, wrapper).GetValue(kDelegateProperty, &delegate) ||
      !delegate->IsObject() || delegate->IsFunction()) {
    return;
  }
  // Each property that holds a function replaces its answer; anything else leaves it as it was.
  const ScriptDictionary functions(isolate, delegate.As<v8::Object>());
  v8::Local<v8::Value> value;
  const char* const query_names[3] = {kCheckedProperty, kEnabledProperty, kVisibleProperty};
  BooleanQueryCallback* const query_slots[3] = {&checked_, &enabled_, &visible_};
  for (int i = 0; i < 3; ++i) {
    if (functions.GetValue(query_names[i], &value)) {
      ScriptFunctionToBooleanQuery(isolate, value, query_slots[i]);
    }
  }
  if (functions.GetValue(kAcceleratorProperty, &value)) {
    ScriptFunctionToAcceleratorCallback(isolate, value, &accelerator_);
  }
  if (functions.GetValue(kExecuteProperty, &value)) {
    ScriptFunctionToExecuteCallback(isolate, value, &execute_);
  }
  if (functions.GetValue(kWillShowProperty, &value)) {
    ScriptFunctionToWillShowCallback(isolate, value, &will_show_);
  }
}

void MenuObject::HoldSubmenu(MenuObject* submenu) {
  v8::Isolate* isolate = submenu->isolate();
  v8::HandleScope scope(isolate);
  v8::Local<v8::Object> wrapper = submenu->GetWrapper();
  if (!wrapper.IsEmpty()) held_submenus_.emplace_back(isolate, wrapper);
}

void MenuObject::ReleaseSubmenus() {
  for (v8::Global<v8::Object>& held : held_submenus_) held.Reset();
  held_submenus_.clear();
}

runtime_base::MenuRunner* MenuObject::GetRunnerForWindow(int32_t window_id) const {
  auto found = runners_.find(window_id);
  return found == runners_.end() ? nullptr : found->second.get();
}

// Each answer runs a copy of its callback: the script may destroy this menu while it runs.
bool MenuObject::IsCommandChecked(int32_t command_id) {
  BooleanQueryCallback query = checked_;
  return query ? query.Run(command_id) : false;
}

bool MenuObject::IsCommandEnabled(int32_t command_id) {
  BooleanQueryCallback query = enabled_;
  return query ? query.Run(command_id) : false;
}

bool MenuObject::IsCommandVisible(int32_t command_id) {
  BooleanQueryCallback query = visible_;
  return query ? query.Run(command_id) : false;
}

bool MenuObject::GetCommandAcceleratorWithFlag(int32_t command_id, bool for_table,
                                               runtime_base::KeyboardAccelerator* out) {
  AcceleratorQueryCallback query = accelerator_;
  v8::Isolate* isolate = this->isolate();
  if (!query || isolate == nullptr) return false;
  v8::HandleScope scope(isolate);
  return ScriptValueToAccelerator(query.Run(command_id, for_table), out);
}

bool MenuObject::GetCommandAccelerator(int32_t command_id, runtime_base::KeyboardAccelerator* out) {
  return GetCommandAcceleratorWithFlag(command_id, false, out);
}

void MenuObject::ExecuteCommand(int32_t command_id, int32_t event_flags) {
  if (!execute_ || isolate() == nullptr) return;
  v8::Isolate* isolate = this->isolate();
  v8::HandleScope scope(isolate);
  // The modifiers object belongs to the menu's own context, which a posted popup answer has not
  // entered.
  v8::Local<v8::Object> wrapper = GetWrapper();
  v8::Local<v8::Context> context;
  if (wrapper.IsEmpty() || !wrapper->GetCreationContext().ToLocal(&context)) return;
  v8::Context::Scope context_scope(context);
  ExecuteCommandCallback execute = execute_;
  execute.Run(EventFlagsToModifiers(isolate, context, event_flags), command_id);
}

void MenuObject::MenuWillShow() {
  if (!will_show_) return;
  NoArgumentScriptCallback will_show = will_show_;
  will_show.Run();
}

void MenuObject::PopupAt(MenuPopupWindow* window, int32_t x, int32_t y, int32_t,
                         bool asynchronous) {
  win::HWND handle = window->GetMenuHostHandle();
  if (handle == nullptr) return;
  win::POINT point = {};
  if (x == -1 || y == -1) {
    win::GetCursorPos(&point);
  } else {
    const win::POINT origin = window->GetMenuOrigin();
    point = win::POINT{origin.x + x, origin.y + y};
  }
  const int32_t window_id = window->GetMenuWindowId();
  ++g_modal_loop_depth;
  auto runner = std::make_unique<runtime_base::MenuRunner>(
      model_.get(), asynchronous ? kAsynchronousRunFlags : kSynchronousRunFlags,
      base::BindRepeating(&MenuObject::ClosePopupAt, weak_links_.GetWeakLink(), window_id));
  runtime_base::MenuRunner* run = runner.get();
  // An earlier runner of the window goes here, replaced.
  runners_[window_id] = std::move(runner);
  // The run may end with this menu gone (a command that destroys it): nothing of it is touched
  // afterwards.
  run->RunMenuAt(handle, nullptr, win::RECT{point.x, point.y, point.x, point.y}, 0, 1);
  --g_modal_loop_depth;
}

void MenuObject::ClosePopupAt(int32_t window_id) { runners_.erase(window_id); }

v8::Local<v8::FunctionTemplate> MenuObject::CreateMenuClassTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kMenuClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate, &ConstructMenu);
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    InstallMenuClassMembers(isolate, tmpl);
    return tmpl;
  });
}

void MenuObject::RegisterMenuModule() { RegisterBuiltinModule(&kMenuModule); }

void MenuObject::InstallMenuModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                                   v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> function;
  if (CreateMenuClassTemplate(isolate)->GetFunction(context).ToLocal(&function)) {
    exports->Set(context, MakeScriptString(isolate, kClassName), function).Check();
  }
}

}  // namespace app
