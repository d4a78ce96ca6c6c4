/*
 * Exercises registration of legacy custom element types, the matching of elements against them,
 * and the step queues that postpone this work. The fixture gives the test document a registration
 * context and a run queue, and sends microtasks of both the run queue and the callback dispatcher
 * into one vector that runs when a test drains it. Tests can thus look at the states between
 * creating an element, resolving it and delivering its created callback. A configurable builder
 * stands in for the registering script and collects the elements whose created callback ran. The
 * embedder's name list and the callback dispatcher outlive a single test, so tests restore the
 * dispatcher and allow for names already listed.
 */
#include "engine/dom/custom/legacy_custom_element_registration.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/custom/legacy_custom_element_callbacks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"

namespace engine {
namespace {

// Counts created callbacks; the other steps succeed or fail as the test sets them.
class TestBuilder final : public LegacyConstructorBuilder {
 public:
  // Leaves HasAttached, HasDetached and HasAttributeChanged at their false defaults, so created
  // callbacks are the only ones recorded here. It writes through a plain pointer, so the vector
  // must outlive any delivery.
  class Callbacks final : public LegacyCustomElementLifecycleCallbacks {
   public:
    explicit Callbacks(std::vector<Element*>* created) : created_(created) {}
    void Created(Element* element) override { created_->push_back(element); }

   private:
    std::vector<Element*>* created_;
  };

  bool IsMainWorld() const override { return main_world; }
  bool ValidateOptions(const InternedString& type, QualifiedNameRef* tag,
                       BindingErrorState* errors) override {
    // Lets a test prove that a registration was refused before its options were read: the count
    // then stays where it was.
    ++validated;
    const char* local = extends != nullptr ? extends : nullptr;
    // With no extended element the local name equals the type, as in x-tag/x-tag, which makes a
    // custom tag. With extends set to "button", type x-button gets local name button, a type
    // extension.
    InternedString local_name = local != nullptr ? InternedString(local) : type;
    *tag = QualifiedNameRef::Adopt(
        QualifiedName::Create(InternedString(), local_name,
                              svg ? GetDomNames().svg_namespace : GetDomNames().html_namespace));
    return true;
  }
  std::shared_ptr<LegacyCustomElementLifecycleCallbacks> CreateCallbacks() override {
    // The callbacks point at this builder's own vector. Tests reset the builder by assigning to it
    // in place, which empties the vector but keeps its address, so definitions from earlier
    // registrations still hold a valid pointer.
    return std::make_shared<Callbacks>(&created);
  }
  bool CreateConstructor(Document*, LegacyCustomElementDefinition*, BindingErrorState*) override {
    return true;
  }
  // The last step of a registration. Answering false makes it fail at a point where the type has
  // already been recorded.
  bool DidRegisterDefinition() override { return did_register; }

  bool main_world = true;
  bool svg = false;
  bool did_register = true;
  // Local name of the built-in element to extend; null makes a custom tag.
  const char* extends = nullptr;
  int validated = 0;
  std::vector<Element*> created;
};

class LegacyRegistrationTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    context_ = LegacyCustomElementRegistrationContext::Create();
    document()->set_legacy_registration_context(context_);
    // An explicit queuer keeps dispatches away from the current script instance, so that nothing
    // runs until RunMicrotasks is called.
    run_queue_ = std::make_shared<LegacyCustomElementMicrotaskRunQueue>(
        [this](std::function<void()> task) { microtasks_.push_back(std::move(task)); });
    document()->set_legacy_microtask_run_queue(run_queue_);
    // The dispatcher is a shared instance, not one made for this test. The swap hands back its
    // previous queuer, which has to be kept for TearDown.
    old_queuer_ = LegacyCustomElementCallbackDispatcher::Instance().SwapMicrotaskQueuer(
        [this](std::function<void()> task) { microtasks_.push_back(std::move(task)); });
  }
  void TearDown() override {
    // The queuer installed by SetUp captures this fixture. Left in the shared dispatcher, it would
    // push into a destroyed vector when a later test queued a callback.
    LegacyCustomElementCallbackDispatcher::Instance().SwapMicrotaskQueuer(old_queuer_);
    DomTest::TearDown();
  }

