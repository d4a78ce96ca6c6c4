#include "app/api/window/script_window_object.h"

#include <utility>
#include <vector>

#include <v8-container.h>
#include <v8-function-callback.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/geometry_conversion.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/registered_index.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/value_conversion.h"
#include "app/api/image/app_image.h"
#include "app/api/image/image_loading.h"
#include "app/api/page/page_preference_record.h"
#include "app/api/page/page_view_object.h"
#include "app/host/window_options.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner_handle.h"
#include "base/values/value_dictionary.h"
#include "win/non_client_metrics.h"
#include "win/system_metrics.h"

namespace app {

const ScriptClassTag ScriptWindowObject::kScriptClass = {"ScriptWindowObject", nullptr};

namespace {

const char kWindowClassKey = 0;

MenuPopupWindow* ResolveMenuWindow(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  return UnwrapScriptObject<ScriptWindowObject>(isolate, value);
}

// Instances the class makes by itself carry no native object: members refuse them.
// The nested page-view options of step one of construction: the script's own object when it
// gave one (changed in place), else a new one.
ScriptDictionary NestedPageOptions(v8::Isolate* isolate, const ScriptDictionary& options) {
  ScriptDictionary nested;
  if (options.GetDictionary(ScriptWindowObject::kPageOptionsOption, &nested)) return nested;
  return ScriptDictionary::Create(isolate);
}

// Empties the reused view's preference record and merges the nested options into it; a view
// whose contents carry no record (or options that do not convert) keep what they have.
void ReplacePreferences(v8::Isolate* isolate, PageViewObject* view,
                        const ScriptDictionary& nested) {
  base::ValueDictionary replacement;
  if (!ToValueDictionary(isolate, nested.GetHandle(), &replacement)) return;
  PagePreferenceRecord* record = FindPagePreferenceRecord(view->contents());
  if (record == nullptr) return;
  record->mutable_options()->ClearEntries();
  record->mutable_options()->DeepMerge(replacement);
}

}  // namespace

ScriptWindowObject::ScriptWindowObject() : RegisteredScriptObject(&kScriptClass) {}

ScriptWindowObject* ScriptWindowObject::Construct(v8::Isolate* isolate,
                                                  v8::Local<v8::Object> wrapper,
                                                  const ScriptDictionary& options) {
  ScriptDictionary nested = NestedPageOptions(isolate, options);

  // The window's look is the page's too.
  v8::Local<v8::Value> value;
  if (options.GetValue(window_options::kBackgroundShade, &value)) {
    nested.SetValue(window_options::kBackgroundShade, value);
  }
  if (options.GetValue(window_options::kTranslucent, &value)) {
    nested.SetValue(window_options::kTranslucent, value);
  }
  // A page rendered off the screen needs no window on it.
  bool offscreen = false;
  if (nested.GetBoolean(PageViewObject::kOffscreenOption, &offscreen) && offscreen) {
    ScriptDictionary(options).SetBoolean(window_options::kShow, false);
  }

  v8::Local<v8::Object> page_wrapper;
  PageViewObject* reused = nullptr;
  if (options.GetValue(kPageViewOption, &value)) {
    reused = UnwrapScriptObject<PageViewObject>(isolate, value);
  }
  if (reused != nullptr) {
    ReplacePreferences(isolate, reused, nested);
    page_wrapper = reused->GetWrapper();
  } else {
    page_wrapper = PageViewObject::CreatePageViewObject(isolate, nested).first;
  }
  if (page_wrapper.IsEmpty()) return nullptr;

  auto* object = new ScriptWindowObject;
  object->Init(isolate, wrapper, options, page_wrapper);
  return object;
}

void ScriptWindowObject::Init(v8::Isolate* isolate, v8::Local<v8::Object> wrapper,
                              const ScriptDictionary& options, v8::Local<v8::Object> page_wrapper) {
  page_view_handle_.Reset(isolate, page_wrapper);
  PageViewObject* view = UnwrapScriptObject<PageViewObject>(isolate, page_wrapper);
  ScriptDictionary(options).SetValue(kShownPageViewOption, page_wrapper);

  ScriptWindowObject* parent = nullptr;
  v8::Local<v8::Value> value;
  if (options.GetValue(kParentOption, &value)) {
    parent = UnwrapScriptObject<ScriptWindowObject>(isolate, value);
  }
  HostWindow* parent_window = nullptr;
  if (parent != nullptr) {
    parent_handle_.Reset(isolate, parent->GetWrapper());
    parent_ = parent->weak_links_.GetWeakLink();
    parent_window = parent->host_window();
  }

  PageHost* page_host = view != nullptr ? view->host() : nullptr;
  host_window_ = std::make_unique<HostWindow>(page_host != nullptr ? page_host->holder() : nullptr,
                                              options, parent_window);
  if (page_host != nullptr) page_host->SetHostWindow(host_window_.get());
  host_window_->set_offscreen(view != nullptr && view->mode() == kPageViewOffscreen);

  AppImage::Wrapped icon;
  if (options.GetValue(kIconOption, &value) && ConvertImageArgument(isolate, value, &icon)) {
    // The big icon is looked up first.
    win::HICON big = icon.second->GetIcon(win::GetSystemMetrics(win::kSmCxIcon));
    win::HICON small = icon.second->GetIcon(win::GetSystemMetrics(win::kSmCxSmIcon));
    host_window_->SetIcons(small, big);
  }

  ApplyWindowOptions(host_window_.get(), options);
  host_window_->AddObserver(this);
  AttachWrapper(isolate, wrapper);
  SetRegisteredIndex(id(), host_window_.get());
  if (parent != nullptr) parent->child_registry_.Add(id(), this);
}

ScriptWindowObject::~ScriptWindowObject() {
  if (host_window_ != nullptr) {
    // The wrapper went while the window was open: close it now, and let it go in a later task
    // (the notification that brought us here may still be walking its observers).
    if (!host_window_->IsClosed()) host_window_->CloseWithoutAsking();
    host_window_->RemoveObserver(this);
    // At the host's shutdown (or with no task runner left) no later task runs: the window goes
    // now.
    if (deleted_at_shutdown_ || !base::HasCurrentTaskRunner()) host_window_.reset();
  }
  if (host_window_ != nullptr) {
    base::GetCurrentTaskRunner()->PostTask(
        KILN_FROM_HERE, base::BindOnce([](std::unique_ptr<HostWindow> window) { window.reset(); },
                                       std::move(host_window_)));
  }
  RemoveFromParentRegistry();
  parent_handle_.Reset();
  page_view_handle_.Reset();
}

void ScriptWindowObject::DeleteForOwner() {
  deleted_at_shutdown_ = true;
  delete this;
}

v8::Local<v8::FunctionTemplate> ScriptWindowObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kWindowClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate, &MarkWithoutNative);
    tmpl->SetClassName(MakeScriptString(isolate, kClassName));
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
    InstallBoundMethod(isolate, prototype, "getId", &ScriptWindowObject::GetRegistryId);
    InstallBoundMethod(isolate, prototype, "close", &ScriptWindowObject::Close);
    InstallBoundMethod(isolate, prototype, "getPosition", &ScriptWindowObject::GetPosition);
    InstallBoundMethod(isolate, prototype, "getPageContent", &ScriptWindowObject::GetPageView);
    InstallBoundMethod(isolate, prototype, "getParentWindow", &ScriptWindowObject::GetParentWindow);
    InstallBoundMethod(isolate, prototype, "getChildWindows", &ScriptWindowObject::GetChildWindows);
    InstallBoundMethod(isolate, prototype, "closeChildWindows",
                       &ScriptWindowObject::CloseChildWindows);
    // From now on menus can pop up over windows of this class.
    SetMenuPopupWindowResolver(&ResolveMenuWindow);
    return tmpl;
  });
}

