/*
 * Checks how a link element picks, makes and drives its resource, and what it reports back to
 * script and to its document. A fake factory makes resources that write each call into one shared
 * log, so a test compares the log with the exact sequence it expects. Load and error events go to
 * a second log, and they arrive only when the test runs the manual task runner. Most tests make a
 * link, set attributes and append it to the root, since connecting is what creates the resource.
 * The parser of rel values is checked apart, without a document.
 */
#include "engine/html/elements/link_element.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/bindings/support/context_features.h"
#include "engine/bindings/callbacks/event_listener.h"
#include "engine/dom/events/event.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/icon_url.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/link_import_resource.h"
#include "engine/html/elements/link_relation_list.h"
#include "engine/html/elements/link_rel_tokens.h"
#include "engine/html/elements/link_resource.h"

namespace engine {
namespace {

// What the resources are told, as lines: "process", "inserted", "removed", "disabled 1", ...
using CallLog = std::vector<std::string>;

// Stands in for a style sheet resource and does no loading. The log is borrowed from the fixture
// and must outlive the sheet.
class RecordingSheet final : public LinkStyleSheetResource {
 public:
  RecordingSheet(LinkElement* owner, CallLog* log) : LinkStyleSheetResource(owner), log_(log) {}
  void Process() override { log_->push_back("process"); }
  void OwnerInserted() override { log_->push_back("inserted"); }
  void OwnerRemoved() override { log_->push_back("removed"); }
  void SetDisabledState(bool disabled) override {
    log_->push_back(std::string("disabled ") + (disabled ? "1" : "0"));
  }
  void SetSheetTitle(const RefString& title) override { log_->push_back("title " + Utf8(title)); }
  void StartLoad() override { log_->push_back("start"); }
  bool IsSheetParsing() const override { return parsing; }
  // Set by a test to make the sheet look busy, which must keep StartStylesheetLoad from starting
  // it.
  bool parsing = false;

 private:
  CallLog* log_;
};

// An import whose target is whatever the test writes into the public fields, so each condition of
// ImportedDocument can be switched by itself. It logs only Process, so insertion and removal leave
// no line of their own.
class RecordingImport final : public LinkImportResource {
 public:
  RecordingImport(LinkElement* owner, CallLog* log) : LinkImportResource(owner), log_(log) {}
  void Trace(GcTracer* tracer) const override {
    // The resource lives on the collected heap, so the document it points to must be reported to
    // the collector, or it could be freed while still referenced here.
    tracer->TraceMember(document);
    LinkImportResource::Trace(tracer);
  }
  void Process() override { log_->push_back("process import"); }
  bool HasLoaded() const override { return false; }
  bool HasTarget() const override { return has_target; }
  int32_t TargetState() const override { return state; }
  Document* TargetDocument() const override { return document; }
  bool has_target = false;
  int32_t state = 0;
  Document* document = nullptr;

 private:
  CallLog* log_;
};

// Serves the relations that are neither a style sheet nor an import, such as prerender, and
// reports the kind kOther.
class RecordingNotify final : public LinkResource {
 public:
  RecordingNotify(LinkElement* owner, CallLog* log) : LinkResource(owner), log_(log) {}
  LinkResourceKind Kind() const override { return LinkResourceKind::kOther; }
  void Process() override { log_->push_back("process notify"); }
  bool HasLoaded() const override { return false; }

 private:
  CallLog* log_;
};

// Hands the same log to each resource it makes, so calls on different resources line up in the
// order they happened.
class RecordingFactory final : public LinkResourceFactory {
 public:
  explicit RecordingFactory(CallLog* log) : log_(log) {}
  LinkStyleSheetResource* CreateStyleSheetResource(LinkElement& owner) override {
    return MakeGarbageCollected<RecordingSheet>(&owner, log_);
  }
  LinkImportResource* CreateImportResource(LinkElement& owner) override {
    return MakeGarbageCollected<RecordingImport>(&owner, log_);
  }
  LinkResource* CreateNotifyResource(LinkElement& owner) override {
    return MakeGarbageCollected<RecordingNotify>(&owner, log_);
  }

 private:
  CallLog* log_;
};

class LinkEventTypeLog final : public EventListener {
 public:
  explicit LinkEventTypeLog(std::vector<std::string>* log)
      : EventListener(kNativeListener), log_(log) {}
  void HandleEvent(ExecutionContext*, Event* event) override {
    // The suffix makes an untrusted event differ from the expected text, so a plain "load" in an
    // expectation also proves that the event was trusted.
    log_->push_back(Utf8(event->type()) + (event->IsTrusted() ? "" : " untrusted"));
  }