  // Drains in first-in, first-out order, including tasks that are added while it runs. One call
  // can therefore carry an element all the way: the run queue's dispatch upgrades it, which queues
  // the dispatcher's task, which then delivers the created callback.
  void RunMicrotasks() {
    while (!microtasks_.empty()) {
      // The task is moved out and erased before it is called, because it may push new tasks and
      // make the vector reallocate under a reference to its front.
      std::function<void()> task = std::move(microtasks_.front());
      microtasks_.erase(microtasks_.begin());
      task();
    }
  }
  // The result owns the name. Callers pass on the raw pointer from get(), so they must hold the
  // result for as long as that pointer is used.
  QualifiedNameRef HtmlTag(const char* local) {
    return QualifiedNameRef::Adopt(QualifiedName::Create(InternedString(), InternedString(local),
                                                         GetDomNames().html_namespace));
  }
  LegacyCustomElementDefinition* Register(const char* type,
                                          uint32_t flags = kLegacyHyphenatedNames) {
    // Clearing first ensures that the code a test reads afterwards comes from this call and not
    // from an earlier failure.
    errors_.Clear();
    // Goes through the document and not the context: it is the document that upgrades waiting
    // candidates, and this path also covers a document without a context.
    return document()->RegisterLegacyElement(&builder_, Str(type), flags, &errors_);
  }

  std::shared_ptr<LegacyCustomElementRegistrationContext> context_;
  // Shared with the document, so the queue goes away only after both references are dropped.
  std::shared_ptr<LegacyCustomElementMicrotaskRunQueue> run_queue_;
  LegacyCustomElementCallbackDispatcher::MicrotaskQueuer old_queuer_;
  // Pending tasks from two sources, the run queue and the callback dispatcher, in the order they
  // were queued.
  std::vector<std::function<void()>> microtasks_;
  TestBuilder builder_;
};

TEST_F(LegacyRegistrationTest, ATypeIsRegisteredInLowerCaseAndOnlyOnce) {
  LegacyCustomElementDefinition* definition = Register("X-Foo");
  ASSERT_NE(definition, nullptr);
  EXPECT_TRUE(definition->descriptor().type.string().EqualsCString("x-foo"));
  EXPECT_TRUE(context_->IsRegisteredType(InternedString("x-foo")));
  // Differs from the first type in letter case alone; both become x-foo, so this is a duplicate.
  EXPECT_EQ(Register("x-FOO"), nullptr);
  EXPECT_EQ(errors_.code(), kNotSupportedErrorCode);
  EXPECT_EQ(builder_.validated, 1);  // the second one stopped before the options
}

TEST_F(LegacyRegistrationTest, FailedRegistrationsReportTheirCode) {
  struct Case {
    const char* label;
    const char* type;
    std::function<void()> arrange;
    int32_t code;
    // Whether the context still lists the type after the failure. This separates failures before
    // the type is recorded from those after it.
    bool stays_registered;
  };
  const Case cases[] = {
      // The script world is examined before the name.
      {"other world", "nohyphen", [&] { builder_.main_world = false; }, kNotSupportedErrorCode,
       false},
      {"invalid name", "nohyphen", [] {}, kSyntaxErrorCode, false},
      {"reserved name", "annotation-xml", [] {}, kSyntaxErrorCode, false},
      {"colon", "x-a:b", [] {}, kSyntaxErrorCode, false},
      {"detached", "x-detached", [&] { context_->set_document_detached(true); },
       kInvalidStateErrorCode, false},
      {"late failure", "x-late", [&] { builder_.did_register = false; }, kInvalidStateErrorCode,
       true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    builder_ = TestBuilder();
    // The context is shared by all cases. If the detached mark stayed set, the late failure would
    // end with the same InvalidStateError but for the wrong reason, and without its type being
    // recorded.
    context_->set_document_detached(false);
    // Runs after both resets, so each case departs from the defaults in just the way it arranges.
    test.arrange();
    EXPECT_EQ(Register(test.type), nullptr);
    EXPECT_EQ(errors_.code(), test.code);
    EXPECT_EQ(context_->IsRegisteredType(InternedString(test.type)), test.stays_registered);
  }
  // A late failure keeps the type: it can never be registered again.
  builder_ = TestBuilder();
  EXPECT_EQ(Register("x-late"), nullptr);
  EXPECT_EQ(errors_.code(), kNotSupportedErrorCode);

  document()->set_legacy_registration_context(nullptr);
  // With no context on the document even a valid, unused name is refused.
  EXPECT_EQ(Register("x-none"), nullptr);
  EXPECT_EQ(errors_.code(), kNotSupportedErrorCode);
}

TEST_F(LegacyRegistrationTest, EachRegistrationCountsItsKindOfDefinition) {
  struct Case {
    const char* type;
    const char* extends;
    bool svg;
    uint32_t flags;
    uint16_t feature;
  };
  // Stored as "embedded", the spelling the last case registers. Names are not removed from the
  // list, so it stays there for tests that run later in the process.
  RegisterHostCustomElementName(Str("Embedded"));
  const Case cases[] = {
      {"x-tag", nullptr, false, kLegacyHyphenatedNames, kLegacyCustomTagFeature},
      {"x-button", "button", false, kLegacyHyphenatedNames, kLegacyTypeExtensionFeature},
      {"x-shape", nullptr, true, kLegacyHyphenatedNames, kLegacySvgElementFeature},
      {"embedded", nullptr, false, kLegacyEmbedderNames | kLegacyHyphenatedNames,
       kLegacyEmbedderNameFeature},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.type);
    builder_ = TestBuilder();
    builder_.extends = test.extends;
    builder_.svg = test.svg;
    // The check is on the increase and not on a total, so uses counted earlier on the same page do
    // not matter.
    int32_t before = document()->FeatureUseCount(test.feature);
    ASSERT_NE(Register(test.type, test.flags), nullptr);
    EXPECT_EQ(document()->FeatureUseCount(test.feature), before + 1);
  }
  // Without the embedder flag the extra name is not valid.
  EXPECT_FALSE(IsValidLegacyCustomElementName(Str("embedded"), kLegacyHyphenatedNames));
}

