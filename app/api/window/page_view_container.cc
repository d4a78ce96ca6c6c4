#include "app/api/window/page_view_container.h"

#include <v8-function-callback.h>
#include <v8-function.h>
#include <v8-primitive.h>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/geometry_conversion.h"
#include "app/api/binding/native_object_construction.h"
#include "app/api/binding/one_shot_function.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_events.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/page/page_view_object.h"
#include "app/api/window/host_window.h"
#include "app/api/window/script_window_object.h"
#include "app/host/application_object.h"
#include "app/host/color_string.h"
#include "base/tasks/task_runner_handle.h"

namespace app {

const ScriptClassTag PageViewContainerObject::kScriptClass = {"PageViewContainerObject", nullptr};

namespace {

const char kContainerClassKey = 0;

const AttachedViewAccess kAttachedViewAccess = {&PageViewContainerObject::FindViewHost,
                                                &PageViewContainerObject::SetOwnerWindow};

// Takes the container's view out of `window` when the window shows it.
void DetachFrom(WindowBase* window, ContainerViewHost* view_host) {
  if (window == nullptr) return;
  auto* host_window = static_cast<HostWindow*>(window);
  if (host_window->attached_view() == view_host) host_window->SetAttachedView(nullptr);
}

const BuiltinModuleRecord kContainerModule = {PageViewContainerObject::kModuleName,
                                              &PageViewContainerObject::InstallModule};

// Steps of the constructor that come before the container is made: the ready flag, the argument
// count and the options object.
ScriptExposedObject* CreateContainer(ArgumentCursor* cursor) {
  v8::Isolate* isolate = cursor->isolate();
  ApplicationObject* application = ApplicationObject::Current();
  if (application == nullptr || !application->launched()) {
    ThrowErrorKindB(isolate, PageViewContainerObject::kNotReadyMessage);
    return nullptr;
  }
  const v8::FunctionCallbackInfo<v8::Value>& info = cursor->info();
  if (info.Length() > 1) {
    ThrowErrorKindB(isolate, PageViewContainerObject::kTooManyArgumentsMessage);
    return nullptr;
  }
  ScriptDictionary options = ScriptDictionary::Create(isolate);
  if (info.Length() == 1 && info[0]->IsObject() && !info[0]->IsFunction()) {
    options = ScriptDictionary(isolate, info[0].As<v8::Object>());
  }
  return PageViewContainerObject::Create(isolate, info.This(), options);
}

void ConstructContainer(const v8::FunctionCallbackInfo<v8::Value>& info) {
  ArgumentCursor cursor(info);
  ConstructNativeObject(&CreateContainer, &cursor);
}

PageViewContainerObject* FindContainer(v8::Isolate* isolate, int32_t id) {
  return FindRegisteredObject<PageViewContainerObject>(isolate, id);
}

}  // namespace

PageViewContainerObject::PageViewContainerObject() : RegisteredScriptObject(&kScriptClass) {}

PageViewContainerObject* PageViewContainerObject::Create(v8::Isolate* isolate,
                                                         v8::Local<v8::Object> wrapper,
                                                         const ScriptDictionary& options) {
  ScriptDictionary page_options;
  if (!options.GetDictionary(kPageOptionsOption, &page_options)) {
    page_options = ScriptDictionary::Create(isolate);
  }
  // The page view learns that a container, not a window of its own, shows it.
  page_options.SetBoolean(kHostedOption, true);
  auto [page_wrapper, view] = PageViewObject::CreatePageViewObject(isolate, page_options);
  if (page_wrapper.IsEmpty() || view == nullptr) return nullptr;

  auto* container = new PageViewContainerObject;
  container->page_view_handle_.Reset(isolate, page_wrapper);
  runtime_base::HostedPageContents* contents = view->contents();
  if (contents != nullptr) {
    contents->AddObserver(container);
    container->observed_contents_ = contents;
  }
  container->view_host_ = std::make_unique<ContainerViewHost>(contents);
  container->AttachWrapper(isolate, wrapper);
  return container;
}

PageViewContainerObject::~PageViewContainerObject() {
  v8::Isolate* isolate = this->isolate();
  if (isolate != nullptr && !page_view_handle_.IsEmpty()) {
    v8::HandleScope scope(isolate);
    if (PageViewObject* view = page_view()) {
      EmitEvent(view, kReleaseEvent);
      // The page goes in a later task on this thread, never inside this destructor. At the host's
      // shutdown no later task runs: the page view's own shutdown deletion takes the page then.
      if (view->host() != nullptr && !deleted_at_shutdown_ && base::HasCurrentTaskRunner()) {
        view->host()->ReleaseContentsHolder(/*later=*/true);
      }
    }
  }
  StopObservingContents();
  // A window still showing the view lets it go before the view host is deleted.
  DetachFrom(owner_window_.get(), view_host_.get());
  view_host_.reset();
  page_view_handle_.Reset();
}

void PageViewContainerObject::DeleteForOwner() {
  deleted_at_shutdown_ = true;
  delete this;
}

void PageViewContainerObject::OnContentsDestroyed() {
  observed_contents_ = nullptr;
  if (view_host_ != nullptr) view_host_->ForgetContents();
}

void PageViewContainerObject::StopObservingContents() {
  if (observed_contents_ == nullptr) return;
  observed_contents_->RemoveObserver(this);
  observed_contents_ = nullptr;
}

PageViewObject* PageViewContainerObject::page_view() const {
  v8::Isolate* isolate = this->isolate();
  if (isolate == nullptr || page_view_handle_.IsEmpty()) return nullptr;
  v8::HandleScope scope(isolate);
  return UnwrapScriptObject<PageViewObject>(isolate, page_view_handle_.Get(isolate));
}

uint8_t PageViewContainerObject::ReadResizeMask(const ScriptDictionary& options) {
  uint8_t mask = 0;
  bool follow = false;
  if (options.GetBoolean(kFollowWidthOption, &follow) && follow) {
    mask |= ContainerViewHost::kWidthFollowsWindow;
  }
  follow = false;
  if (options.GetBoolean(kFollowHeightOption, &follow) && follow) {
    mask |= ContainerViewHost::kHeightFollowsWindow;
  }
  return mask;
}

void PageViewContainerObject::SetResizeBehaviour(const ScriptDictionary& options) {
  view_host_->SetAutoResize(ReadResizeMask(options));
}

void PageViewContainerObject::SetPlacement(ArgumentCursor* cursor) {
  GeometryRect bounds;
  if (!cursor->HasNext()) {
    cursor->SetInsufficient();
    cursor->ThrowError();
    return;
  }
  if (!ScriptObjectToRect(cursor->isolate(), cursor->PeekNext(), &bounds)) {
    cursor->ThrowError();
    return;
  }
  cursor->Advance();
  view_host_->SetViewBounds({bounds.x, bounds.y, bounds.width, bounds.height});
}

void PageViewContainerObject::SetBackdropColor(const std::string& color) {
  view_host_->SetViewBackgroundColor(ParseColorString(color));
}

v8::Local<v8::Value> PageViewContainerObject::GetPageView(v8::Isolate* isolate) {
  if (page_view_handle_.IsEmpty()) return v8::Null(isolate);
  return page_view_handle_.Get(isolate);
}

ContainerViewHost* PageViewContainerObject::FindViewHost(v8::Isolate* isolate,
                                                         v8::Local<v8::Value> value) {
  PageViewContainerObject* container = UnwrapScriptObject<PageViewContainerObject>(isolate, value);
  return container != nullptr ? container->view_host() : nullptr;
}

void PageViewContainerObject::SetOwnerWindow(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                             HostWindow* window) {
  PageViewContainerObject* container = UnwrapScriptObject<PageViewContainerObject>(isolate, value);
  if (container == nullptr) return;
  // A container is shown in one window at a time: a window it moves to takes it from the other.
  WindowBase* previous = container->owner_window_.get();
  if (window != nullptr && previous != nullptr && previous != static_cast<WindowBase*>(window)) {
    DetachFrom(previous, container->view_host());
  }
  container->owner_window_ = window != nullptr ? static_cast<WindowBase*>(window)->GetWeakLink()
                                               : base::WeakLink<WindowBase>();
  PageViewObject* view = container->page_view();
  if (view != nullptr && view->host() != nullptr) view->host()->SetHostWindow(window);
}

v8::Local<v8::FunctionTemplate> PageViewContainerObject::GetClassTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kContainerClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate, &ConstructContainer);
    tmpl->SetClassName(MakeScriptString(isolate, kClassName));
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
    InstallBoundMethod(isolate, prototype, "setResizeBehaviour",
                       &PageViewContainerObject::SetResizeBehaviour);
    InstallBoundMethod(isolate, prototype, "setPlacement", &PageViewContainerObject::SetPlacement);
    InstallBoundMethod(isolate, prototype, "setBackdropColor",
                       &PageViewContainerObject::SetBackdropColor);
    InstallBoundGetter(isolate, prototype, "pageView", &PageViewContainerObject::GetPageView);
    InstallBoundGetter(isolate, prototype, "containerId", &PageViewContainerObject::GetContainerId);
    InstallCommonTemplateMembers(isolate, prototype, "dispose", "isDisposed");
    return tmpl;
  });
}

void PageViewContainerObject::RegisterModule() {
  RegisterBuiltinModule(&kContainerModule);
  // Windows show containers through this module's view hosts.
  SetAttachedViewAccess(&kAttachedViewAccess);
}

void PageViewContainerObject::InstallModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                                            v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  SetModuleFunction(context, exports, kFindExport, &FindContainer);
  SetModuleFunction(context, exports, kListExport,
                    &ListRegisteredWrappers<PageViewContainerObject>);
  v8::Local<v8::Function> function;
  if (GetClassTemplate(isolate)->GetFunction(context).ToLocal(&function)) {
    exports->Set(context, MakeScriptString(isolate, kClassName), function).Check();
  }
}

}  // namespace app
