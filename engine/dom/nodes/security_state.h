// The security facts of a document or frame, and the base of objects that follow an execution
// context's lifecycle.
//
// OriginRecord: an origin (scheme, host, two further texts, port, opaque bit) shared by
// reference count. The count is a plain integer, so records are made, shared and released on the
// main thread only; debug builds check it at every count change. Each record carries the
// runtime_base::SecurityOrigin it stands for: that is the form the lower layers (loader, page host)
// and other threads take, and it holds what script changes (the domain it sets, the trust an
// opaque origin keeps), so documents sharing a record see each other's changes.
//
// SecurityState: an origin, a resource-loading policy (DocumentPolicies), sandbox flags and
// a counterpart the platform layer makes from the origin. Sandbox flag bit 2 (kSandboxOrigin)
// forces an opaque origin, once: an origin that is opaque already is kept.
//
//   engine::SecurityState state;
//   state.SetOrigin(engine::OriginRecord::Create("https", "a.example", 443));
//   state.AddSandboxFlags(engine::kSandboxOrigin);      // now opaque; announced once
//
// FrameSecurityState is the collected form made for frames.
//
// ContextStateWatcher: a LifecycleObserver that hears of its context's destruction, pausing and
// resuming with the context in hand, and that replays the context's state when it moves to
// another; a process-wide atomic count of live watchers. Main thread, apart from that count.

#ifndef ENGINE_DOM_NODES_SECURITY_STATE_H_
#define ENGINE_DOM_NODES_SECURITY_STATE_H_

#include <stdint.h>

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/memory/ref_counted_object.h"
#include "engine/bindings/contexts/lifecycle_notifier.h"
#include "engine/dom/nodes/content_security_policy.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/url/security_origin.h"

namespace engine {

class ExecutionContext;

class OriginRecord {
 public:
  // A tuple origin (port 0: the scheme's default).
  static OriginRecord* Create(std::string scheme, std::string host, uint16_t port,
                              std::string third = std::string(),
                              std::string fourth = std::string());
  // A new opaque origin, equal to no other.
  static OriginRecord* CreateOpaque();
  // The record of `origin` (opaque when it is unique); a null `origin` gives a new opaque one.
  static OriginRecord* ForOrigin(base::RefPtr<runtime_base::SecurityOrigin> origin);

  void AddRef();
  // The last reference frees the record.
  void Release();
  int32_t ref_count() const { return ref_count_; }

  const std::string& scheme() const { return scheme_; }
  const std::string& host() const { return host_; }
  const std::string& third() const { return third_; }
  const std::string& fourth() const { return fourth_; }
  uint16_t port() const { return port_; }
  bool opaque() const { return opaque_; }
  // The origin as the lower layers take it (never null).
  const base::RefPtr<runtime_base::SecurityOrigin>& security_origin() const {
    return security_origin_;
  }
  // How many records are alive (for leak tests).
  static int32_t LiveCount();

 private:
  OriginRecord() = default;
  ~OriginRecord();

  std::string scheme_;
  std::string host_;
  std::string third_;
  std::string fourth_;
  uint16_t port_ = 0;
  bool opaque_ = false;
  int32_t ref_count_ = 1;
  base::RefPtr<runtime_base::SecurityOrigin> security_origin_;
};

// An owning reference to an OriginRecord (null for none).
class OriginRef {
 public:
  OriginRef() = default;
  // Adopts the reference `record` was made with.
  static OriginRef Adopt(OriginRecord* record) { return OriginRef(record); }
  OriginRef(const OriginRef& other) : record_(other.record_) {
    if (record_ != nullptr) record_->AddRef();
  }
  OriginRef(OriginRef&& other) noexcept : record_(std::exchange(other.record_, nullptr)) {}
  OriginRef& operator=(OriginRef other) {
    std::swap(record_, other.record_);
    return *this;
  }
  ~OriginRef() { Reset(); }
  void Reset() {
    if (OriginRecord* record = std::exchange(record_, nullptr)) record->Release();
  }
  OriginRecord* get() const { return record_; }
  OriginRecord* operator->() const { return record_; }
  explicit operator bool() const { return record_ != nullptr; }

