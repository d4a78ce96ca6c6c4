/*
 * Runs ScriptCustomElementDefinition and CustomElementRegistry in a live script context, with
 * small script functions as element constructors. The base fixture gathers uncaught script errors
 * through a message listener and gives script two native functions, one that creates elements and
 * one that hands back the element under upgrade. Its tests call a definition directly for
 * creation, upgrade, lookup and attribute callbacks. The derived fixture goes through the
 * registry's Define instead, and its constructor logs the order in which elements are upgraded.
 */
#include "engine/dom/custom/script_custom_element_definition.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bindings/core/engine_instance_data.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/dom/custom/custom_element.h"
#include "engine/dom/custom/custom_element_dom_hooks.h"
#include "engine/dom/custom/custom_element_reactions_stack.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {
namespace {

// The listener below is a plain function without access to the fixture, so it reaches the running
// test's reports_ through this pointer. SetUp sets it and TearDown clears it; while it is null,
// reports are dropped.
std::vector<std::string>* g_reports = nullptr;

// Stores one line per uncaught error: script name, message text and, for object errors, the
// error's own name and message. A thrown Error('refused') ends in " | Error | refused".
void RecordReport(v8::Local<v8::Message> message, v8::Local<v8::Value> error) {
  if (g_reports == nullptr) return;
  v8::Isolate* isolate = message->GetIsolate();
  std::string text = *v8::String::Utf8Value(isolate, message->Get());
  std::string script = *v8::String::Utf8Value(isolate, message->GetScriptResourceName());
  // DOM exceptions print as objects: their name and message tell them apart.
  if (error->IsObject()) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    for (const char* key : {"name", "message"}) {
      v8::Local<v8::Value> part;
      // A property getter may throw, which leaves the result empty; that part is then skipped
      // instead of being dereferenced.
      if (error.As<v8::Object>()->Get(context, EngineStringFromText(isolate, key)).ToLocal(&part)) {
        text += std::string(" | ") + *v8::String::Utf8Value(isolate, part);
      }
    }
  }
  g_reports->push_back(script + " | " + text);
}

// Each test gets its own document and a registry made on its own, so definitions do not carry over
// between tests. The native functions capture the fixture and read its members when called, which
// lets a test set upgrading_ after SetUp.
class CustomElementDefinitionTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // Inserted elements get their connected reactions and upgrade tries, as in a page.
    InstallCustomElementDomHooks();
    g_reports = &reports_;
    isolate()->AddMessageListener(&RecordReport);
    document_ = Document::Create(DocumentInit::Create("", nullptr));
    registry_ = MakeGarbageCollected<CustomElementRegistry>();
    tag_ = QualifiedNameRef::Adopt(HtmlTagName("my-element"));
    // Every call creates a new element in document_, so a constructor that returns make(...) never
    // returns an element that existed before.
    DefineFunction("make", [this](const v8::FunctionCallbackInfo<v8::Value>& info) {
      std::string name = *v8::String::Utf8Value(info.GetIsolate(), info[0]);
      QualifiedNameRef tag = QualifiedNameRef::Adopt(HtmlTagName(name.c_str()));
      info.GetReturnValue().Set(
          WrapNative(document_->CreateElement(tag.get()), {}, info.GetIsolate()));
    });
    DefineFunction("upgrading", [this](const v8::FunctionCallbackInfo<v8::Value>& info) {
      info.GetReturnValue().Set(WrapNative(upgrading_.Get(), {}, info.GetIsolate()));
    });
  }
  void TearDown() override {
    isolate()->RemoveMessageListeners(&RecordReport);
    g_reports = nullptr;
    // The root handles are cleared before the collection at the end, since a handle still set
    // would keep its object alive through it.
    registry_ = nullptr;
    document_ = nullptr;
    upgrading_ = nullptr;
    BindingTest::TearDown();
    // The definitions, holding states of the instance's contexts, may outlive the instance.
    CollectGarbageNow();
  }

  // A definition of "my-element" whose constructor is the script `constructor`.
  ScriptCustomElementDefinition* Define(const char* constructor, const char* changed = nullptr) {
    // The source has to evaluate to a function, hence the parentheses around the function
    // expressions the tests pass: As only casts and does not convert.
    v8::Local<v8::Function> function = Run(constructor).As<v8::Function>();
    v8::Local<v8::Function> attribute_changed;
    if (changed != nullptr) attribute_changed = Run(changed).As<v8::Function>();
    InternedString name("my-element");
    // Calls Create directly, past the checks in the registry's Define. Create enters the
    // definition in registry_ itself, so a test that defines "my-element" a second time first
    // replaces the registry. "tone" is the one observed attribute.
    return ScriptCustomElementDefinition::Create(state(), registry_.Get(), {name, name}, function,
                                                 {}, {}, {}, attribute_changed,
                                                 {InternedString("tone")});
  }

  std::vector<std::string> reports_;
  GcRootHandle<Document> document_;
  GcRootHandle<CustomElementRegistry> registry_;
  GcRootHandle<Element> upgrading_;
  QualifiedNameRef tag_;
};

