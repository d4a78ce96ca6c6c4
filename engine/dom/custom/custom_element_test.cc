/*
 * Tests how custom elements are upgraded and how their reactions are queued and run, without any
 * script. A logging definition writes an entry for each callback or constructor it is asked to
 * run, and the tests compare that log with the expected order. Reactions are collected while a
 * ReactionsStackScope is open and run when it closes; without one they go to a backup queue, whose
 * microtask the fixture captures and runs by hand. Further tests cover the checks on a
 * constructor's result, style marking on state changes and the making of reactions by kind.
 */
#include "engine/dom/custom/custom_element.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/dom/custom/custom_element_reactions_stack.h"
#include "engine/dom/custom/script_custom_element_definition.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

// A definition without script: it logs what it is asked to run.
class LoggingDefinition final : public CustomElementDefinition {
 public:
  // The one name serves as both name and local name, which makes the definition autonomous. The
  // log is borrowed and has to outlive the definition.
  LoggingDefinition(const char* name, std::vector<InternedString> observed, bool connected,
                    std::vector<std::string>* log)
      : CustomElementDefinition({InternedString(name), InternedString(name)}, std::move(observed)),
        connected_(connected),
        log_(log) {}

  // This answer and the callback are independent: RunConnectedCallback logs even when connected_
  // is false. A missing "connected" entry therefore shows that the reaction was not run at all.
  bool HasConnectedCallback() const override { return connected_; }
  bool HasAttributeChangedCallback() const override { return attribute_changed; }
  void RunConnectedCallback(Element*) override { log_->push_back("connected"); }
  // Builds entries such as "attr a null 1": the name, whether there was an old value, and the new
  // value. The old value's text is not logged, just "old", and a name that is not 8-bit is marked
  // with "?".
  void RunAttributeChangedCallback(Element*, const QualifiedName* name, const RefString& old_value,
                                   const RefString& new_value) override {
    std::string entry = "attr " + std::string(name->local_name().string().Is8Bit() ? "" : "?");
    for (uint32_t i = 0; i < name->local_name().string().Length(); ++i) {
      entry += static_cast<char>(name->local_name().string()[i]);
    }
    entry += old_value.IsNull() ? " null" : " old";
    entry += " ";
    for (uint32_t i = 0; i < new_value.Length(); ++i) entry += static_cast<char>(new_value[i]);
    log_->push_back(entry);
  }
  // Logs before it decides, so a failed attempt is visible too. Returning false reports the
  // failure to the upgrade.
  bool RunConstructorForUpgrade(Element* element) override {
    log_->push_back("constructor");
    if (fail) {
      // Something the constructor did before failing queues a reaction; it must not survive.
      EnqueueConnectedReaction(this, element);
      return false;
    }
    return true;
  }

  bool fail = false;
  bool attribute_changed = true;

 private:
  bool connected_;
  std::vector<std::string>* log_;
};

// Replaces the reactions stack's microtask queuer with one that stores tasks in microtasks_, so a
// test decides when the backup queue runs.
class CustomElementTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    old_queuer_ = CustomElementReactionsStack::Instance().SwapMicrotaskQueuer(
        [this](std::function<void()> task) { microtasks_.push_back(std::move(task)); });
  }
  void TearDown() override {
    // Leftover tasks run while the fixture's queuer is still installed, so anything they queue is
    // captured and run as well. The stack is a shared instance, hence the old queuer must be put
    // back for later tests.
    RunMicrotasks();
    CustomElementReactionsStack::Instance().SwapMicrotaskQueuer(std::move(old_queuer_));
    DomTest::TearDown();
  }
  void RunMicrotasks() {
    while (!microtasks_.empty()) {
      // The task is moved out and its slot erased before it runs, because it may append to
      // microtasks_ and reallocate the vector. Tasks added that way run in the same loop.
      std::function<void()> task = std::move(microtasks_.front());
      microtasks_.erase(microtasks_.begin());
      task();
    }
  }
  // names_ holds the reference, so the returned raw pointer stays usable for the rest of the test
  // even when the vector grows.
  QualifiedName* Attr(const char* name) {
    names_.push_back(QualifiedNameRef::Adopt(AttributeName(name)));
    return names_.back().get();
  }
  // Creates the element directly in the undefined state without asking a registry, so the test's
  // own definition object need not be registered anywhere.
  Element* Undefined(const char* name) {
    QualifiedNameRef tag = QualifiedNameRef::Adopt(QualifiedName::Create(
        InternedString(), InternedString(name), GetDomNames().html_namespace));
    return CreateElementInUndefinedState(document(), tag.get());
  }
  // Adds a new root to the document on each call, and a document takes a single element child, so
  // use it once per test.
  void Connect(Element* element) {
    Element* root = NewElement("html");
    document()->AppendChild(root, &errors_);
    root->AppendChild(element, &errors_);
  }

  std::vector<std::string> log_;
  std::vector<QualifiedNameRef> names_;
  std::vector<std::function<void()>> microtasks_;
  CustomElementReactionsStack::MicrotaskQueuer old_queuer_;
};

