#include "engine/css/style_engine_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/bindings/core/wrapper_edge_visitor.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/cssom/document_font_selector.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/cssom/style_sheet_list.h"
#include "engine/css/media/parsed_media_query_list.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/declaration_collector.h"
#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/rule_collection.h"
#include "engine/css/resolver/scoped_rule_data.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/resolver/style_statistics.h"
#include "engine/css/rules/matched_rule_recorder.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/rules/rule_index.h"
#include "engine/css/rules/style_rule.h"
#include "engine/css/selectors/ancestor_filter.h"
#include "engine/css/shadow_style_sheet_collection.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_sheet_collection.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/css/values/image_style_values.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/names/document_runtime_switches.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_style_sheet_record.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_heap_vector.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_style_element.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

std::string Narrow(const RefString& text) {
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) out.push_back(static_cast<char>(text[i]));
  return out;
}

// A document shown in a recording frame, with the real style hooks and HTML elements.
class StyleEngineStateTest : public testing::Test {
 protected:
  StyleEngineStateTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        layout_(&log_),
        services_({.style = GetStyleDomHooks(),
                   .layout = &layout_,
                   .frame = &frames_,
                   .html = GetHtmlElementFactoryHooks()}) {
    SetSheetOwnerQuery(&StyleElement::SheetOfOwner);
    DefaultStyleSheetsForTesting();
    handle_.Install(runner_);
  }
  ~StyleEngineStateTest() override { handle_.Remove(); }

  void SetUp() override {
    frame_ = frames_.NewFrame("a");
    document()->Initialize();
    document_watch_ = document();
    html_ = NewElement("html");
    document()->AppendChild(html_, &errors_);
  }
  void TearDown() override {
    frames_.Clear();
    // Tasks still queued (a style element's load event) hold their document: they go before the
    // collection, so that every node the test made is finalized while the style layer that gave
    // the nodes their styles is installed. A node left for a later test's collection would give
    // its style back to that test's layer, or to none.
    handle_.Remove();
    runner_ = nullptr;
    CollectGarbageNow();
    EXPECT_EQ(document_watch_.Get(), nullptr) << "the test's document outlived its fixture";
  }

  Document* document() const { return frame_->document; }
  StyleEngineState* state() const { return document()->style_engine(); }
  Element* NewElement(const char* tag) {
    return document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
  }
  static RefString Str(const char* text) {
    RefString made;
    MakeRefString(&made, text);
    return made;
  }
  Element* AddBody() {
    Element* body = NewElement("body");
    html_->AppendChild(body, &errors_);
    return body;
  }
  StyleElement* AddStyle(Element* parent, const char* text) {
    auto* style = static_cast<StyleElement*>(NewElement("style"));
    style->AppendChild(document()->CreateTextNode(Str(text)), &errors_);
    parent->AppendChild(style, &errors_);
    return style;
  }

  int heap_;
  DomLog log_;
  TestFrameHooks frames_;
  FakeLayoutEngine layout_;
  ScopedDomServices services_;
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  BindingErrorState errors_;
  TestFrame* frame_ = nullptr;
  Element* html_ = nullptr;
  GcWeakRootHandle<Document> document_watch_;
};

TEST_F(StyleEngineStateTest, SheetsLoadingBeforeTheBodyBlockRendering) {
  uint8_t early = 0;
  state()->AddPendingSheet(&early);
  EXPECT_EQ(early, kPendingSheetRenderBlocking);
  EXPECT_EQ(state()->pending_render_blocking_sheets(), 1);
  EXPECT_TRUE(state()->HasRenderBlockingSheets());
  AddBody();
  uint8_t late = 0;
  state()->AddPendingSheet(&late);
  EXPECT_EQ(late, 0);
  uint8_t flagged = kPendingSheetRenderBlocking;  // counted as blocking without a body test
  state()->AddPendingSheet(&flagged);
  EXPECT_EQ(state()->pending_sheets(), 3);
  EXPECT_EQ(state()->pending_in_body_sheets(), 1);
  EXPECT_EQ(state()->pending_render_blocking_sheets(), 2);
  state()->RemovePendingSheet(nullptr, early);
  state()->RemovePendingSheet(nullptr, flagged);
  EXPECT_FALSE(state()->HasRenderBlockingSheets());
  state()->RemovePendingSheet(nullptr, late);
  EXPECT_EQ(state()->pending_sheets(), 0);
  EXPECT_EQ(state()->pending_in_body_sheets(), 0);
}

// The last sheet to arrive lets a layout that waited for sheets paint, runs the waiting scripts
// in a task (only the newest of two posts runs) and does the scroll to the fragment that waited.
TEST_F(StyleEngineStateTest, TheLastPendingSheetReleasesPaintScriptsAndTheFragmentScroll) {
  TestFrame* frame = frames_.NewFrame(
      "b", nullptr, [](DocumentInit* init) { init->url = "https://a.test/page#part"; });
  Document* doc = frame->document;
  doc->Initialize();
  StyleEngineState* sheets = doc->style_engine();
  uint8_t first = 0;
  uint8_t second = 0;
  sheets->AddPendingSheet(&first);
  sheets->AddPendingSheet(&second);
  doc->RunStyleUpdateForPendingSheets();
  EXPECT_EQ(doc->pending_sheet_layout_state(), 1);
  doc->set_scroll_to_fragment(true);
  log_.clear();

  sheets->RemovePendingSheet(nullptr, first);
  EXPECT_EQ(doc->pending_sheet_layout_state(), 1);
  EXPECT_FALSE(doc->scripts_waiting_task_pending());
  EXPECT_TRUE(log_.empty());

  sheets->RemovePendingSheet(nullptr, second);
  EXPECT_EQ(doc->pending_sheet_layout_state(), 2);
  EXPECT_TRUE(doc->scripts_waiting_task_pending());
  EXPECT_EQ(log_, (DomLog{"layout: full paint", "b: fragment part"}));
  // A second release before the task ran replaces it; the state stays painted.
  doc->DidLoadAllImports();
  runner_->RunUntilIdle();
  EXPECT_FALSE(doc->scripts_waiting_task_pending());
  EXPECT_EQ(doc->pending_sheet_layout_state(), 2);
}

// Rendering waits for the sheets that block it: the last one to arrive lets the view begin its
// lifecycle updates, once the document has a body to show.
TEST_F(StyleEngineStateTest, RenderingStartsWhenTheLastBlockingSheetArrives) {
  auto begins = [this] {
    return std::count(log_.begin(), log_.end(), std::string("a: begin lifecycle updates"));
  };
  uint8_t first = 0;
  uint8_t second = 0;
  state()->AddPendingSheet(&first);
  state()->AddPendingSheet(&second);
  EXPECT_FALSE(document()->HaveRenderBlockingResourcesLoaded());
  document()->BeginLifecycleUpdatesIfRenderingReady();
  EXPECT_EQ(begins(), 0);

  // Without a body nothing can render yet, even with every sheet there.
  state()->RemovePendingSheet(nullptr, first);
  EXPECT_EQ(begins(), 0);
  uint8_t third = 0;
  state()->AddPendingSheet(&third);
  state()->RemovePendingSheet(nullptr, second);
  EXPECT_EQ(begins(), 0);

  // The end of parsing asks too, but a pending sheet still holds rendering back.
  AddBody();
  document()->FinishedParsing();
  EXPECT_EQ(begins(), 0);
  state()->RemovePendingSheet(nullptr, third);
  EXPECT_TRUE(document()->HaveRenderBlockingResourcesLoaded());
  EXPECT_EQ(begins(), 1);
}

// A document whose sheets all arrived while it was parsed starts rendering when parsing ends.
TEST_F(StyleEngineStateTest, RenderingStartsAtTheEndOfParsingWhenNothingBlocksIt) {
  AddBody();
  log_.clear();
  document()->FinishedParsing();
  EXPECT_EQ(std::count(log_.begin(), log_.end(), std::string("a: begin lifecycle updates")), 1);
}

// Which pending sheets hold rendering back: every script-blocking one, or with the in-body
// switch only those added before the body; ignoring pending sheets releases it either way.
TEST_F(StyleEngineStateTest, RenderingWaitsForTheSheetsTheSwitchCounts) {
  struct Case {
    const char* name;
    bool before_body;
    bool in_body_switch;
    bool ignore;
    bool loaded;
  };
  const Case cases[] = {
      {"head sheet", true, false, false, false},
      {"body sheet", false, false, false, false},
      {"body sheet, switch on", false, true, false, true},
      {"head sheet, switch on", true, true, false, false},
      {"head sheet ignored", true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestFrame* frame = frames_.NewFrame(c.name);
    Document* doc = frame->document;
    doc->Initialize();
    Element* html = doc->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("html")).get());
    doc->AppendChild(html, &errors_);
    Element* body = doc->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("body")).get());
    uint8_t flag = 0;
    if (c.before_body) doc->style_engine()->AddPendingSheet(&flag);
    html->AppendChild(body, &errors_);
    if (!c.before_body) doc->style_engine()->AddPendingSheet(&flag);
    DocumentRuntimeSwitches::Current().in_body_sheets = c.in_body_switch;
    doc->style_engine()->set_ignore_pending_sheets(c.ignore);
    log_.clear();
    EXPECT_EQ(doc->HaveRenderBlockingResourcesLoaded(), c.loaded);
    doc->BeginLifecycleUpdatesIfRenderingReady();
    DocumentRuntimeSwitches::Current().in_body_sheets = false;
    EXPECT_EQ(log_,
              c.loaded ? DomLog{std::string(c.name) + ": begin lifecycle updates"} : DomLog{});
  }
}

