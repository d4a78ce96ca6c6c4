#include "app/api/modules/page_value_set_object.h"

#include <v8-function.h>
#include <v8-isolate.h>
#include <v8-template.h>

#include <utility>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/builtin_modules.h"
#include "app/api/binding/per_isolate_templates.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/api/page/page_view_object.h"
#include "app/messages/host_message_kinds.h"
#include "base/callback/bind.h"
#include "runtime_base/ipc/host_message.h"

namespace app {

const ScriptClassTag PageValueSetObject::kScriptClass = {"PageValueSet", nullptr};

namespace {

const char kPageValueSetClassKey = 0;
const BuiltinModuleRecord kPageValueSetModule = {kPageValueSetModuleName,
                                                 &InstallPageValueSetModule};

v8::Local<v8::FunctionTemplate> GetPageValueSetTemplate(v8::Isolate* isolate) {
  return GetCachedTemplate<v8::FunctionTemplate>(isolate, &kPageValueSetClassKey, [isolate] {
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(isolate, &MarkWithoutNative);
    tmpl->SetClassName(MakeScriptString(isolate, "PageValueSet"));
    tmpl->InstanceTemplate()->SetInternalFieldCount(1);
    v8::Local<v8::ObjectTemplate> prototype = tmpl->PrototypeTemplate();
    InstallCheckedMethod(isolate, prototype, "add", &PageValueSetObject::Add);
    InstallCheckedMethod(isolate, prototype, "remove", &PageValueSetObject::Remove);
    return tmpl;
  });
}

v8::Local<v8::Value> CreatePageValueSet(v8::Isolate* isolate) {
  v8::Local<v8::Object> wrapper;
  if (!GetPageValueSetTemplate(isolate)
           ->InstanceTemplate()
           ->NewInstance(isolate->GetCurrentContext())
           .ToLocal(&wrapper)) {
    return v8::Null(isolate);
  }
  auto* set = new PageValueSetObject(base::BindRepeating(&IsPageValueTarget, isolate));
  set->AttachWrapper(isolate, wrapper);
  return wrapper;
}

}  // namespace

PageValueBroadcaster::PageValueBroadcaster(TargetPredicate is_target)
    : is_target_(std::move(is_target)) {
  AddPageProcessCreatedObserver(this);
}

PageValueBroadcaster::~PageValueBroadcaster() { RemovePageProcessCreatedObserver(this); }

int32_t PageValueBroadcaster::AddEntry(const base::Value& value) {
  const int32_t id = ++last_id_;
  entries_[id] = value.Clone();
  dirty_ = true;
  return id;
}

void PageValueBroadcaster::RemoveEntry(int32_t id) {
  dirty_ = true;
  entries_.erase(id);
}

void PageValueBroadcaster::OnPageProcessCreated(int32_t child_id, runtime_base::HostedPage* page,
                                                runtime_base::HostMessageSender* process) {
  if (served_.count(child_id) != 0 || !is_target_.Run(child_id, page)) return;
  served_.insert(child_id);
  if (dirty_) {
    cached_list_ = base::ValueList();
    for (const auto& [id, value] : entries_) cached_list_.AddLast(value->Clone());
    dirty_ = false;
  }
  process->Send(
      std::make_unique<PreferenceListMessage>(runtime_base::kControlRoutingId, cached_list_));
}

PageValueSetObject::PageValueSetObject(PageValueBroadcaster::TargetPredicate is_target)
    : ScriptExposedObject(&kScriptClass), broadcaster_(std::move(is_target)) {}

int32_t PageValueSetObject::Add(v8::Isolate*, const base::ValueDictionary& value) {
  return broadcaster_.AddEntry(value);
}

void PageValueSetObject::Remove(v8::Isolate*, int32_t id) { broadcaster_.RemoveEntry(id); }

bool IsPageValueTarget(v8::Isolate* isolate, int32_t child_id, runtime_base::HostedPage* page) {
  // The mode the page's view was made with is known before the page's first process launches,
  // and while a navigation moves it to another: the view's current process is then the old one.
  const int32_t recorded = PageViewObject::RecordedViewMode(page);
  if (recorded >= 0) return IsPageValueTargetMode(recorded);
  v8::HandleScope scope(isolate);
  PageViewObject* view = UnwrapScriptObject<PageViewObject>(
      isolate, PageViewObject::FindPageViewObjectByProcess(isolate, child_id));
  return view != nullptr && IsPageValueTargetMode(view->mode());
}

bool IsPageValueTargetMode(int32_t mode) {
  return mode == kPageViewWindow || mode == kPageViewSubview;
}

void RegisterPageValueSetModule() { RegisterBuiltinModule(&kPageValueSetModule); }

void InstallPageValueSetModule(v8::Local<v8::Object> exports, v8::Local<v8::Value>,
                               v8::Local<v8::Context> context) {
  SetModuleFunction(context, exports, "createPageValueSet", &CreatePageValueSet);
}

}  // namespace app