RefString Units16(const std::u16string& units) {
  // The length is passed explicitly in UTF-16 units. Even U+00E9, which would fit in one byte, is
  // handed over as 16-bit units, so the name test meets 16-bit input for it.
  return MakeRefString16(units.data(), static_cast<uint32_t>(units.size()));
}

// The validity test by name flags: hyphenated names under the standard flag, listed names under
// the embedder's; the first code point is tested whatever the storage.
TEST(LegacyCustomElementNameTest, ValidityByNameFlags) {
  RegisterHostCustomElementName(Str("plainname"));
  const uint32_t both = kLegacyEmbedderNames | kLegacyHyphenatedNames;
  struct Case {
    RefString name;
    uint32_t flags;
    bool valid;
  } cases[] = {
      {Str("x-a"), kLegacyHyphenatedNames, true},
      {Str("x-a"), kLegacyEmbedderNames, false},
      // A hyphen-less name is valid only as a listed embedder name.
      {Str("plainname"), kLegacyHyphenatedNames, false},
      {Str("plainname"), kLegacyEmbedderNames, true},
      {Str("plainname"), both, true},
      {Str("otherplain"), both, false},
      {Str("x-a:b"), kLegacyHyphenatedNames, false},
      {Str("annotation-xml"), kLegacyHyphenatedNames, false},
      {Str("1-a"), kLegacyHyphenatedNames, false},
      {RefString(), both, false},
      {Str(""), both, false},
      // Starting with U+0F89 is refused; the same character later is left to the XML name test.
      {Units16(u"\u0f89-a"), kLegacyHyphenatedNames, false},
      {Units16(u"\u0b83-a"), kLegacyHyphenatedNames, false},
      {Units16(u"x-\u0f89"), kLegacyHyphenatedNames, true},
      {Units16(u"\u00e9-a"), kLegacyHyphenatedNames, true},
  };
  for (const Case& c : cases) {
    // The failure message must handle the null name separately, since one case passes a null
    // string and another an empty one.
    EXPECT_EQ(IsValidLegacyCustomElementName(c.name, c.flags), c.valid)
        << (c.name.IsNull() ? std::string("(null)") : RefStringToUtf8(c.name)) << " flags "
        << c.flags;
  }
}

