// Presentation attributes and content-directed elements in the cascade, through the real style
// hooks and the document's recalculation walk: their declarations come after the default sheet
// and before every author rule.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/css/computed/computed_style_values.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/declaration_collector.h"
#include "engine/css/resolver/matched_declaration_list.h"
#include "engine/css/resolver/matched_style_cache.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/rule_collection.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/default_style_for_testing.h"
#include "engine/css/values/property_set.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element_attribute_store.h"
#include "engine/dom/nodes/node_extra_data.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_style_element.h"
#include "engine/html/presentation_attribute_cache.h"
#include "runtime_base/heap/gc_thread_data.h"
#include "runtime_base/style/computed_style.h"

namespace engine {
namespace {

// Runs the real style and HTML hooks against test frames and a fake layout engine, so that a test
// can build a small document, run one style update and read computed values as text.
class PresentationStyleCascadeTest : public testing::Test {
 protected:
  // Everything here is installed before SetUp creates the frame and its document. The heap comes
  // first of all, through the comma expression that gives heap_ its value.
  PresentationStyleCascadeTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        frames_(&log_),
        layout_(&log_),
        services_({.style = GetStyleDomHooks(),
                   .layout = &layout_,
                   .frame = &frames_,
                   .html = GetHtmlElementFactoryHooks()}) {
    SetSheetOwnerQuery(&StyleElement::SheetOfOwner);
    InstallStyleResolutionEngineHooks();
    DefaultStyleSheetsForTesting();
    handle_.Install(runner_);
  }
  ~PresentationStyleCascadeTest() override { handle_.Remove(); }

  void SetUp() override {
    frame_ = frames_.NewFrame("a");
    document()->Initialize();
    // The members are plain pointers and do not keep their elements alive; the elements stay
    // because they remain in the document's tree.
    html_ = Add(document(), "html");
    head_ = Add(html_, "head");
    body_ = Add(html_, "body");
  }
  void TearDown() override {
    // The walk needs the tree, so it comes before the frames are cleared. Elements without extra
    // data have no such style to drop and are passed over.
    for (Node* node = html_; node != nullptr; node = TreeTraversal::NextWithin(node, html_)) {
      if (!node->IsElementNode()) continue;
      if (ElementExtraData* extra = static_cast<Element*>(node)->ElementExtra()) {
        extra->SetNonAttachedStyle(nullptr);
      }
    }
    frames_.Clear();
    // Collects what the cleared frames held while the services and the resolution engine's hooks
    // are still installed; the hooks are taken out last.
    CollectGarbageNow();
    SetStyleResolutionEngineHooks(nullptr);
  }

  Document* document() const { return frame_->document; }
  Element* Add(Node* parent, const char* tag) {
    // The temporary name reference lives to the end of this full expression, so the name is held
    // throughout CreateElement.
    Element* element = document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
    parent->AppendChild(element, &errors_);
    return element;
  }
  void SetAttr(Element* element, const char* name, const std::string& value) {
    element->SetAttributeByName(StyleText(name), StyleText(value), &errors_);
  }
  void Update() {
    document()->RunStyleUpdate();
    // A fatal assertion leaves this helper but not the calling test, which goes on to its own
    // expectations.
    ASSERT_FALSE(document()->NeedsLayoutTreeUpdate());
  }
  static std::string Computed(Element* element, int32_t property) {
    const runtime_base::ComputedStyle* style = element->CurrentComputedStyle();
    // A text that matches no expected value: an element left without a style fails the comparison
    // readably instead of dereferencing null.
    if (style == nullptr) return "(no style)";
    return StyleTextUtf8(ComputedTextForProperty(property, *style));
  }

