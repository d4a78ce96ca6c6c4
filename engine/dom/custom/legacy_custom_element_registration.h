// Legacy custom elements: definitions registered per registration context (a document and the
// documents made from it share one), elements created for legacy names in the waiting-for-upgrade
// state, their resolution against the definitions (at once inside a callback delivery scope, else
// from a microtask step of the master document's run queue) and the upgrade candidates that wait
// for a later registration.
//
//   auto context = engine::LegacyCustomElementRegistrationContext::Create();
//   document->set_legacy_registration_context(context);
//   engine::Element* element = context->CreateElementForLegacyName(document, tag);  // waits
//   context->Register(document, builder, type, 2, &errors);  // the document upgrades candidates
//
// The legacy state is bits 24-25 of the node flags: 0 none, 1 waiting for upgrade, 2 upgraded.
// Main thread only.

#ifndef ENGINE_DOM_CUSTOM_LEGACY_CUSTOM_ELEMENT_REGISTRATION_H_
#define ENGINE_DOM_CUSTOM_LEGACY_CUSTOM_ELEMENT_REGISTRATION_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/dom/names/qualified_name.h"
#include "engine/heap/open_hash_table.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_type_info.h"

namespace engine {

using runtime_base::GcTracer;

class BindingErrorState;
class CustomElementRegistry;
class Document;
class Element;
class LegacyPendingUpgradeMap;

inline constexpr uint16_t kLegacyCustomTagFeature = 1873;
inline constexpr uint16_t kLegacyTypeExtensionFeature = 1874;
inline constexpr uint16_t kLegacySvgElementFeature = 1875;
inline constexpr uint16_t kLegacyEmbedderNameFeature = 1876;

// Name flags: bit 0 the embedder's extra names, bit 1 hyphenated names.
inline constexpr uint32_t kLegacyEmbedderNames = 1;
inline constexpr uint32_t kLegacyHyphenatedNames = 2;

// The extra element names the embedder allows, lower-case and interned, in the order it added
// them: empty until RegisterHostCustomElementName adds one, never shrinking. Main thread.
const std::vector<InternedString>& EmbedderCustomElementNames();
// The hyphenated names that never become custom elements (one: a math element's name).
const std::vector<InternedString>& ReservedCustomElementNames();
// Whether `name` may name a legacy custom element under the name flags: with
// kLegacyEmbedderNames a listed embedder name that is a valid XML name; with
// kLegacyHyphenatedNames a valid XML name holding a hyphen and no colon that is not reserved and
// does not start with U+0B83 or U+0F88-U+0F8B.
bool IsValidLegacyCustomElementName(const RefString& name, uint32_t flags);
// Adds `name`, lower-cased (ASCII), to the embedder's names when it is a valid XML name not yet
// listed; anything else changes nothing.
void RegisterHostCustomElementName(const RefString& name);

enum class LegacyCustomElementState : uint32_t { kNone = 0, kWaitingForUpgrade = 1, kUpgraded = 2 };
LegacyCustomElementState GetLegacyCustomElementState(const Element* element);

struct LegacyCustomElementKey {
  InternedString type;
  InternedString namespace_uri;
  InternedString local_name;
  friend bool operator==(const LegacyCustomElementKey& a, const LegacyCustomElementKey& b) {
    return a.type == b.type && a.namespace_uri == b.namespace_uri && a.local_name == b.local_name;
  }
};

uint32_t LegacyPairHash(uint32_t a, uint32_t b);
uint32_t LegacyDescriptorHash(const LegacyCustomElementKey& descriptor);

// Descriptor keys of the open hash tables: the three string records, each holding a reference
// while stored. A type word of all ones marks a deleted bucket.
struct LegacyDescriptorKey {
  uintptr_t type = 0;
  uintptr_t namespace_uri = 0;
  uintptr_t local_name = 0;
  static LegacyDescriptorKey Of(const LegacyCustomElementKey& descriptor);
  LegacyCustomElementKey ToDescriptor() const;
  friend constexpr bool operator==(const LegacyDescriptorKey& a, const LegacyDescriptorKey& b) {
    return a.type == b.type && a.namespace_uri == b.namespace_uri && a.local_name == b.local_name;
  }
};

struct LegacyDescriptorKeyTraits {
  using Key = LegacyDescriptorKey;
  static constexpr Key kEmpty{};
  static constexpr Key kDeleted{~uintptr_t{0}, 0, 0};
  static uint32_t Hash(const Key& key);
  static bool Equal(const Key& stored, const Key& key) { return stored == key; }
  static void Acquire(const Key& key);
  static void Release(const Key& key);
};

template <typename Value>
using LegacyDescriptorTable = OpenHashTable<LegacyDescriptorKeyTraits, Value>;

// What the definition calls back: made by the registering script's constructor builder.
class LegacyCustomElementLifecycleCallbacks {
 public:
  virtual ~LegacyCustomElementLifecycleCallbacks() = default;
  virtual void Created(Element* element) {}
  // The element entered or left a document, and one of its attributes changed (a null value
  // stands for an absent attribute).
  virtual void Attached(Element* element) {}
  virtual void Detached(Element* element) {}
  virtual void AttributeChanged(Element* element, const RefString& name, const RefString& old_value,
                                const RefString& new_value) {}
  // Which of the three the definition has: the others are never queued.
  virtual bool HasAttached() const { return false; }
  virtual bool HasDetached() const { return false; }
  virtual bool HasAttributeChanged() const { return false; }
};

class LegacyCustomElementDefinition {
 public:
  LegacyCustomElementDefinition(LegacyCustomElementKey descriptor,
                                std::shared_ptr<LegacyCustomElementLifecycleCallbacks> callbacks)
      : descriptor_(std::move(descriptor)), callbacks_(std::move(callbacks)) {}
  const LegacyCustomElementKey& descriptor() const { return descriptor_; }
  LegacyCustomElementLifecycleCallbacks* callbacks() const { return callbacks_.get(); }

