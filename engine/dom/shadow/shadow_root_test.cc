/*
 * Exercises the bookkeeping that ties shadow roots to their hosts and to the roots around them.
 * Hosts are built inside or outside the document, roots are attached, and the tests then read back
 * the nested root count, connectedness, id lookup, style comparison, the insertion point list and
 * the distribution marks. Much of this depends on order: whether the host is connected when its
 * root is attached, and which of two legacy roots was created first.
 */
#include <vector>

#include <gtest/gtest.h>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/node_flags.h"
#include "engine/dom/names/qualified_name.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/shadow/element_shadow.h"

namespace engine {
namespace {

using ShadowRootTest = DomTest;

// A connected root counts in the root that holds its host. A host with several legacy roots adds
// one, through its oldest, so the total here is open plus oldest: 2, although three roots sit
// below outer.
TEST_F(ShadowRootTest, OnlyTheOldestLegacyRootCountsInItsParentRoot) {
  Element* outer_host = NewElement("div");
  document()->AppendChild(outer_host, &errors_);
  ShadowRoot* outer = outer_host->AttachShadow(Str("open"), false, false, &errors_);
  ASSERT_NE(outer, nullptr);
  EXPECT_EQ(outer->child_shadow_root_count(), 0u);

  Element* open_host = NewElement("span");
  outer->AppendChild(open_host, &errors_);
  ShadowRoot* open = open_host->AttachShadow(Str("open"), false, false, &errors_);
  EXPECT_TRUE(open->IsRegisteredWithParentShadowRoot());
  EXPECT_EQ(outer->child_shadow_root_count(), 1u);

  Element* legacy_host = NewElement("p");
  outer->AppendChild(legacy_host, &errors_);
  ShadowRoot* oldest = legacy_host->CreateLegacyShadowRoot(&errors_);
  ShadowRoot* younger = legacy_host->CreateLegacyShadowRoot(&errors_);
  EXPECT_TRUE(oldest->IsRegisteredWithParentShadowRoot());
  EXPECT_FALSE(younger->IsRegisteredWithParentShadowRoot());
  EXPECT_EQ(outer->child_shadow_root_count(), 2u);
  EXPECT_EQ(legacy_host->Shadow()->YoungestShadowRoot(), younger);
  EXPECT_EQ(younger->OlderShadowRoot(), oldest);
  EXPECT_FALSE(errors_.HadError());

  // Removing the root lowers the count of the root it was removed from.
  open->RemovedFrom(outer);
  EXPECT_FALSE(open->IsRegisteredWithParentShadowRoot());
  EXPECT_EQ(outer->child_shadow_root_count(), 1u);
}

// Registration waits for the document: outer_host is not in it, so attaching inner changes no
// count even though inner's host sits in outer.
TEST_F(ShadowRootTest, DisconnectedHostsRegisterNothing) {
  Element* outer_host = NewElement("div");
  ShadowRoot* outer = outer_host->AttachShadow(Str("open"), false, false, &errors_);
  Element* inner_host = NewElement("span");
  outer->AppendChild(inner_host, &errors_);
  ShadowRoot* inner = inner_host->AttachShadow(Str("closed"), false, false, &errors_);
  EXPECT_FALSE(inner->IsRegisteredWithParentShadowRoot());
  EXPECT_EQ(outer->child_shadow_root_count(), 0u);
}

// A host's shadow trees follow it into and out of the document: connected with their content,
// and nested roots counted in the root that holds their host.
TEST_F(ShadowRootTest, ShadowTreesFollowTheirHostIntoAndOutOfTheDocument) {
  // The hosts hang below a wrapper so that the insertion has to reach them, and from there their
  // roots, as descendants rather than as the inserted node.
  Element* wrapper = NewElement("div");
  Element* outer_host = NewElement("section");
  wrapper->AppendChild(outer_host, &errors_);
  ShadowRoot* outer = outer_host->AttachShadow(Str("open"), false, false, &errors_);
  Element* inner_host = NewElement("span");
  outer->AppendChild(inner_host, &errors_);
  ShadowRoot* inner = inner_host->AttachShadow(Str("open"), false, false, &errors_);
  Element* deep = NewElement("b");
  inner->AppendChild(deep, &errors_);
  ShadowRoot* oldest = deep->CreateLegacyShadowRoot(&errors_);
  ShadowRoot* younger = deep->CreateLegacyShadowRoot(&errors_);
  Element* in_younger = NewElement("i");
  younger->AppendChild(in_younger, &errors_);
  EXPECT_FALSE(outer->IsConnected());
  EXPECT_EQ(outer->child_shadow_root_count(), 0u);
  uint32_t connected_before = document()->connected_node_count();

  document()->AppendChild(wrapper, &errors_);
  for (Node* node :
       std::initializer_list<Node*>{outer, inner_host, inner, deep, oldest, younger, in_younger}) {
    EXPECT_TRUE(node->IsConnected()) << NodeLabel(node);
  }
  EXPECT_EQ(outer->child_shadow_root_count(), 1u);
  EXPECT_EQ(inner->child_shadow_root_count(), 1u);
  EXPECT_TRUE(oldest->IsRegisteredWithParentShadowRoot());
  EXPECT_FALSE(younger->IsRegisteredWithParentShadowRoot());

  document()->RemoveChild(wrapper, &errors_);
  for (Node* node :
       std::initializer_list<Node*>{outer, inner_host, inner, deep, oldest, younger, in_younger}) {
    EXPECT_FALSE(node->IsConnected()) << NodeLabel(node);
  }
  EXPECT_EQ(outer->child_shadow_root_count(), 0u);
  EXPECT_EQ(inner->child_shadow_root_count(), 0u);
  EXPECT_FALSE(inner->IsRegisteredWithParentShadowRoot());
  EXPECT_EQ(document()->connected_node_count(), connected_before);
  EXPECT_FALSE(errors_.HadError());
}

// Ids inside a shadow tree stay registered once, in their root, while the host comes and goes.
TEST_F(ShadowRootTest, ShadowTreeIdsStayWithTheirRootAsTheHostMoves) {
  Element* host = NewElement("div");
  ShadowRoot* root = host->AttachShadow(Str("open"), false, false, &errors_);
  Element* inner = NewElement("b");
  inner->SetAttributeByName(Str("id"), Str("a"), &errors_);
  root->AppendChild(inner, &errors_);
  const InternedString id("a");
  // The second round inserts a tree that has already been in the document once, which would show
  // an id registered twice or dropped on removal.
  for (int round = 0; round < 2; ++round) {
    document()->AppendChild(host, &errors_);
    EXPECT_EQ(root->GetAllElementsById(id).size(), 1u);
    // Ids are scoped to their tree, so the document finds nothing although inner is connected.
    EXPECT_EQ(document()->GetElementById(id), nullptr);
    document()->RemoveChild(host, &errors_);
    EXPECT_EQ(root->GetAllElementsById(id).size(), 1u);
    EXPECT_EQ(root->GetElementById(id), inner);
  }
  EXPECT_FALSE(errors_.HadError());
}

// The count is a full 32-bit field: past 8191 registered roots it still reads as non-zero.
TEST_F(ShadowRootTest, TheChildRootCountDoesNotWrapAt8192) {
  Element* outer_host = NewElement("div");
  document()->AppendChild(outer_host, &errors_);
  ShadowRoot* outer = outer_host->AttachShadow(Str("open"), false, false, &errors_);
  // 8192 is 2 to the 13th, the first non-zero count whose low 13 bits are all zero, so a counter
  // of that width would read 0 after this loop.
  for (int i = 0; i < 8192; ++i) {
    Element* host = NewElement("span");
    outer->AppendChild(host, &errors_);
    host->AttachShadow(Str("open"), false, false, &errors_);
  }
  EXPECT_EQ(outer->child_shadow_root_count(), 8192u);
  EXPECT_TRUE(outer->ContainsShadowRoots());
  EXPECT_EQ(outer->kind(), kShadowRootOpen);
}

TEST_F(ShadowRootTest, CloningARootIsRefused) {
  ShadowRoot* root = NewElement("div")->AttachShadow(Str("open"), false, false, &errors_);
  for (bool deep : {false, true}) {
    // A fresh error state per pass keeps the code set by the shallow clone from satisfying the
    // check for the deep one.
    BindingErrorState errors;
    EXPECT_EQ(root->CloneNode(deep, &errors), nullptr);
    EXPECT_EQ(errors.code(), kNotSupportedErrorCode);
  }
}

TEST_F(ShadowRootTest, HostsAreStyledAlikeWhenTheirRootsHaveTheSameSheetsRootByRoot) {
  DomLog log;
  FakeStyleEngine style(&log);
  ScopedDomServices services({.style = &style});
  // Sheets are told apart by address, so the array elements serve as three distinct identities and
  // their values play no part.
  static const int kSheets[3] = {};
  const void* x = &kSheets[0];
  const void* y = &kSheets[1];
  const void* z = &kSheets[2];
  using Sheets = std::vector<const void*>;
  // Two legacy roots per host unless a case gives the second host one root only: the youngest's
  // sheets, then the older one's.
  const struct {
    const char* name;
    Sheets first_young, first_old, second_young, second_old;
    bool second_has_older;
    bool same;
  } cases[] = {
      {"same sheets", {x, y}, {z}, {x, y}, {z}, true, true},
      {"no sheets anywhere", {}, {}, {}, {}, true, true},
      {"another count", {x, y}, {z}, {x}, {z}, true, false},
      {"another last sheet", {x, y}, {z}, {x, z}, {z}, true, false},
      {"an older root differs", {x}, {y}, {x}, {z}, true, false},
      {"fewer roots", {x}, {}, {x}, {}, false, false},
  };
  // In the last case the sheets all agree, since the first host's older root has none, so the
  // number of roots alone makes the answer false.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto make_host = [&](const Sheets& young, const Sheets& old, bool with_older) {
      Element* host = NewElement("div");
      // The older root has to be added first, as a newly added legacy root becomes the youngest.
      ShadowRoot* older =
          with_older ? host->EnsureShadow()->AddShadowRoot(host, kShadowRootLegacy) : nullptr;
      ShadowRoot* youngest = host->EnsureShadow()->AddShadowRoot(host, kShadowRootLegacy);
      style.scope_sheets[youngest->scope()] = young;
      if (older != nullptr) style.scope_sheets[older->scope()] = old;
      return host->Shadow();
    };
    ElementShadow* first = make_host(c.first_young, c.first_old, true);
    ElementShadow* second = make_host(c.second_young, c.second_old, c.second_has_older);
    EXPECT_EQ(ElementShadow::HasSameStyles(first, second), c.same);
    // Asked both ways round because the hosts can differ in length: in the last case the shorter
    // chain of roots is the second argument once and the first argument once.
    EXPECT_EQ(ElementShadow::HasSameStyles(second, first), c.same);
  }
}

