/*
 * Carries a legacy custom element from joining to upgrade and queues the callbacks that follow. A
 * joining element is marked as waiting and resolved to a descriptor of type, namespace and local
 * name; inside a delivery scope its definition is looked up at once, otherwise from a microtask
 * step. Without a definition it waits in the context's pending map until
 * Document::RegisterLegacyElement registers one and upgrades the candidates. An upgrade stores the
 * definition, sets a state flag and schedules the created callback. The microtask queues at the
 * end keep deferred steps in order, with one run queue per master document.
 */
#include "engine/dom/custom/legacy_custom_element_registration.h"

#include <unicode/utf16.h>
#include <v8.h>

#include <utility>

#include "base/callback/bind.h"
#include "base/check/check.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/support/microtask_closure.h"
#include "engine/dom/custom/legacy_custom_element_callbacks.h"
#include "engine/dom/custom/legacy_pending_upgrade_map.h"
#include "engine/dom/custom/script_custom_element_definition.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/hooks/dom_style_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/ascii_case.h"
#include "engine/heap/gc_tracing.h"
#include "engine/heap/string_concatenation.h"
#include "runtime_base/process/script_engine_support.h"
#include "runtime_base/strings/string_storage.h"

namespace engine {

namespace {

// Two node flags encode three states: joined clear is none, joined alone is waiting for upgrade,
// both set is upgraded. The upgraded bit means nothing without the joined bit.
constexpr uint32_t kLegacyStateJoined = 0x1000000;    // bit 24
constexpr uint32_t kLegacyStateUpgraded = 0x2000000;  // bit 25
// The style engine's feature key of the pseudo-class that matches unresolved legacy elements.
constexpr int32_t kUnresolvedPseudoStateKey = 77;

// Owns the function while it runs and frees it on return. The pointer lets a std::function travel
// as a bound argument of a one-shot callback.
void RunHeldTask(std::unique_ptr<std::function<void()>> task) { (*task)(); }

void QueueOnCurrentInstance(std::function<void()> task) {
  v8::Isolate* isolate = runtime_base::CurrentScriptIsolateIfAny();
  if (isolate == nullptr) {
    // Without a script instance no checkpoint will come: run now rather than never.
    task();
    return;
  }
  EnqueueMicrotaskClosure(
      isolate,
      base::BindOnce(&RunHeldTask, std::make_unique<std::function<void()>>(std::move(task))));
}

// Gives a null word the hash 0 without touching memory, since any other word is read as a pointer
// to a string record.
uint32_t RecordHash(uintptr_t word) {
  if (word == 0) return 0;
  return runtime_base::ComputeRecordHash(reinterpret_cast<RefStringRecord*>(word)) &
         runtime_base::kRefStringHashMask;
}

uintptr_t WordOf(const InternedString& string) {
  return reinterpret_cast<uintptr_t>(string.record());
}

InternedString InternedOfWord(uintptr_t word) {
  return InternedString(RefString(reinterpret_cast<RefStringRecord*>(word)));
}

void SetWaitingForUpgrade(Element* element) {
  // Must be read before SetFlag below, which would make the element look as if it had joined
  // already. Just the first join changes whether the element matches as unresolved, so a repeated
  // call asks for no style invalidation.
  bool joined = element->HasFlag(kLegacyStateJoined);
  element->ClearFlag(kLegacyStateUpgraded);
  element->SetFlag(kLegacyStateJoined);
  Document* document = element->document();
  // No invalidation is scheduled while the document is in the middle of recalculating style.
  if (!joined && document->lifecycle_state() != kLifecycleStyleRecalcRunning) {
    if (DomStyleHooks* style = DomServices::Current().style) {
      style->ScheduleInvalidationForPseudoState(*document, kUnresolvedPseudoStateKey, *element);
    }
  }
}

// The lookup put off by ResolveNowOrLater. It holds the context weakly, so a waiting step does not
// prolong the context's life, and if the context is gone by then the element is simply not
// upgraded.
class DeferredUpgradeTask final : public ElementTaskStep {
 public:
  DeferredUpgradeTask(std::weak_ptr<LegacyCustomElementRegistrationContext> context,
                      Element* element, LegacyCustomElementKey descriptor)
      : context_(std::move(context)), element_(element), descriptor_(std::move(descriptor)) {}
  bool Run() override {
    if (auto context = context_.lock()) context->TryToUpgrade(element_, descriptor_);
    // Reports the step as done even if no definition was found: the element then waits in the
    // pending map, and the steps behind this one are not held up.
    return true;
  }
  // The element is a plain pointer, so while the step waits the task queue must trace it through
  // here to keep it alive.
  void Trace(GcTracer* tracer) const override { tracer->TraceMember(element_); }