// Style attributes complete their URLs against the document's base, which the base element sets;
// a new base gives the document a new style-sheet record.
TEST_F(StyleEngineStateTest, StyleAttributesCompleteUrlsAgainstTheBaseElement) {
  auto image_url = [this](Element* element) {
    auto* set = static_cast<const PropertySet*>(
        GetStyleDomHooks()->ParseInlineStyle(*element, Str("background-image: url(pic.png)")));
    const StyleValue* value = set->GetPropertyValue(kPropertyBackgroundImage);
    if (value != nullptr && value->IsA(StyleValueClass::kList)) {
      value = static_cast<const StyleValueList*>(value)->item(0);
    }
    if (value == nullptr || !value->IsA(StyleValueClass::kImage)) return RefString();
    return static_cast<const ImageStyleValue*>(value)->absolute().string();
  };
  document()->SetUrl("https://a.test/dir/page.html");
  Element* div = NewElement("div");
  html_->AppendChild(div, &errors_);
  EXPECT_EQ(Narrow(image_url(div)), "https://a.test/dir/pic.png");
  ASSERT_NE(document()->document_style_sheet_record(), nullptr);

  Element* base = NewElement("base");
  base->SetAttribute(QualifiedNameRef::Adopt(AttributeName("href")).get(),
                     Str("https://cdn.test/assets/"));
  html_->AppendChild(base, &errors_);
  document()->ProcessBaseElement();
  EXPECT_EQ(document()->document_style_sheet_record()->base_url().text(),
            "https://cdn.test/assets/");
  EXPECT_EQ(Narrow(image_url(div)), "https://cdn.test/assets/pic.png");
}

// The theme colour is the first theme-color meta element's whose content reads as a colour in
// any of the forms markup allows.
TEST_F(StyleEngineStateTest, TheThemeColorIsTheFirstMetaWhoseContentIsAColour) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> metas;  // name, content
    uint32_t expected;
  };
  const Case cases[] = {
      {"none", {}, 0},
      {"first is not a colour",
       {{"theme-color", "not a colour"}, {"theme-color", " #00ff00 "}},
       0xFF00FF00},
      {"other names skipped", {{"description", "red"}, {"Theme-Color", "red"}}, 0xFFFF0000},
      {"a colour function", {{"theme-color", "hsl(240, 100%, 50%)"}}, 0xFF0000FF},
      {"no colour at all", {{"theme-color", ""}, {"theme-color", "currentcolor"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestFrame* frame = frames_.NewFrame(c.name);
    Document* doc = frame->document;
    Element* html = doc->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("html")).get());
    doc->AppendChild(html, &errors_);
    for (const auto& [name, content] : c.metas) {
      Element* meta = doc->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("meta")).get());
      meta->SetAttribute(QualifiedNameRef::Adopt(AttributeName("name")).get(), Str(name));
      meta->SetAttribute(QualifiedNameRef::Adopt(AttributeName("content")).get(), Str(content));
      html->AppendChild(meta, &errors_);
    }
    EXPECT_EQ(doc->ThemeColor(), c.expected);
  }
}

// While a script-blocking sheet is pending, imports arriving change nothing; placeholder styles
// restyle the document once the resolver may have changed.
TEST_F(StyleEngineStateTest, ImportsWaitForScriptBlockingSheets) {
  uint8_t flag = 0;
  state()->AddPendingSheet(&flag);
  document()->DidLoadAllImports();
  EXPECT_FALSE(document()->scripts_waiting_task_pending());
  document()->set_placeholder_styles(true);
  state()->RemovePendingSheet(nullptr, flag);
  EXPECT_TRUE(document()->scripts_waiting_task_pending());
  EXPECT_GE(document()->StyleChangeType(), static_cast<uint32_t>(kNodeSubtreeStyleChange));
  runner_->RunUntilIdle();
  EXPECT_FALSE(document()->scripts_waiting_task_pending());
}

TEST_F(StyleEngineStateTest, ARemovalWithoutItsAdditionNeverDrivesTheCountsBelowZero) {
#if KILN_DCHECK_IS_ON
  EXPECT_DEATH(state()->RemovePendingSheet(nullptr, 0), "removed without being added");
#else
  state()->RemovePendingSheet(nullptr, kPendingSheetRenderBlocking);
  EXPECT_EQ(state()->pending_sheets(), 0);
  EXPECT_EQ(state()->pending_render_blocking_sheets(), 0);
  // The counts still work: one load blocks until it ends.
  uint8_t flag = 0;
  state()->AddPendingSheet(&flag);
  EXPECT_TRUE(state()->HasRenderBlockingSheets());
  state()->RemovePendingSheet(nullptr, flag);
  EXPECT_FALSE(state()->HasRenderBlockingSheets());
#endif
}

TEST_F(StyleEngineStateTest, MarksScheduleOnlyInTheStatesThatAllowIt) {
  struct Case {
    int32_t lifecycle;
    bool schedules;
  } cases[] = {
      {kLifecycleUpdatePending, false}, {kLifecycleStyleRecalcRunning, false},
      {kLifecycleStyleClean, true},     {kLifecyclePreLayoutStyleRunning, false},
      {kLifecycleLayoutClean, true},    {kLifecycleTeardownRunning, false},
  };
  AddBody();  // layout is scheduled once there is a body to show
  for (const Case& c : cases) {
    state()->UpdateActiveStyle();
    document()->SetLifecycleState(c.lifecycle);
    uint64_t before = document()->frame_update_request_count();
    state()->MarkDocumentScopeDirty();
    EXPECT_TRUE(state()->document_scope_dirty()) << c.lifecycle;
    EXPECT_EQ(document()->frame_update_request_count() - before, c.schedules ? 1u : 0u)
        << c.lifecycle;
  }
  document()->SetLifecycleState(kLifecycleStyleClean);
}

// A shadow scope's mark is recorded in every state and schedules under the same rule.
TEST_F(StyleEngineStateTest, AShadowScopesMarkIsRecordedAndSchedulesOnlyWhereAllowed) {
  Element* host = NewElement("div");
  AddBody()->AppendChild(host, &errors_);
  ShadowRoot* root = host->CreateShadowRootOfKind(kShadowRootOpen, &errors_);
  ASSERT_NE(root, nullptr);
  struct Case {
    int32_t lifecycle;
    bool schedules;
  } cases[] = {
      {kLifecycleUpdatePending, false},
      {kLifecycleStyleRecalcRunning, false},
      {kLifecycleStyleClean, true},
      {kLifecyclePreLayoutStyleRunning, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lifecycle);
    state()->UpdateActiveStyle();
    ASSERT_FALSE(state()->IsScopeDirty(root->scope()));
    document()->SetLifecycleState(c.lifecycle);
    uint64_t before = document()->frame_update_request_count();
    state()->MarkNodeScopeDirty(root->scope());
    EXPECT_TRUE(state()->IsScopeDirty(root->scope()));
    EXPECT_FALSE(state()->document_scope_dirty());
    EXPECT_EQ(document()->frame_update_request_count() - before, c.schedules ? 1u : 0u);
  }
  document()->SetLifecycleState(kLifecycleStyleClean);
}

TEST_F(StyleEngineStateTest, AStyleElementEditedByScriptRestylesWhatItsRulesReachOnce) {
  Element* body = AddBody();
  StyleElement* style = AddStyle(body, "div { color: red }");
  state()->UpdateActiveStyle();
  ScopedRuleData* data = state()->RuleDataForScope(document());
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->sheet_count(), 1u);
  document()->RunStyleUpdate();
  uint32_t restyles = state()->sheet_restyles();
  // Script replaces the text: one new sheet, one recomputation; the body exists, so the new
  // rules' features decide what is restyled, not a restyle of the whole document.
  static_cast<CharacterData*>(style->firstChild())->SetData(Str("div { color: blue }"));
  EXPECT_TRUE(state()->document_scope_dirty());
  state()->UpdateActiveStyle();
  state()->UpdateActiveStyle();
  EXPECT_EQ(state()->sheet_restyles(), restyles);
  EXPECT_NE(document()->StyleChangeType(), kNodeSubtreeStyleChange);
  ASSERT_EQ(data->sheet_count(), 1u);
  EXPECT_EQ(data->sheet(0).sheet, style->sheet());
  // Removing the element empties the scope's rule data.
  body->RemoveChild(style, &errors_);
  state()->UpdateActiveStyle();
  EXPECT_EQ(data->sheet_count(), 0u);
}