// A failing constructor must still leave the caller with an element of the requested name, and its
// error must go to the message listener, not to the caller as an exception.
TEST_F(CustomElementDefinitionTest, SynchronousCreationFallsBackOnEveryFailure) {
  struct Case {
    const char* what;
    const char* constructor;
    bool gives_result;
    const char* report;  // part of the reported message, or "" for none
  };
  const Case kCases[] = {
      {"a fresh element", "(function () { return make('my-element'); })", true, ""},
      {"an object that is no element", "(function () { return {}; })", false,
       "must be an HTMLElement"},
      {"another local name", "(function () { return make('my-other'); })", false, "same localName"},
      {"a throw", "(function () { throw new Error('refused'); })", false, "refused"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    reports_.clear();
    // The previous round's definition already holds "my-element" in the old registry, so each case
    // starts with an empty one.
    registry_ = MakeGarbageCollected<CustomElementRegistry>();
    ScriptCustomElementDefinition* definition = Define(c.constructor);
    Element* made = definition->CreateElementSync(document_.Get(), tag_.get());
    ASSERT_NE(made, nullptr);
    // In the "another local name" case script made a my-other, yet the element that comes back is
    // a my-element, so it cannot be the one script returned.
    EXPECT_EQ(made->localName(), tag_->local_name());
    EXPECT_FALSE(try_catch().HasCaught());  // nothing reaches the caller
    if (c.report[0] == '\0') {
      EXPECT_TRUE(reports_.empty());
      continue;
    }
    // An assertion rather than an expectation, because the next line indexes the first report and
    // must not run on an empty vector.
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_NE(reports_[0].find(c.report), std::string::npos) << reports_[0];
  }
}

// Upgrading works on an existing element, so the constructor's result is compared by identity and
// not by name.
TEST_F(CustomElementDefinitionTest, AnUpgradeMustAnswerTheElementItself) {
  upgrading_ = document_->CreateElement(tag_.get());
  ScriptCustomElementDefinition* itself = Define("(function () { return upgrading(); })");
  EXPECT_TRUE(itself->RunConstructorForUpgrade(upgrading_.Get()));
  EXPECT_TRUE(reports_.empty());

  registry_ = MakeGarbageCollected<CustomElementRegistry>();
  ScriptCustomElementDefinition* other = Define("(function () { return make('my-element'); })");
  // make returns a second my-element: the name matches but the object differs, which is enough for
  // the upgrade to fail.
  EXPECT_FALSE(other->RunConstructorForUpgrade(upgrading_.Get()));
  ASSERT_EQ(reports_.size(), 1u);
  // RecordReport adds the error's name property to the line, so the DOM exception can be
  // recognized here.
  EXPECT_NE(reports_[0].find("InvalidStateError"), std::string::npos) << reports_[0];
  EXPECT_FALSE(try_catch().HasCaught());
}

// The lookup goes by the function object. A function that was never used in a definition gives
// null, even though it looks just like the defined one.
TEST_F(CustomElementDefinitionTest, ConstructorsFindTheirDefinitions) {
  ScriptCustomElementDefinition* definition = Define("(function Mine() {})");
  v8::Local<v8::Function> constructor = definition->GetConstructor();
  ASSERT_FALSE(constructor.IsEmpty());
  EXPECT_EQ(ScriptCustomElementDefinition::ForConstructor(state(), registry_.Get(), constructor),
            definition);
  EXPECT_EQ(ScriptCustomElementDefinition::ForConstructor(state(), registry_.Get(),
                                                          Run("(function Never() {})")),
            nullptr);
  // Define passes an empty handle for this callback, and the definition reports that as having
  // none.
  EXPECT_FALSE(definition->HasConnectedCallback());
}

// Calls the callback runner directly, without setting an attribute on the element. The strict
// comparisons matter: undefined or an empty string in place of null would fail them.
TEST_F(CustomElementDefinitionTest, AttributeChangesPassNullForAnAbsentValue) {
  ScriptCustomElementDefinition* definition =
      Define("(function () {})",
             "(function (name, old, now, ns) { globalThis.seen = [name, old, now, ns]; })");
  ASSERT_TRUE(definition->HasAttributeChangedCallback());
  GcRootHandle<Element> element = document_->CreateElement(tag_.get());
  // Created without a namespace, which script must see as null in the fourth argument.
  QualifiedNameRef tone = QualifiedNameRef::Adopt(QualifiedName::Create(nullptr, "tone", nullptr));
  RefString value;
  MakeRefString(&value, "warm");
  definition->RunAttributeChangedCallback(element.Get(), tone.get(), RefString(), value);
  EXPECT_TRUE(
      RunBool("seen[0] === 'tone' && seen[1] === null && seen[2] === 'warm' && "
              "seen[3] === null"));
  // Attributes that are not observed run nothing.
  QualifiedNameRef other = QualifiedNameRef::Adopt(QualifiedName::Create(nullptr, "size", nullptr));
  // Overwrites the array left by the first call; if the callback ran again it would replace the 0
  // with a new array.
  Run("globalThis.seen = 0;");
  definition->RunAttributeChangedCallback(element.Get(), other.get(), RefString(), value);
  EXPECT_TRUE(RunBool("seen === 0"));
}

// Define: refusals, and the upgrade of waiting candidates in shadow-including tree order.
class CustomElementRegistryDefineTest : public CustomElementDefinitionTest {
 protected:
  void SetUp() override {
    CustomElementDefinitionTest::SetUp();
    // The constructor answers the element being upgraded (the top of its definition's
    // construction stack) and records it.
    DefineFunction("current", [this](const v8::FunctionCallbackInfo<v8::Value>& info) {
      // Needs defined_ to be set and the construction stack to be non-empty, so script may call
      // current() only from a constructor that an upgrade is running.
      Element* element = defined_->construction_stack().back();
      order_.push_back(element);
      info.GetReturnValue().Set(WrapNative(element, {}, info.GetIsolate()));
    });
  }
  // Defines `name` through the registry. `during` runs inside the builder, before the definition
  // exists and while the registry still counts a definition as running, which is how a test makes
  // a nested call.
  ScriptCustomElementDefinition* DefineNamed(const char* name, BindingErrorState* errors,
                                             const std::function<void()>& during = {}) {
    v8::Local<v8::Function> function =
        Run("(function () { return current(); })").As<v8::Function>();
    return registry_->Define(
        InternedString(name),
        [&](const CustomElementDescriptor& descriptor) {
          if (during) during();
          // Set inside the builder because the registry queues upgrades before Define returns, and
          // the constructor reads defined_ through current().
          defined_ = ScriptCustomElementDefinition::Create(state(), registry_.Get(), descriptor,
                                                           function, {}, {}, {}, {}, {});
          return defined_;
        },
        errors);
  }

  ScriptCustomElementDefinition* defined_ = nullptr;
  std::vector<Element*> order_;
};

TEST_F(CustomElementRegistryDefineTest, RefusalsCarryTheirCodes) {
  BindingErrorState invalid;
  // Custom element names may not contain uppercase ASCII letters, so the capital B is enough to
  // refuse this one.
  EXPECT_EQ(DefineNamed("Bad-name", &invalid), nullptr);
  EXPECT_EQ(invalid.code(), kSyntaxErrorCode);

  BindingErrorState nested;
  BindingErrorState outer;
  // The outer call has passed its checks and is in its builder when the inner one starts. The
  // inner call is refused without running its own builder, and the outer one still completes.
  ASSERT_NE(DefineNamed("x-outer", &outer, [&] { DefineNamed("x-inner", &nested); }), nullptr);
  EXPECT_FALSE(outer.HadError());
  EXPECT_EQ(nested.code(), kNotSupportedErrorCode);
  EXPECT_EQ(registry_->Find(InternedString("x-inner")), nullptr);

  BindingErrorState twice;
  EXPECT_EQ(DefineNamed("x-outer", &twice), nullptr);
  EXPECT_EQ(twice.code(), kNotSupportedErrorCode);
}

RefString MakeOpen() {
  RefString open;
  MakeRefString(&open, "open");
  return open;
}

// Builds html with the children first and host, where host has shadowed in its shadow tree and
// light as its light child. The expected order is therefore first, shadowed, light.
TEST_F(CustomElementRegistryDefineTest, CandidatesUpgradeInShadowIncludingTreeOrder) {
  BindingErrorState errors;
  Element* html = document_->CreateElement(HtmlTagName("html"));
  document_->AppendChild(html, &errors);
  Element* host = document_->CreateElement(HtmlTagName("div"));
  html->AppendChild(host, &errors);
  QualifiedNameRef tag = QualifiedNameRef::Adopt(HtmlTagName("x-item"));
  // The undefined state marks an element that still waits for its definition; the upgrade later
  // moves it to custom.
  Element* light = CreateElementInUndefinedState(document_.Get(), tag.get());
  host->AppendChild(light, &errors);
  ShadowRoot* root = host->AttachShadow(MakeOpen(), false, false, &errors);
  ASSERT_NE(root, nullptr);
  Element* shadowed = CreateElementInUndefinedState(document_.Get(), tag.get());
  root->AppendChild(shadowed, &errors);
  Element* first = CreateElementInUndefinedState(document_.Get(), tag.get());
  html->InsertBefore(first, host, &errors);
  ASSERT_FALSE(errors.HadError());

  // Added out of order; an element of another name is not a candidate for this one.
  Element* other = CreateElementInUndefinedState(document_.Get(), tag_.get());
  // `other` is a my-element and is filed under that name, so the x-item count is 3 although four
  // elements are added.
  for (Element* element : {light, shadowed, first, other}) registry_->AddCandidate(element);
  EXPECT_EQ(registry_->candidate_count(InternedString("x-item")), 3u);
  {
    // Define only queues the upgrade reactions; they have run once this scope closes, so the order
    // is checked after the block.
    ReactionsStackScope scope;
    ASSERT_NE(DefineNamed("x-item", &errors), nullptr);
  }
  EXPECT_EQ(order_, (std::vector<Element*>{first, shadowed, light}));
  EXPECT_EQ(registry_->candidate_count(InternedString("x-item")), 0u);
  for (Element* element : {first, shadowed, light}) {
    EXPECT_EQ(GetCustomElementState(element), CustomElementState::kCustom);
  }
  EXPECT_EQ(GetCustomElementState(other), CustomElementState::kUndefined);
  // A defined name takes no more candidates.
  registry_->AddCandidate(light);
  EXPECT_EQ(registry_->candidate_count(InternedString("x-item")), 0u);
}

}  // namespace
}  // namespace engine