TEST_F(CustomElementTest, UpgradeQueuesObservedAttributesInOrderThenConnected) {
  // The observed names are listed as b, a while the element gets a, c, b. The expected log has a
  // before b, which shows that the element's attribute order decides and not the observed list.
  LoggingDefinition definition("x-a", {InternedString("b"), InternedString("a")}, true, &log_);
  Element* element = Undefined("x-a");
  element->SetAttribute(Attr("a"), Str("1"));
  element->SetAttribute(Attr("c"), Str("2"));  // not observed
  element->SetAttribute(Attr("b"), Str("3"));
  Connect(element);
  {
    ReactionsStackScope scope;
    UpgradeElement(&definition, element);
    // The constructor runs inside UpgradeElement itself; the attribute and connected reactions
    // wait until the scope closes.
    EXPECT_EQ(log_, (std::vector<std::string>{"constructor"}));
  }
  EXPECT_EQ(log_, (std::vector<std::string>{"constructor", "attr a null 1", "attr b null 3",
                                            "connected"}));
  EXPECT_EQ(GetCustomElementState(element), CustomElementState::kCustom);
  EXPECT_EQ(element->custom_element_definition(), &definition);
}

TEST_F(CustomElementTest, AConnectedElementWithoutConnectedCallbackGetsNoReaction) {
  LoggingDefinition definition("x-a", {}, false, &log_);
  Element* element = Undefined("x-a");
  Connect(element);
  {
    ReactionsStackScope scope;
    UpgradeElement(&definition, element);
  }
  EXPECT_EQ(log_, (std::vector<std::string>{"constructor"}));
}

TEST_F(CustomElementTest, ADefinitionWithoutAttributeChangedCallbackGetsNoAttributeReactions) {
  LoggingDefinition definition("x-a", {InternedString("a")}, false, &log_);
  // "a" is observed, so the missing callback is the one thing that can hold the reaction back.
  definition.attribute_changed = false;
  Element* element = Undefined("x-a");
  {
    ReactionsStackScope scope;
    EnqueueAttributeChangedReaction(&definition, element, Attr("a"), RefString(), Str("1"));
    // Checked inside the scope, while a queued reaction would still be there. An empty log alone
    // could not tell an absent reaction from one that ran without logging.
    EXPECT_FALSE(CustomElementReactionsStack::Instance().HasReactionQueue(element));
  }
  EXPECT_TRUE(log_.empty());
}