TEST_F(StyleEngineStateTest, AppendingASheetContinuesItsIndexesAndRemovingOneRebuilds) {
  Element* body = AddBody();
  StyleElement* first = AddStyle(body, "p { color: red }");
  AddStyle(body, "p { color: green }");
  state()->UpdateActiveStyle();
  ScopedRuleData* data = state()->RuleDataForScope(document());
  ASSERT_EQ(data->sheet_count(), 2u);
  // A flag only a rebuild clears shows whether the data was appended to or rebuilt.
  data->set_unresolved_keyframes(true);
  StyleElement* third = AddStyle(body, "p { color: blue }");
  state()->UpdateActiveStyle();
  ASSERT_EQ(data->sheet_count(), 3u);
  EXPECT_EQ(data->sheet(2).sheet, third->sheet());
  EXPECT_TRUE(data->has_unresolved_keyframes());
  body->RemoveChild(first, &errors_);
  state()->UpdateActiveStyle();
  ASSERT_EQ(data->sheet_count(), 2u);
  EXPECT_EQ(data->sheet(1).sheet, third->sheet());
  EXPECT_FALSE(data->has_unresolved_keyframes());
}

TEST_F(StyleEngineStateTest, KeyframesByNameKeepTheUnprefixedRule) {
  Element* body = AddBody();
  AddStyle(body,
           "@-webkit-keyframes a { to { color: red } } @keyframes a { to { color: blue } } "
           "@keyframes b { to { color: red } } @-webkit-keyframes b { to { color: blue } }");
  state()->UpdateActiveStyle();
  ScopedRuleData* data = state()->RuleDataForScope(document());
  for (const char* name : {"a", "b"}) {
    auto* rule = static_cast<StyleRuleKeyframes*>(data->FindKeyframesRule(InternedString(name)));
    ASSERT_NE(rule, nullptr) << name;
    EXPECT_FALSE(rule->prefixed()) << name;
  }
  Element* div = NewElement("div");
  body->AppendChild(div, &errors_);
  EXPECT_EQ(LookupKeyframesRule(state(), *div, InternedString("c")), nullptr);
  EXPECT_TRUE(data->has_unresolved_keyframes());
}

TEST_F(StyleEngineStateTest, ClearingTheResolversDropsTheRuleDataUntilTheNextUpdate) {
  AddStyle(AddBody(), "p { color: red }");
  state()->UpdateActiveStyle();
  ASSERT_NE(state()->RuleDataForScope(document()), nullptr);
  state()->ClearResolvers();
  EXPECT_EQ(state()->RuleDataForScope(document()), nullptr);
  state()->UpdateActiveStyle();
  ASSERT_NE(state()->RuleDataForScope(document()), nullptr);
  EXPECT_EQ(state()->RuleDataForScope(document())->sheet_count(), 1u);
  state()->Detach();
  EXPECT_EQ(state()->RuleDataForScope(document()), nullptr);
}

// The property text of `id` in the list's last entry that declares it.
std::string Winning(const MatchedDeclarationList& list, int32_t id) {
  for (uint32_t i = list.size(); i-- > 0;) {
    const PropertySet* set = list.entry(i).properties;
    if (set->FindIndex(id) >= 0) return Narrow(set->GetPropertyText(id));
  }
  return "";
}

TEST_F(StyleEngineStateTest, CollectionPutsTheDefaultSheetFirstThenAuthorRulesThenInlineStyle) {
  Element* body = AddBody();
  AddStyle(body,
           ".x { color: red } div { color: green } #i { color: blue } .x { margin-top: 1px }");
  AddStyle(body, "div { margin-top: 2px }");
  Element* div = NewElement("div");
  div->SetAttribute(QualifiedNameRef::Adopt(AttributeName("class")).get(), Str("x"));
  body->AppendChild(div, &errors_);
  state()->UpdateActiveStyle();

  MatchedDeclarationList list;
  AncestorFilter filter;
  filter.PushParent(html_);
  filter.PushParent(body);
  DeclarationCollector collector(*div, &filter, &list);
  CollectAllDeclarations(state(), nullptr, &collector);
  // Default origin: the div rule of the default sheet, so display is block.
  ASSERT_GE(list.author_start_index(), 1u);
  MatchedDeclarationRange defaults = list.DefaultRange();
  bool block = false;
  for (uint32_t i = defaults.begin; i < defaults.end; ++i) {
    block |= Narrow(list.entry(i).properties->GetPropertyText(kPropertyDisplay)) == "block";
  }
  EXPECT_TRUE(block);
  // Author order: specificity first (.x beats div), then sheet and position (the second sheet's
  // div rule after the first sheet's; the later .x rule after the earlier).
  EXPECT_EQ(Winning(list, kPropertyColor), "red");
  EXPECT_EQ(Winning(list, kPropertyMarginTop), "1px");
  EXPECT_EQ(list.AuthorRange().end - list.AuthorRange().begin, 4u);
  EXPECT_TRUE(list.is_cacheable());

  // A mutable inline style comes last and makes the list uncacheable.
  MutablePropertySet* inline_style = MutablePropertySet::Create(kStandardParserMode);
  MatchedDeclarationList with_inline;
  DeclarationCollector second(*div, &filter, &with_inline);
  CollectAllDeclarations(state(), inline_style, &second);
  EXPECT_EQ(with_inline.entry(with_inline.size() - 1).properties, inline_style);
  EXPECT_FALSE(with_inline.is_cacheable());
  EXPECT_EQ(with_inline.AuthorScopeCount(), 1u);
  filter.PopParent();
  filter.PopParent();
}

TEST_F(StyleEngineStateTest, TheAncestorFilterSkipsRulesWithoutRunningTheMatcher) {
  Element* body = AddBody();
  AddStyle(body, "table span { color: red } body span { color: green }");
  Element* span = NewElement("span");
  body->AppendChild(span, &errors_);
  state()->UpdateActiveStyle();
  AncestorFilter filter;
  filter.PushParent(html_);
  filter.PushParent(body);
  MatchedDeclarationList list;
  DeclarationCollector collector(*span, &filter, &list);
  collector.ClearBatch();
  state()->RuleDataForScope(document())->CollectMatchingRules(&collector, 0);
  collector.SortAndTransfer();
  EXPECT_EQ(collector.rejected_by_filter(), 1u);
  EXPECT_EQ(Winning(list, kPropertyColor), "green");
  filter.PopParent();
  filter.PopParent();
}

TEST_F(StyleEngineStateTest, AttributeAndChildChangesRestyleWhatTheyReach) {
  Element* body = AddBody();
  Element* outer = NewElement("div");
  Element* inner = NewElement("p");
  body->AppendChild(outer, &errors_);
  outer->AppendChild(inner, &errors_);
  // As after a recalculation: new nodes come marked for attachment, which is cleared here.
  for (Node* node :
       {static_cast<Node*>(body), static_cast<Node*>(outer), static_cast<Node*>(inner)}) {
    node->ClearFlag(kNodeStyleChangeMask | kNodeChildNeedsStyleRecalc);
  }
  // A class change restyles what the rules' features say it reaches: nothing for a class no
  // rule names, the element itself for a rule on its class, never the parent's whole subtree.
  AddStyle(body, ".x { color: red }");
  state()->UpdateActiveStyle();
  for (Node* node :
       {static_cast<Node*>(document()), static_cast<Node*>(document()->documentElement()),
        static_cast<Node*>(body), static_cast<Node*>(outer), static_cast<Node*>(inner)}) {
    node->ClearFlag(kNodeStyleChangeMask | kNodeChildNeedsStyleRecalc);
  }
  inner->SetAttribute(QualifiedNameRef::Adopt(AttributeName("class")).get(), Str("y"));
  EXPECT_EQ(outer->StyleChangeType(), 0u);
  EXPECT_EQ(inner->StyleChangeType(), 0u);
  inner->SetAttribute(QualifiedNameRef::Adopt(AttributeName("class")).get(), Str("x"));
  EXPECT_EQ(outer->StyleChangeType(), 0u);
  EXPECT_EQ(inner->StyleChangeType(), kNodeLocalStyleChange);
  EXPECT_TRUE(body->HasFlag(kNodeChildNeedsStyleRecalc));
  // A child in restyles itself (and the siblings its rules reach), not the parent's subtree.
  Element* span = NewElement("span");
  inner->AppendChild(span, &errors_);
  EXPECT_EQ(inner->StyleChangeType(), kNodeLocalStyleChange);
  EXPECT_TRUE(inner->HasFlag(kNodeChildNeedsStyleRecalc));
  EXPECT_NE(span->StyleChangeType(), 0u);
  // A node outside the document is never marked.
  Element* loose = NewElement("div");
  loose->ClearFlag(kNodeStyleChangeMask);
  loose->AppendChild(NewElement("span"), &errors_);
  EXPECT_EQ(loose->StyleChangeType(), 0u);
}

