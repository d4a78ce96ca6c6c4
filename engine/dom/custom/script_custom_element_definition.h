// ScriptCustomElementDefinition: the script side of a custom element definition: the constructor
// and the four lifecycle callbacks, recorded in a script map held by the registry's wrapper, the
// synchronous construction of elements and of upgrades, and the callbacks' runs; with
// CustomElementDefinition, the definition's engine part, and CustomElementRegistry.
//
//   auto* definition = engine::ScriptCustomElementDefinition::Create(
//       state, registry, {name, name}, constructor, connected, {}, {}, {}, {});
//   engine::Element* made = definition->CreateElementSync(document, tag);   // never null
//
// The definition holds no script function itself: the registry's constructor map (a script Map
// kept as a private property of the registry's main-world wrapper) maps the constructor to the
// name and the name to an object holding the constructor and the callbacks as private properties,
// so the functions live as long as the registry's wrapper. Exceptions of constructors and
// callbacks never reach the caller: they are reported as uncaught errors of the function's own
// script. A construction that fails (a throw, a result that is not a fresh HTML element of this
// definition: a type error or code 7) gives the fallback element; an upgrade whose constructor
// answers another element reports code 9 and fails. Main world only; everything runs on the
// context's thread.
//
// Stand-in: CustomElementDefinition's reaction queues and the fallback element's failed state,
// and CustomElementRegistry's define, whenDefined and upgrade walks, come with the custom element
// reactions of the node services; what is kept here keeps its meaning there.

#ifndef ENGINE_DOM_CUSTOM_SCRIPT_CUSTOM_ELEMENT_DEFINITION_H_
#define ENGINE_DOM_CUSTOM_SCRIPT_CUSTOM_ELEMENT_DEFINITION_H_

#include <stdint.h>
#include <v8.h>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/bindings/core/script_context_state.h"
#include "engine/bindings/core/wrappable_object.h"
#include "engine/bindings/support/plain_ref_pointer.h"
#include "engine/heap/ref_string.h"

namespace engine {

class BindingErrorState;
class Document;
class Element;
class LegacyCustomElementRegistrationContext;
class QualifiedName;
class ScriptCustomElementDefinition;

struct CustomElementDescriptor {
  InternedString name;
  InternedString local_name;
};

class CustomElementDefinition {
 public:
  CustomElementDefinition(const CustomElementDescriptor& descriptor,
                          std::vector<InternedString> observed_attributes)
      : descriptor_(descriptor), observed_attributes_(std::move(observed_attributes)) {}
  virtual ~CustomElementDefinition() = default;
  virtual void Trace(GcTracer* tracer) const;

  const CustomElementDescriptor& descriptor() const { return descriptor_; }
  bool ObservesAttribute(const InternedString& local_name) const;

  // Null when `result` is a fresh element of this definition for `document`; else why not.
  const char* CheckConstructorResult(Element* result, Document* document,
                                     const QualifiedName* tag) const;
  // Elements being constructed from the document's principal.
  std::vector<Element*>& construction_stack() { return construction_stack_; }
  bool HasObservedAttributes() const { return !observed_attributes_.empty(); }
  const std::vector<InternedString>& observed_attributes() const { return observed_attributes_; }

  // What the script side does; the base definition has no script and does nothing.
  virtual Element* CreateAutonomousSync(Document* document, QualifiedName* tag);
  virtual bool HasConnectedCallback() const { return false; }
  virtual bool HasDisconnectedCallback() const { return false; }
  virtual bool HasAdoptedCallback() const { return false; }
  virtual bool HasAttributeChangedCallback() const { return false; }
  virtual void RunConnectedCallback(Element*) {}
  virtual void RunDisconnectedCallback(Element*) {}
  virtual void RunAdoptedCallback(Element*, Document*, Document*) {}
  virtual void RunAttributeChangedCallback(Element*, const QualifiedName*, const RefString&,
                                           const RefString&) {}
  // False when the constructor failed.
  virtual bool RunConstructorForUpgrade(Element*) { return true; }