 private:
  LegacyCustomElementKey descriptor_;
  std::shared_ptr<LegacyCustomElementLifecycleCallbacks> callbacks_;
};

using LegacyCustomElementRegistry = LegacyDescriptorTable<LegacyCustomElementDefinition*>;

// One registration's script side, called in this order; the failing steps report their own
// errors.
class LegacyConstructorBuilder {
 public:
  virtual ~LegacyConstructorBuilder() = default;
  // Whether the registering script runs in the main world.
  virtual bool IsMainWorld() const = 0;
  // Reads the options and fills in the element name (`*tag`) for the lower-case type.
  virtual bool ValidateOptions(const InternedString& type, QualifiedNameRef* tag,
                               BindingErrorState* errors) = 0;
  virtual std::shared_ptr<LegacyCustomElementLifecycleCallbacks> CreateCallbacks() = 0;
  virtual bool CreateConstructor(Document* document, LegacyCustomElementDefinition* definition,
                                 BindingErrorState* errors) = 0;
  virtual bool DidRegisterDefinition() = 0;
};

// Reports why a registration failed to `errors` (nothing when null): kinds 0, 1, 5, 6, 8 and 9
// are NotSupportedError (7), 2 to 4 InvalidStateError (9), 7 SyntaxError (10); the message names
// the type. A kind outside 0 to 9 reports nothing.
void ReportDefinitionError(int32_t kind, const InternedString& type, BindingErrorState* errors);

// Features the upgrade of a waiting element counts on its page: a custom tag, or a type extension
// of a built-in element.
inline constexpr uint16_t kLegacyDefinedCustomTagFeature = 1877;
inline constexpr uint16_t kLegacyDefinedTypeExtensionFeature = 1878;

// Upgrades an element waiting for upgrade (nothing for any other): counts the definition's kind
// on the page, stores the definition and marks the element upgraded, queues its created callback,
// then its attached callback when it is in a document.
void DefineLegacyCustomElement(Element* element, LegacyCustomElementDefinition* definition);

// The lifecycle callbacks the legacy mechanism queues for an element.
enum class LegacyCallbackKind : int32_t { kCreated = 1, kAttached = 2, kDetached = 3 };
// Queues `kind` of the definition's callbacks for `element` on its callback queue.
void ScheduleLegacyCustomElementCallback(LegacyCustomElementDefinition* definition,
                                         Element* element, LegacyCallbackKind kind);
// What an upgraded element's definition is told of: queued behind its created callback.
void EnqueueLegacyAttachedCallback(Element* element);
void EnqueueLegacyDetachedCallback(Element* element);
void EnqueueLegacyAttributeChangedCallback(Element* element, const QualifiedName* name,
                                           const RefString& old_value, const RefString& new_value);

class LegacyCustomElementRegistrationContext {
 public:
  static std::shared_ptr<LegacyCustomElementRegistrationContext> Create();
  LegacyCustomElementRegistrationContext(const LegacyCustomElementRegistrationContext&) = delete;
  LegacyCustomElementRegistrationContext& operator=(const LegacyCustomElementRegistrationContext&) =
      delete;
  ~LegacyCustomElementRegistrationContext();

  // The definition, or null after reporting through `errors`.
  LegacyCustomElementDefinition* Register(Document* document, LegacyConstructorBuilder* builder,
                                          const RefString& type, uint32_t flags,
                                          BindingErrorState* errors);