TEST_F(StyleEngineStateTest, WithoutSheetsTheDefaultSheetMakesADivABlockAndASpanInline) {
  Element* body = AddBody();
  Element* div = NewElement("div");
  Element* span = NewElement("span");
  body->AppendChild(div, &errors_);
  body->AppendChild(span, &errors_);
  state()->UpdateActiveStyle();
  StyleResolutionEngine engine(document());
  struct Case {
    Element* element;
    uint32_t box_kind;
  } cases[] = {{div, kDisplayBlock}, {span, 0}};
  for (const Case& c : cases) {
    MatchedDeclarationList list;
    DeclarationCollector collector(*c.element, nullptr, &list);
    CollectAllDeclarations(state(), nullptr, &collector);
    ComputedStyle* style = engine.ResolveElementStyle(c.element, list, nullptr, {});
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->BoxKind(), c.box_kind) << NodeLabel(c.element);
    ComputedStyle::Release(style);
  }
}

TEST_F(StyleEngineStateTest, SheetsAreIndexedForTheFrameViewsViewport) {
  Element* body = AddBody();
  AddStyle(body,
           "@media (min-width: 700px) { .wide { color: red } } "
           "@media (max-width: 699px) { .narrow { color: blue } }");
  state()->UpdateActiveStyle();
  ScopedRuleData* data = state()->RuleDataForScope(document());
  ASSERT_EQ(data->sheet_count(), 1u);
  const RuleIndex* rules = data->sheet(0).rules;
  EXPECT_NE(rules->ClassRules(InternedString("wide")), nullptr);  // the view is 800 px wide
  EXPECT_EQ(rules->ClassRules(InternedString("narrow")), nullptr);
}

// A viewport change re-checks the media results the active sheets recorded: one that flips a
// result indexes the sheets again and restyles the document, one that flips none keeps them.
TEST_F(StyleEngineStateTest, AViewportChangeThatFlipsAMediaResultIndexesTheSheetsAgain) {
  Element* body = AddBody();
  AddStyle(body, "@media (min-width: 700px) { .wide { color: red } }");
  state()->UpdateActiveStyle();
  auto rules = [this] { return state()->RuleDataForScope(document())->sheet(0).rules; };
  const RuleIndex* before = rules();
  EXPECT_NE(before->ClassRules(InternedString("wide")), nullptr);

  frame_->viewport_width = 750;  // (min-width: 700px) still holds
  EXPECT_FALSE(state()->MediaQueryAffectingValueChanged());
  state()->UpdateActiveStyle();
  EXPECT_EQ(rules(), before);

  frame_->viewport_width = 600;
  EXPECT_TRUE(state()->ViewportMediaResultsChanged());
  EXPECT_FALSE(state()->SecondaryMediaResultsChanged());
  document()->ClearFlag(kNodeStyleChangeMask);
  EXPECT_TRUE(state()->MediaQueryAffectingValueChanged());
  state()->UpdateActiveStyle();
  EXPECT_NE(rules(), before);
  EXPECT_EQ(rules()->ClassRules(InternedString("wide")), nullptr);
  // The rule sets that changed are followed by their features: what they name is restyled.
  EXPECT_NE(document()->StyleChangeType(), kNodeSubtreeStyleChange);
  EXPECT_FALSE(state()->ViewportMediaResultsChanged());
}

// The media list of a sheet's owner is re-checked too, also while it keeps the sheet inactive.
ParsedMediaQueryList* g_owner_media = nullptr;
ParsedStyleSheet* SheetWithOwnerMedia(Node* node, const ParsedMediaQueryList** media) {
  ParsedStyleSheet* sheet = StyleElement::SheetOfOwner(node, media);
  if (sheet != nullptr) *media = g_owner_media;
  return sheet;
}

TEST_F(StyleEngineStateTest, AnOwnersMediaListIsReCheckedWhenTheViewportChanges) {
  g_owner_media = ParsedMediaQueryList::ParseText(Str("(max-width: 500px)"));
  SetSheetOwnerQuery(&SheetWithOwnerMedia);
  AddStyle(AddBody(), ".narrow { color: green }");
  state()->UpdateActiveStyle();
  ScopedRuleData* data = state()->RuleDataForScope(document());
  EXPECT_TRUE(data == nullptr || data->sheet_count() == 0);
  frame_->viewport_width = 640;
  EXPECT_FALSE(state()->ViewportMediaResultsChanged());
  frame_->viewport_width = 400;
  EXPECT_TRUE(state()->MediaQueryAffectingValueChanged());
  state()->UpdateActiveStyle();
  data = state()->RuleDataForScope(document());
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->sheet_count(), 1u);
  EXPECT_NE(data->sheet(0).rules->ClassRules(InternedString("narrow")), nullptr);
  EXPECT_FALSE(state()->ViewportMediaResultsChanged());
  SetSheetOwnerQuery(&StyleElement::SheetOfOwner);
  ParsedMediaQueryList::Release(g_owner_media);
  g_owner_media = nullptr;
}

// A viewport change that flips a media result recomputes only the scopes whose sheets depend on
// media: a shadow tree whose sheet has no media query keeps its compiled rules, one whose sheet
// has such a rule compiles it again for the new size.
TEST_F(StyleEngineStateTest, AMediaChangeRecomputesOnlyTheScopesThatDependOnMedia) {
  SetStyleSheetObjectQuery(&StyleElement::SheetObjectOfOwner);
  Element* body = AddBody();
  AddStyle(body, "@media (min-width: 700px) { .wide { color: red } }");
  auto shadow_with = [&](const char* text) {
    Element* host = NewElement("div");
    body->AppendChild(host, &errors_);
    ShadowRoot* root = host->CreateShadowRootOfKind(kShadowRootOpen, &errors_);
    Element* style = NewElement("style");
    style->AppendChild(document()->CreateTextNode(Str(text)), &errors_);
    root->AppendChild(style, &errors_);
    return root;
  };
  ShadowRoot* plain = shadow_with("p { color: red }");
  ShadowRoot* media = shadow_with("@media (max-width: 699px) { .narrow { color: blue } }");
  state()->UpdateActiveStyle();
  auto rules = [this](NodeScope* scope) {
    ScopedRuleData* data = state()->RuleDataForScope(scope);
    return data != nullptr && data->sheet_count() == 1 ? data->sheet(0).rules : nullptr;
  };
  const RuleIndex* plain_before = rules(plain->scope());
  const RuleIndex* media_before = rules(media->scope());
  ASSERT_NE(plain_before, nullptr);
  ASSERT_NE(media_before, nullptr);
  EXPECT_EQ(media_before->ClassRules(InternedString("narrow")), nullptr);

  frame_->viewport_width = 600;
  EXPECT_TRUE(state()->MediaQueryAffectingValueChanged());
  EXPECT_TRUE(state()->IsScopeDirty(media->scope()));
  EXPECT_FALSE(state()->IsScopeDirty(plain->scope()));
  state()->UpdateActiveStyle();
  EXPECT_EQ(rules(plain->scope()), plain_before);
  ASSERT_NE(rules(media->scope()), nullptr);
  EXPECT_NE(rules(media->scope())->ClassRules(InternedString("narrow")), nullptr);
  EXPECT_EQ(
      state()->RuleDataForScope(document())->sheet(0).rules->ClassRules(InternedString("wide")),
      nullptr);
  EXPECT_FALSE(errors_.HadError());
  SetStyleSheetObjectQuery(nullptr);
}

TEST_F(StyleEngineStateTest, ThePreferredSheetSetNameIsTakenWhileEmptyAndThenKept) {
  state()->UpdateActiveStyle();
  state()->SetPreferredSheetSetName(Str(""));
  EXPECT_TRUE(state()->PreferredSheetSetName().IsEmpty());
  EXPECT_FALSE(state()->PreferredSheetSetName().IsNull());
  EXPECT_TRUE(state()->document_scope_dirty());
  state()->SetPreferredSheetSetName(Str("alt"));
  state()->SetPreferredSheetSetName(Str("later"));
  EXPECT_EQ(Narrow(state()->PreferredSheetSetName()), "alt");
  EXPECT_EQ(Narrow(state()->SelectedSheetSetName()), "alt");
}

TEST_F(StyleEngineStateTest, AnInjectedSheetFollowsTheDocumentsOwnSheets) {
  Element* body = AddBody();
  StyleElement* own = AddStyle(body, "p { color: red }");
  ParsedStyleSheet* injected = ParsedStyleSheet::Create(
      nullptr, RefString(), StyleParserContext::Create(kStandardParserMode, 0, nullptr));
  injected->ParseText(Str("p { color: blue }"));
  state()->AddInjectedSheet(injected);
  state()->UpdateActiveStyle();
  ScopedRuleData* data = state()->RuleDataForScope(document());
  ASSERT_EQ(data->sheet_count(), 2u);
  EXPECT_EQ(data->sheet(0).sheet, own->sheet());
  EXPECT_EQ(data->sheet(1).sheet, injected);
}