// Only valid names are listed, each once whatever its letter case; refused names never grow the
// list however often they are offered.
TEST(LegacyCustomElementNameTest, HostNamesAreListedOnceAndOnlyWhenValid) {
  // The list lasts for the process: a run after the first finds the name already listed.
  auto listings = [] {
    size_t count = 0;
    // Compares with the lower-case spelling, so an entry stored as "HostName" would not be counted
    // and the check for one listing would fail.
    for (const InternedString& name : EmbedderCustomElementNames())
      count += name.string().EqualsCString("hostname") ? 1 : 0;
    return count;
  };
  const bool listed_before = listings() != 0;
  // The size without "hostname", so that the same expectation holds on every run. With n other
  // names, a first run goes from n to n + 1; a repeated run starts at n + 1, takes n as its base
  // and stays at n + 1.
  const size_t before = EmbedderCustomElementNames().size() - (listed_before ? 1 : 0);
  RegisterHostCustomElementName(Str("HostName"));
  RegisterHostCustomElementName(Str("hostname"));
  RegisterHostCustomElementName(Str("HOSTNAME"));
  ASSERT_EQ(EmbedderCustomElementNames().size(), before + 1);
  EXPECT_EQ(listings(), 1u);
  // Only a run that really adds the name finds it at the end; on a repeated run other names may
  // have been added behind it.
  if (!listed_before) {
    EXPECT_TRUE(EmbedderCustomElementNames().back().string().EqualsCString("hostname"));
  }
  // Covers a leading digit, a space, an empty string and a null string, each offered repeatedly to
  // show that refusals do not pile up.
  for (int i = 0; i < 5; ++i) {
    RegisterHostCustomElementName(Str("1bad"));
    RegisterHostCustomElementName(Str("bad name"));
    RegisterHostCustomElementName(Str(""));
    RegisterHostCustomElementName(RefString());
  }
  EXPECT_EQ(EmbedderCustomElementNames().size(), before + 1);
  EXPECT_FALSE(IsValidLegacyCustomElementName(Str("1bad"), kLegacyEmbedderNames));
  ASSERT_EQ(ReservedCustomElementNames().size(), 1u);
  EXPECT_TRUE(ReservedCustomElementNames()[0].string().EqualsCString("annotation-xml"));
}

// Only an element waiting for upgrade takes a definition: a plain element and an upgraded one are
// left as they are and queue nothing.
TEST_F(LegacyRegistrationTest, OnlyAWaitingElementIsDefined) {
  LegacyCustomElementDefinition* definition = Register("x-def");
  ASSERT_NE(definition, nullptr);
  // Created from a qualified name directly, which leaves the element with no legacy state although
  // its name has a hyphen.
  Element* plain = document()->CreateElement(HtmlTag("x-plain").get(), 0);
  DefineLegacyCustomElement(plain, definition);
  EXPECT_EQ(GetLegacyCustomElementState(plain), LegacyCustomElementState::kNone);
  EXPECT_EQ(plain->legacy_custom_element_definition(), nullptr);

  QualifiedNameRef tag = HtmlTag("x-def");
  // The type is already registered, but no delivery scope is open, so the element still starts out
  // waiting.
  Element* waiting = context_->CreateElementForLegacyName(document(), tag.get());
  // One drain covers both stages: the dispatch finds the definition and upgrades the element, then
  // the callback task it caused records the element.
  RunMicrotasks();
  ASSERT_EQ(GetLegacyCustomElementState(waiting), LegacyCustomElementState::kUpgraded);
  EXPECT_EQ(builder_.created, (std::vector<Element*>{waiting}));
  // Defined again when upgraded already: nothing more is queued.
  DefineLegacyCustomElement(waiting, definition);
  RunMicrotasks();
  EXPECT_EQ(builder_.created, (std::vector<Element*>{waiting}));
  EXPECT_TRUE(builder_.created.size() == 1 && plain->legacy_custom_element_definition() == nullptr);
}