// The element is connected and has an observed attribute, so a successful upgrade would log two
// more entries after "constructor". The failing constructor also queues a connected reaction of
// its own, and that has to be dropped too.
TEST_F(CustomElementTest, AFailingConstructorLeavesTheElementFailedWithNoReactions) {
  LoggingDefinition definition("x-a", {InternedString("a")}, true, &log_);
  definition.fail = true;
  Element* element = Undefined("x-a");
  element->SetAttribute(Attr("a"), Str("1"));
  Connect(element);
  {
    ReactionsStackScope scope;
    EnqueueUpgradeReaction(&definition, element);
  }
  EXPECT_EQ(log_, (std::vector<std::string>{"constructor"}));
  EXPECT_EQ(GetCustomElementState(element), CustomElementState::kFailed);
  EXPECT_FALSE(CustomElementReactionsStack::Instance().HasReactionQueue(element));

  // A second upgrade reaction finds the element failed and leaves it alone.
  log_.clear();
  {
    ReactionsStackScope scope;
    EnqueueUpgradeReaction(&definition, element);
  }
  EXPECT_TRUE(log_.empty());
}

// A null result means the element is acceptable. The messages are compared with each other and not
// with fixed text, so wording may change as long as each reason keeps its own message.
TEST_F(CustomElementTest, ConstructorResultMessagesInPriorityOrder) {
  LoggingDefinition definition("x-a", {}, false, &log_);
  QualifiedNameRef tag = QualifiedNameRef::Adopt(
      QualifiedName::Create(InternedString(), InternedString("x-a"), GetDomNames().html_namespace));
  Element* fine = Undefined("x-a");
  EXPECT_EQ(definition.CheckConstructorResult(fine, document(), tag.get()), nullptr);

  // Has both an attribute and a child. The later cases drop one defect at a time, so each message
  // that differs from the one before reveals which check came first.
  Element* both = Undefined("x-a");  // attributes win over children
  both->SetAttribute(Attr("a"), Str("1"));
  both->AppendChild(NewElement("b"), &errors_);
  const char* attributes = definition.CheckConstructorResult(both, document(), tag.get());
  ASSERT_NE(attributes, nullptr);

  Element* child = Undefined("x-a");  // children win over the parent
  child->AppendChild(NewElement("b"), &errors_);
  NewElement("div")->AppendChild(child, &errors_);
  const char* children = definition.CheckConstructorResult(child, document(), tag.get());
  ASSERT_NE(children, nullptr);
  EXPECT_STRNE(children, attributes);

  Element* parented = Undefined("x-a");
  NewElement("div")->AppendChild(parented, &errors_);
  const char* parent = definition.CheckConstructorResult(parented, document(), tag.get());
  ASSERT_NE(parent, nullptr);
  EXPECT_STRNE(parent, children);

  // No attribute, child or parent here: the sole mismatch is the local name "x-b" against the tag
  // "x-a".
  const char* local = definition.CheckConstructorResult(Undefined("x-b"), document(), tag.get());
  ASSERT_NE(local, nullptr);
  EXPECT_STRNE(local, parent);
}

// A style mark is expected when an element crosses between defined and not defined, in either
// direction, but not when it moves between two states on the same side.
TEST_F(CustomElementTest, DefinednessChangesMarkStyleOutsideStyleRecalculation) {
  Element* element = NewElement("x-a");
  Connect(element);
  document()->SetLifecycleState(kLifecycleStyleClean);
  // The steps build on each other, each starting from the state the previous one left.
  // NewElement's element counts as defined at the start, so the first step already crosses over.
  struct Step {
    CustomElementState state;
    bool marks;
  } steps[] = {
      {CustomElementState::kUndefined, true},  // defined -> not defined
      {CustomElementState::kFailed, false},    // still not defined
      {CustomElementState::kCustom, true},     // defined again
      {CustomElementState::kUncustomized, false},
  };
  for (const Step& step : steps) {
    // Clears the mark left by the previous step; otherwise the steps expecting none would see an
    // old one.
    element->ClearFlag(kNodeStyleChangeMask);
    SetCustomElementState(element, step.state);
    EXPECT_EQ(GetCustomElementState(element), step.state);
    EXPECT_EQ(element->StyleChangeType() != 0, step.marks) << static_cast<int>(step.state);
  }

  // During style recalculation the state still changes, but this crossing from defined to
  // undefined, which marked style in the first step, leaves no mark.
  document()->SetLifecycleState(kLifecycleStyleRecalcRunning);
  element->ClearFlag(kNodeStyleChangeMask);
  SetCustomElementState(element, CustomElementState::kUndefined);
  EXPECT_EQ(GetCustomElementState(element), CustomElementState::kUndefined);
  EXPECT_EQ(element->StyleChangeType(), 0u);
  document()->SetLifecycleState(kLifecycleStyleClean);
}