 private:
  CustomElementDescriptor descriptor_;
  std::vector<InternedString> observed_attributes_;
  std::vector<Element*> construction_stack_;
};

// The element made when a custom element's construction fails.
Element* CreateFailedCustomElement(Document* document, QualifiedName* tag);

class CustomElementRegistry final : public WrappableObject {
 public:
  static const WrapperTypeRecord kWrapperTypeRecord;
  const WrapperTypeRecord* GetWrapperTypeRecord() const override { return &kWrapperTypeRecord; }
  void Trace(GcTracer* tracer) const override;

  // The registry of the document's window; a document without a window but inside a markup
  // import tree uses its master's. Null without either.
  static CustomElementRegistry* OfDocument(Document* document);

  void Add(ScriptCustomElementDefinition* definition);
  ScriptCustomElementDefinition* Find(const InternedString& name) const;

  // Makes the definition of `name` with `build` (which reads the script side and may run
  // script) and upgrades the waiting candidates in shadow-including tree order. Null after
  // reporting: an invalid name (code 10), a name in use or a define started from inside another
  // definition's build (code 7), or a build that failed (it reports itself).
  using DefinitionBuilder =
      std::function<ScriptCustomElementDefinition*(const CustomElementDescriptor& descriptor)>;
  // With customized built-in elements switched on, a non-null `extends` names the HTML tag the
  // definition customizes (it must be a known tag that is not a custom element name, code 7);
  // switched off, it is ignored.
  ScriptCustomElementDefinition* Define(const InternedString& name, const DefinitionBuilder& build,
                                        BindingErrorState* errors,
                                        const InternedString& extends = InternedString());
  // The definition under the local name, when it is the definition of that local name.
  ScriptCustomElementDefinition* DefinitionForLocalName(const InternedString& local_name) const;
  // The definition for an element of `local_name` made for `name` (its is value, or the local
  // name itself): the one under the local name, else the one under the name, and only when its
  // local name is `local_name`.
  ScriptCustomElementDefinition* DefinitionFor(const InternedString& name,
                                               const InternedString& local_name) const;
  // Remembers an element whose local name has no definition yet (none when it has one, here
  // or in an entangled legacy registration context).
  void AddCandidate(Element* element);
  size_t candidate_count(const InternedString& name) const;

  // Ties a legacy registration context of the window's documents to this registry, both ways:
  // a name either side has defined cannot be defined on the other. The registry holds the
  // context weakly; entangling one context twice does nothing.
  void Entangle(const std::shared_ptr<LegacyCustomElementRegistrationContext>& context);
  // Whether a living entangled legacy context has registered `name`.
  bool DefinedByLegacyContext(const InternedString& name) const;

 private:
  bool definition_running_ = false;
  std::vector<std::weak_ptr<LegacyCustomElementRegistrationContext>> legacy_contexts_;
  // Candidates by local name, kept (and traced) until their name is defined.
  std::unordered_map<RefStringRecord*, std::vector<Element*>> candidates_;
  std::unordered_map<RefStringRecord*, ScriptCustomElementDefinition*> definitions_;
  std::vector<InternedString> names_;  // keeps the keys' records
};

class ScriptCustomElementDefinition final : public CustomElementDefinition {
 public:
  // Records the functions in the registry's constructor map; empty callbacks are left out.
  static ScriptCustomElementDefinition* Create(
      ScriptContextState* state, CustomElementRegistry* registry,
      const CustomElementDescriptor& descriptor, v8::Local<v8::Function> constructor,
      v8::Local<v8::Function> connected, v8::Local<v8::Function> disconnected,
      v8::Local<v8::Function> adopted, v8::Local<v8::Function> attribute_changed,
      std::vector<InternedString> observed_attributes);
  // The definition of `constructor` in the registry, or null when it defines nothing.
  static ScriptCustomElementDefinition* ForConstructor(ScriptContextState* state,
                                                       CustomElementRegistry* registry,
                                                       v8::Local<v8::Value> constructor);