TEST_F(LegacyRegistrationTest, OutsideADeliveryScopeResolutionWaitsForTheMicrotask) {
  QualifiedNameRef tag = HtmlTag("x-late");
  Element* early = context_->CreateElementForLegacyName(document(), tag.get());
  EXPECT_EQ(GetLegacyCustomElementState(early), LegacyCustomElementState::kWaitingForUpgrade);
  EXPECT_EQ(context_->candidate_count(), 0u);  // not resolved yet
  EXPECT_EQ(run_queue_->synchronous().size(), 1u);
  Element* second = context_->CreateElementForLegacyName(document(), tag.get());
  EXPECT_EQ(microtasks_.size(), 1u);  // both steps share one dispatch
  // The dispatch finds no definition for x-late, so both elements move from the run queue to the
  // candidates.
  RunMicrotasks();
  EXPECT_EQ(context_->candidate_count(), 2u);

  // Registration upgrades the candidates in recorded order; their created callbacks run from the
  // callback dispatcher's microtask.
  LegacyCustomElementDefinition* definition = Register("x-late");
  ASSERT_NE(definition, nullptr);
  EXPECT_EQ(GetLegacyCustomElementState(early), LegacyCustomElementState::kUpgraded);
  EXPECT_EQ(early->legacy_custom_element_definition(), definition);
  EXPECT_TRUE(builder_.created.empty());
  RunMicrotasks();
  EXPECT_EQ(builder_.created, (std::vector<Element*>{early, second}));
  EXPECT_EQ(context_->candidate_count(), 0u);

  // Inside a delivery scope a registered name resolves at once and its callback runs at the end.
  builder_.created.clear();
  {
    // Leaving this block delivers the queued callbacks, which is why the created list is empty
    // inside it and has one entry after it.
    LegacyCallbackDeliveryScope scope;
    Element* now = context_->CreateElementForLegacyName(document(), tag.get());
    EXPECT_EQ(GetLegacyCustomElementState(now), LegacyCustomElementState::kUpgraded);
    EXPECT_TRUE(builder_.created.empty());
  }
  EXPECT_EQ(builder_.created.size(), 1u);
  // Neither a resolution step nor a callback delivery asked for a microtask: the scope handled
  // both.
  EXPECT_TRUE(microtasks_.empty());
}

TEST_F(LegacyRegistrationTest, OnlyHtmlAndVectorGraphicsElementsJoin) {
  QualifiedNameRef other = QualifiedNameRef::Adopt(QualifiedName::Create(
      InternedString(), InternedString("x-item"), InternedString("urn:other")));
  Element* plain = context_->CreateElementForLegacyName(document(), other.get());
  EXPECT_EQ(GetLegacyCustomElementState(plain), LegacyCustomElementState::kNone);
  EXPECT_TRUE(run_queue_->synchronous().IsEmpty());

  // A type extension joins an element once, and only while its document has a context.
  Element* button = NewElement("button");
  LegacyCustomElementRegistrationContext::ApplyTypeExtension(button, Str("X-Fancy"));
  EXPECT_EQ(GetLegacyCustomElementState(button), LegacyCustomElementState::kWaitingForUpgrade);
  LegacyCustomElementRegistrationContext::ApplyTypeExtension(button, Str("x-other"));
  // The count is still one after two calls: the second type was ignored because the button had
  // already joined.
  EXPECT_EQ(run_queue_->synchronous().size(), 1u);
  RunMicrotasks();
  // The descriptor must match the candidate in all its parts: type x-fancy, the HTML namespace,
  // local name button. Without this the local name would be x-fancy and the button would go on
  // waiting.
  builder_.extends = "button";
  ASSERT_NE(Register("x-fancy"), nullptr);  // the type was lower-cased in an HTML document
  EXPECT_EQ(GetLegacyCustomElementState(button), LegacyCustomElementState::kUpgraded);

  document()->set_legacy_registration_context(nullptr);
  Element* lone = NewElement("button");
  LegacyCustomElementRegistrationContext::ApplyTypeExtension(lone, Str("x-fancy"));
  EXPECT_EQ(GetLegacyCustomElementState(lone), LegacyCustomElementState::kNone);
  // Delivers the created callback queued by the first button's upgrade, so that no task is left
  // over at the end of the test.
  RunMicrotasks();
}

TEST_F(LegacyRegistrationTest, TheDocumentCreatesLegacyNamedElementsThroughItsContext) {
  ASSERT_NE(Register("x-made"), nullptr);
  {
    // The open scope makes the new element resolve during creation, so its state can be checked
    // straight away.
    LegacyCallbackDeliveryScope scope;
    Element* made = document()->CreateElement(Str("X-Made"), &errors_);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(GetLegacyCustomElementState(made), LegacyCustomElementState::kUpgraded);
  }
  EXPECT_EQ(builder_.created.size(), 1u);
  // The definition still exists, but the document no longer leads to it, so the same name now
  // gives a plain element.
  document()->set_legacy_registration_context(nullptr);
  Element* plain = document()->CreateElement(Str("x-made"), &errors_);
  EXPECT_EQ(GetLegacyCustomElementState(plain), LegacyCustomElementState::kNone);
}