 private:
  std::vector<std::string>* log_;
};

class LinkElementTest : public DomTest {
 protected:
  // The element hooks and the resource factory are in place before the first element is made, so
  // links created by a test go through both. The root is put into the document here, which is why
  // appending a link to it connects the link.
  void SetUp() override {
    DomTest::SetUp();
    scope_ = std::make_unique<ScopedDomServices>(DomServices{.html = GetHtmlElementFactoryHooks()});
    SetLinkResourceFactory(&factory_);
    // Tasks posted from now on wait in runner_ until a test calls RunUntilIdle, which lets a test
    // look at the state before an event is fired.
    handle_.Install(runner_);
    root_ = NewElement("html");
    document()->AppendChild(root_, &errors_);
  }
  // Undoes SetUp in reverse. The global factory pointer is cleared here because it points at a
  // member of the fixture, which is destroyed soon after.
  void TearDown() override {
    handle_.Remove();
    SetLinkResourceFactory(nullptr);
    scope_.reset();
    DomTest::TearDown();
  }

  // Returns a link that is not yet connected, with one listener for both load and error. A null
  // rel leaves the attribute absent, which differs from passing "", which sets it empty.
  LinkElement* NewLink(const char* rel) {
    auto* link = ToLinkElement(NewElement("link"));
    EXPECT_NE(link, nullptr);
    if (rel != nullptr) SetAttr(link, "rel", rel);
    auto* listener = MakeGarbageCollected<LinkEventTypeLog>(&events_);
    for (const char* type : {"load", "error"}) {
      (void)link->AddListenerWithOptions(InternedString(type), listener, false);
    }
    return link;
  }
  static void SetAttr(Element* element, const char* name, const char* value) {
    element->SetAttribute(AttributeName(name), Str(value));
  }

