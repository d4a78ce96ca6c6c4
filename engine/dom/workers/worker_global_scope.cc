/*
 * Implements the global object of a worker: its script template, its origin, its record of feature
 * uses and errors, and its link to the parent. Construction works out the origin from the URL and
 * creates the script controller; ConnectToParent supplies the thread, the link and the reporter
 * later. Until then feature uses are recorded but reported to nobody. Dispose shuts things down in
 * a fixed order, parent link first and the context's destruction signal last.
 */
#include "engine/dom/workers/worker_global_scope.h"

#include <atomic>

#include "engine/bindings/core/interface_template.h"
#include "engine/dom/events/event_stand_ins.h"
#include "engine/dom/workers/dedicated_worker_thread.h"
#include "engine/dom/workers/worker_script_controller.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// Read whenever a template is set up, so an installer must be stored before that for its members
// to appear. The release store and acquire load make whatever was written before storing it
// visible to the reading thread.
std::atomic<WorkerScopeMembersInstaller> g_members_installer{nullptr};

void InstallWorkerGlobalScope(v8::Isolate* isolate, const ScriptWorld& world,
                              v8::Local<v8::FunctionTemplate> t) {
  // EventTarget's template, through its record (its bindings lie above the workers' folder).
  SetUpInterfaceTemplate(isolate, t, "WorkerGlobalScope",
                         EventTarget::kWrapperTypeRecord.template_getter(isolate, world), 2);
  // Loaded once into a local, so the pointer tested is the one called even if another thread
  // replaces it.
  if (WorkerScopeMembersInstaller members = g_members_installer.load(std::memory_order_acquire)) {
    members(isolate, world, t);
  }
}

v8::Local<v8::FunctionTemplate> WorkerGlobalScopeTemplate(v8::Isolate* isolate,
                                                          const ScriptWorld& world) {
  return FindOrCreateInterfaceTemplate(isolate, world, &WorkerGlobalScope::kWrapperTypeRecord,
                                       &InstallWorkerGlobalScope);
}

}  // namespace

void SetWorkerScopeMembersInstaller(WorkerScopeMembersInstaller installer) {
  g_members_installer.store(installer, std::memory_order_release);
}

// The address of this record identifies the type: From compares it before casting.
const WrapperTypeRecord WorkerGlobalScope::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag,
    &WorkerGlobalScopeTemplate,
    nullptr,
    nullptr,
    nullptr,
    "WorkerGlobalScope",
    (kWrapperClassIdOther << 1) | kWrapperNotExposedOnWindow,
    &EventTarget::kWrapperTypeRecord};

WorkerGlobalScope* WorkerGlobalScope::Create(v8::Isolate* isolate, const std::string& url,
                                             WorkerGlobalScopeKind kind,
                                             WorkerDebugNotifier* notifier) {
  return MakeGarbageCollected<WorkerGlobalScope>(isolate, url, kind, notifier);
}

WorkerGlobalScope::WorkerGlobalScope(v8::Isolate* isolate, const std::string& url,
                                     WorkerGlobalScopeKind kind, WorkerDebugNotifier* notifier)
    : url_(url), kind_(kind), notifier_(notifier) {
  MakeRefString(&url_text_, url_.c_str());
  runtime_base::ParsedUrl parsed(url_);
  // An invalid URL gets a unique origin, with which CanRequest refuses every request.
  origin_ = parsed.is_valid() ? runtime_base::SecurityOrigin::ForUrl(parsed)
                              : runtime_base::SecurityOrigin::CreateUnique();
  // Made last, because the controller receives this object and finds its URL and origin already
  // set.
  controller_ = std::make_unique<WorkerScriptController>(this, isolate);
}

WorkerGlobalScope::~WorkerGlobalScope() = default;

bool WorkerGlobalScope::IsClosingWorkerScope() const {
  // Without a connected thread the scope never counts as closing.
  return thread_ != nullptr && thread_->closing();
}

void WorkerGlobalScope::ConnectToParent(DedicatedWorkerThread* thread,
                                        std::unique_ptr<WorkerMessageLink> link) {
  thread_ = thread;
  parent_link_ = std::move(link);
  if (thread != nullptr) {
    // The reporter holds a plain pointer, so the thread must outlive feature counting on this
    // scope. Connecting with a null thread leaves an earlier reporter in place.
    use_reporter_ = [thread](uint16_t feature_id, bool deprecated) {
      thread->ReportFeatureUse(feature_id, deprecated);
    };
  }
}