ScriptWindowObject* ScriptWindowObject::FromHostWindow(v8::Isolate* isolate, HostWindow* window) {
  if (window == nullptr) return nullptr;
  return FindRegisteredObject<ScriptWindowObject>(isolate, FindRegisteredIndex(window));
}

v8::Local<v8::Object> ScriptWindowObject::FindWrapperForWindow(v8::Isolate* isolate,
                                                               WindowBase* window) {
  if (window == nullptr) return {};
  for (v8::Local<v8::Object> wrapper : ListRegisteredWrappers<ScriptWindowObject>(isolate)) {
    ScriptWindowObject* object = UnwrapScriptObject<ScriptWindowObject>(isolate, wrapper);
    if (object != nullptr && object->host_window() != nullptr &&
        static_cast<WindowBase*>(object->host_window()) == window) {
      return wrapper;
    }
  }
  return {};
}

PageViewObject* ScriptWindowObject::page_view() const {
  v8::Isolate* isolate = this->isolate();
  if (isolate == nullptr || page_view_handle_.IsEmpty()) return nullptr;
  v8::HandleScope scope(isolate);
  return UnwrapScriptObject<PageViewObject>(isolate, page_view_handle_.Get(isolate));
}

void ScriptWindowObject::Close() { host_window_->Close(); }

win::HWND ScriptWindowObject::GetMenuHostHandle() {
  if (host_window_ == nullptr || host_window_->IsClosed()) return nullptr;
  return host_window_->handle();
}

win::POINT ScriptWindowObject::GetMenuOrigin() {
  if (host_window_ == nullptr) return {0, 0};
  const WindowPoint point = host_window_->GetPosition();
  return {point.x, point.y};
}

v8::Local<v8::Value> ScriptWindowObject::GetPosition(v8::Isolate* isolate) {
  const WindowPoint point = host_window_->GetPosition();
  return PointToScriptObject(isolate, {point.x, point.y});
}