 private:
  explicit OriginRef(OriginRecord* record) : record_(record) {}
  OriginRecord* record_ = nullptr;
};

// What the platform layer makes from an origin: owned by the security state, deleted through its
// own destructor.
class PlatformCounterpart {
 public:
  virtual ~PlatformCounterpart() = default;
};

// The platform layer's maker of counterparts, installed once at start-up.
class PlatformSecurityObject {
 public:
  virtual ~PlatformSecurityObject() = default;
  virtual std::unique_ptr<PlatformCounterpart> CreateCounterpart(int32_t c, int32_t b, int32_t a,
                                                                 const OriginRecord* origin) = 0;
  virtual std::unique_ptr<PlatformCounterpart> RecreateCounterpart(
      const PlatformCounterpart& existing, const OriginRecord* origin) = 0;
};
void SetPlatformSecurityObject(PlatformSecurityObject* object);
PlatformSecurityObject* GetPlatformSecurityObject();

class SecurityState {
 public:
  SecurityState() = default;
  virtual ~SecurityState() { Destroy(); }
  SecurityState(const SecurityState&) = delete;
  SecurityState& operator=(const SecurityState&) = delete;

  // Replaces the origin (the old one is released after the swap) and remakes an existing
  // counterpart for it.
  void SetOrigin(OriginRef origin);
  // Adds sandbox flags; with bit 2 set, an origin that is not opaque yet is replaced by a new
  // opaque one and DidReplaceOriginBySandbox announces it.
  void AddSandboxFlags(uint32_t mask);
  // Makes the counterpart through the platform layer (nothing without one).
  void CreatePlatformCounterpart(int32_t a, int32_t b, int32_t c);
  // Remakes an existing counterpart for the current origin; nothing without one.
  void UpdatePlatformCounterpart();
  // Releases the buffer, the counterpart and the origin.
  void Destroy();
  // SetOrigin, then the policy's 'self' becomes the new origin.
  void SetOriginAndPolicySelf(OriginRef origin);
  // A new cleared policy whose 'self' is the current origin.
  void ResetPolicy();

  OriginRecord* origin() const { return origin_.get(); }
  const OriginRef& origin_ref() const { return origin_; }
  // The origin's lower-layer form; null without an origin.
  const base::RefPtr<runtime_base::SecurityOrigin>& security_origin() const;
  // The policy becomes a copy of `policy` whose 'self' is the current origin.
  void CopyPolicy(const DocumentPolicies& policy);
  DocumentPolicies* policy() const { return policy_.get(); }
  PlatformCounterpart* counterpart() const { return counterpart_.get(); }
  uint32_t sandbox_flags() const { return sandbox_flags_; }
  int32_t policy_value() const { return policy_value_; }

 protected:
  // Sandboxing replaced the origin by an opaque one.
  virtual void DidReplaceOriginBySandbox() {}
  void set_policy(std::unique_ptr<DocumentPolicies> policy) { policy_ = std::move(policy); }

 private:
  void SetupPolicySelf();

  OriginRef origin_;
  std::unique_ptr<DocumentPolicies> policy_;
  std::unique_ptr<PlatformCounterpart> counterpart_;
  uint32_t sandbox_flags_ = 0;
  int32_t policy_value_ = 2;
  uint8_t flags_ = 0;
  std::vector<uint8_t> buffer_;
};

// The collected security state of a frame. Its finaliser runs Destroy.
class FrameSecurityState final : public SecurityState {
 public:
  // Allocates and constructs: a fresh policy with every field cleared.
  static FrameSecurityState* Create();
  void Construct();
  void Trace(runtime_base::GcTracer*) const {}
};

class ContextStateWatcher : public LifecycleObserver {
 public:
  ContextStateWatcher();
  ~ContextStateWatcher() override;

  // Registers with `context` (kind 1).
  void Construct(ExecutionContext* context);
  // Registers with `context` and replays its state: destroyed, else paused or running.
  void MoveToContext(ExecutionContext* context);
  // ContextPaused when the context is paused now.
  void NotifyIfPaused();

  virtual void ContextDestroyed(ExecutionContext* context) {}
  virtual void ContextPaused() {}
  virtual void ContextResumed() {}

  int32_t observer_kind() const { return observer_kind_; }
  // Watchers alive in the process.
  static int32_t LiveCount() { return live_count_.load(std::memory_order_relaxed); }

 private:
  void OnContextDestroyed() override;
  void OnContextPaused() override { ContextPaused(); }
  void OnContextResumed() override { ContextResumed(); }

  // The context last set: the notifier forgets it as it tells of its destruction.
  ExecutionContext* watched_ = nullptr;
  int32_t observer_kind_ = 1;
  static std::atomic<int32_t> live_count_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_SECURITY_STATE_H_