TEST_F(StyleEngineStateTest, TheStateKeepsItsSheetsAndRuleDataThroughACollection) {
  Element* body = AddBody();
  AddStyle(body, "span { color: green }");
  state()->UpdateActiveStyle();
  CollectGarbageNow();
  Element* span = NewElement("span");
  body->AppendChild(span, &errors_);
  MatchedDeclarationList list;
  DeclarationCollector collector(*span, nullptr, &list);
  CollectAllDeclarations(state(), nullptr, &collector);
  EXPECT_EQ(Winning(list, kPropertyColor), "green");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A shadow tree's owners: every sheet is listed, only the ones that can take part in style are
// active; a disabled sheet joins the active ones again when enabled.
TEST_F(StyleEngineStateTest, AShadowTreeListsItsDisabledSheetsWithoutActivatingThem) {
  SetStyleSheetObjectQuery(&StyleElement::SheetObjectOfOwner);
  Element* host = NewElement("div");
  AddBody()->AppendChild(host, &errors_);
  ShadowRoot* root = host->CreateShadowRootOfKind(kShadowRootOpen, &errors_);
  ASSERT_NE(root, nullptr);
  auto* on = static_cast<StyleElement*>(NewElement("style"));
  on->AppendChild(document()->CreateTextNode(Str("p { color: red }")), &errors_);
  root->AppendChild(on, &errors_);
  auto* off = static_cast<StyleElement*>(NewElement("style"));
  off->AppendChild(document()->CreateTextNode(Str("p { color: blue }")), &errors_);
  root->AppendChild(off, &errors_);
  off->sheet_object()->SetDisabled(true);
  state()->UpdateActiveStyle();
  ScopeStyleRecord* record = state()->FindScopeStyleRecord(root->scope());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->sheets(), std::vector<ParsedStyleSheet*>({on->sheet(), off->sheet()}));
  ASSERT_EQ(record->active_sheets().size(), 1u);
  EXPECT_EQ(record->active_sheets()[0].sheet, on->sheet());

  off->sheet_object()->SetDisabled(false);
  state()->UpdateActiveStyle();
  EXPECT_EQ(record->active_sheets().size(), 2u);
  EXPECT_FALSE(errors_.HadError());
  SetStyleSheetObjectQuery(nullptr);
}

// The node whose sheet object the test's query hides (a link still loading, say).
Node* g_hidden_owner = nullptr;
StyleSheet* SheetObjectUnlessHidden(Node* node) {
  return node == g_hidden_owner ? nullptr : StyleElement::SheetObjectOfOwner(node);
}

// A shadow tree's collection: an owner without a sheet object adds nothing, a disabled sheet is
// listed but not active, and after each update every list entry names the tree's collection.
TEST_F(StyleEngineStateTest, AShadowTreesCollectionHoldsItsListedAndActiveSheets) {
  SetStyleSheetObjectQuery(&SheetObjectUnlessHidden);
  Element* host = NewElement("div");
  AddBody()->AppendChild(host, &errors_);
  ShadowRoot* root = host->CreateShadowRootOfKind(kShadowRootOpen, &errors_);
  ASSERT_NE(root, nullptr);
  auto add_style = [&](const char* text) {
    auto* style = static_cast<StyleElement*>(NewElement("style"));
    style->AppendChild(document()->CreateTextNode(Str(text)), &errors_);
    root->AppendChild(style, &errors_);
    return style;
  };
  StyleElement* on = add_style("p { color: red }");
  StyleElement* loading = add_style("p { color: green }");
  StyleElement* off = add_style("p { color: blue }");
  off->sheet_object()->SetDisabled(true);
  g_hidden_owner = loading;
  state()->UpdateActiveStyle();
  ScopeStyleRecord* record = state()->FindScopeStyleRecord(root->scope());
  ASSERT_NE(record, nullptr);
  ShadowStyleSheetCollection* collection = record->shadow_sheets();
  ASSERT_NE(collection, nullptr);
  auto listed = [&] {
    std::vector<StyleSheet*> sheets;
    for (const auto& entry : collection->list_sheets()) {
      EXPECT_EQ(entry.holder, collection);
      sheets.push_back(entry.sheet);
    }
    return sheets;
  };
  EXPECT_EQ(listed(), (std::vector<StyleSheet*>{on->sheet_object(), off->sheet_object()}));
  ASSERT_EQ(collection->active_sheets().size(), 1u);
  EXPECT_EQ(collection->active_sheets().data()[0].sheet, on->sheet());
  EXPECT_NE(collection->active_sheets().data()[0].rules, nullptr);

  // The next update swaps a new collection's sheets into the same one.
  g_hidden_owner = nullptr;
  off->sheet_object()->SetDisabled(false);
  state()->MarkNodeScopeDirty(root->scope());
  state()->UpdateActiveStyle();
  EXPECT_EQ(record->shadow_sheets(), collection);
  EXPECT_EQ(listed(), (std::vector<StyleSheet*>{on->sheet_object(), loading->sheet_object(),
                                                off->sheet_object()}));
  EXPECT_EQ(collection->active_sheets().size(), 3u);
  EXPECT_EQ(record->active_sheets().size(), 3u);

  // The shadow root's wrapper reaches the listed sheets' wrappers.
  struct Reached final : WrapperEdgeVisitor {
    void TraceWrappers(const WrappableObject* object) override {
      if (object != nullptr) objects.push_back(object);
    }
    std::vector<const WrappableObject*> objects;
  } reached;
  root->TraceWrappers(&reached);
  for (StyleElement* style : {on, loading, off}) {
    EXPECT_EQ(std::count(reached.objects.begin(), reached.objects.end(), style->sheet_object()), 1);
  }
  EXPECT_FALSE(errors_.HadError());
  SetStyleSheetObjectQuery(nullptr);
}

TEST_F(StyleEngineStateTest, ShadowCollectionsReparentTheSheetsTheyExchange) {
  StyleElement* styles[] = {AddStyle(AddBody(), "a {}"), AddStyle(html_, "b {}"),
                            AddStyle(html_, "i {}")};
  StyleSheet* a = styles[0]->sheet_object();
  StyleSheet* b = styles[1]->sheet_object();
  StyleSheet* c = styles[2]->sheet_object();
  ShadowStyleSheetCollection* first = ShadowStyleSheetCollection::Create();
  ShadowStyleSheetCollection* second = ShadowStyleSheetCollection::Create();
  ShadowStyleSheetCollection::AppendSheetForList(*first, a);
  ShadowStyleSheetCollection::AppendSheetForList(*second, b);
  ShadowStyleSheetCollection::AppendSheetForList(*second, c);
  first->AppendActiveSheet({a->contents(), nullptr});
  auto entries = [](const ShadowStyleSheetCollection* collection) {
    std::vector<std::pair<StyleSheet*, ShadowStyleSheetCollection*>> out;
    for (const auto& entry : collection->list_sheets()) out.emplace_back(entry.sheet, entry.holder);
    return out;
  };
  using Entries = std::vector<std::pair<StyleSheet*, ShadowStyleSheetCollection*>>;

  ShadowStyleSheetCollection::Swap(*first, *second);
  EXPECT_EQ(entries(first), (Entries{{b, first}, {c, first}}));
  EXPECT_EQ(entries(second), (Entries{{a, second}}));
  EXPECT_TRUE(first->active_sheets().empty());
  ASSERT_EQ(second->active_sheets().size(), 1u);
  EXPECT_EQ(second->active_sheets().data()[0].sheet, a->contents());

  // A plain vector of sheets takes the list's place, under the holder given.
  GcHeapVector<StyleSheet*> plain;
  plain.Append(a);
  ShadowStyleSheetCollection::SwapSheetListWith(*first, &plain, second);
  EXPECT_EQ(entries(first), (Entries{{a, second}}));
  EXPECT_EQ(std::vector<StyleSheet*>(plain.begin(), plain.end()), (std::vector<StyleSheet*>{b, c}));
  plain.Clear();
}

// Sheets that start loading once the body exists are in-body sheets: the page counts the
// feature, and the document's parser hears of every one and of the end of the last one. Sheets
// before the body block rendering and tell the parser nothing.
TEST_F(StyleEngineStateTest, InBodySheetsAreCountedOnThePageAndHoldTheParser) {
  GcRootHandle<MarkupDocumentParser> parser(document()->ImplicitOpen());
  ASSERT_NE(parser.Get(), nullptr);
  if (html_->parentNode() == nullptr) document()->AppendChild(html_, &errors_);
  auto counted = [this] {
    return std::count(frames_.page_features.begin(), frames_.page_features.end(),
                      kFeatureInBodyStyleSheet);
  };
  auto told = [&parser] { return parser.Get()->style_sheet_added_in_body(); };
  uint8_t head = 0;
  state()->AddPendingSheet(&head);
  EXPECT_FALSE(told());
  EXPECT_EQ(counted(), 0);

  AddBody();
  uint8_t first = 0;
  state()->AddPendingSheet(&first);
  EXPECT_EQ(first, 0);
  EXPECT_TRUE(told());
  EXPECT_EQ(counted(), 1);
  state()->RemovePendingSheet(nullptr, first);
  EXPECT_FALSE(told());

  // A later in-body sheet tells the parser again; only the end of the last one releases it, and
  // the end of a render-blocking one says nothing.
  uint8_t second = 0;
  uint8_t third = 0;
  state()->AddPendingSheet(&second);
  state()->AddPendingSheet(&third);
  EXPECT_TRUE(told());
  state()->RemovePendingSheet(nullptr, second);
  state()->RemovePendingSheet(nullptr, head);
  EXPECT_TRUE(told());
  EXPECT_EQ(state()->pending_in_body_sheets(), 1);
  state()->RemovePendingSheet(nullptr, third);
  EXPECT_FALSE(told());
  EXPECT_EQ(state()->pending_sheets(), 0);
}