// Two reactions for one element share a single microtask, and nothing runs until that task does.
// Both then run in the order queued, and the backup queue is left empty.
TEST_F(CustomElementTest, WithoutAScopeReactionsRunFromTheBackupQueue) {
  LoggingDefinition definition("x-a", {}, true, &log_);
  Element* element = Undefined("x-a");
  EnqueueConnectedReaction(&definition, element);
  EnqueueConnectedReaction(&definition, element);
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(microtasks_.size(), 1u);
  RunMicrotasks();
  EXPECT_EQ(log_, (std::vector<std::string>{"connected", "connected"}));
  EXPECT_EQ(CustomElementReactionsStack::Instance().backup_queue_size(), 0u);
}

// The reactions made by kind: 1 upgrades, 2 and 4 run the connected and disconnected callbacks,
// any other kind makes nothing.
TEST_F(CustomElementTest, ReactionsMadeByKind) {
  class Definition final : public CustomElementDefinition {
   public:
    explicit Definition(std::vector<std::string>* log)
        : CustomElementDefinition({InternedString("x-k"), InternedString("x-k")}, {}), log_(log) {}
    void RunConnectedCallback(Element*) override { log_->push_back("connected"); }
    void RunDisconnectedCallback(Element*) override { log_->push_back("disconnected"); }
    bool RunConstructorForUpgrade(Element*) override {
      log_->push_back("constructor");
      return true;
    }

   private:
    std::vector<std::string>* log_;
  };
  Definition definition(&log_);
  struct Case {
    int32_t kind;
    const char* runs;  // null: no reaction is made
    bool upgrade;
  };
  // Kind 3 is 1 + 2 yet makes nothing, so a kind is matched as a whole value and not as a set of
  // bits.
  const Case cases[] = {
      {1, "constructor", true}, {2, "connected", false}, {4, "disconnected", false},
      {0, nullptr, false},      {3, nullptr, false},     {8, nullptr, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.kind);
    log_.clear();
    std::unique_ptr<CustomElementReaction> reaction =
        CustomElementReaction::CreateForKind(&definition, test.kind);
    if (test.runs == nullptr) {
      EXPECT_EQ(reaction, nullptr);
      // There is no reaction to invoke, so the remaining checks, which dereference it, are
      // skipped.
      continue;
    }
    ASSERT_NE(reaction, nullptr);
    EXPECT_EQ(reaction->IsUpgrade(), test.upgrade);
    // Each case gets a fresh undefined element, because an upgrade leaves its element in another
    // state and would do nothing on it again.
    reaction->Invoke(Undefined("x-k"));
    EXPECT_EQ(log_, (std::vector<std::string>{test.runs}));
  }
}

// An upgrade reaction queues the connected callback only for a connected element, and only one
// still undefined is upgraded at all.
TEST_F(CustomElementTest, AnUpgradeReactionQueuesConnectedOnlyWhenConnected) {
  LoggingDefinition definition("x-a", {}, true, &log_);
  Element* loose = Undefined("x-a");
  Element* connected = Undefined("x-a");
  Connect(connected);
  {
    ReactionsStackScope scope;
    EnqueueUpgradeReaction(&definition, loose);
    EnqueueUpgradeReaction(&definition, connected);
  }
  // The loose element accounts for the first "constructor" alone. The connected one adds the
  // second, followed by the callback its upgrade queued.
  EXPECT_EQ(log_, (std::vector<std::string>{"constructor", "constructor", "connected"}));
  log_.clear();
  {
    ReactionsStackScope scope;
    EnqueueUpgradeReaction(&definition, connected);  // already custom: nothing happens
  }
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace engine