  // An element of `tag` waiting for upgrade (HTML and vector-graphics names only; any other
  // namespace gives a plain element that takes no part).
  Element* CreateElementForLegacyName(Document* document, QualifiedName* tag);
  // The type-extension attribute of an element that has not joined yet.
  static void ApplyTypeExtension(Element* element, const RefString& type);
  // An element made before the document had a context joins as if it were made now: by its
  // legacy local name, else by its is attribute.
  void JoinExistingElement(Element* element);
  void ResolveNowOrLater(Element* element, const InternedString& type_extension);
  void TryToUpgrade(Element* element, const LegacyCustomElementKey& descriptor);

  // The candidates of `descriptor` in the order they were recorded, taken out of the map.
  std::vector<Element*> TakeCandidates(const LegacyCustomElementKey& descriptor);
  size_t candidate_count() const;

  const LegacyCustomElementRegistry& definitions() const { return definitions_; }
  bool IsRegisteredType(const InternedString& type) const;
  void set_entangled_registry(CustomElementRegistry* registry) { entangled_ = registry; }
  void set_document_detached(bool detached) { document_detached_ = detached; }

  void Trace(GcTracer* tracer) const;

 private:
  LegacyCustomElementRegistrationContext();

  LegacyCustomElementRegistry definitions_;
  std::vector<InternedString> registered_types_;
  CustomElementRegistry* entangled_ = nullptr;
  bool document_detached_ = false;
  std::vector<std::unique_ptr<LegacyCustomElementDefinition>> owned_definitions_;
  // Upgrade candidates by descriptor in the order they were recorded.
  std::unique_ptr<LegacyPendingUpgradeMap> pending_;
};

// A deferred step of the legacy mechanism; Run answers whether it is done (false keeps it and the
// steps after it for a later dispatch).
class ElementTaskStep {
 public:
  virtual ~ElementTaskStep() = default;
  virtual bool Run() = 0;
  // Keeps what the step will touch alive until it runs.
  virtual void Trace(GcTracer* tracer) const {}
};

class LegacyElementTaskQueue {
 public:
  void Append(std::unique_ptr<ElementTaskStep> step);
  // Runs the steps in order until one is not done, and drops the done ones before it. Re-entry
  // traps; steps appended meanwhile wait for the next run.
  void RunInOrder();
  // Runs every step once, in order, and keeps the ones not done in their order. Re-entry traps.
  void RunAll();
  bool IsEmpty() const { return steps_.empty(); }
  size_t size() const { return steps_.size(); }
  // Whether a run of the queue is under way.
  bool running() const { return in_dispatch_; }
  void Trace(GcTracer* tracer) const;

 private:
  // Moves the steps of running_ from `from` on that `keep` accepts, then those appended meanwhile,
  // into steps_.
  template <typename Keep>
  void KeepUnfinished(size_t from, Keep keep);

  std::vector<std::unique_ptr<ElementTaskStep>> steps_;
  std::vector<std::unique_ptr<ElementTaskStep>> running_;
  bool in_dispatch_ = false;
};

class LegacyCustomElementMicrotaskRunQueue
    : public std::enable_shared_from_this<LegacyCustomElementMicrotaskRunQueue> {
 public:
  using MicrotaskQueuer = std::function<void(std::function<void()> task)>;
  // Without a queuer, microtasks go to the current script instance.
  explicit LegacyCustomElementMicrotaskRunQueue(MicrotaskQueuer queue_microtask = nullptr);

  // A synchronous step of an import goes to its loader's queue.
  void Enqueue(LegacyElementTaskQueue* loader_queue, std::unique_ptr<ElementTaskStep> step,
               bool synchronous);
  void ScheduleDispatch();
  // The microtask: the synchronous steps in order, then (once they are all done) every
  // asynchronous step.
  void Dispatch();

  LegacyElementTaskQueue& synchronous() { return synchronous_; }
  LegacyElementTaskQueue& asynchronous() { return asynchronous_; }
  bool dispatch_pending() const { return dispatch_pending_; }
  void Trace(GcTracer* tracer) const;

 private:
  MicrotaskQueuer queue_microtask_;
  LegacyElementTaskQueue synchronous_;
  LegacyElementTaskQueue asynchronous_;
  bool dispatch_pending_ = false;
};

// Queues a synchronous step on the run queue of the document's master document (made when
// absent).
void QueueLegacyMicrotaskStep(Document* document, std::unique_ptr<ElementTaskStep> step);

}  // namespace engine

#endif  // ENGINE_DOM_CUSTOM_LEGACY_CUSTOM_ELEMENT_REGISTRATION_H_