// A document loaded as an import marks its master's document scope with its own, and the master
// decides whether a frame update is due; its owners mark their scope whatever its state.
TEST_F(StyleEngineStateTest, AnImportedDocumentFlagsItsMaster) {
  AddBody();
  TestFrame* frame = frames_.NewFrame("import");
  Document* imported = frame->document;
  imported->set_imports_master(document());
  StyleEngineState* import_state = imported->style_engine();
  EXPECT_TRUE(state()->IsMaster());
  EXPECT_FALSE(import_state->IsMaster());
  EXPECT_EQ(&import_state->MasterDocument(), document());

  state()->UpdateActiveStyle();
  import_state->UpdateActiveStyle();
  document()->SetLifecycleState(kLifecycleStyleClean);
  imported->SetLifecycleState(kLifecycleUpdatePending);
  uint64_t master_requests = document()->frame_update_request_count();
  uint64_t import_requests = imported->frame_update_request_count();
  import_state->MarkDocumentScopeDirty();
  EXPECT_TRUE(import_state->document_scope_dirty());
  EXPECT_TRUE(state()->document_scope_dirty());
  EXPECT_EQ(document()->frame_update_request_count() - master_requests, 1u);
  EXPECT_EQ(imported->frame_update_request_count(), import_requests);

  // Outside states 2 to 18 a master's owners leave its scopes alone; an import's mark them.
  for (Document* doc : {document(), imported}) {
    SCOPED_TRACE(doc == imported ? "import" : "master");
    import_state->UpdateActiveStyle();
    state()->UpdateActiveStyle();
    doc->SetLifecycleState(kLifecycleConstructed);
    doc->style_engine()->RemoveCandidateNode(doc, doc);
    EXPECT_EQ(doc->style_engine()->document_scope_dirty(), doc == imported);
  }
  document()->SetLifecycleState(kLifecycleStyleClean);
}

TEST_F(StyleEngineStateTest, AfterClearingTheResolversAFreshEngineFollows) {
  InstallStyleResolutionEngineHooks();
  AddStyle(AddBody(), "p { color: red }");
  StyleResolutionEngine* engine = state()->EnsureStyleResolutionEngine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(state()->EnsureStyleResolutionEngine(), engine);
  state()->ClearResolvers();
  EXPECT_EQ(state()->resolution_engine(), nullptr);
  EXPECT_EQ(state()->RuleDataForScope(document()), nullptr);
  EXPECT_NE(state()->EnsureStyleResolutionEngine(), nullptr);
  ASSERT_NE(state()->RuleDataForScope(document()), nullptr);
  EXPECT_EQ(state()->RuleDataForScope(document())->sheet_count(), 1u);
  state()->Detach();
  EXPECT_EQ(state()->resolution_engine(), nullptr);
  EXPECT_TRUE(state()->global_rules_dirty());
  SetStyleResolutionEngineHooks(nullptr);
}

// The recorder set on the state reaches every engine the state makes, before or after it is set,
// and each element resolution reports the rules it matched under the style element's sheet, each
// pair once; rules nothing matches are never reported. A collection keeps what it recorded.
TEST_F(StyleEngineStateTest, TheMatchedRuleRecorderHearsEveryEngineTheStateMakes) {
  InstallStyleResolutionEngineHooks();
  Element* body = AddBody();
  StyleElement* style = AddStyle(body, "p { color: red } div { color: blue } p, b { margin: 0 }");
  Element* p = NewElement("p");
  body->AppendChild(p, &errors_);
  SetStyleSheetObjectQuery(&StyleElement::SheetObjectOfOwner);
  GcRootHandle<MatchedRuleRecorder> recorder(MakeGarbageCollected<MatchedRuleRecorder>());
  state()->SetMatchedRuleRecorder(recorder.Get());
  StyleResolutionEngine* engine = state()->EnsureStyleResolutionEngine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->matched_rule_recorder(), recorder.Get());

  StyleSheet* sheet = StyleElement::SheetObjectOfOwner(style);
  ASSERT_NE(sheet, nullptr);
  for (int round = 0; round < 2; ++round) {
    ComputedStyle::Release(GetStyleDomHooks()->ResolveStyleFor(*p, nullptr));
    ComputedStyle::Release(GetStyleDomHooks()->ResolveStyleFor(*body, nullptr));
  }
  const ParsedStyleSheet* contents = sheet->contents();
  EXPECT_EQ(recorder->NewRulesOf(sheet),
            (std::vector<const StyleRuleStyle*>{
                static_cast<const StyleRuleStyle*>(contents->RuleAt(0)),
                static_cast<const StyleRuleStyle*>(contents->RuleAt(2))}));
  EXPECT_EQ(recorder->seen_count(), 2u);
  CollectGarbageNow();
  EXPECT_TRUE(recorder->HasSeen(sheet, static_cast<const StyleRuleStyle*>(contents->RuleAt(2))));

  state()->ClearResolvers();
  engine = state()->EnsureStyleResolutionEngine();
  ASSERT_NE(engine, nullptr);
  EXPECT_EQ(engine->matched_rule_recorder(), recorder.Get());
  state()->SetMatchedRuleRecorder(nullptr);
  EXPECT_EQ(engine->matched_rule_recorder(), nullptr);
  SetStyleSheetObjectQuery(nullptr);
  SetStyleResolutionEngineHooks(nullptr);
}

TEST_F(StyleEngineStateTest, ASheetWhoseMediaDoNotMatchHasNoRuleSet) {
  ParsedStyleSheet* sheet = ParsedStyleSheet::Create(
      nullptr, RefString(), StyleParserContext::Create(kStandardParserMode, 0, nullptr));
  sheet->ParseText(Str("p { color: red }"));
  struct Case {
    const char* media;  // null: no media list
    bool rules;
  } cases[] = {{nullptr, true}, {"all", true}, {"print", false}, {"not all", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.media != nullptr ? c.media : "none");
    ParsedMediaQueryList* media =
        c.media != nullptr ? ParsedMediaQueryList::ParseText(Str(c.media)) : nullptr;
    EXPECT_EQ(state()->RuleSetForSheet(sheet, media) != nullptr, c.rules);
    ParsedMediaQueryList::Release(media);
  }
}

// Resetting the rule data of flagged sheets: a sheet with media-dependent rules, and the sheets
// that import it, get new rule sets; others keep theirs; the answer says whether a sheet object
// has a media list of its own.
TEST_F(StyleEngineStateTest, ResettingFlaggedRuleDataDropsMediaDependentRuleSets) {
  auto parse = [](const char* text, StyleRuleImport* owner) {
    ParsedStyleSheet* sheet = ParsedStyleSheet::Create(
        owner, RefString(), StyleParserContext::Create(kStandardParserMode, 0, nullptr));
    sheet->ParseText(Str(text));
    return sheet;
  };
  GcRootHandle<ParsedStyleSheet> plain(parse("p { color: red }", nullptr));
  GcRootHandle<ParsedStyleSheet> outer(parse("b { color: blue }", nullptr));
  GcRootHandle<StyleRuleImport> import(CreateImportRule(Str("inner.css"), nullptr));
  import->set_parent_sheet(outer.Get());
  GcRootHandle<ParsedStyleSheet> inner(
      parse("@media (min-width: 1px) { i { color: green } }", import.Get()));
  ASSERT_NE(inner->flags() & ParsedStyleSheet::kHasMediaQueries, 0);
  // The flag reaches the importing sheet; a sheet nothing flags keeps its rules.
  ASSERT_NE(outer->flags() & ParsedStyleSheet::kHasMediaQueries, 0);
  ASSERT_EQ(plain->flags() & ParsedStyleSheet::kHasMediaQueries, 0);
  RuleIndex* plain_rules = state()->RuleSetForSheet(plain.Get(), nullptr);
  RuleIndex* outer_rules = state()->RuleSetForSheet(outer.Get(), nullptr);
  RuleIndex* inner_rules = state()->RuleSetForSheet(inner.Get(), nullptr);
  GcRootHandle<StyleSheet> plain_object(StyleSheet::CreateWithOwnerNode(plain.Get(), nullptr));
  GcRootHandle<StyleSheet> inner_object(StyleSheet::CreateWithOwnerNode(inner.Get(), nullptr));

  // Only the imported sheet is an entry: its importer is reset with it.
  ActiveSheetEntry entries[] = {{plain.Get(), plain_rules, plain_object.Get()},
                                {inner.Get(), inner_rules, inner_object.Get()}};
  EXPECT_FALSE(StyleSheetCollection(entries, 2, *state()).ResetFlaggedRuleData());
  EXPECT_EQ(state()->RuleSetForSheet(plain.Get(), nullptr), plain_rules);
  EXPECT_NE(state()->RuleSetForSheet(outer.Get(), nullptr), outer_rules);
  EXPECT_NE(state()->RuleSetForSheet(inner.Get(), nullptr), inner_rules);
  // A sheet object with a media list of its own makes the answer true, flagged or not.
  plain_object->SetMediaQueries(ParsedMediaQueryList::ParseText(Str("screen")));
  plain_rules = state()->RuleSetForSheet(plain.Get(), nullptr);
  EXPECT_TRUE(StyleSheetCollection(entries, 1, *state()).ResetFlaggedRuleData());
  EXPECT_EQ(state()->RuleSetForSheet(plain.Get(), nullptr), plain_rules);
}