// An open root reports no older root even after one has been handed to it; the chain of older and
// younger roots is for legacy roots.
TEST_F(ShadowRootTest, OlderRootOnlyForLegacyRoots) {
  Element* host = NewElement("div");
  ShadowRoot* open = host->AttachShadow(Str("open"), false, false, &errors_);
  ShadowRoot* other = NewElement("div")->AttachShadow(Str("open"), false, false, &errors_);
  open->SetOlderShadowRoot(other);
  EXPECT_EQ(open->OlderShadowRoot(), nullptr);
}

TEST_F(ShadowRootTest, DescendantInsertionPointsAreCachedUntilInvalidated) {
  Element* host = NewElement("div");
  ShadowRoot* root = host->CreateLegacyShadowRoot(&errors_);
  Element* wrapper = NewElement("div");
  root->AppendChild(wrapper, &errors_);
  // Plain elements that the test counts by hand: the element classes a page's start-up registers
  // would make self-registering insertion points of these tags.
  auto plain = [this](const char* tag) {
    return Element::Create(QualifiedNameRef::Adopt(HtmlTagName(tag)).get(), document());
  };
  Element* content = plain("content");
  // A plain element does not mark itself, so the flag that makes the search recognise it is set by
  // hand.
  content->SetFlag(kNodeIsInsertionPoint);
  wrapper->AppendChild(content, &errors_);

  // Without counted insertion points the list is empty and stays so.
  EXPECT_TRUE(root->DescendantInsertionPoints().empty());
  // The flagged element is already in the tree, yet the list is empty: the count of zero decides,
  // not the search.
  EXPECT_TRUE(root->DescendantInsertionPoints().empty());

  // Telling the root raises the count for the element's kind and drops the cached list, so the
  // next query walks the tree.
  root->DidAddInsertionPoint(content);
  EXPECT_EQ(root->content_insertion_point_count(), 1);
  EXPECT_FALSE(root->HasNoLegacyInsertionPoints());
  ASSERT_EQ(root->DescendantInsertionPoints().size(), 1u);
  EXPECT_EQ(root->DescendantInsertionPoints()[0], content);

  // A second one is only seen once the cache is invalidated.
  Element* shadow = plain("shadow");
  shadow->SetFlag(kNodeIsInsertionPoint);
  // Placed ahead of the wrapper, so the element counted second comes first in tree order and the
  // final list cannot pass by keeping the order of counting.
  root->InsertBefore(shadow, wrapper, &errors_);
  // The root has not been told of the new element, so the cached list of one is returned.
  EXPECT_EQ(root->DescendantInsertionPoints().size(), 1u);
  root->DidAddInsertionPoint(shadow);
  EXPECT_EQ(root->shadow_insertion_point_count(), 1);
  const std::vector<Node*>& points = root->DescendantInsertionPoints();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0], shadow);  // tree order
  EXPECT_EQ(points[1], content);
  EXPECT_FALSE(errors_.HadError());
}

