/*
 * Keeps reference-counted origins and ties a security state's policy and platform counterpart to
 * the one it holds. Changes of origin go through SetOrigin, which swaps the record and then
 * remakes an existing counterpart; the policy's 'self' is set by a separate step that reads the
 * current origin. The platform object is a process-wide pointer, and without it no counterpart is
 * made. The context watcher at the end remembers its context itself, so it can pass it on when
 * destruction is announced.
 */
#include "engine/dom/nodes/security_state.h"

#include <atomic>

#include "base/check/check.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

// Borrowed: setting another object does not delete the previous one.
PlatformSecurityObject* g_platform_security_object = nullptr;
// Records are main-thread objects: a plain count suffices.
int32_t g_live_origin_records = 0;

void CheckOriginThread() {
  KILN_DCHECK(runtime_base::IsMainThread(),
              "origin records are counted without atomics and belong to the main thread");
}

}  // namespace

// --- OriginRecord ---

OriginRecord* OriginRecord::Create(std::string scheme, std::string host, uint16_t port,
                                   std::string third, std::string fourth) {
  CheckOriginThread();
  // The count starts at 1, and that reference belongs to the caller, who normally hands it to
  // OriginRef::Adopt.
  auto* record = new OriginRecord();
  record->scheme_ = std::move(scheme);
  record->host_ = std::move(host);
  record->third_ = std::move(third);
  record->fourth_ = std::move(fourth);
  record->port_ = port;
  // Reads the record's fields because the parameters have been moved from by now.
  record->security_origin_ =
      runtime_base::SecurityOrigin::Create(record->scheme_, record->host_, port);
  ++g_live_origin_records;
  return record;
}

OriginRecord* OriginRecord::CreateOpaque() {
  return ForOrigin(runtime_base::SecurityOrigin::CreateUnique());
}

OriginRecord* OriginRecord::ForOrigin(base::RefPtr<runtime_base::SecurityOrigin> origin) {
  CheckOriginThread();
  // A null origin becomes a fresh unique one, so security_origin() is never null and the record
  // comes out opaque.
  if (origin == nullptr) origin = runtime_base::SecurityOrigin::CreateUnique();
  auto* record = new OriginRecord();
  record->opaque_ = origin->IsUnique();
  // An opaque record keeps an empty scheme and host and port 0; its identity lies in the
  // SecurityOrigin alone.
  if (!record->opaque_) {
    record->scheme_ = origin->scheme();
    record->host_ = origin->host();
    record->port_ = origin->port();
  }
  record->security_origin_ = std::move(origin);
  ++g_live_origin_records;
  return record;
}

OriginRecord::~OriginRecord() { --g_live_origin_records; }

void OriginRecord::AddRef() {
  CheckOriginThread();
  ++ref_count_;
}

void OriginRecord::Release() {
  CheckOriginThread();
  KILN_DCHECK(ref_count_ > 0, "an origin record released more often than referenced");
  // A record made at 1 and copied once stands at 2, so the second Release deletes it. No member
  // may be touched after this line.
  if (--ref_count_ == 0) delete this;
}

int32_t OriginRecord::LiveCount() { return g_live_origin_records; }

void SetPlatformSecurityObject(PlatformSecurityObject* object) {
  g_platform_security_object = object;
}

PlatformSecurityObject* GetPlatformSecurityObject() { return g_platform_security_object; }

// --- SecurityState ---

void SecurityState::SetOrigin(OriginRef origin) {
  // The old origin is released when `origin` (which takes it) goes at the end.
  std::swap(origin_, origin);
  // Runs after the swap so the counterpart is made from the new origin, while the old record is
  // still held by the parameter.
  UpdatePlatformCounterpart();
}

void SecurityState::AddSandboxFlags(uint32_t mask) {
  sandbox_flags_ |= mask;
  // Tests the accumulated flags, not just the mask. A tuple origin set after sandboxing is
  // therefore replaced at the next call, whatever its mask, while an opaque origin ends the call
  // here without a second announcement.
  if ((sandbox_flags_ & kSandboxOrigin) == 0 || !origin_ || origin_->opaque()) return;
  SetOrigin(OriginRef::Adopt(OriginRecord::CreateOpaque()));
  // The hook comes last, so an override sees the opaque origin and the remade counterpart.
  DidReplaceOriginBySandbox();
}

void SecurityState::CreatePlatformCounterpart(int32_t a, int32_t b, int32_t c) {
  PlatformSecurityObject* platform = GetPlatformSecurityObject();
  if (platform == nullptr) return;
  // The interface takes these three values in the order c, b, a. The origin may be null when none
  // has been set.
  std::unique_ptr<PlatformCounterpart> made = platform->CreateCounterpart(c, b, a, origin_.get());
  // The previous counterpart goes once the new one is stored.
  std::swap(counterpart_, made);
}