  std::unique_ptr<ScopedDomServices> scope_;
  // Declared before factory_, which keeps its address: members are destroyed in reverse order, so
  // the log outlives the factory.
  CallLog calls_;
  RecordingFactory factory_{&calls_};
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  Element* root_ = nullptr;
  std::vector<std::string> events_;
};

TEST_F(LinkElementTest, ADisconnectedLinkHasNoResourceUntilItIsConnected) {
  LinkElement* link = NewLink("stylesheet");
  SetAttr(link, "href", "a.css");
  SetAttr(link, "rel", "import");
  // Even an explicit request makes nothing while the link is outside the document, so the changes
  // of href and rel above leave the log empty.
  EXPECT_EQ(link->GetOrCreateLinkResource(), nullptr);
  EXPECT_TRUE(calls_.empty());
  // The resource's kind follows the rel value at the time it is made.
  root_->AppendChild(link, &errors_);
  ASSERT_NE(link->GetOrCreateLinkResource(), nullptr);
  EXPECT_EQ(link->GetOrCreateLinkResource()->Kind(), LinkResourceKind::kImport);
  // A single line shows two things: the earlier value "stylesheet" left no resource behind, and
  // asking for the resource twice did not process it again.
  EXPECT_EQ(calls_, (CallLog{"process import"}));
}

// A value that names no special kind, such as "icon" or the empty string, still gets a style sheet
// resource. Case is ignored, and of stylesheet and import the first one wins.
TEST_F(LinkElementTest, TheRelationPicksTheResourceKind) {
  struct Case {
    const char* rel;
    LinkResourceKind kind;
  } cases[] = {
      {"stylesheet", LinkResourceKind::kStyleSheet},
      {"alternate stylesheet", LinkResourceKind::kStyleSheet},
      {"icon", LinkResourceKind::kStyleSheet},
      {"", LinkResourceKind::kStyleSheet},
      {"IMPORT", LinkResourceKind::kImport},
      // A style sheet or an import, whichever keyword comes first.
      {"stylesheet import", LinkResourceKind::kStyleSheet},
      {"import stylesheet", LinkResourceKind::kImport},
      {"prerender", LinkResourceKind::kOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rel);
    // Each case appends another link to the same root, and the links of earlier cases stay
    // connected.
    calls_.clear();
    LinkElement* link = NewLink(c.rel);
    root_->AppendChild(link, &errors_);
    LinkResource* resource = link->GetOrCreateLinkResource();
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->Kind(), c.kind);
    // StylesheetResource must give null for the other kinds, as callers treat what it returns as a
    // style sheet.
    EXPECT_EQ(link->StylesheetResource() != nullptr, c.kind == LinkResourceKind::kStyleSheet);
    // Made once: later processing reuses it.
    SetAttr(link, "href", "x");
    EXPECT_EQ(link->GetOrCreateLinkResource(), resource);
  }
}

TEST_F(LinkElementTest, AClientMadeKindNeedsAFrame) {
  LinkElement* link = NewLink("client");
  root_->AppendChild(link, &errors_);
  // The kind "client" is not made by the factory above, which has no method for it. The document
  // of this test is in no frame, so the result is null and nothing is logged.
  EXPECT_EQ(link->GetOrCreateLinkResource(), nullptr);
  EXPECT_TRUE(calls_.empty());
}

TEST_F(LinkElementTest, InsertionAndRemovalReachTheResource) {
  LinkElement* link = NewLink("stylesheet");
  root_->AppendChild(link, &errors_);
  root_->RemoveChild(link, &errors_);
  root_->AppendChild(link, &errors_);
  // Each insertion processes the resource first and tells it of the insertion second; a removal
  // gives one line. Putting the link back repeats the pair, so Process must cope with being called
  // again.
  EXPECT_EQ(calls_, (CallLog{"process", "inserted", "removed", "process", "inserted"}));
}

TEST_F(LinkElementTest, TheLoadEventComesInALaterTaskAndHoldsTheDocumentsLoad) {
  struct Case {
    std::vector<int32_t> reports;
    std::vector<std::string> events;
  } cases[] = {
      {{0}, {"load"}},
      {{1}, {"error"}},
      // A second report for the same resource posts no second task.
      {{0, 1}, {"load"}},
      {{1, 0}, {"error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.reports));
    events_.clear();
    // A fresh link for each case, because a resource that has already reported ignores later
    // reports.
    LinkElement* link = NewLink("stylesheet");
    root_->AppendChild(link, &errors_);
    // Taken after the link is connected, so the checks below measure only what the reports add to
    // the count.
    int32_t before = document()->load_event_delay_count();
    for (int32_t status : c.reports) link->NotifyLoadFinished(status);
    EXPECT_TRUE(events_.empty());
    // One more, even for two reports. With {1, 0} the first report posts the error task and raises
    // the count, the second adds nothing, and running the task fires "error" and brings the count
    // back.
    EXPECT_EQ(document()->load_event_delay_count(), before + 1);
    runner_->RunUntilIdle();
    EXPECT_EQ(events_, c.events);
    EXPECT_EQ(document()->load_event_delay_count(), before);
  }
}

// Loading starts only from an idle sheet: the call is refused without a resource, while the sheet
// is parsing and while a load is already under way.
TEST_F(LinkElementTest, OnlyAStyleSheetThatIsIdleStartsLoading) {
  LinkElement* link = NewLink("stylesheet");
  EXPECT_FALSE(link->StartStylesheetLoad());  // no resource yet
  root_->AppendChild(link, &errors_);
  // The cast holds because the fixture's factory makes each style sheet resource as a
  // RecordingSheet.
  auto* sheet = static_cast<RecordingSheet*>(link->StylesheetResource());
  sheet->parsing = true;
  EXPECT_FALSE(link->StartStylesheetLoad());
  sheet->parsing = false;
  EXPECT_TRUE(link->StartStylesheetLoad());
  EXPECT_FALSE(link->StartStylesheetLoad());  // already loading
  EXPECT_EQ(calls_.back(), "start");
  // Blocking is counted once.
  link->BlockRendering();
  link->BlockRendering();
  // The state is read after two calls in a row; a second BlockRendering must not raise it further.
  EXPECT_EQ(sheet->blocking_state(), 2);
}

TEST_F(LinkElementTest, DisabledAndTitleReachAStyleSheet) {
  LinkElement* link = NewLink("stylesheet");
  // Set before there is a resource, so nothing is logged yet; the state is handed over when
  // connecting makes the resource.
  SetAttr(link, "disabled", "");
  root_->AppendChild(link, &errors_);
  SetAttr(link, "disabled", "yes");
  // Going from "yes" to "" keeps the attribute present, yet the sheet is told again: each write is
  // reported, not only a change of state.
  SetAttr(link, "disabled", "");
  (void)link->RemoveAttribute(AttributeName("disabled"));
  SetAttr(link, "title", "Dark");
  // Made disabled, then told the attribute's state: present is disabled, whatever the value
  // (script's disabled = true writes it empty).
  EXPECT_EQ(calls_, (CallLog{"disabled 1", "process", "inserted", "disabled 1", "disabled 1",
                             "disabled 0", "title Dark"}));
}

TEST_F(LinkElementTest, TheSizesAttributeGivesIconSizesInOrder) {
  LinkElement* link = NewLink("icon");
  root_->AppendChild(link, &errors_);
  // Connecting has already logged its own lines; clearing them leaves only what the sizes
  // attribute causes.
  calls_.clear();
  SetAttr(link, "sizes", "16x16 32X48");
  EXPECT_EQ(link->icon_sizes(), (std::vector<std::pair<int32_t, int32_t>>{{16, 16}, {32, 48}}));
  // The resource processes again with the new sizes.
  EXPECT_EQ(calls_, (CallLog{"process"}));
  // Only two entries survive. "any" becomes {0, 0}, and "007x8" becomes {7, 8} because leading
  // zeros are accepted. A missing side, a third number and a width that does not fit in 32 bits
  // each drop their entry without affecting the others.
  SetAttr(link, "sizes", "any x16 16x 1x2x3 99999999999x1 007x8");
  EXPECT_EQ(link->icon_sizes(), (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {7, 8}}));
  LinkDeclaration declared = link->Describe();
  EXPECT_EQ(declared.icon_kind, kFaviconIcon);
  // The declaration flattens the pairs into width, height, width, height, so {0, 0} and {7, 8}
  // become four numbers.
  EXPECT_EQ(declared.icon_sizes, (std::vector<int32_t>{0, 0, 7, 8}));
}

TEST_F(LinkElementTest, AnImportedDocumentNeedsAStartedLoadThatDidNotFail) {
  LinkElement* link = NewLink("import");
  root_->AppendChild(link, &errors_);
  auto* import = static_cast<RecordingImport*>(link->GetOrCreateLinkResource());
  import->document = document();
  // A document is set but has_target is still false, so the import does not count as started and
  // its document stays hidden.
  EXPECT_EQ(link->ImportedDocument(), nullptr);
  import->has_target = true;
  import->state = kImportLoaded;
  EXPECT_EQ(link->ImportedDocument(), document());
  import->state = kImportFailed;
  EXPECT_EQ(link->ImportedDocument(), nullptr);
  import->state = kImportLoaded;
  root_->RemoveChild(link, &errors_);
  // The import is again marked as loaded, so the null here comes from the removal alone: a
  // disconnected link exposes no document.
  EXPECT_EQ(link->ImportedDocument(), nullptr);
}

TEST_F(LinkElementTest, HrefAndTheSubresourceAttribute) {
  LinkElement* link = NewLink("stylesheet");
  EXPECT_TRUE(link->Href().is_empty());
  SetAttr(link, "href", "");
  // An empty href gives an empty URL, the same as no href at all, and does not resolve to the
  // document's own address.
  EXPECT_TRUE(link->Href().is_empty());
  SetAttr(link, "href", "https://a.example/x/../s.css");
  EXPECT_EQ(link->Href().text(), "https://a.example/s.css");
  struct Case {
    const char* type;
    // The type is compared without regard to case but otherwise exactly: a trailing space is
    // enough for the attribute not to be named.
    bool named;
  } cases[] = {{"text/css", true}, {"TEXT/CSS", true}, {"text/css ", false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SetAttr(link, "type", c.type);
    EXPECT_EQ(link->SubresourceAttributeName() != nullptr, c.named);
  }
  EXPECT_TRUE(LinkElement::IsUrlAttributeName(AttributeName("href")));
  EXPECT_FALSE(LinkElement::IsUrlAttributeName(AttributeName("rel")));
}

// The document finds these links by walking its tree, so they are placed in the head in the order
// in which the icons are expected.
TEST_F(LinkElementTest, TheDocumentsIconsAndManifestComeFromItsLinks) {
  Element* head = NewElement("head");
  root_->AppendChild(head, &errors_);
  for (auto [rel, href] : {std::pair{"shortcut icon", "https://a.example/f.ico"},
                           std::pair{"touch-icon", "https://a.example/t.png"},
                           std::pair{"manifest", "https://a.example/m.json"}}) {
    LinkElement* link = NewLink(rel);
    SetAttr(link, "href", href);
    head->AppendChild(link, &errors_);
  }
  std::vector<std::string> icons;
  // The kinds are bits, so one call asks for both; the number printed before each URL is the kind
  // of that single icon.
  for (const IconUrl& icon : document()->IconUrls(kFaviconIcon | kTouchIcon)) {
    icons.push_back(std::to_string(icon.kind) + " " + icon.url.text());
  }
  EXPECT_EQ(icons,
            (std::vector<std::string>{"1 https://a.example/f.ico", "2 https://a.example/t.png"}));
  Element* manifest = document()->ManifestLink();
  ASSERT_NE(manifest, nullptr);
  EXPECT_EQ(Utf8(manifest->GetAttributeByName(Str("href"))), "https://a.example/m.json");
}

// The real import resource of a document shown in no frame starts nothing and fires nothing; it
// is synchronous until the link carries async, or once it has let its link go.
TEST_F(LinkElementTest, AnImportLinkWithoutAFrameDoesNothing) {
  // With the factory cleared the link makes the real resource, which is what allows the cast to
  // ImportLinkResource below.
  SetLinkResourceFactory(nullptr);
  LinkElement* link = NewLink("import");
  SetAttr(link, "href", "a.html");
  root_->AppendChild(link, &errors_);
  auto* resource = static_cast<ImportLinkResource*>(link->GetOrCreateLinkResource());
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(resource->Kind(), LinkResourceKind::kImport);
  EXPECT_FALSE(resource->HasTarget());
  EXPECT_EQ(link->ImportedDocument(), nullptr);
  // Process stops when it finds no import tree for a document without a frame, and it does so
  // before telling the owner, so even running the tasks yields no error event.
  runner_->RunUntilIdle();
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(resource->IsSync());
  SetAttr(link, "async", "");
  // IsSync reads the attribute at each call, so setting and removing async shows at once without
  // processing the link again.
  EXPECT_FALSE(resource->IsSync());
  link->RemoveAttributeByQualifiedName(AttributeName("async"));
  EXPECT_TRUE(resource->IsSync());
  resource->ClearChildAndOwner();
  // The async attribute is gone, so this answer comes from the cleared owner and not from the
  // attribute.
  EXPECT_FALSE(resource->IsSync());
  EXPECT_FALSE(resource->HasLoaded());
}

// The gated link type follows its feature for the link's document, and an imported document
// asks its master's context; the fixed types need no feature.
TEST_F(LinkElementTest, RelListSupportsItsLinkTypesAndTheGatedOneByTheDocumentsFeature) {
  // These are static because the hook below is a plain function pointer: its lambda cannot capture
  // locals, but it can use statics.
  static TrialContext granted;
  static const Document* granted_to = nullptr;
  granted.EnableTrial(InternedString(TrialNameOf(ContextFeature::kRenderBlockingLinks)).string());
  granted_to = document();
  ContextFeatureHooks hooks;
  // Only the fixture's document gets a trial context; for another owner the answer is null, so the
  // feature then depends on the runtime flag alone.
  hooks.trial_context_of = [](const ExecutionContext* owner) -> TrialContext* {
    return owner == static_cast<const ExecutionContext*>(granted_to) ? &granted : nullptr;
  };
  SetContextFeatureHooks(&hooks);

  auto link_in = [](Document* document) {
    return ToLinkElement(
        document->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("link")).get()));
  };
  // The two extra documents and the links are attached to nothing that would keep them alive, so
  // root handles hold them through the test.
  GcRootHandle<Document> imported(
      HtmlDocument::Create(DocumentInit::Create("https://app.test/i.html", nullptr)));
  // This makes the document an import of the fixture's one, and is the only thing that sets it
  // apart from elsewhere in the cases below.
  imported->set_imports_master(document());
  GcRootHandle<Document> elsewhere(
      HtmlDocument::Create(DocumentInit::Create("https://app.test/o.html", nullptr)));
  GcRootHandle<LinkElement> master_link(NewLink(nullptr));
  GcRootHandle<LinkElement> imported_link(link_in(imported.Get()));
  GcRootHandle<LinkElement> other_link(link_in(elsewhere.Get()));

  // The last three columns are the expected answers for a link in the master, in its import and in
  // the unrelated document. For "expect" with the flag off they are true, true, false; turning the
  // flag on makes the third true as well.
  struct Case {
    const char* token;
    bool runtime_flag;
    bool master, imported, other;
  } cases[] = {
      {"stylesheet", false, true, true, true},
      {"StyleSheet", false, true, true, true},
      {"dns-prefetch", false, true, true, true},
      {"modulepreload", false, true, true, true},
      {"stylesheets", false, false, false, false},
      {"", false, false, false, false},
      {"expect", false, true, true, false},
      {"expect", true, true, true, true},
      // The gated type is matched exactly.
      {"EXPECT", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.token) + (c.runtime_flag ? " (flag on)" : ""));
    SetRuntimeFeatureFlag(ContextFeature::kRenderBlockingLinks, c.runtime_flag);
    EXPECT_EQ(master_link->RelList()->IsSupportedToken(Str(c.token)), c.master);
    EXPECT_EQ(imported_link->RelList()->IsSupportedToken(Str(c.token)), c.imported);
    EXPECT_EQ(other_link->RelList()->IsSupportedToken(Str(c.token)), c.other);
  }
  SetRuntimeFeatureFlag(ContextFeature::kRenderBlockingLinks, false);
  // The hooks object is a local of this test, so the global pointer to it has to be cleared before
  // the test returns, and the flag is put back for later tests.
  SetContextFeatureHooks(nullptr);
  // The gated type is kept out of the fixed set, since membership there would make it supported in
  // each document whatever the feature says.
  EXPECT_FALSE(SupportedLinkRelationTokens().Contains(InternedString("expect").record()));
  EXPECT_EQ(SupportedLinkRelationTokens().size(), 13u);
}