// The inspection agents' sheet: made empty once, then the same sheet; its rules follow the
// document's own and the injected ones, and the inspectors' list of active sheets gives the
// document's, then each shadow tree's.
TEST_F(StyleEngineStateTest, TheInspectorSheetIsMadeOnceAndFollowsTheDocumentsSheets) {
  SetStyleSheetObjectQuery(&StyleElement::SheetObjectOfOwner);
  Element* body = AddBody();
  StyleElement* own = AddStyle(body, "p { color: red }");
  StyleSheet* sheet = state()->EnsureInspectorSheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(state()->EnsureInspectorSheet(), sheet);
  EXPECT_EQ(sheet->RuleCount(), 0u);
  EXPECT_FALSE(state()->document_scope_dirty());
  sheet->InsertRule(Str("p { color: blue }"), 0, &errors_);
  EXPECT_FALSE(errors_.HadError());

  Element* host = NewElement("div");
  body->AppendChild(host, &errors_);
  ShadowRoot* root = host->CreateShadowRootOfKind(kShadowRootOpen, &errors_);
  ASSERT_NE(root, nullptr);
  auto* shadow_style = static_cast<StyleElement*>(NewElement("style"));
  shadow_style->AppendChild(document()->CreateTextNode(Str("b { color: green }")), &errors_);
  root->AppendChild(shadow_style, &errors_);
  state()->UpdateActiveStyle();
  std::vector<ActiveSheetEntry> active = state()->ActiveSheetsForInspector();
  ASSERT_EQ(active.size(), 3u);
  EXPECT_EQ(active[0].sheet, own->sheet());
  EXPECT_EQ(active[1].sheet, sheet->contents());
  EXPECT_EQ(active[2].sheet, shadow_style->sheet());

  Element* p = NewElement("p");
  body->AppendChild(p, &errors_);
  MatchedDeclarationList list;
  DeclarationCollector collector(*p, nullptr, &list);
  CollectAllDeclarations(state(), nullptr, &collector);
  EXPECT_EQ(Winning(list, kPropertyColor), "blue");
  SetStyleSheetObjectQuery(nullptr);
}

// Style elements with the same text share one parse; each new sheet counts as pending until its
// element ends the load. Contents with an import, or changed in place, are never shared; a
// cleared cache entry is refilled by the next parse that can be shared.
TEST_F(StyleEngineStateTest, StyleElementsWithTheSameTextShareTheirContents) {
  Element* body = AddBody();
  const char* text = "p { color: red }";
  auto* a = static_cast<StyleElement*>(NewElement("style"));
  auto* b = static_cast<StyleElement*>(NewElement("style"));
  uint8_t a_flag = 0;
  uint8_t b_flag = 0;
  StyleSheet* a_sheet = state()->CreateSheetForInlineElement(a, Str(text), 0, 0, &a_flag);
  StyleSheet* b_sheet = state()->CreateSheetForInlineElement(b, Str(text), 0, 0, &b_flag);
  EXPECT_EQ(state()->pending_sheets(), 2);
  EXPECT_EQ(a_sheet->contents(), b_sheet->contents());
  EXPECT_NE(a_sheet->contents()->flags() & ParsedStyleSheet::kTextCached, 0);
  state()->RemovePendingSheet(a, a_flag);
  state()->RemovePendingSheet(b, b_flag);

  // The elements of the page: processed, loaded, sharing.
  StyleElement* first = AddStyle(body, text);
  StyleElement* second = AddStyle(body, text);
  EXPECT_EQ(state()->pending_sheets(), 0);
  EXPECT_EQ(first->sheet(), second->sheet());
  EXPECT_EQ(first->sheet(), a_sheet->contents());

  const char* with_import = "@import url(x.css); p { color: red }";
  StyleElement* importing = AddStyle(body, with_import);
  StyleElement* importing_too = AddStyle(body, with_import);
  EXPECT_NE(importing->sheet(), importing_too->sheet());
  EXPECT_EQ(state()->CachedInlineSheet(Str(with_import)), nullptr);

  // An edit in place of unshared contents keeps them from being shared: the next element
  // parses its own, which refills the cache.
  const char* edited_text = "em { color: red }";
  StyleElement* edited = AddStyle(body, edited_text);
  edited->sheet_object()->InsertRule(Str("b { }"), 0, &errors_);
  EXPECT_EQ(edited->sheet()->flags() & ParsedStyleSheet::kTextCached, 0);
  StyleElement* fresh = AddStyle(body, edited_text);
  EXPECT_NE(fresh->sheet(), edited->sheet());
  EXPECT_EQ(fresh->sheet()->RuleCount(), 1u);
  EXPECT_EQ(state()->CachedInlineSheet(Str(edited_text)), fresh->sheet());
  EXPECT_EQ(AddStyle(body, edited_text)->sheet(), fresh->sheet());

  // An edit through one sharer copies the contents first: the other keeps its rules.
  ParsedStyleSheet* shared = second->sheet();
  first->sheet_object()->InsertRule(Str("b { color: blue }"), 0, &errors_);
  EXPECT_FALSE(errors_.HadError());
  EXPECT_NE(first->sheet(), shared);
  EXPECT_EQ(second->sheet(), shared);
  EXPECT_EQ(first->sheet()->RuleCount(), 2u);
  EXPECT_EQ(shared->RuleCount(), 1u);
}

// The text cache holds its contents weakly: once no sheet object shows them they are collected
// and the cache forgets them, and contents parsed against another document URL are not shared.
TEST_F(StyleEngineStateTest, TheInlineSheetCacheForgetsCollectedContents) {
  const char* text = "p { color: red }";
  document()->SetUrl("https://a.test/first");
  [this, text] {
    auto* element = static_cast<StyleElement*>(NewElement("style"));
    uint8_t flag = 0;
    state()->CreateSheetForInlineElement(element, Str(text), 0, 0, &flag);
    state()->RemovePendingSheet(element, flag);
    EXPECT_NE(state()->CachedInlineSheet(Str(text)), nullptr);
  }();
  CollectGarbageNow();
  EXPECT_EQ(state()->CachedInlineSheet(Str(text)), nullptr);

  StyleElement* before = AddStyle(AddBody(), text);
  document()->SetUrl("https://a.test/second");
  StyleElement* after = AddStyle(html_, text);
  EXPECT_NE(after->sheet(), before->sheet());
  EXPECT_EQ(state()->CachedInlineSheet(Str(text)), after->sheet());
}

// A style element outside shadow trees names its sheet after its title and offers the title as
// the preferred sheet set name; one in a shadow tree does neither.
TEST_F(StyleEngineStateTest, OnlyTheDocumentsOwnStyleElementsOfferTheirTitle) {
  Element* body = AddBody();
  Element* host = NewElement("div");
  body->AppendChild(host, &errors_);
  ShadowRoot* root = host->CreateShadowRootOfKind(kShadowRootOpen, &errors_);
  ASSERT_NE(root, nullptr);
  auto* hidden = static_cast<StyleElement*>(NewElement("style"));
  hidden->SetAttribute(QualifiedNameRef::Adopt(AttributeName("title")).get(), Str("inner"));
  hidden->AppendChild(document()->CreateTextNode(Str("p { }")), &errors_);
  root->AppendChild(hidden, &errors_);
  EXPECT_TRUE(state()->PreferredSheetSetName().IsNull());
  EXPECT_TRUE(hidden->sheet_object()->title().IsNull());

  auto* named = static_cast<StyleElement*>(NewElement("style"));
  named->SetAttribute(QualifiedNameRef::Adopt(AttributeName("title")).get(), Str("outer"));
  named->AppendChild(document()->CreateTextNode(Str("p { }")), &errors_);
  body->AppendChild(named, &errors_);
  EXPECT_EQ(Narrow(named->sheet_object()->title()), "outer");
  EXPECT_EQ(Narrow(state()->PreferredSheetSetName()), "outer");
}