 private:
  std::weak_ptr<LegacyCustomElementRegistrationContext> context_;
  Element* element_;
  LegacyCustomElementKey descriptor_;
};

class CreatedCallbackInvocation final : public LegacyCustomElementCallbackInvocation {
 public:
  explicit CreatedCallbackInvocation(LegacyCustomElementDefinition* definition)
      : definition_(definition) {}
  void Dispatch(Element* element) override {
    // The callbacks are asked for when the invocation runs, not when it is queued, and may be
    // null; the invocation then does nothing.
    if (LegacyCustomElementLifecycleCallbacks* callbacks = definition_->callbacks()) {
      callbacks->Created(element);
    }
  }
  // Lets the scheduler leave the queue in place when the created callback schedules more work for
  // its own element, so that work follows in the same queue.
  bool IsCreatedCallback() const override { return true; }

 private:
  // Not owned: the definition belongs to the registration context, in owned_definitions_, and is
  // valid as long as that context.
  LegacyCustomElementDefinition* definition_;
};

// An attached (true) or detached (false) callback.
class AttachmentCallbackInvocation final : public LegacyCustomElementCallbackInvocation {
 public:
  AttachmentCallbackInvocation(LegacyCustomElementDefinition* definition, bool attached)
      : definition_(definition), attached_(attached) {}
  void Dispatch(Element* element) override {
    LegacyCustomElementLifecycleCallbacks* callbacks = definition_->callbacks();
    if (callbacks == nullptr) return;
    if (attached_) {
      callbacks->Attached(element);
    } else {
      callbacks->Detached(element);
    }
  }

 private:
  LegacyCustomElementDefinition* definition_;
  bool attached_;
};

// Holds its own strings from the moment of the change. If an attribute goes from "1" to "2" to "3"
// before the queue runs, the two invocations still report 1 to 2 and 2 to 3.
class AttributeChangedCallbackInvocation final : public LegacyCustomElementCallbackInvocation {
 public:
  AttributeChangedCallbackInvocation(LegacyCustomElementDefinition* definition, RefString name,
                                     RefString old_value, RefString new_value)
      : definition_(definition),
        name_(std::move(name)),
        old_value_(std::move(old_value)),
        new_value_(std::move(new_value)) {}
  void Dispatch(Element* element) override {
    if (LegacyCustomElementLifecycleCallbacks* callbacks = definition_->callbacks()) {
      callbacks->AttributeChanged(element, name_, old_value_, new_value_);
    }
  }