  ScriptCustomElementDefinition(ScriptContextState* state, CustomElementRegistry* registry,
                                const CustomElementDescriptor& descriptor,
                                std::vector<InternedString> observed_attributes);
  void Trace(GcTracer* tracer) const override;

  // A new element of this definition made by its constructor, else the fallback element.
  Element* CreateElementSync(Document* document, QualifiedName* tag);
  // Runs the constructor over `element`, which is being upgraded; false when it failed.
  bool RunConstructorForUpgrade(Element* element) override;
  Element* CreateAutonomousSync(Document* document, QualifiedName* tag) override {
    return CreateElementSync(document, tag);
  }

  bool HasConnectedCallback() const override { return has_connected_; }
  bool HasDisconnectedCallback() const override { return has_disconnected_; }
  bool HasAdoptedCallback() const override { return has_adopted_; }
  bool HasAttributeChangedCallback() const override { return has_attribute_changed_; }

  void RunConnectedCallback(Element* element) override;
  void RunDisconnectedCallback(Element* element) override;
  void RunAdoptedCallback(Element* element, Document* old_document,
                          Document* new_document) override;
  // A null value stands for an absent attribute.
  void RunAttributeChangedCallback(Element* element, const QualifiedName* name,
                                   const RefString& old_value, const RefString& new_value) override;

  // The constructor (empty once the context or the registry's wrapper is gone).
  v8::Local<v8::Function> GetConstructor();
  // Resolves the promise script was handed for this definition's name, if any, and forgets it.
  void ResolveWhenDefined();

 private:
  // The callbacks object of this definition in the constructor map, or empty.
  v8::Local<v8::Object> CallbacksObject(v8::Local<v8::Context> context);
  v8::Local<v8::Function> CallbackFunction(int slot);
  // The native HTML element the constructor answers, or null (an exception may be pending).
  Element* CallConstructor(bool* threw, v8::Local<v8::Value>* exception);
  void RunCallback(int slot, Element* element, int argc, v8::Local<v8::Value>* argv);

  PlainRefPointer<ScriptContextState> state_;
  CustomElementRegistry* registry_;
  bool has_connected_ = false;
  bool has_disconnected_ = false;
  bool has_adopted_ = false;
  bool has_attribute_changed_ = false;
};

// Whether definitions may customize built-in HTML elements (`extends`); process-wide, off by
// default. Returns the previous value.
bool CustomizedBuiltInElementsEnabled();
bool SetCustomizedBuiltInElementsEnabled(bool enabled);

// The element for a tag with a valid custom element name, or for any HTML tag given an is value
// (customized built-ins switched on), made by script: the constructor of the definition in the
// document's registry, or the tag's element upgraded by a customized definition, else an
// undefined element. May run script.
Element* CreateElementForCustomName(Document* document, QualifiedName* tag,
                                    const InternedString& is_value = InternedString());
// The parser's and cloning's form: an undefined element with an upgrade queued when a
// definition exists. Runs no script.
Element* CreateElementForCustomNameAsync(Document* document, QualifiedName* tag,
                                         const InternedString& is_value = InternedString());
// The definition that element creation in `document` finds for the tag and is value, or null.
CustomElementDefinition* LookUpCustomElementDefinition(Document* document, QualifiedName* tag,
                                                       const InternedString& is_value);
// Whether creating an HTML element of `local_name` with `is_value` goes through the custom
// element paths: a valid custom element name, or an is value while customized built-ins are on.
bool IsCustomElementCreation(const InternedString& local_name, const InternedString& is_value);
// An undefined element that was connected: queues its upgrade when its name is defined in the
// document's registry, else waits there as a candidate.
void TryToUpgradeElement(Element* element);

// Reports `exception` as an uncaught error of `function`'s script.
void ReportExceptionAtFunctionOrigin(v8::Isolate* isolate, v8::Local<v8::Value> exception,
                                     v8::Local<v8::Function> function);

}  // namespace engine

#endif  // ENGINE_DOM_CUSTOM_SCRIPT_CUSTOM_ELEMENT_DEFINITION_H_