// The list reads its rel attribute before its tokens: an emptied or removed rel has none, and a
// written value comes back split by the attribute change.
TEST_F(LinkElementTest, RelListFollowsItsAttribute) {
  LinkElement* link = NewLink("a b");
  // The list is taken once and used to the end, so each later check also shows that the same
  // object keeps up with the attribute.
  LinkRelationList* list = link->RelList();
  EXPECT_EQ(list->Length(), 2u);
  EXPECT_TRUE(list->Contains(InternedString("b")));
  EXPECT_EQ(Utf8(list->Item(1)), "b");
  EXPECT_TRUE(list->Item(2).IsNull());
  SetAttr(link, "rel", "");
  EXPECT_EQ(list->Length(), 0u);
  EXPECT_TRUE(list->Item(0).IsNull());
  EXPECT_FALSE(list->Contains(InternedString("a")));
  // Writing through the list sets the rel attribute, and the tokens are then read back from it:
  // "icon next" gives a length of 2.
  list->SetValue(Str("icon next"));
  EXPECT_EQ(Utf8(link->GetAttributeByQualifiedName(AttributeName("rel"))), "icon next");
  EXPECT_EQ(list->Length(), 2u);
  EXPECT_EQ(Utf8(list->Value()), "icon next");
  link->RemoveAttributeByQualifiedName(AttributeName("rel"));
  EXPECT_EQ(list->Length(), 0u);
  EXPECT_FALSE(list->Contains(InternedString("icon")));
}