 private:
  LegacyCustomElementDefinition* definition_;
  RefString name_;
  RefString old_value_;
  RefString new_value_;
};

// The callbacks of an upgraded element's definition, or null.
LegacyCustomElementLifecycleCallbacks* UpgradedCallbacks(Element* element) {
  // A waiting element gets null, so insertions, removals and attribute changes before the upgrade
  // queue nothing. DefineLegacyCustomElement makes up for the insertion by queuing an attached
  // callback itself.
  if (GetLegacyCustomElementState(element) != LegacyCustomElementState::kUpgraded) return nullptr;
  LegacyCustomElementDefinition* definition = element->legacy_custom_element_definition();
  return definition != nullptr ? definition->callbacks() : nullptr;
}

}  // namespace

namespace {

std::vector<InternedString>& EmbedderNameList() {
  // Allocated once and never deleted, so no destructor runs at process exit while something could
  // still read the list.
  static std::vector<InternedString>* const names = new std::vector<InternedString>();
  return *names;
}

bool IsListed(const std::vector<InternedString>& names, const RefString& name) {
  for (const InternedString& listed : names) {
    if (listed.string() == name) return true;
  }
  return false;
}

// The code point a name starts with (a lone surrogate stands for itself).
char32_t FirstCodePoint(const RefString& name) {
  // The name must not be empty. A surrogate pair is joined, so D83D DE00 gives 1F600, while D83D
  // alone is returned unchanged.
  const char16_t lead = name[0];
  if (U16_IS_LEAD(lead) && name.Length() > 1 && U16_IS_TRAIL(name[1])) {
    return U16_GET_SUPPLEMENTARY(lead, name[1]);
  }
  return lead;
}

}  // namespace

const std::vector<InternedString>& EmbedderCustomElementNames() { return EmbedderNameList(); }

const std::vector<InternedString>& ReservedCustomElementNames() {
  // The math element that holds markup annotations keeps its own meaning.
  static const std::vector<InternedString>* const names =
      new std::vector<InternedString>{InternedString("annotation-xml")};
  return *names;
}

// Tests a name by the kinds `flags` allows. Embedder names come first and need no hyphen, so a
// listed "widget" passes where an unlisted one fails. With the hyphenated kind, "x-foo" passes,
// while "foo", "x:a-b" and the reserved "annotation-xml" do not. Listed names are compared exactly
// and stored in lower case, so a caller that wants case ignored must convert the name first.
bool IsValidLegacyCustomElementName(const RefString& name, uint32_t flags) {
  if (name.IsNull() || name.Length() == 0) return false;
  if ((flags & kLegacyEmbedderNames) != 0 && IsListed(EmbedderCustomElementNames(), name)) {
    return Document::IsValidName(name);
  }
  if ((flags & kLegacyHyphenatedNames) == 0) return false;
  bool hyphen = false;
  for (uint32_t i = 0; i < name.Length(); ++i) {
    if (name[i] == ':') return false;
    if (name[i] == '-') hyphen = true;
  }
  if (!hyphen || IsListed(ReservedCustomElementNames(), name)) return false;
  // Whatever the storage: an 8-bit name cannot hold these, a 16-bit one is read by code point.
  const char32_t first = FirstCodePoint(name);
  // Just the first position is restricted here; the same characters further on are left to
  // Document::IsValidName.
  if (first == 0x0B83 || (first >= 0x0F88 && first <= 0x0F8B)) return false;
  return Document::IsValidName(name);
}

// Changes a list that the whole process shares, so the name counts for every later validity test
// that allows embedder names. Elements that already exist are not looked at again. A null, empty,
// invalid or repeated name is ignored.
void RegisterHostCustomElementName(const RefString& name) {
  if (name.IsNull() || name.Length() == 0) return;
  InternedString lower(AsciiLowerCase(name));
  // Only a valid name, and only once: a name the validity test refuses is never listed.
  if (!Document::IsValidName(lower.string()) ||
      IsListed(EmbedderCustomElementNames(), lower.string())) {
    return;
  }
  EmbedderNameList().push_back(lower);
}

LegacyCustomElementState GetLegacyCustomElementState(const Element* element) {
  if (!element->HasFlag(kLegacyStateJoined)) return LegacyCustomElementState::kNone;
  return element->HasFlag(kLegacyStateUpgraded) ? LegacyCustomElementState::kUpgraded
                                                : LegacyCustomElementState::kWaitingForUpgrade;
}

uint32_t LegacyPairHash(uint32_t a, uint32_t b) {
  // The two multipliers differ so that order counts: (1, 0) gives 0x476ad3e5 and (0, 1) gives
  // 0xf68623c7. The sum may wrap around, which is well defined for unsigned integers, and the
  // upper half is kept because it depends on more of the input bits.
  uint64_t mixed = uint64_t{a} * 0x476ad3e5f09409f7ull + uint64_t{b} * 0xf68623c75fc16b22ull;
  return static_cast<uint32_t>(mixed >> 32);
}

uint32_t LegacyDescriptorHash(const LegacyCustomElementKey& descriptor) {
  return LegacyDescriptorKeyTraits::Hash(LegacyDescriptorKey::Of(descriptor));
}

// The words are the addresses of the interned records and take no reference. A key kept beyond the
// life of its descriptor needs LegacyDescriptorKeyTraits::Acquire.
LegacyDescriptorKey LegacyDescriptorKey::Of(const LegacyCustomElementKey& descriptor) {
  return {WordOf(descriptor.type), WordOf(descriptor.namespace_uri), WordOf(descriptor.local_name)};
}

LegacyCustomElementKey LegacyDescriptorKey::ToDescriptor() const {
  return {InternedOfWord(type), InternedOfWord(namespace_uri), InternedOfWord(local_name)};
}

uint32_t LegacyDescriptorKeyTraits::Hash(const Key& key) {
  // Nested so that each of the three parts enters at its own place: the type first, then the
  // combined hash of namespace and local name.
  return LegacyPairHash(RecordHash(key.type),
                        LegacyPairHash(RecordHash(key.namespace_uri), RecordHash(key.local_name)));
}

// Takes one reference for each non-null word by leaking a temporary string, because the key itself
// is just integers. Release must be called once for each Acquire.
void LegacyDescriptorKeyTraits::Acquire(const Key& key) {
  for (uintptr_t word : {key.type, key.namespace_uri, key.local_name}) {
    if (word != 0) RefString(reinterpret_cast<RefStringRecord*>(word)).Leak();
  }
}

void LegacyDescriptorKeyTraits::Release(const Key& key) {
  // The deleted marker is not a record address, so adopting it would treat an arbitrary number as
  // a string.
  if (key.type == kDeleted.type) return;
  for (uintptr_t word : {key.type, key.namespace_uri, key.local_name}) {
    // Adopting takes over the reference leaked in Acquire, and the temporary drops it at the end
    // of the statement.
    if (word != 0) RefString::Adopt(reinterpret_cast<RefStringRecord*>(word));
  }
}

// `kind` is the index into kReasons. Kind 7 throws a syntax error, 2 to 4 an invalid state error,
// the others a not supported error. Kind 9 for "x-foo" reads: The custom element type 'x-foo' was
// not registered. A type with that name is already registered. An unknown kind or null `errors`
// throws nothing.
void ReportDefinitionError(int32_t kind, const InternedString& type, BindingErrorState* errors) {
  static const char* const kReasons[] = {
      "The registration is not allowed from this script context.",
      "The prototype is already in use.",
      "The document has no window or is shutting down.",
      "The document has no window or is shutting down.",
      "The document has no window or is shutting down.",
      "The prototype is a built-in element interface.",
      "The tag name is not a known element name.",
      "The type is not a valid name.",
      "The options conflict with the type.",
      "A type with that name is already registered.",
  };
  // The bound 9 is the last index of the table above, so a new reason needs both changed together.
  if (kind < 0 || kind > 9 || errors == nullptr) return;
  int32_t code = kind == 7                  ? kSyntaxErrorCode
                 : (kind >= 2 && kind <= 4) ? kInvalidStateErrorCode
                                            : kNotSupportedErrorCode;
  RefString message;
  MakeConcatenatedString(CStringPart{"The custom element type '"} + type.string() +
                             "' was not registered. " + kReasons[kind],
                         &message);
  errors->ThrowDomException(code, message);
}

// Wraps the kinds that need no more than the element. Attribute changes carry strings and are
// queued by EnqueueLegacyAttributeChangedCallback instead.
void ScheduleLegacyCustomElementCallback(LegacyCustomElementDefinition* definition,
                                         Element* element, LegacyCallbackKind kind) {
  std::unique_ptr<LegacyCustomElementCallbackInvocation> invocation;
  switch (kind) {
    case LegacyCallbackKind::kCreated:
      invocation = std::make_unique<CreatedCallbackInvocation>(definition);
      break;
    case LegacyCallbackKind::kAttached:
    case LegacyCallbackKind::kDetached:
      invocation = std::make_unique<AttachmentCallbackInvocation>(
          definition, kind == LegacyCallbackKind::kAttached);
      break;
  }
  LegacyCustomElementCallbackScheduler::Schedule(element)->Append(std::move(invocation));
}

void DefineLegacyCustomElement(Element* element, LegacyCustomElementDefinition* definition) {
  // This test makes the upgrade happen once: a second call finds the state upgraded and queues no
  // second created callback. An element that never joined is left alone too.
  if (GetLegacyCustomElementState(element) != LegacyCustomElementState::kWaitingForUpgrade) return;
  const LegacyCustomElementKey& descriptor = definition->descriptor();
  // Counted on the page of the element's frame only (nothing without one).
  element->document()->CountFeatureOnPage(descriptor.type == descriptor.local_name
                                              ? kLegacyDefinedCustomTagFeature
                                              : kLegacyDefinedTypeExtensionFeature);
  // The definition and the flag must both be in place before the attached callback is queued
  // below, because UpgradedCallbacks reads both and would otherwise answer null.
  element->set_legacy_custom_element_definition(definition);
  element->SetFlag(kLegacyStateUpgraded);
  ScheduleLegacyCustomElementCallback(definition, element, LegacyCallbackKind::kCreated);
  // Comes after the created callback so that script sees created before attached; both go into the
  // element's one callback queue, in order.
  if (element->IsConnected()) EnqueueLegacyAttachedCallback(element);
}

void EnqueueLegacyAttachedCallback(Element* element) {
  LegacyCustomElementLifecycleCallbacks* callbacks = UpgradedCallbacks(element);
  // Asks before scheduling, so an element whose definition has no attached callback gets no
  // callback queue on this account.
  if (callbacks == nullptr || !callbacks->HasAttached()) return;
  ScheduleLegacyCustomElementCallback(element->legacy_custom_element_definition(), element,
                                      LegacyCallbackKind::kAttached);
}

void EnqueueLegacyDetachedCallback(Element* element) {
  LegacyCustomElementLifecycleCallbacks* callbacks = UpgradedCallbacks(element);
  if (callbacks == nullptr || !callbacks->HasDetached()) return;
  ScheduleLegacyCustomElementCallback(element->legacy_custom_element_definition(), element,
                                      LegacyCallbackKind::kDetached);
}

void EnqueueLegacyAttributeChangedCallback(Element* element, const QualifiedName* name,
                                           const RefString& old_value, const RefString& new_value) {
  LegacyCustomElementLifecycleCallbacks* callbacks = UpgradedCallbacks(element);
  if (callbacks == nullptr || !callbacks->HasAttributeChanged()) return;
  LegacyCustomElementCallbackScheduler::Schedule(element)->Append(
      std::make_unique<AttributeChangedCallbackInvocation>(
          element->legacy_custom_element_definition(), name->ToString(), old_value, new_value));
}

std::shared_ptr<LegacyCustomElementRegistrationContext>
LegacyCustomElementRegistrationContext::Create() {
  return std::shared_ptr<LegacyCustomElementRegistrationContext>(
      new LegacyCustomElementRegistrationContext());
}

LegacyCustomElementRegistrationContext::LegacyCustomElementRegistrationContext()
    : pending_(std::make_unique<LegacyPendingUpgradeMap>()) {}

// Defined here, where LegacyPendingUpgradeMap is a complete type, as the unique_ptr needs to
// delete it.
LegacyCustomElementRegistrationContext::~LegacyCustomElementRegistrationContext() = default;

size_t LegacyCustomElementRegistrationContext::candidate_count() const { return pending_->size(); }

// Looks at the type alone, not the whole descriptor: once "x-foo" extends button, it cannot be
// registered again to extend input.
bool LegacyCustomElementRegistrationContext::IsRegisteredType(const InternedString& type) const {
  for (const InternedString& registered : registered_types_) {
    if (registered == type) return true;
  }
  return false;
}

// Runs the cheap checks first, then the builder, and stores the definition once the constructor
// exists. A failure up to that point leaves the context's lists as they were. Returns null on
// failure. Upgrading the elements that wait for the type is left to the caller.
LegacyCustomElementDefinition* LegacyCustomElementRegistrationContext::Register(
    Document* document, LegacyConstructorBuilder* builder, const RefString& type, uint32_t flags,
    BindingErrorState* errors) {
  // Names are compared and stored in lower case, so "X-Foo" and "x-foo" are the same type.
  InternedString lower(AsciiLowerCase(type));
  if (!builder->IsMainWorld()) {
    ReportDefinitionError(0, lower, errors);
    return nullptr;
  }
  if (!IsValidLegacyCustomElementName(lower.string(), flags)) {
    ReportDefinitionError(7, lower, errors);
    return nullptr;
  }
  if (IsRegisteredType(lower) || (entangled_ != nullptr && entangled_->Find(lower) != nullptr)) {
    ReportDefinitionError(9, lower, errors);
    return nullptr;
  }
  QualifiedNameRef tag = QualifiedNameRef::Adopt(QualifiedName::NullName());
  if (!builder->ValidateOptions(lower, &tag, errors)) return nullptr;
  std::shared_ptr<LegacyCustomElementLifecycleCallbacks> callbacks = builder->CreateCallbacks();
  // Tested after the options and callbacks have been read, not at the start, because script run by
  // those steps can detach the document meanwhile.
  if (document_detached_) {
    ReportDefinitionError(2, lower, errors);
    return nullptr;
  }
  auto made = std::make_unique<LegacyCustomElementDefinition>(
      LegacyCustomElementKey{lower, tag->namespace_uri(), tag->local_name()}, std::move(callbacks));
  LegacyCustomElementDefinition* definition = made.get();
  if (!builder->CreateConstructor(document, definition, errors)) return nullptr;
  // The vector owns the definition, while the map holds a bare pointer to it. The definition is
  // heap-allocated, so that pointer stays valid when the vector grows.
  owned_definitions_.push_back(std::move(made));
  definitions_.Add(LegacyDescriptorKey::Of(definition->descriptor()), definition);
  registered_types_.push_back(lower);
  if (!builder->DidRegisterDefinition()) {
    // The definition stays: the type can never be registered again in this context.
    ReportDefinitionError(4, lower, errors);
    return nullptr;
  }
  // The first match wins: the embedder flag hides the SVG namespace, and SVG hides a type
  // extension. An HTML "x-foo" that extends button differs from its local name "button" and counts
  // as a type extension; "x-foo" as its own tag keeps the default.
  uint16_t feature = kLegacyCustomTagFeature;
  if ((flags & kLegacyEmbedderNames) != 0) {
    feature = kLegacyEmbedderNameFeature;
  } else if (tag->namespace_uri() == GetDomNames().svg_namespace) {
    feature = kLegacySvgElementFeature;
  } else if (!(lower == tag->local_name())) {
    feature = kLegacyTypeExtensionFeature;
  }
  document->CountFeatureUse(feature);
  return definition;
}

Element* LegacyCustomElementRegistrationContext::CreateElementForLegacyName(Document* document,
                                                                            QualifiedName* tag) {
  const DomNames& names = GetDomNames();
  Element* element = document->CreateElement(tag, 0);
  if (!(tag->namespace_uri() == names.html_namespace) &&
      !(tag->namespace_uri() == names.svg_namespace)) {
    return element;
  }
  SetWaitingForUpgrade(element);
  // No type extension is passed, so the descriptor takes its type from the local name if that is a
  // valid custom name.
  ResolveNowOrLater(element, InternedString());
  return element;
}

void LegacyCustomElementRegistrationContext::ApplyTypeExtension(Element* element,
                                                                const RefString& type) {
  if (!element->HasFlag(kNodeIsHtmlElement | kNodeIsSecondKindElement)) return;
  Document* document = element->document();
  std::shared_ptr<LegacyCustomElementRegistrationContext> context =
      document->legacy_registration_context();
  // An element joins once, so the first type it gets is final and a later one is ignored. The
  // context comes from the element's document, not from the object this is called on.
  if (!context || element->HasFlag(kLegacyStateJoined)) return;
  if (!IsValidLegacyCustomElementName(type, kLegacyEmbedderNames | kLegacyHyphenatedNames)) return;
  SetWaitingForUpgrade(element);
  // Only HTML documents ignore case here: "X-Foo" becomes "x-foo" there and stays as written
  // elsewhere.
  RefString converted = document->IsHtmlDocument() ? AsciiLowerCase(type) : type;
  context->ResolveNowOrLater(element, InternedString(converted));
}

void LegacyCustomElementRegistrationContext::JoinExistingElement(Element* element) {
  if (element->HasFlag(kLegacyStateJoined)) return;
  const DomNames& names = GetDomNames();
  if (!(element->namespaceURI() == names.html_namespace) &&
      !(element->namespaceURI() == names.svg_namespace)) {
    return;
  }
  // A custom local name takes precedence: an x-a element with an is attribute of "x-b" joins as
  // x-a, and the attribute is not read.
  if (IsValidLegacyCustomElementName(element->localName().string(),
                                     kLegacyEmbedderNames | kLegacyHyphenatedNames)) {
    SetWaitingForUpgrade(element);
    ResolveNowOrLater(element, InternedString());
    return;
  }
  RefString type = element->GetStoredAttribute(names.is_attr);
  if (!type.IsEmpty()) ApplyTypeExtension(element, type);
}

void LegacyCustomElementRegistrationContext::ResolveNowOrLater(
    Element* element, const InternedString& type_extension) {
  const InternedString& local_name = element->localName();
  InternedString type = IsValidLegacyCustomElementName(
                            local_name.string(), kLegacyEmbedderNames | kLegacyHyphenatedNames)
                            ? local_name
                            : type_extension;
  // A button with the extension "x-foo" gives type x-foo and local name button; an x-foo element
  // has x-foo in both places. A definition matches when type, namespace and local name all agree.
  LegacyCustomElementKey descriptor{type, element->namespaceURI(), local_name};
  // A non-zero start means a delivery scope is open, so callbacks queued by an upgrade now will
  // run when that scope ends. Outside every scope the lookup itself is put off to a microtask
  // step.
  if (LegacyElementQueueStart() != 0) {
    TryToUpgrade(element, descriptor);
    return;
  }
  QueueLegacyMicrotaskStep(
      element->document(),
      std::make_unique<DeferredUpgradeTask>(element->document()->legacy_registration_context(),
                                            element, std::move(descriptor)));
}

// Looks the definition up at the time of the call, so a deferred step also finds one that was
// registered after the step was queued.
void LegacyCustomElementRegistrationContext::TryToUpgrade(
    Element* element, const LegacyCustomElementKey& descriptor) {
  LegacyDescriptorKey key = LegacyDescriptorKey::Of(descriptor);
  if (auto* bucket = definitions_.Find(key); bucket != nullptr && bucket->value != nullptr) {
    DefineLegacyCustomElement(element, bucket->value);
    return;
  }
  // An element already among the candidates is not added a second time.
  if (pending_->Contains(element)) return;
  pending_->Add(descriptor, element);
}

// Removes the candidates from the pending map and returns them in the set's order, or an empty
// vector if none wait. The caller then loops over its own vector, not over a container of the
// context.
std::vector<Element*> LegacyCustomElementRegistrationContext::TakeCandidates(
    const LegacyCustomElementKey& descriptor) {
  std::vector<Element*> taken;
  if (std::unique_ptr<OrderedPointerSet> set = pending_->TakeCandidates(descriptor)) {
    taken.reserve(set->size());
    for (Element* element : *set) taken.push_back(element);
  }
  return taken;
}

void LegacyCustomElementRegistrationContext::Trace(GcTracer* tracer) const {
  // The entangled registry is asked on every registration, so it lives as long as the context.
  tracer->TraceMember(entangled_);
  // Candidates stay alive until their definition is registered.
  pending_->Trace(tracer);
}

void LegacyElementTaskQueue::Append(std::unique_ptr<ElementTaskStep> step) {
  steps_.push_back(std::move(step));
}

// Covers both lists because garbage collection can happen while steps run. Slots in running_ can
// be empty, since RunAll clears each finished one and RunInOrder moves on from running_ when it is
// done.
void LegacyElementTaskQueue::Trace(GcTracer* tracer) const {
  for (const auto& step : steps_) step->Trace(tracer);
  for (const auto& step : running_) {
    if (step) step->Trace(tracer);
  }
}

void LegacyCustomElementMicrotaskRunQueue::Trace(GcTracer* tracer) const {
  synchronous_.Trace(tracer);
  asynchronous_.Trace(tracer);
}

KILN_DEFINE_DECLARED_OWNED_MEMBER_TRACE(LegacyCustomElementRegistrationContext)
KILN_DEFINE_DECLARED_OWNED_MEMBER_TRACE(LegacyCustomElementMicrotaskRunQueue)

void LegacyElementTaskQueue::RunInOrder() {
  // A nested dispatch would overwrite running_ while the outer loop is still walking it.
  KILN_CHECK(!in_dispatch_, "a legacy microtask queue was dispatched from its own dispatch");
  in_dispatch_ = true;
  // Steps appended while these run wait for the next dispatch; the running ones stay traced.
  running_ = std::move(steps_);
  steps_.clear();
  // Stops at the first step that is not done, and that step keeps its place. With A, B and C,
  // where B is unfinished and D is appended meanwhile, the queue ends as B, C, D, and C has not
  // run.
  size_t done = 0;
  while (done < running_.size() && running_[done]->Run()) ++done;
  KeepUnfinished(done, [](const auto&) { return true; });
  in_dispatch_ = false;
}

void LegacyElementTaskQueue::RunAll() {
  KILN_CHECK(!in_dispatch_, "a legacy microtask queue was dispatched from its own dispatch");
  in_dispatch_ = true;
  running_ = std::move(steps_);
  steps_.clear();
  // Every step runs once; a done step leaves its slot empty.
  for (auto& step : running_) {
    // Unlike RunInOrder, an unfinished step does not stop those behind it. Appended steps go to
    // steps_, so this loop's vector does not change size under it.
    if (step->Run()) step.reset();
  }
  KeepUnfinished(0, [](const auto& step) { return step != nullptr; });
  in_dispatch_ = false;
}

template <typename Keep>
void LegacyElementTaskQueue::KeepUnfinished(size_t from, Keep keep) {
  // The unfinished steps, in order, then the ones appended while they ran.
  std::vector<std::unique_ptr<ElementTaskStep>> rest;
  for (size_t i = from; i < running_.size(); ++i) {
    if (keep(running_[i])) rest.push_back(std::move(running_[i]));
  }
  for (auto& later : steps_) rest.push_back(std::move(later));
  steps_ = std::move(rest);
  running_.clear();
}

// An empty queuer selects the one that uses the current script instance; passing another lets the
// caller decide when dispatches happen.
LegacyCustomElementMicrotaskRunQueue::LegacyCustomElementMicrotaskRunQueue(
    MicrotaskQueuer queue_microtask)
    : queue_microtask_(queue_microtask ? std::move(queue_microtask)
                                       : MicrotaskQueuer(&QueueOnCurrentInstance)) {}

// A synchronous step goes to the loader's queue if there is one, else to this object's ordered
// queue. `loader_queue` is ignored for asynchronous steps.
void LegacyCustomElementMicrotaskRunQueue::Enqueue(LegacyElementTaskQueue* loader_queue,
                                                   std::unique_ptr<ElementTaskStep> step,
                                                   bool synchronous) {
  if (synchronous && loader_queue != nullptr) {
    loader_queue->Append(std::move(step));
  } else if (synchronous) {
    synchronous_.Append(std::move(step));
  } else {
    asynchronous_.Append(std::move(step));
  }
  ScheduleDispatch();
}

void LegacyCustomElementMicrotaskRunQueue::ScheduleDispatch() {
  // At most one microtask is outstanding. A step put in a loader's queue does not count here, so
  // if this object's own two queues are empty, none is requested.
  if (dispatch_pending_ || (synchronous_.IsEmpty() && asynchronous_.IsEmpty())) return;
  // Set before the queuer is called, because without a script instance the task runs inside that
  // call. Setting it afterwards would undo the reset in Dispatch and block later dispatches.
  dispatch_pending_ = true;
  // The microtask must not keep the run queue alive. This relies on the object being owned by a
  // shared_ptr; otherwise the weak pointer is empty and the task does nothing.
  std::weak_ptr<LegacyCustomElementMicrotaskRunQueue> weak = weak_from_this();
  queue_microtask_([weak] {
    if (auto queue = weak.lock()) queue->Dispatch();
  });
}

void LegacyCustomElementMicrotaskRunQueue::Dispatch() {
  // Cleared first so that a step enqueued by a running step can request the next microtask.
  dispatch_pending_ = false;
  synchronous_.RunInOrder();
  // Asynchronous steps wait until the ordered queue is empty, whether what remains is an
  // unfinished step or one appended during the run. Returning here requests no new microtask; that
  // takes another ScheduleDispatch.
  if (!synchronous_.IsEmpty()) return;
  asynchronous_.RunAll();
}

// Markup imports share the run queue of their master document, created on first use, so their
// steps are dispatched together. The step still goes to the import's own queue if the document has
// one.
void QueueLegacyMicrotaskStep(Document* document, std::unique_ptr<ElementTaskStep> step) {
  Document* master = document->imports_master() != nullptr ? document->imports_master() : document;
  std::shared_ptr<LegacyCustomElementMicrotaskRunQueue> run_queue =
      master->legacy_microtask_run_queue();
  if (!run_queue) {
    run_queue = std::make_shared<LegacyCustomElementMicrotaskRunQueue>();
    master->set_legacy_microtask_run_queue(run_queue);
  }
  run_queue->Enqueue(document->legacy_import_microtask_queue(), std::move(step), true);
}

// The document's side.
// -----------------------------------------------------------------------------

void Document::set_legacy_registration_context(
    std::shared_ptr<LegacyCustomElementRegistrationContext> context) {
  legacy_registration_context_ = std::move(context);
  // The window's registry (a markup import's: its master's) and the context refuse each
  // other's names from now on.
  if (legacy_registration_context_ != nullptr && DomServices::Current().html != nullptr) {
    if (CustomElementRegistry* registry = WindowRegistryForImports()) {
      registry->Entangle(legacy_registration_context_);
    }
  }
}

void Document::set_legacy_microtask_run_queue(
    std::shared_ptr<LegacyCustomElementMicrotaskRunQueue> queue) {
  legacy_microtask_run_queue_ = std::move(queue);
}

// Registers the type and then upgrades the elements waiting for exactly that descriptor. A
// document without a registration context throws a not supported error, unless `errors` is null,
// and returns null.
LegacyCustomElementDefinition* Document::RegisterLegacyElement(LegacyConstructorBuilder* builder,
                                                               const RefString& type,
                                                               uint32_t flags,
                                                               BindingErrorState* errors) {
  if (!legacy_registration_context_) {
    if (errors != nullptr) {
      errors->ThrowDomException(kNotSupportedErrorCode,
                                "No registration context is available for this document.");
    }
    return nullptr;
  }
  // Keeps the context alive while script runs inside the registration.
  std::shared_ptr<LegacyCustomElementRegistrationContext> context = legacy_registration_context_;
  LegacyCustomElementDefinition* definition = context->Register(this, builder, type, flags, errors);
  if (definition == nullptr) return nullptr;
  // Reached after a successful registration only. A candidate that is no longer waiting is skipped
  // by the state test in DefineLegacyCustomElement.
  for (Element* element : context->TakeCandidates(definition->descriptor())) {
    DefineLegacyCustomElement(element, definition);
  }
  return definition;
}

}  // namespace engine