TEST_F(LegacyRegistrationTest, PendingResolutionsAndCandidatesKeepTheirElementsAlive) {
  QualifiedNameRef tag = HtmlTag("x-kept");
  // Passes through two holders in turn, first the queued step and then the candidate map. Each
  // collection below checks that the current holder traces the element.
  Element* pending = context_->CreateElementForLegacyName(document(), tag.get());
  CollectGarbageNow();  // the element is only in the run queue
  RunMicrotasks();
  EXPECT_EQ(context_->candidate_count(), 1u);
  CollectGarbageNow();  // now only a candidate
  ASSERT_NE(Register("x-kept"), nullptr);
  RunMicrotasks();
  EXPECT_EQ(builder_.created, (std::vector<Element*>{pending}));
  EXPECT_EQ(GetLegacyCustomElementState(pending), LegacyCustomElementState::kUpgraded);
}

// Records its label; a step that is not done keeps itself and the steps after it.
class LabelStep final : public ElementTaskStep {
 public:
  // A null `done` means the step finishes on its first run. Otherwise the flag is read at each
  // run, so a test can complete a step that is already queued by changing its own variable.
  LabelStep(std::vector<std::string>* log, std::string label, bool* done)
      : log_(log), label_(std::move(label)), done_(done) {}
  bool Run() override {
    // Logged before the answer is known, so an unfinished attempt shows up too and a retried step
    // appears twice.
    log_->push_back(label_);
    return done_ == nullptr || *done_;
  }

 private:
  std::vector<std::string>* log_;
  std::string label_;
  bool* done_;
};

TEST_F(LegacyRegistrationTest, TheAsynchronousQueueWaitsForTheSynchronousOne) {
  std::vector<std::string> log;
  bool sync_done = false;
  // Enqueued ahead of the synchronous step to show that the order of the two queues decides, not
  // the order of arrival.
  run_queue_->Enqueue(nullptr, std::make_unique<LabelStep>(&log, "async", nullptr), false);
  run_queue_->Enqueue(nullptr, std::make_unique<LabelStep>(&log, "sync", &sync_done), true);
  EXPECT_EQ(microtasks_.size(), 1u);
  RunMicrotasks();
  // The unfinished step ends the dispatch without requesting another; otherwise RunMicrotasks
  // would keep looping.
  EXPECT_EQ(log, (std::vector<std::string>{"sync"}));
  EXPECT_EQ(run_queue_->asynchronous().size(), 1u);
  sync_done = true;
  // A kept step is not retried by itself, so the test asks for a new dispatch once the flag is
  // set.
  run_queue_->ScheduleDispatch();
  RunMicrotasks();
  EXPECT_EQ(log, (std::vector<std::string>{"sync", "sync", "async"}));
  EXPECT_TRUE(run_queue_->asynchronous().IsEmpty());

  // An import's synchronous step waits in its loader's queue: the master queue requests nothing.
  LegacyElementTaskQueue loader;
  run_queue_->Enqueue(&loader, std::make_unique<LabelStep>(&log, "import", nullptr), true);
  EXPECT_EQ(loader.size(), 1u);
  EXPECT_TRUE(microtasks_.empty());
  EXPECT_FALSE(run_queue_->dispatch_pending());

  // A run queue that is gone makes its microtask do nothing.
  run_queue_->Enqueue(nullptr, std::make_unique<LabelStep>(&log, "dropped", nullptr), true);
  document()->set_legacy_microtask_run_queue(nullptr);
  // Drops the last reference while the microtask is still pending. The task does not keep the
  // queue alive, so neither the queue nor its step is there when it runs.
  run_queue_.reset();
  RunMicrotasks();
  // The last entry is unchanged: "dropped" went away with its queue, and "import" is still waiting
  // in a loader queue that was not run.
  EXPECT_EQ(log.back(), "async");
}