  // Holds no useful value; its initializer sets up the heap. Members are initialized in
  // declaration order, so it has to stay ahead of the members below. For the same reason log_
  // precedes the two fakes that take its address, and services_ follows the fakes it points to and
  // is destroyed before them.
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
  Element* head_ = nullptr;
  Element* body_ = nullptr;
};

// Each case builds an element, updates once and reads one property. The pairs show the order:
// align=justify alone computes to justify, and with the sheet "div { text-align: right }" the same
// attribute computes to right.
TEST_F(PresentationStyleCascadeTest, HintsComeAfterTheDefaultSheetAndBeforeAuthorRules) {
  struct Case {
    const char* label;
    const char* tag;
    std::vector<std::pair<const char*, const char*>> attributes;
    const char* text;
    const char* sheet;
    int32_t property;
    const char* expected;
  } cases[] = {
      {"align on div", "div", {{"align", "justify"}}, "", "", kPropertyTextAlign, "justify"},
      {"an author rule beats the hint",
       "div",
       {{"align", "justify"}},
       "",
       "div { text-align: right }",
       kPropertyTextAlign,
       "right"},
      {"an inline style beats the hint",
       "p",
       {{"align", "left"}, {"style", "text-align: right"}},
       "",
       "",
       kPropertyTextAlign,
       "right"},
      // The default sheet isolates-overrides bdo, which a dir keyword leaves alone; elsewhere the
      // keyword isolates.
      {"bdo keeps the default sheet's isolation",
       "bdo",
       {{"dir", "ltr"}},
       "",
       "",
       kPropertyUnicodeBidi,
       "isolate-override"},
      {"a dir keyword isolates", "span", {{"dir", "ltr"}}, "", "", kPropertyUnicodeBidi, "isolate"},
      {"dir=auto takes right to left from the text",
       "div",
       {{"dir", "auto"}},
       "\u05e9\u05dc\u05d5\u05dd",
       "",
       kPropertyDirection,
       "rtl"},
      {"dir=auto isolates",
       "div",
       {{"dir", "auto"}},
       "\u05e9",
       "",
       kPropertyUnicodeBidi,
       "isolate"},
      {"dir=auto takes left to right from the text over an inherited direction",
       "span",
       {{"dir", "auto"}},
       "abc",
       "body { direction: rtl }",
       kPropertyDirection,
       "ltr"},
      {"an author rule beats the content direction",
       "div",
       {{"dir", "auto"}},
       "\u05e9",
       "div { direction: ltr }",
       kPropertyDirection,
       "ltr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Element* style = nullptr;
    // An empty sheet text means no style element at all, so those cases see the default sheet and
    // the attributes only.
    if (c.sheet[0] != '\0') {
      style = Add(head_, "style");
      style->AppendChild(document()->CreateTextNode(StyleText(c.sheet)), &errors_);
    }
    Element* element = Add(body_, c.tag);
    for (const auto& [name, value] : c.attributes) SetAttr(element, name, value);
    if (c.text[0] != '\0')
      element->AppendChild(document()->CreateTextNode(StyleText(c.text)), &errors_);
    Update();
    EXPECT_EQ(Computed(element, c.property), c.expected);
    // All cases share one document. A sheet left behind, such as the one that aligns every div to
    // the right, would decide later cases too.
    body_->RemoveChild(element, &errors_);
    if (style != nullptr) head_->RemoveChild(style, &errors_);
  }
}

// Calls the collector directly, without a style update, to see the matched list itself rather than
// its computed outcome.
TEST_F(PresentationStyleCascadeTest, HintsAreAuthorEntriesAfterTheDefaultOrigin) {
  Element* div = Add(body_, "div");
  SetAttr(div, "align", "center");
  SetAttr(div, "dir", "auto");
  div->AppendChild(document()->CreateTextNode(StyleText("abc")), &errors_);
  MatchedDeclarationList list;
  DeclarationCollector collector(*div, nullptr, &list);
  CollectAllDeclarations(nullptr, nullptr, &collector);
  // The default rules for div, then the attribute style, then the ltr set.
  ASSERT_EQ(list.size(), list.author_start_index() + 2);
  ASSERT_GT(list.author_start_index(), 0u);
  const MatchedDeclarationEntry& hint = list.entry(list.author_start_index());
  EXPECT_EQ(hint.properties, PresentationalHintStyle(*div));
  // The later entry wins within the same scope, so the direction found in the content comes after
  // the attribute style. The text "abc" gives direction 1, left to right.
  EXPECT_EQ(list.entry(list.author_start_index() + 1).properties, AutoDirectionPropertySet(1));
  // The direction sets hold one declaration each: direction ltr (1) or rtl (otherwise).
  const struct {
    int32_t direction;
    int32_t keyword;
  } sets[] = {{1, kKeywordLtr}, {2, kKeywordRtl}};
  for (const auto& set : sets) {
    SCOPED_TRACE(set.direction);
    const PropertySet* properties = AutoDirectionPropertySet(set.direction);
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(properties->size(), 1u);
    const StyleValue* value = properties->GetPropertyValue(kPropertyDirection);
    ASSERT_NE(value, nullptr);
    // The class is asserted before the To cast, which is valid for an identifier value alone.
    ASSERT_TRUE(value->IsA(StyleValueClass::kIdentifier));
    EXPECT_EQ(To<IdentifierStyleValue>(*value).keyword(), set.keyword);
  }
  // The collector reports that the direction came from content, and the list may still be cached.
  EXPECT_TRUE(collector.auto_direction);
  EXPECT_TRUE(list.is_cacheable());
  // Both entries form the one author scope.
  EXPECT_EQ(list.AuthorScopeCount(), 1u);
}

// Follows one attribute through set, change and removal. A change marks the stored hint style
// stale at once, but a new one is not built until the next update.
TEST_F(PresentationStyleCascadeTest, ChangingAPresentationAttributeRestylesTheElement) {
  Element* div = Add(body_, "div");
  SetAttr(div, "align", "justify");
  Update();
  ASSERT_EQ(Computed(div, kPropertyTextAlign), "justify");
  EXPECT_FALSE(div->attribute_store()->HasFlag(kStorePresentationStyleStale));
  // Read after the update, when the stale flag is clear, so it is the set that produced "justify".
  const PropertySet* before = PresentationalHintStyle(*div);

  SetAttr(div, "align", "end");
  EXPECT_TRUE(div->attribute_store()->HasFlag(kStorePresentationStyleStale));
  EXPECT_TRUE(document()->NeedsLayoutTreeUpdate());
  Update();
  EXPECT_EQ(Computed(div, kPropertyTextAlign), "end");
  EXPECT_FALSE(div->attribute_store()->HasFlag(kStorePresentationStyleStale));
  // Another value needs another set: the old one may be shared with other elements and is not
  // edited in place.
  EXPECT_NE(PresentationalHintStyle(*div), before);

  div->RemoveAttributeByName(StyleText("align"));
  Update();
  // With the hint gone, text-align falls back to its initial value, start.
  EXPECT_EQ(Computed(div, kPropertyTextAlign), "start");
}

TEST_F(PresentationStyleCascadeTest, TheHintStyleLivesAsLongAsItsElement) {
  Element* div = Add(body_, "div");
  SetAttr(div, "align", "justify");
  Update();
  // Without the caches' references the attribute store alone keeps the set and its values. The
  // watching handle lives off the stack, so that only the store refers to the set.
  PresentationAttributeCache::Instance().Clear();
  document()->style_engine()->resolution_engine()->matched_style_cache().Clear();
  auto watch = std::make_unique<GcWeakRootHandle<PropertySet>>(
      const_cast<PropertySet*>(PresentationalHintStyle(*div)));
  // Confirms that the weak handle starts out with a live target, so that the check after the
  // collection tells something.
  ASSERT_NE(watch->Get(), nullptr);
  CollectGarbageNow();
  EXPECT_NE(watch->Get(), nullptr);
  // The attribute has not changed, so the element is marked by hand. With the matched-style cache
  // emptied, this restyle has to read the surviving set's values, which shows that they were kept
  // along with it.
  div->MarkForStyleRecalc(kNodeLocalStyleChange, "test");
  Update();
  EXPECT_EQ(Computed(div, kPropertyTextAlign), "justify");
}

// The div is the control: the same style text colours it, while the element in the namespace urn:x
// keeps the black it would have without any style attribute.
TEST_F(PresentationStyleCascadeTest, ElementsOfOtherNamespacesTakeNoInlineStyle) {
  Element* other = document()->CreateElementNS(StyleText("urn:x"), StyleText("item"), &errors_);
  ASSERT_NE(other, nullptr);
  body_->AppendChild(other, &errors_);
  SetAttr(other, "style", "color: rgb(1, 2, 3)");
  Element* div = Add(body_, "div");
  SetAttr(div, "style", "color: rgb(1, 2, 3)");
  Update();
  EXPECT_EQ(Computed(div, kPropertyColor), "rgb(1, 2, 3)");
  EXPECT_EQ(Computed(other, kPropertyColor), "rgb(0, 0, 0)");
}

TEST_F(PresentationStyleCascadeTest, ElementsWithTheSameAttributesShareTheirHintStyle) {
  Element* a = Add(body_, "p");
  SetAttr(a, "align", "center");
  SetAttr(a, "dir", "rtl");
  Element* b = Add(body_, "p");
  SetAttr(b, "dir", "rtl");
  SetAttr(b, "align", "center");
  Update();
  // Checked first because two null results would also compare equal below.
  ASSERT_NE(PresentationalHintStyle(*a), nullptr);
  EXPECT_EQ(PresentationalHintStyle(*a), PresentationalHintStyle(*b));
  // Read from the second element, to show that a shared set still styles each element that uses
  // it.
  EXPECT_EQ(Computed(b, kPropertyDirection), "rtl");
}

// The direction depends on the text and so cannot be part of the shared attribute style; it comes
// from a set of its own for each direction. The escaped character is a Hebrew letter, which is
// written right to left.
TEST_F(PresentationStyleCascadeTest, ContentDirectedElementsFollowTheirText) {
  // Two auto elements with the same attributes share the attribute style but not the direction.
  Element* a = Add(body_, "div");
  SetAttr(a, "dir", "auto");
  a->AppendChild(document()->CreateTextNode(StyleText("abc")), &errors_);
  Element* b = Add(body_, "div");
  SetAttr(b, "dir", "auto");
  Node* text = b->AppendChild(document()->CreateTextNode(StyleText("\u05e9")), &errors_);
  Update();
  EXPECT_EQ(Computed(a, kPropertyDirection), "ltr");
  EXPECT_EQ(Computed(b, kPropertyDirection), "rtl");
  // New text with another direction restyles the element.
  b->RemoveChild(text, &errors_);
  b->AppendChild(document()->CreateTextNode(StyleText("xyz")), &errors_);
  Update();
  EXPECT_EQ(Computed(b, kPropertyDirection), "ltr");
}

}  // namespace
}  // namespace engine
