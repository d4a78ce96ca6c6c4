/*
 * Checks how resolution picks an element's link state, adjusts its display and finds its inline
 * style. One test builds element contexts directly; the other takes declarations through a matched
 * list into the engine, root first, because the child's resolution needs the root's style as its
 * parent. Elements are attached to the fixture's document before they are used, since the parent
 * and root position affect the outcome.
 */
#include "engine/css/resolver/style_resolution_state.h"

#include "engine/css/computed/computed_style_values.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_flags.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/style_ids.h"
#include "engine/css/test/style_dump.h"
#include "engine/dom/document.h"
#include "engine/dom/element.h"
#include "engine/dom/test/dom_test_support.h"
#include "gtest/gtest.h"

namespace engine {
namespace {

class StyleResolutionStateTest : public DomTest {
 protected:
  // The set is parsed without a parser context, so the text has to stand on its own. Callers get
  // it as const and only read it.
  static const PropertySet* Declarations(const char* text) {
    MutablePropertySet* set = MutablePropertySet::Create(0);
    set->ParseDeclarationList(StyleText(text), nullptr);
    return set;
  }
};

TEST_F(StyleResolutionStateTest, LinkStatesFollowTheTarget) {
  Element* root = NewElement("div");
  document()->AppendChild(root, &errors_);
  struct Case {
    const char* href;  // null: no attribute
    int32_t expected;
  } cases[] = {{nullptr, kNotInsideLink}, {"", kInsideVisitedLink}, {"/x", kInsideUnvisitedLink}};
  for (const Case& c : cases) {
    Element* link = NewElement("a");
    root->AppendChild(link, &errors_);
    // The link flag is set in all three cases, so the differing states come from href alone: a
    // flagged link with no href still counts as outside any link.
    link->SetIsLink(true);
    if (c.href != nullptr) link->SetAttributeByName(Str("href"), Str(c.href), &errors_);
    ElementStyleContext context = ElementStyleContext::ForElement(link, nullptr);
    EXPECT_EQ(context.link_state, c.expected) << (c.href ? c.href : "(none)");
    EXPECT_EQ(context.parent_node, root);
  }
  // Elements that are not links are outside any link.
  EXPECT_EQ(ElementStyleContext::ForElement(root, nullptr).link_state, kNotInsideLink);
}

TEST_F(StyleResolutionStateTest, TheRootIsBlockifiedAndTheStyleAttributeIsTheInlineStyle) {
  Element* root = NewElement("div");
  document()->AppendChild(root, &errors_);
  Element* child = NewElement("span");
  root->AppendChild(child, &errors_);
  child->SetAttributeByName(Str("style"), Str("margin-top: 4px; display: inline"), &errors_);
  StyleResolutionEngine engine(document());
  MatchedDeclarationList list;
  list.SetAuthorStartIndex();
  list.AddDeclarations(Declarations("display: inline-table"), true);
  list.AddOriginBoundary();
  ComputedStyle* root_style = engine.ResolveElementStyle(root, list, nullptr, {});
  // The root declared inline-table and gets the block-level counterpart, table.
  EXPECT_EQ(DisplayKindOf(*root_style), kDisplayTable);
  MatchedDeclarationList child_list;
  child_list.SetAuthorStartIndex();
  const PropertySet* inline_style = engine.InlineStyleFor(*child);
  ASSERT_NE(inline_style, nullptr);
  // Asking twice must give the same set, not a fresh parse of the attribute.
  EXPECT_EQ(inline_style, engine.InlineStyleFor(*child));
  child_list.AddDeclarations(inline_style, !inline_style->is_mutable());
  child_list.AddOriginBoundary();
  ComputedStyle* child_style = engine.ResolveElementStyle(child, child_list, root_style, {});
  EXPECT_EQ(StyleTextUtf8(ComputedTextForProperty(kPropertyMarginTop, *child_style)), "4px");
  // Only the root is blockified: the child's declared inline stays inline.
  EXPECT_EQ(DisplayKindOf(*child_style), kDisplayInline);
  EXPECT_EQ(engine.InlineStyleFor(*root), nullptr);
  // The test owns a reference to both resolved styles and has to drop them itself.
  ComputedStyle::Release(child_style);
  ComputedStyle::Release(root_style);
}

}  // namespace
}  // namespace engine