v8::Local<v8::Value> ScriptWindowObject::GetPageView(v8::Isolate* isolate) {
  if (page_view_handle_.IsEmpty()) return v8::Null(isolate);
  return page_view_handle_.Get(isolate);
}

v8::Local<v8::Value> ScriptWindowObject::GetParentWindow(v8::Isolate* isolate) {
  if (parent_handle_.IsEmpty()) return v8::Null(isolate);
  return parent_handle_.Get(isolate);
}

v8::Local<v8::Value> ScriptWindowObject::GetChildWindows(v8::Isolate* isolate) {
  const std::vector<v8::Local<v8::Object>> wrappers = child_registry_.ListWrappers(isolate);
  std::vector<v8::Local<v8::Value>> values(wrappers.begin(), wrappers.end());
  return v8::Array::New(isolate, values.data(), values.size());
}

void ScriptWindowObject::CloseChildWindows() {
  v8::Isolate* isolate = this->isolate();
  if (isolate == nullptr) return;
  v8::HandleScope scope(isolate);
  for (v8::Local<v8::Object> wrapper : child_registry_.ListWrappers(isolate)) {
    ScriptWindowObject* child = UnwrapScriptObject<ScriptWindowObject>(isolate, wrapper);
    if (child != nullptr && child->host_window() != nullptr) child->host_window()->Close();
  }
}

void ScriptWindowObject::OnCloseRequested(bool* prevent) {
  if (EmitEvent(this, kCloseEvent)) *prevent = true;
}

void ScriptWindowObject::OnClosed() {
  v8::Isolate* isolate = this->isolate();
  if (isolate == nullptr) return;
  v8::HandleScope scope(isolate);
  // The page goes with its window, in a later task.
  if (PageViewObject* view = page_view()) {
    EmitEvent(view, PageViewObject::kClosingEvent);
    if (view->host() != nullptr) view->host()->ReleaseContentsHolder(/*later=*/true);
  }
  Registry().Remove(id());
  host_window_->RemoveObserver(this);
  // From here on script calls on the wrapper no longer reach this object.
  v8::Local<v8::Object> wrapper = GetWrapper();
  if (!wrapper.IsEmpty() && wrapper->InternalFieldCount() > 0) {
    wrapper->SetAlignedPointerInInternalField(0, nullptr);
  }
  EmitEvent(this, kClosedEvent);
  RemoveFromParentRegistry();
  // With no task runner left, the engine instance's teardown is under way and deletes the object.
  if (!base::HasCurrentTaskRunner()) return;
  base::GetCurrentTaskRunner()->PostTask(
      KILN_FROM_HERE,
      base::BindOnce([](base::WeakLink<ScriptWindowObject> window) { delete window.get(); },
                     weak_links_.GetWeakLink()));
}

void ScriptWindowObject::RemoveFromParentRegistry() {
  if (ScriptWindowObject* parent = parent_.get()) parent->child_registry_.Remove(id());
  parent_ = {};
}

void ScriptWindowObject::EmitWindowEvent(const char* name) { EmitEvent(this, name); }

void ScriptWindowObject::OnSessionEnd() { EmitWindowEvent(kSessionEndEvent); }
void ScriptWindowObject::OnBlur() { EmitWindowEvent(kBlurEvent); }
void ScriptWindowObject::OnFocus() { EmitWindowEvent(kFocusEvent); }
void ScriptWindowObject::OnShown() { EmitWindowEvent(kShowEvent); }
void ScriptWindowObject::OnHidden() { EmitWindowEvent(kHideEvent); }
void ScriptWindowObject::OnContentsRevealed() { EmitWindowEvent(kReadyToShowEvent); }
void ScriptWindowObject::OnMaximize() { EmitWindowEvent(kMaximizeEvent); }
void ScriptWindowObject::OnUnmaximize() { EmitWindowEvent(kUnmaximizeEvent); }
void ScriptWindowObject::OnMinimize() { EmitWindowEvent(kMinimizeEvent); }
void ScriptWindowObject::OnRestore() { EmitWindowEvent(kRestoreEvent); }
void ScriptWindowObject::OnResize() { EmitWindowEvent(kResizeEvent); }
void ScriptWindowObject::OnMove() { EmitWindowEvent(kMoveEvent); }
void ScriptWindowObject::OnResponsive() { EmitWindowEvent(kResponsiveEvent); }
void ScriptWindowObject::OnEnterFullScreen() { EmitWindowEvent(kEnterFullScreenEvent); }
void ScriptWindowObject::OnLeaveFullScreen() { EmitWindowEvent(kLeaveFullScreenEvent); }
void ScriptWindowObject::OnEnterContentFullScreen() { EmitWindowEvent(kEnterPageFullScreenEvent); }
void ScriptWindowObject::OnLeaveContentFullScreen() { EmitWindowEvent(kLeavePageFullScreenEvent); }
void ScriptWindowObject::OnUnresponsive() { EmitWindowEvent(kUnresponsiveEvent); }

}  // namespace app