// Tokens are split at spaces, tabs and newlines, and unknown ones such as "shortcut" add no bit.
// In "IMPORT alternate stylesheet" the import comes first, so the style sheet bit is dropped while
// the alternate bit stays.
TEST(LinkRelTokensTest, KeywordsSetTheirBitsIgnoringCaseAndUnknownTokens) {
  struct Case {
    const char* rel;
    LinkRelTokens tokens;
  } cases[] = {
      {"", {}},
      {"nonsense", {}},
      {"StyleSheet", {.type_flags = kLinkRelStyleSheet}},
      {" \t alternate\nstylesheet ", {.type_flags = kLinkRelStyleSheet | kLinkRelAlternate}},
      {"shortcut icon", {.icon_kind = kFaviconIcon}},
      {"touch-icon-precomposed", {.icon_kind = kTouchPrecomposedIcon}},
      {"manifest preload", {.type_flags = kLinkRelManifest | kLinkRelPreload}},
      {"import prerender client",
       {.kind_flags = kLinkKindImport | kLinkKindNotify | kLinkKindClient}},
      {"stylesheets", {}},
      // A style sheet or an import: whichever keyword came first.
      {"stylesheet import", {.type_flags = kLinkRelStyleSheet}},
      {"IMPORT alternate stylesheet",
       {.type_flags = kLinkRelAlternate, .kind_flags = kLinkKindImport}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rel);
    EXPECT_EQ(ParseLinkRelTokens(std::string_view(c.rel)), c.tokens);
  }
  // Looks at the parsed tokens alone: a style sheet link may work inside a shadow tree, an import
  // may not.
  EXPECT_TRUE(ParseLinkRelTokens("stylesheet").AllowedInShadowTree());
  EXPECT_FALSE(ParseLinkRelTokens("import").AllowedInShadowTree());
}

}  // namespace
}  // namespace engine