namespace {

// Sets `feature_id` in `uses` (sized at the first use); true when it was not set before.
bool SetFirstUse(std::vector<bool>& uses, uint16_t feature_id) {
  // One entry for each 16-bit value, 65536 in all, so no id can index out of range. Scopes that
  // count nothing never pay for the table.
  if (uses.empty()) uses.resize(size_t{UINT16_MAX} + 1);
  if (uses[feature_id]) return false;
  uses[feature_id] = true;
  return true;
}

bool IsSet(const std::vector<bool>& uses, uint16_t feature_id) {
  // The table is empty until the first use, so indexing it unchecked would be out of bounds.
  return !uses.empty() && uses[feature_id];
}

}  // namespace

void WorkerGlobalScope::CountFeature(uint16_t feature_id) {
  // The use is marked even when no reporter is set. A feature first counted before ConnectToParent
  // is therefore not reported later, and one counted twice is reported once.
  if (SetFirstUse(feature_uses_, feature_id) && use_reporter_) {
    use_reporter_(feature_id, /*deprecated=*/false);
  }
}

void WorkerGlobalScope::CountDeprecation(uint16_t feature_id) {
  // Kept in a table of its own, so an id already counted as a feature is still reported once as a
  // deprecation.
  if (SetFirstUse(deprecation_uses_, feature_id) && use_reporter_) {
    use_reporter_(feature_id, /*deprecated=*/true);
  }
}

bool WorkerGlobalScope::IsFeatureCounted(uint16_t feature_id) const {
  return IsSet(feature_uses_, feature_id);
}

bool WorkerGlobalScope::IsDeprecationCounted(uint16_t feature_id) const {
  return IsSet(deprecation_uses_, feature_id);
}

void WorkerGlobalScope::Trace(GcTracer* tracer) const {
  // The stored events stay alive only by being visited here; a new garbage-collected member needs
  // the same.
  for (uint32_t i = 0; i < unhandled_errors_.size(); ++i) {
    tracer->TraceMember(unhandled_errors_[i]);
  }
  TraceContext(tracer);
  EventTargetWithStore::Trace(tracer);
}

void WorkerGlobalScope::ExceptionThrown(ErrorEvent* event) {
  if (event != nullptr) unhandled_errors_.Append(event);
}

WorkerGlobalScope* WorkerGlobalScope::From(ExecutionContext* context) {
  EventTarget* target = context != nullptr ? context->ErrorEventTarget() : nullptr;
  // Compares the exact record, so a target whose record merely inherits from this one also gives
  // null.
  if (target == nullptr || target->GetWrapperTypeRecord() != &kWrapperTypeRecord) return nullptr;
  return static_cast<WorkerGlobalScope*>(target);
}

RejectedPromiseTracker* WorkerGlobalScope::RejectedPromises() const {
  return controller_->pending_reports();
}

bool WorkerGlobalScope::CanRequest(const RefString& url) const {
  if (origin_->IsUnique()) return false;
  // A relative text such as "data.json" resolves against the worker's own URL, so it shares
  // scheme, host and port and is allowed.
  runtime_base::ParsedUrl completed = runtime_base::ParsedUrl(url_).Resolve(RefStringToUtf8(url));
  if (!completed.is_valid()) return false;
  base::RefPtr<runtime_base::SecurityOrigin> target =
      runtime_base::SecurityOrigin::ForUrl(completed);
  return !target->IsUnique() && target->IsSameSchemeHostPort(*origin_);
}

runtime_base::ParsedUrl WorkerGlobalScope::CompleteUrlForContext(const RefString& text) {
  // Null text gives a default ParsedUrl, whereas empty text is still resolved against the worker's
  // URL.
  if (text.IsNull()) return runtime_base::ParsedUrl();
  return runtime_base::ParsedUrl(url_).Resolve(RefStringToUtf8(text));
}

void WorkerGlobalScope::NotifyWorkerContextCreated(ScriptContextState* context) {
  // The notifier is optional; a scope created without one skips both notifications.
  if (notifier_ != nullptr) notifier_->ContextCreated(context);
}

void WorkerGlobalScope::NotifyWorkerContextWillBeDestroyed(ScriptContextState* context) {
  if (notifier_ != nullptr) notifier_->ContextWillBeDestroyed(context);
}

void WorkerGlobalScope::Dispose() {
  // A second call does nothing, so the link and controller are shut down only once.
  if (IsContextDestroyed()) return;
  // Nothing arrives from the parent any more.
  if (parent_link_ != nullptr) parent_link_->Close();
  // The controller is disposed but not released, so RejectedPromises can still reach it. This
  // happens before observers hear that the context is destroyed.
  controller_->Dispose();
  SignalContextDestroyed();
}

}  // namespace engine