// Resetting a scope's rules: a shadow scope lets its rule data go, the document's scope empties
// its data and builds it again at the next update; both leave the global rules dirty.
TEST_F(StyleEngineStateTest, ResettingScopedRulesDropsOrEmptiesTheRuleData) {
  SetStyleSheetObjectQuery(&SheetObjectUnlessHidden);
  Element* body = AddBody();
  AddStyle(body, "p { color: red }");
  Element* host = NewElement("div");
  body->AppendChild(host, &errors_);
  ShadowRoot* root = host->CreateShadowRootOfKind(kShadowRootOpen, &errors_);
  ASSERT_NE(root, nullptr);
  auto* shadow_style = static_cast<StyleElement*>(NewElement("style"));
  shadow_style->AppendChild(document()->CreateTextNode(Str("b { color: blue }")), &errors_);
  root->AppendChild(shadow_style, &errors_);
  state()->UpdateActiveStyle();
  ASSERT_NE(state()->RuleDataForScope(root->scope()), nullptr);
  ASSERT_NE(state()->RuleDataForScope(document()), nullptr);

  state()->clear_global_rules_dirty();
  state()->ResetScopedRules(root->scope());
  EXPECT_EQ(state()->RuleDataForScope(root->scope()), nullptr);
  EXPECT_TRUE(state()->global_rules_dirty());

  state()->clear_global_rules_dirty();
  ScopedRuleData* data = state()->RuleDataForScope(document());
  state()->ResetScopedRules(document());
  EXPECT_EQ(state()->RuleDataForScope(document()), data);
  EXPECT_EQ(data->sheet_count(), 0u);
  EXPECT_TRUE(state()->global_rules_dirty());
  state()->UpdateActiveStyle();
  ASSERT_NE(state()->RuleDataForScope(document()), nullptr);
  EXPECT_EQ(state()->RuleDataForScope(document())->sheet_count(), 1u);

  // A scope without rule data changes nothing.
  state()->clear_global_rules_dirty();
  state()->ResetScopedRules(root->scope());
  EXPECT_FALSE(state()->global_rules_dirty());
  SetStyleSheetObjectQuery(nullptr);
}

TEST_F(StyleEngineStateTest, ForcingADocumentRulesRebuildNeedsRuleData) {
  state()->UpdateActiveStyle();
  ASSERT_EQ(state()->RuleDataForScope(document()), nullptr);
  state()->ForceDocumentRulesRebuild();
  EXPECT_FALSE(state()->document_scope_dirty());

  AddStyle(AddBody(), "p { color: red }");
  state()->UpdateActiveStyle();
  ScopedRuleData* data = state()->RuleDataForScope(document());
  ASSERT_NE(data, nullptr);
  ASSERT_FALSE(state()->document_scope_dirty());
  document()->ClearFlag(kNodeStyleChangeMask | kNodeChildNeedsStyleRecalc);
  state()->ForceDocumentRulesRebuild();
  EXPECT_TRUE(state()->document_scope_dirty());
  EXPECT_TRUE(data->full_rebuild());
  EXPECT_EQ(document()->StyleChangeType(), kNodeSubtreeStyleChange);
}

// Only scopes whose active sheets have an owner media list are marked, and only in the states
// that allow it.
TEST_F(StyleEngineStateTest, MediaDependentScopesAreMarkedDirty) {
  SetStyleSheetObjectQuery(&SheetObjectUnlessHidden);
  Element* body = AddBody();
  AddStyle(body, "p { color: red }");
  state()->UpdateActiveStyle();
  const std::vector<NodeScope*> scopes = {document()};
  document()->SetLifecycleState(kLifecycleStyleClean);
  state()->MarkMediaDependentScopesDirty(scopes);
  EXPECT_FALSE(state()->document_scope_dirty());

  StyleElement* media_style = AddStyle(body, "b { color: blue }");
  media_style->sheet_object()->SetMediaQueries(ParsedMediaQueryList::ParseText(Str("screen")));
  state()->MarkDocumentScopeDirty();
  state()->UpdateActiveStyle();
  ASSERT_FALSE(state()->document_scope_dirty());
  document()->SetLifecycleState(kLifecycleTeardownRunning);
  state()->MarkMediaDependentScopesDirty(scopes);
  EXPECT_FALSE(state()->document_scope_dirty());
  document()->SetLifecycleState(kLifecycleStyleClean);
  state()->MarkMediaDependentScopesDirty(scopes);
  EXPECT_TRUE(state()->document_scope_dirty());
  SetStyleSheetObjectQuery(nullptr);
}

TEST_F(StyleEngineStateTest, StatisticsAreZeroedWhenEnabledAndFreedWhenDisabled) {
  EXPECT_EQ(state()->statistics(), nullptr);
  state()->SetStatisticsEnabled(true);
  ASSERT_NE(state()->statistics(), nullptr);
  StyleStatistics* statistics = state()->statistics();
  statistics->Increment(StyleStatistics::kElementsStyled, 3);
  state()->SetStatisticsEnabled(true);
  EXPECT_EQ(state()->statistics(), statistics);
  EXPECT_EQ(statistics->Get(StyleStatistics::kElementsStyled), 0u);
  state()->SetStatisticsEnabled(false);
  EXPECT_EQ(state()->statistics(), nullptr);
  state()->SetStatisticsEnabled(false);
  EXPECT_EQ(state()->statistics(), nullptr);
}

// A change of the font settings tells the font selector's clients and empties the matched
// style cache.
TEST_F(StyleEngineStateTest, FontSettingChangesReachTheSelectorsClientsAndTheCache) {
  struct CountingClient : FontSelectorClient {
    void FontsNeedUpdate(DocumentFontSelector*) override { ++updates; }
    int updates = 0;
  } client;
  InstallStyleResolutionEngineHooks();
  // Without a selector or an engine nothing is there to tell.
  state()->FontSettingsChanged();
  auto link = std::make_shared<FontSelectorClientLink>();
  link->client = &client;
  state()->EnsureFontSelector()->RegisterClient(link);
  Element* body = AddBody();
  AddStyle(body, "p { color: red }");
  body->AppendChild(NewElement("p"), &errors_);
  body->AppendChild(NewElement("p"), &errors_);
  document()->RunStyleUpdate();
  StyleResolutionEngine* engine = state()->EnsureStyleResolutionEngine();
  ASSERT_NE(engine, nullptr);
  ASSERT_GT(engine->matched_style_cache().size(), 0u);
  state()->FontSettingsChanged();
  EXPECT_EQ(client.updates, 1);
  EXPECT_EQ(engine->matched_style_cache().size(), 0u);
  link->client = nullptr;
  SetStyleResolutionEngineHooks(nullptr);
}

// The state listens to its own selector: a change of the document's faces restyles the whole
// document while it is in its update cycle (lengths in ex and ch were computed from the faces of
// before), and nothing while it is torn down. The faces a new selector takes from the sheets
// restyle nothing, as none of them has loaded.
TEST_F(StyleEngineStateTest, ChangedFontFacesRestyleTheDocumentInItsUpdateCycle) {
  Element* body = AddBody();
  AddStyle(body, "@font-face { font-family: Sheet; src: url(sheet.ttf) } p { width: 2ch }");
  body->AppendChild(NewElement("p"), &errors_);
  state()->UpdateActiveStyle();
  document()->SetLifecycleState(kLifecycleStyleClean);
  document()->ClearFlag(kNodeStyleChangeMask | kNodeChildNeedsStyleRecalc);
  DocumentFontSelector* selector = state()->EnsureFontSelector();
  ASSERT_EQ(state()->font_selector(), selector);
  EXPECT_EQ(selector->client_count(), 1u);
  EXPECT_EQ(document()->StyleChangeType(), 0u);

  selector->FontFacesInvalidated();
  EXPECT_EQ(document()->StyleChangeType(), kNodeSubtreeStyleChange);

  document()->ClearFlag(kNodeStyleChangeMask | kNodeChildNeedsStyleRecalc);
  document()->SetLifecycleState(kLifecycleTeardownRunning);
  selector->FontFacesInvalidated();
  EXPECT_EQ(document()->StyleChangeType(), 0u);
  document()->SetLifecycleState(kLifecycleStyleClean);

  // A selector put in its place takes the registration; the old one no longer calls the state.
  GcRootHandle<DocumentFontSelector> kept(selector);
  auto* replacement = MakeGarbageCollected<DocumentFontSelector>(document());
  state()->SetFontSelector(replacement);
  EXPECT_EQ(selector->client_count(), 0u);
  EXPECT_EQ(replacement->client_count(), 1u);
  selector->FontFacesInvalidated();
  EXPECT_EQ(document()->StyleChangeType(), 0u);
  replacement->FontFacesInvalidated();
  EXPECT_EQ(document()->StyleChangeType(), kNodeSubtreeStyleChange);
}

}  // namespace
}  // namespace engine