void SecurityState::UpdatePlatformCounterpart() {
  PlatformSecurityObject* platform = GetPlatformSecurityObject();
  if (counterpart_ == nullptr || platform == nullptr) return;
  // The existing counterpart is an input here, so it must live until the call returns; the swap
  // then leaves it to be freed at the end of the function.
  std::unique_ptr<PlatformCounterpart> made =
      platform->RecreateCounterpart(*counterpart_, origin_.get());
  std::swap(counterpart_, made);
}

void SecurityState::Destroy() {
  // Swapping with an empty vector gives the memory back, which clear() would not promise.
  // Repeating Destroy does no harm, so it may run before the destructor calls it again. The policy
  // and sandbox flags stay.
  std::vector<uint8_t>().swap(buffer_);
  counterpart_.reset();
  origin_.Reset();
}

void SecurityState::SetupPolicySelf() {
  if (policy_ == nullptr) return;
  if (!origin_ || origin_->opaque()) {
    // Without a tuple origin 'self' is set to empty texts and port 0, overwriting values from an
    // earlier origin.
    policy_->SetupSelf(std::string(), std::string(), 0);
    return;
  }
  policy_->SetupSelf(origin_->scheme(), origin_->host(), origin_->port());
}

void SecurityState::SetOriginAndPolicySelf(OriginRef origin) {
  SetOrigin(std::move(origin));
  SetupPolicySelf();
}

void SecurityState::ResetPolicy() {
  policy_ = std::make_unique<DocumentPolicies>();
  SetupPolicySelf();
}

void SecurityState::CopyPolicy(const DocumentPolicies& policy) {
  // The copy is complete before the old policy is freed, so a state may be given its own policy.
  // The copy brings along the source's 'self', which the next step overwrites.
  policy_ = std::make_unique<DocumentPolicies>(policy);
  SetupPolicySelf();
}

const base::RefPtr<runtime_base::SecurityOrigin>& SecurityState::security_origin() const {
  // The return type is a reference, so the case without an origin needs a null pointer that
  // outlives the call.
  static const base::RefPtr<runtime_base::SecurityOrigin> kNone;
  return origin_ ? origin_->security_origin() : kNone;
}

// --- FrameSecurityState ---

FrameSecurityState* FrameSecurityState::Create() {
  auto* state = MakeGarbageCollected<FrameSecurityState>();
  state->Construct();
  return state;
}

// Gives the frame state a policy from the start; a plain SecurityState has none until ResetPolicy
// or CopyPolicy.
void FrameSecurityState::Construct() { set_policy(std::make_unique<DocumentPolicies>()); }

// --- ContextStateWatcher ---

std::atomic<int32_t> ContextStateWatcher::live_count_{0};

// Relaxed order is enough because the count guards no other data.
ContextStateWatcher::ContextStateWatcher() { live_count_.fetch_add(1, std::memory_order_relaxed); }

ContextStateWatcher::~ContextStateWatcher() {
  live_count_.fetch_sub(1, std::memory_order_relaxed);
}

void ContextStateWatcher::Construct(ExecutionContext* context) {
  observer_kind_ = 1;
  // Set before registering, since a context already destroyed reports back during SetContext and
  // OnContextDestroyed needs the pointer.
  watched_ = context;
  SetContext(context);
}

void ContextStateWatcher::MoveToContext(ExecutionContext* context) {
  watched_ = context;
  // A destroyed context tells the watcher at once as it registers.
  SetContext(context);
  LifecycleNotifier* notifier = LifecycleNotifierOf(context);
  // A destroyed context has already been reported by the registration, so nothing is replayed for
  // it here.
  if (notifier == nullptr || notifier->destroyed()) return;
  if (notifier->paused()) {
    ContextPaused();
  } else {
    // A running context is announced too, so a watcher coming from a paused one is told to resume.
    ContextResumed();
  }
}

void ContextStateWatcher::NotifyIfPaused() {
  LifecycleNotifier* notifier = this->notifier();
  if (notifier != nullptr && notifier->paused()) ContextPaused();
}

void ContextStateWatcher::OnContextDestroyed() {
  // Cleared before the handler runs, so a handler that moves the watcher to another context does
  // not have the new pointer wiped afterwards.
  ExecutionContext* context = std::exchange(watched_, nullptr);
  ContextDestroyed(context);
}

}  // namespace engine
