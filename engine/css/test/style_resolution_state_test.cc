/*
 * Tests how an element's style context and computed style are worked out, and the link and sharing
 * records used along the way. The cases build small trees with DomTest's document and then
 * question ElementStyleContext, StyleResolutionEngine or the document's LinkVisitTracker directly.
 * Lifecycle state and the visited-link query are shared beyond a single call, so the cases that
 * change them set them back.
 */
#include "engine/css/resolver/style_resolution_state.h"

#include <vector>

#include "engine/css/computed/computed_style_values.h"
#include "engine/css/computed/style_flags.h"
#include "engine/css/properties/style_ids.h"
#include "engine/css/properties/test/style_dump.h"
#include "engine/css/resolver/property_appliers.h"
#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/rendering/link_visit_tracker.h"
#include "gtest/gtest.h"
#include "runtime_base/url/visited_links.h"

namespace engine {
namespace {

class StyleResolutionStateTest : public DomTest {
 protected:
  // Parses the text into a fresh mutable set, so each call returns a set of its own.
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
    // The link flag is set for all three cases, including the one without an href, so the first
    // case shows that the flag alone does not put an element inside a link.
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
  // The style layer parses the style attribute into the element's inline style.
  ScopedDomServices style({.style = GetStyleDomHooks()});
  Element* root = NewElement("div");
  document()->AppendChild(root, &errors_);
  Element* child = NewElement("span");
  root->AppendChild(child, &errors_);
  child->SetAttributeByName(Str("style"), Str("margin-top: 4px; display: inline"), &errors_);
  StyleResolutionEngine engine(document());
  // The author start index is set before the declarations go in and the origin boundary closes
  // them; the child's list below is built in the same order.
  MatchedDeclarationList list;
  list.SetAuthorStartIndex();
  list.AddDeclarations(Declarations("display: inline-table"), true);
  list.AddOriginBoundary();
  ComputedStyle* root_style = engine.ResolveElementStyle(root, list, nullptr, {});
  // The root asked for inline-table and gets the block-level counterpart, table. The child further
  // down asks for inline and keeps it, so the change does not reach every element.
  EXPECT_EQ(DisplayKind(*root_style), kDisplayTable);
  MatchedDeclarationList child_list;
  child_list.SetAuthorStartIndex();
  const PropertySet* inline_style = engine.InlineStyleFor(*child);
  ASSERT_NE(inline_style, nullptr);
  // A second request returns the same set, not a newly parsed copy.
  EXPECT_EQ(inline_style, engine.InlineStyleFor(*child));
  child_list.AddDeclarations(inline_style, !inline_style->is_mutable());
  child_list.AddOriginBoundary();
  // The root's finished style is passed as the parent style, so the root has to be resolved first
  // and released last.
  ComputedStyle* child_style = engine.ResolveElementStyle(child, child_list, root_style, {});
  EXPECT_EQ(StyleTextUtf8(ComputedTextForProperty(kPropertyMarginTop, *child_style)), "4px");
  EXPECT_EQ(DisplayKind(*child_style), kDisplayInline);
  EXPECT_EQ(engine.InlineStyleFor(*root), nullptr);
  ComputedStyle::Release(child_style);
  ComputedStyle::Release(root_style);
}

TEST_F(StyleResolutionStateTest, SharingRingsKeepTheNewestFifteenPerDepth) {
  StyleResolutionEngine engine(document());
  std::vector<Element*> elements;
  for (int i = 0; i < 17; ++i) elements.push_back(NewElement("div"));
  // Outside the style recalculation nothing is recorded.
  document()->SetLifecycleState(kLifecycleStyleClean);
  engine.AddSharingCandidate(elements[0]);
  EXPECT_EQ(engine.statistics().Get(StyleStatistics::kSharedStyleCandidates), 0u);
  int32_t saved = document()->lifecycle_state();
  document()->SetLifecycleState(kLifecycleStyleRecalcRunning);
  engine.SetSharingDepth(0);
  // Sixteen additions go into a ring that holds fifteen, so exactly one element falls out.
  for (int i = 0; i < 16; ++i) engine.AddSharingCandidate(elements[i]);
  SharingRing& ring = engine.SharingRingForDepth();
  ASSERT_EQ(ring.size(), 15u);
  EXPECT_EQ(ring.at(0), elements[15]);  // the newest first
  EXPECT_EQ(ring.at(14), elements[1]);  // the oldest, elements[0], was evicted
  engine.SetSharingDepth(1);
  EXPECT_EQ(&engine.SharingRingForDepth(), &ring);  // depths 0 and 1 share a ring
  engine.SetSharingDepth(32);
  SharingRing& last = engine.SharingRingForDepth();
  // Depths 32 and 90 reach the same ring, so depths this far down do not each get a ring of their
  // own.
  engine.SetSharingDepth(90);
  EXPECT_EQ(&engine.SharingRingForDepth(), &last);
  engine.AddSharingCandidate(elements[16]);
  // A size of 1 also shows that this ring is separate from the full one used at depth 0.
  EXPECT_EQ(last.size(), 1u);
  // The statistic counts additions, not the elements still held: 16 at depth 0 and 1 at depth 90
  // make 17, the evicted one included. The attempt outside the recalculation adds nothing.
  EXPECT_EQ(engine.statistics().Get(StyleStatistics::kSharedStyleCandidates), 17u);
  document()->SetLifecycleState(saved);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Parity gives a fixed answer for each hash, so the test can work out the expected link state
// itself.
bool VisitedWhenOdd(uint64_t hash) { return (hash & 1) != 0; }

// The document's tracker records each hash it asked about, never the empty target's, and asks
// the process's visited-link query.
TEST_F(StyleResolutionStateTest, TheTrackerRecordsWhatItAskedAndFollowsTheVisitedQuery) {
  Element* root = NewElement("div");
  document()->AppendChild(root, &errors_);
  LinkVisitTracker& tracker = document()->link_visit_tracker();
  Element* empty = NewElement("a");
  root->AppendChild(empty, &errors_);
  empty->SetAttributeByName(Str("href"), Str(""), &errors_);
  EXPECT_EQ(tracker.ComputeLinkState(*empty), kLinkVisited);
  EXPECT_EQ(tracker.queried_count(), 0u);

  // The query belongs to the process, not to this document, which is why it is set back to null
  // after the loop.
  runtime_base::SetVisitedLinkQuery(&VisitedWhenOdd);
  for (const char* href : {"/one", "/two", "/three", "/one"}) {
    Element* link = NewElement("a");
    root->AppendChild(link, &errors_);
    link->SetAttributeByName(Str("href"), Str(href), &errors_);
    uint64_t hash = tracker.LinkHashOf(*link, RefString());
    ASSERT_NE(hash, 0u) << href;
    EXPECT_EQ(tracker.ComputeLinkState(*link), VisitedWhenOdd(hash) ? kLinkVisited : kLinkUnvisited)
        << href;
    EXPECT_TRUE(tracker.WasQueried(hash));
  }
  runtime_base::SetVisitedLinkQuery(nullptr);
  EXPECT_EQ(tracker.queried_count(), 3u);  // the repeated target is one entry
  // Equal addresses hash alike however they are written; nothing resolves to 0.
  EXPECT_EQ(runtime_base::LinkHashForUrl("https://a.test/x/", "../y"),
            runtime_base::LinkHashForUrl("https://a.test/", "y"));
  EXPECT_EQ(runtime_base::LinkHashForUrl("", "not a url"), 0u);
}

// A link leads where its target resolves against the base URL, not the document's own address:
// that is the address whose visit counts.
TEST_F(StyleResolutionStateTest, LinkHashesResolveAgainstTheBaseUrl) {
  Element* link = NewElement("a");
  document()->AppendChild(link, &errors_);
  link->SetAttributeByName(Str("href"), Str("page"), &errors_);
  document()->SetBaseUrlOverride("https://b.test/dir/");
  ASSERT_EQ(document()->base_url().text(), "https://b.test/dir/");
  EXPECT_EQ(document()->link_visit_tracker().LinkHashOf(*link, RefString()),
            runtime_base::LinkHashForUrl("https://b.test/dir/", "page"));
  // Without this check the equality above could also hold if the document's own address led to the
  // same target.
  EXPECT_NE(runtime_base::LinkHashForUrl("https://b.test/dir/", "page"),
            runtime_base::LinkHashForUrl(document()->url(), "page"));
}

}  // namespace
}  // namespace engine