TEST_F(ShadowRootTest, MarkingDistributionDirtyTwiceMarksTheAncestorsOnce) {
  Element* parent = NewElement("div");
  document()->AppendChild(parent, &errors_);
  Element* host = NewElement("span");
  parent->AppendChild(host, &errors_);
  host->AttachShadow(Str("open"), false, false, &errors_);
  ElementShadow* shadow = host->Shadow();
  // Attaching the root has already left the shadow dirty and marked the ancestors.
  ASSERT_TRUE(shadow->needs_distribution_recalc());
  EXPECT_TRUE(parent->HasFlag(kNodeChildNeedsDistribution));

  // The walk stops at a node already marked, so clear the host's mark and its parent's.
  host->ClearFlag(kNodeChildNeedsDistribution);
  parent->ClearFlag(kNodeChildNeedsDistribution);
  // The shadow is still dirty, so this call does not walk up and the parent's mark stays clear.
  shadow->MarkDirty();
  EXPECT_FALSE(parent->HasFlag(kNodeChildNeedsDistribution));

  // Once the need is cleared, the same call counts as a first marking and walks up again.
  shadow->ClearNeedsDistributionRecalc();
  shadow->MarkDirty();
  EXPECT_TRUE(parent->HasFlag(kNodeChildNeedsDistribution));
}

}  // namespace
}  // namespace engine