// Steps (done, not done, done): in order, the run stops at the second and keeps two; all at once,
// every step runs and only the unfinished one stays.
TEST_F(LegacyRegistrationTest, RunInOrderStopsAtTheFirstUnfinishedStepRunAllRunsEach) {
  struct Case {
    const char* label;
    // A member pointer lets both ways of running share the same steps and checks.
    void (LegacyElementTaskQueue::*run)();
    std::vector<std::string> ran;
    size_t kept;
    std::vector<std::string> ran_next;  // a second run with every step done
  };
  const Case cases[] = {
      {"in order", &LegacyElementTaskQueue::RunInOrder, {"1", "2"}, 2, {"2", "3"}},
      {"all", &LegacyElementTaskQueue::RunAll, {"1", "2", "3"}, 1, {"2"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.label);
    std::vector<std::string> log;
    bool done = true;
    bool not_done = false;
    LegacyElementTaskQueue queue;
    queue.Append(std::make_unique<LabelStep>(&log, "1", &done));
    queue.Append(std::make_unique<LabelStep>(&log, "2", &not_done));
    queue.Append(std::make_unique<LabelStep>(&log, "3", &done));
    (queue.*test.run)();
    EXPECT_EQ(log, test.ran);
    EXPECT_EQ(queue.size(), test.kept);
    log.clear();
    // The queued step reads this flag through its pointer, so the second run finishes it. In
    // order, steps 2 and 3 were kept and both run now; after running all, 2 alone was kept.
    not_done = true;
    (queue.*test.run)();
    EXPECT_EQ(log, test.ran_next);
    EXPECT_TRUE(queue.IsEmpty());
  }
}

TEST_F(LegacyRegistrationTest, DefinitionErrorKindsReportTheirCodes) {
  // Indexed by kind, from 0 to 9.
  const int32_t codes[] = {
      kNotSupportedErrorCode, kNotSupportedErrorCode, kInvalidStateErrorCode,
      kInvalidStateErrorCode, kInvalidStateErrorCode, kNotSupportedErrorCode,
      kNotSupportedErrorCode, kSyntaxErrorCode,       kNotSupportedErrorCode,
      kNotSupportedErrorCode,
  };
  for (int32_t kind = 0; kind < 10; ++kind) {
    SCOPED_TRACE(kind);
    // A new state for each kind, so an error left by the previous one cannot pass for this one's
    // report.
    BindingErrorState errors;
    ReportDefinitionError(kind, InternedString("x-kind"), &errors);
    EXPECT_EQ(errors.code(), codes[kind]);
    EXPECT_NE(RefStringToUtf8(errors.message()).find("x-kind"), std::string::npos);
  }
  // Kinds past the table report nothing; neither does a missing reporter.
  for (int32_t kind : {-1, 10, 1000}) {
    BindingErrorState errors;
    ReportDefinitionError(kind, InternedString("x-kind"), &errors);
    EXPECT_FALSE(errors.HadError());
  }
  // Passes if the call simply returns, even though the kind is one that would be reported.
  ReportDefinitionError(7, InternedString("x-kind"), nullptr);
}

TEST_F(LegacyRegistrationTest, DescriptorTablesFindEveryKeyTheyHold) {
  // Fixed results for two mirrored pairs: they pin down the hash and show that the order of its
  // arguments matters.
  EXPECT_EQ(LegacyPairHash(1, 0), 0x476ad3e5u);
  EXPECT_EQ(LegacyPairHash(0, 1), 0xf68623c7u);
  LegacyDescriptorTable<int> table;
  InternedString html = GetDomNames().html_namespace;
  std::vector<LegacyCustomElementKey> keys;
  for (int i = 0; i < 40; ++i) {
    InternedString type(("x-" + std::to_string(i)).c_str());
    // Alternates the two kinds of key: 4 gives x-4 with local name x-4, and 5 gives x-5 with local
    // name div. Forty entries also force the table to grow past its smallest size.
    keys.push_back({type, html, i % 2 == 0 ? type : InternedString("div")});
    EXPECT_TRUE(table.Add(LegacyDescriptorKey::Of(keys.back()), i).second);
  }
  // Adding a key that is present reports false and leaves the stored value alone: the loop below
  // still expects 3 for this key, not 99.
  EXPECT_FALSE(table.Add(LegacyDescriptorKey::Of(keys[3]), 99).second);
  for (int i = 0; i < 40; ++i) {
    auto* bucket = table.Find(LegacyDescriptorKey::Of(keys[i]));
    ASSERT_NE(bucket, nullptr);
    EXPECT_EQ(bucket->value, i);
    // Rebuilds the descriptor from the stored string records, so the conversion is checked in both
    // directions.
    EXPECT_TRUE(bucket->key.ToDescriptor() == keys[i]);
  }
  // Removing down to a few keys halves the table, never below 8 buckets.
  for (int i = 0; i < 39; ++i) table.Remove(table.Find(LegacyDescriptorKey::Of(keys[i])));
  EXPECT_EQ(table.table_size(), 8u);
  // The one key left must still be found after the table has been rebuilt at smaller sizes.
  EXPECT_NE(table.Find(LegacyDescriptorKey::Of(keys[39])), nullptr);
}

}  // namespace
}  // namespace engine
